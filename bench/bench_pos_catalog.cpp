// The point of sale's catalogue with 5,000 products: a search typed and
// taken back one key at a time ("sals", four Backspaces, "veg", three
// Backspaces: every key changes the products shown), timed per key until
// the grid shows its new cards, against a bare QListView (rows of one height,
// as the grid's cards are: it lays out only what it shows) over a
// QSortFilterProxyModel filtering the same 5,000 names from its own line
// edit, in the same run, taking turns. Then the tap on a card that puts a
// product into a cart of 200 lines, against the sale model's own setItems of
// the same lines. Offscreen; prints median, min and max and the ratios.
// Each key is timed from the key press until the event loop has nothing
// left of it (the filter, the relayout and the repaint of the window).
#include "screens/ventas/pos/catalogo_grid.h"
#include "screens/ventas/pos/catalogo_pane.h"
#include "screens/ventas/pos/sale_model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Spread {
    double median, min, max;
};

Spread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return { values[values.size() / 2], values.front(), values.back() };
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Counts the paints of a widget: a key that changed the cards must have repainted the grid.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

QList<Producto> catalogue(int count)
{
    const char *kinds[] = { "Aceite", "Arroz", "Frijol", "Azúcar", "Café", "Leche", "Queso", "Pan", "Jabón", "Cloro",
        "Galleta", "Jugo", "Harina", "Sal", "Pasta", "Atún", "Sardina", "Salsa", "Vinagre", "Avena" };
    const char *traits[] = { "vegetal", "blanco", "rojo", "molido", "entero", "seco", "fino", "integral", "dulce",
        "picante", "natural", "light" };
    const char *sizes[] = { "250 g", "500 g", "1 kg", "1 L", "2 L", "12 oz", "paquete", "caja" };
    QList<Producto> out;
    out.reserve(count);
    for (int i = 1; i <= count; ++i) {
        Producto p;
        p.id = i;
        p.nombre = QStringLiteral("%1 %2 %3 #%4")
                       .arg(QString::fromUtf8(kinds[i % 20]), QString::fromUtf8(traits[(i / 20) % 12]),
                           QString::fromUtf8(sizes[(i / 7) % 8]))
                       .arg(i);
        p.codigoBarra = QStringLiteral("7501%1").arg(i * 7919 % 1000000, 8, 10, QLatin1Char('0'));
        p.precio = 10 + (i % 300) * 1.25;
        p.precioMayorista = p.precio * 0.9;
        p.existencias = i % 40;
        p.categoriaId = 1 + i % 12;
        Categoria c;
        c.id = p.categoriaId;
        c.nombre = QStringLiteral("Categoría %1").arg(c.id);
        p.categorias = c;
        out << p;
    }
    return out;
}

// A letter, or Backspace for '\b'.
void typeKey(QWidget *field, QChar c)
{
    const bool back = c == QLatin1Char('\b');
    const int key = back ? int(Qt::Key_Backspace) : 0;
    const QString text = back ? QString() : QString(c);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &release);
}

// Presses a key and runs what it left in the event loop: the model's
// change, the relayout and, when the shown rows changed, the repaint of the
// window. A key that leaves the shown rows as they were paints nothing.
double timedKey(QWidget *field, QChar c)
{
    settle();
    QElapsedTimer clock;
    clock.start();
    typeKey(field, c);
    settle();
    settle();
    return clock.nsecsElapsed() / 1e6;
}

void click(QWidget *viewport, QPoint at)
{
    QMouseEvent press(
        QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(
        QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 21;
    // Each key changes what is shown (checked below), and the last leaves the
    // field empty again for the next run.
    const QString search = QStringLiteral("sals\b\b\b\bveg\b\b\b");
    const QList<Producto> productos = catalogue(5000);

    // The pane as the new-sale screen shows it on a 1366 px window: half the width, four columns.
    SaleModel model(SalePolicy::newSale());
    CatalogoPane pane(&model, CatalogoPaneConfig { SalePolicy::Screen::NewSale, true, {}, {} });
    pane.setWindowWidth(1366);
    pane.resize(671, 744);
    pane.setProductos(productos);
    pane.setParametrosAbiertos(true);
    pane.show();
    auto *panePaints = new PaintCounter(pane.grid()->viewport());

    QWidget bare;
    auto *layout = new QVBoxLayout(&bare);
    auto *bareField = new QLineEdit;
    auto *bareView = new QListView;
    layout->addWidget(bareField);
    layout->addWidget(bareView, 1);
    QStringList names;
    for (const Producto &p : productos)
        names << p.nombre;
    QStringListModel source(names);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    bareView->setUniformItemSizes(true);
    bareView->setModel(&proxy);
    QObject::connect(bareField, &QLineEdit::textChanged, &proxy, &QSortFilterProxyModel::setFilterFixedString);
    bare.resize(671, 744);
    bare.show();
    settle();

    std::vector<double> paneTimes, bareTimes;
    std::vector<std::vector<double>> paneByKey(size_t(search.size())), bareByKey(size_t(search.size()));
    for (int run = 0; run < runs + 1; ++run) {
        for (qsizetype k = 0; k < search.size(); ++k) {
            const int panePainted = panePaints->paints;
            const qsizetype shownBefore = pane.shownProducts().size();
            const double p = timedKey(pane.searchField(), search[k]);
            if (pane.shownProducts().size() == shownBefore) {
                std::fprintf(stderr, "key %d left the products shown as they were\n", int(k + 1));
                return 1;
            }
            if (panePaints->paints == panePainted) {
                std::fprintf(stderr, "the grid did not repaint after a key that changed it\n");
                return 1;
            }
            const double b = timedKey(bareField, search[k]);
            if (proxy.rowCount() != pane.shownProducts().size()) {
                std::fprintf(stderr, "after key %d the two views disagree: %d against %d\n", int(k + 1),
                    int(pane.shownProducts().size()), proxy.rowCount());
                return 1;
            }
            if (run > 0) { // the first run warms the caches
                paneTimes.push_back(p);
                bareTimes.push_back(b);
                paneByKey[size_t(k)].push_back(p);
                bareByKey[size_t(k)].push_back(b);
            }
        }
        if (!pane.searchField()->text().isEmpty() || !bareField->text().isEmpty()) {
            std::fprintf(stderr, "the search did not end empty\n");
            return 1;
        }
        settle();
    }

    // The tap on a card with 200 lines in the cart.
    QList<CartItem> cart;
    for (int i = 0; i < 200; ++i)
        cart << CartItem { productos[i], 1 + i % 3, productos[i].precio, false };
    pane.searchField()->setText(QStringLiteral("#4999"));
    settle();
    const Producto tapped = productos[4998];
    if (pane.shownProducts().size() != 1 || pane.shownProducts()[0].id != tapped.id) {
        std::fprintf(stderr, "the tapped product is not alone on the grid\n");
        return 1;
    }
    const QPoint at = pane.grid()->cardRect(0).center();
    QList<CartItem> withTapped = cart;
    withTapped << CartItem { tapped, 1, tapped.precio, false };
    std::vector<double> tapTimes, floorTimes;
    QElapsedTimer clock;
    for (int run = 0; run < runs * 5 + 1; ++run) {
        model.setItems(cart);
        settle();
        clock.start();
        click(pane.grid()->viewport(), at);
        settle();
        const double t = clock.nsecsElapsed() / 1e6;
        if (model.items().size() != 201) {
            std::fprintf(stderr, "the tap did not add the product\n");
            return 1;
        }
        model.setItems(cart);
        settle();
        clock.start();
        model.setItems(withTapped);
        settle();
        const double f = clock.nsecsElapsed() / 1e6;
        if (run > 0) {
            tapTimes.push_back(t);
            floorTimes.push_back(f);
        }
    }

    const Spread p = spreadOf(paneTimes), b = spreadOf(bareTimes);
    const auto shown = [](QString keys) { return keys.replace(QLatin1Char('\b'), QStringLiteral("<BS>")); };
    std::printf("runs: %d, 5000 products, \"%s\" typed one key at a time; median (min-max) per key\n", runs,
        qPrintable(shown(search)));
    std::printf("catalogue grid         %8.3f ms (%.3f-%.3f)  %.2fx\n", p.median, p.min, p.max, p.median / b.median);
    std::printf("bare QListView + proxy %8.3f ms (%.3f-%.3f)\n", b.median, b.min, b.max);
    QString typed;
    for (size_t k = 0; k < paneByKey.size(); ++k) {
        const QChar c = search[qsizetype(k)];
        typed = c == QLatin1Char('\b') ? typed.left(typed.size() - 1) : typed + c;
        const Spread pk = spreadOf(paneByKey[k]), bk = spreadOf(bareByKey[k]);
        std::printf("  key %2zu %-4s -> \"%s\": grid %.3f ms, bare %.3f ms, %.2fx\n", k + 1,
            qPrintable(shown(QString(c))), qPrintable(typed), pk.median, bk.median, pk.median / bk.median);
    }
    const Spread t = spreadOf(tapTimes), f = spreadOf(floorTimes);
    std::printf("tap to cart, 200 lines %8.3f ms (%.3f-%.3f)  %.2fx\n", t.median, t.min, t.max, t.median / f.median);
    std::printf("floor: setItems        %8.3f ms (%.3f-%.3f)\n", f.median, f.min, f.max);
    return 0;
}

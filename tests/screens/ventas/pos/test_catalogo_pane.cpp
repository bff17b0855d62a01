// The catalogue pane driven as a cashier would: its layout at the window
// widths that matter, the parameters, the category chips, the search, and
// clicks on the cards that fill the cart under the stock rule.
#include "pos_keyboard.h"
#include "pos_products.h"
#include "screens/ventas/pos/catalogo_grid.h"
#include "screens/ventas/pos/catalogo_pane.h"
#include "screens/ventas/pos/catalogo_state.h"
#include "screens/ventas/pos/sale_model.h"
#include "services/image_loader.h"
#include "support/testbed.h"
#include "ui/confirm_dialog.h"
#include "ui/style_roles.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Starts from the shared product() builder and overwrites only name, stock and category, so
// whatever else a product needs comes from there. The second argument varies with the id: 11 for
// id 1, 12 for id 2. Tests give their products different ids because the sale and the shown list
// have to tell them apart.
Producto stockedProduct(qint64 id, const QString &nombre, double existencias, qint64 categoria = 1)
{
    Producto p = product(id, 10 + id);
    p.nombre = nombre;
    p.existencias = existencias;
    p.categoriaId = categoria;
    return p;
}

Categoria categoria(qint64 id, const QString &nombre)
{
    Categoria c;
    c.id = id;
    c.nombre = nombre;
    return c;
}

// The mayorista flag is what the price test turns on: it decides whether the cards show precio or
// precioMayorista while this customer is the current one.
Cliente cliente(qint64 id, const QString &nombre, bool mayorista)
{
    Cliente c;
    c.id = id;
    c.nombre = nombre;
    c.mayorista = mayorista;
    return c;
}

// Keeps the order of the list, so comparing the result checks the order of the shown products as
// well as which ones they are.
QStringList names(const QList<Producto> &productos)
{
    QStringList out;
    for (const Producto &p : productos)
        out << p.nombre;
    return out;
}

// Encodes a real image in memory, so the loader has something it can decode. The buffer must be
// opened for writing before save(), which otherwise has nowhere to write. toStdString() copies by
// length, so the zero bytes inside a PNG do not cut the result short.
std::string pngBytes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A shown pane over its own sale model, as a screen holds it.
struct Fixture {
    // The screen decides two things that must agree: the policy of the sale model and the layout
    // the pane is configured for. No image loader is set here, which is why the two tests about
    // photos build their own pane. The constructor returns only after the window is exposed, so
    // geometry, visibility and clicks can be tested straight away.
    explicit Fixture(
        SalePolicy::Screen screen = SalePolicy::Screen::Editor, bool puedeCrear = true, int windowWidth = 1200)
        : model(screen == SalePolicy::Screen::Editor ? SalePolicy::editor() : SalePolicy::newSale())
    {
        CatalogoPaneConfig config;
        config.screen = screen;
        config.puedeCrearClientes = puedeCrear;
        pane = std::make_unique<CatalogoPane>(&model, config);
        // An error toast is stored with the prefix "error: ", so one string comparison checks both
        // the text and the kind. The lambda holds the address of this Fixture, so a Fixture has to
        // stay where it was built.
        QObject::connect(pane.get(), &CatalogoPane::toast, pane.get(), [this](const QString &text, bool error) {
            toasts << (error ? QStringLiteral("error: ") : QString()) + text;
        });
        setWidth(windowWidth);
        pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(pane.get()));
    }

    // The pane takes half of a wide window (beside the cart), all of a narrow one.
    void setWidth(int windowWidth)
    {
        // The layout goes by the window width it is told, not by the pane's own width, so both are
        // set together: 1200 gives a pane 600 wide, 800 gives 400, and 799 gives 775. The events
        // are processed so that callers measure the new layout and not the old one.
        pane->setWindowWidth(windowWidth);
        pane->resize(windowWidth >= 800 ? windowWidth / 2 : windowWidth - 24, 900);
        QCoreApplication::processEvents();
    }

    // The position counts the cards as shown, after category and search, not the products as
    // loaded. The click goes to the viewport, the widget that receives mouse events in a scroll
    // area, in the same coordinates as cardRect(). The card must be laid out and its centre in
    // view.
    void clickCard(int position)
    {
        CatalogoGrid *grid = pane->grid();
        const QRect rect = grid->cardRect(position);
        QVERIFY(rect.isValid());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Declared before the pane because the pane keeps a pointer to it: members are destroyed in
    // reverse order, so the model outlives the pane.
    SaleModel model;
    std::unique_ptr<CatalogoPane> pane;
    QStringList toasts;
};

// Polls until a confirmation is visible, since it may open only after the click has returned.
// Hidden dialogs are passed over: one already answered can still be a child of the pane while it
// waits to be deleted. The result is null when none appears in time, so callers check it first,
// and it turns null by itself once the dialog is deleted.
QPointer<ConfirmDialog> openConfirm(QWidget *pane)
{
    QPointer<ConfirmDialog> found;
    (void)QTest::qWaitFor([&] {
        for (ConfirmDialog *d : pane->findChildren<ConfirmDialog *>()) {
            if (d->isVisible())
                found = d;
        }
        return bool(found);
    });
    return found;
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. Each test builds its own model and pane; what they share is the test bed
// and the image cache, both put back by init() before each run. A new test should not count on
// anything an earlier one left behind.
class CatalogoPaneTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test. If the bed does not start, Qt Test runs none of the tests.
    void initTestCase() { QVERIFY(bed.start(Testbed::Data::None)); }
    void init()
    {
        bed.reset();
        // The cache belongs to the class, not to one loader, so it would carry over from test to
        // test. A photo cached earlier would be shown without a request, and the tests that count
        // or wait for requests would fail.
        ImageLoader::clearCache();
    }

    // The rows sit on both sides of each limit: 799 and 800 for two or three columns, 1199 and
    // 1200 for three or four. The customer buttons change only at the first limit.
    void laysOutByWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("buttonsInRow");
        QTest::newRow("799") << 799 << 2 << false;
        QTest::newRow("800") << 800 << 3 << true;
        QTest::newRow("1199") << 1199 << 3 << true;
        QTest::newRow("1200") << 1200 << 4 << true;
    }
    void laysOutByWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(bool, buttonsInRow);
        Fixture f(SalePolicy::Screen::Editor, true, width);
        QList<Producto> catalogo;
        // Nine products fill more than one row even at four columns, so the card at index
        // "columns", the first of the second row, exists in every case of the table.
        for (int i = 1; i <= 9; ++i)
            catalogo << stockedProduct(i, QStringLiteral("Producto %1").arg(i), 20);
        f.pane->setProductos(catalogo);
        QCoreApplication::processEvents();

        // The cards of one row and the first card of the next.
        CatalogoGrid *grid = f.pane->grid();
        QCOMPARE(grid->cardRect(columns - 1).top(), grid->cardRect(0).top());
        QVERIFY(grid->cardRect(columns).top() > grid->cardRect(0).top());
        QCOMPARE(grid->cardRect(columns).left(), grid->cardRect(0).left());
        // Each card (its cell less the 12 between cards) 0.75 as wide as it is
        // high, on a grid with room for one.
        const QRect cell = grid->cardRect(0);
        // For example, a cell of 147 × 192 holds a card of 135 × 180, which is exactly 0.75. The
        // tolerance of 0.01 leaves room for rounding to whole pixels.
        QVERIFY(qAbs(double(cell.width() - 12) / (cell.height() - 12) - 0.75) < 0.01);
        // Together these two lines say that the columns fill the width: with cells 147 wide and a
        // viewport of 590, four take 588 and fit, while five would take 735 and do not.
        QVERIFY(cell.width() * columns <= grid->viewport()->width());
        QVERIFY(cell.width() * (columns + 1) > grid->viewport()->width());
        // Opened only now, after the cards were measured, because the open parameters take height
        // from the grid and may shorten the photos, which would upset the proportion checked
        // above. The customer buttons can be measured only while the parameters are open.
        f.pane->setParametrosAbiertos(true);
        QCoreApplication::processEvents();

        QPushButton *buscar = f.pane->buscarClienteButton();
        QPushButton *nuevo = f.pane->nuevoClienteButton();
        QVERIFY(buscar->isVisible() && nuevo && nuevo->isVisible());
        if (buttonsInRow) {
            QCOMPARE(nuevo->y(), buscar->y());
            QCOMPARE(nuevo->x() - (buscar->x() + buscar->width()), 8);
            QVERIFY(buscar->width() > nuevo->width());
        } else {
            QCOMPARE(nuevo->y() - (buscar->y() + buscar->height()), 8);
            QCOMPARE(nuevo->width(), buscar->width());
        }
    }

    void startsClosedAndShowsOnlyWhatTheUserAndCompanyAllow()
    {
        Fixture f(SalePolicy::Screen::NewSale, false, 1000);
        QVERIFY(!f.pane->parametrosAbiertos());
        QVERIFY(!f.pane->searchField()->isVisible());
        QTest::mouseClick(f.pane->parametrosToggle(), Qt::LeftButton);
        QVERIFY(f.pane->searchField()->isVisible());
        QCOMPARE(f.pane->searchField()->placeholderText(), QStringLiteral("Buscar productos o escanear código..."));

        // Without the right to create customers the accessor returns null. The loop then goes
        // through every push button of the pane, so a button that was built but not handed out by
        // the accessor would be caught too.
        QVERIFY(!f.pane->nuevoClienteButton());
        for (QPushButton *b : f.pane->findChildren<QPushButton *>())
            QVERIFY(b->text() != QStringLiteral("Nuevo Cliente"));
        QSignalSpy buscar(f.pane.get(), &CatalogoPane::buscarClienteRequested);
        QTest::mouseClick(f.pane->buscarClienteButton(), Qt::LeftButton);
        QCOMPARE(buscar.size(), 1);

        // Not a restaurant (or not known yet): no table field.
        QVERIFY(!f.pane->mesaField()->isVisible());
        f.model.applyCompanySettings(QStringLiteral("Comercio"), false, QStringLiteral("exclusivo"));
        QVERIFY(!f.pane->mesaField()->isVisible());
        // The business type is compared without regard to case or surrounding spaces: "
        // RESTAURANTE " shows the table field, "Comercio" does not. The field has to follow the
        // model at once, as no events are processed in between.
        f.model.applyCompanySettings(QStringLiteral("  RESTAURANTE "), false, QStringLiteral("exclusivo"));
        QVERIFY(f.pane->mesaField()->isVisible());

        mesa_pos::Mesa m1;
        m1.id = 4;
        m1.nombre = QStringLiteral("Terraza 1");
        // An occupied table is still offered. With the fixed entry "Sin mesa" first, one table
        // makes two entries.
        m1.estado = QStringLiteral("Ocupada");
        f.pane->setMesas({ m1 });
        QComboBox *mesa = f.pane->mesaField();
        QCOMPARE(mesa->count(), 2);
        QCOMPARE(mesa->itemText(0), QStringLiteral("Sin mesa"));
        QCOMPARE(mesa->itemText(1), QStringLiteral("Terraza 1"));
        QCOMPARE(mesa->currentIndex(), 0);
        // Setting the index from code does not emit activated(), which Qt keeps for a choice made
        // by the user, so the test emits it by hand.
        mesa->setCurrentIndex(1);
        emit mesa->activated(1);
        QCOMPARE(f.model.mesaId(), std::optional<qint64>(4));
        // The combo box still stands at index 1 here, so the handler has to go by the index it is
        // given. Entry 0, "Sin mesa", clears the table in the sale instead of storing some id.
        emit mesa->activated(0);
        QCOMPARE(f.model.mesaId(), std::nullopt);
    }

    // A table's name may have 255 characters, a seller's as many: the
    // fields keep their width, their lists open no wider than the field and
    // each entry holds the whole name in its tooltip.
    void longNamesStretchNeitherTheFieldsNorTheirLists()
    {
        Fixture f(SalePolicy::Screen::NewSale, true, 1000);
        f.pane->setParametrosAbiertos(true);
        f.model.applyCompanySettings(QStringLiteral("restaurante"), false, QStringLiteral("exclusivo"));
        QTRY_VERIFY(f.pane->mesaField()->isVisible());
        QComboBox *fields[] = { f.pane->mesaField(), f.pane->vendedorField() };
        int widths[2] = {};
        // Measured once both fields are on show and before any long name is loaded, as the
        // reference for the checks below.
        for (int i = 0; i < 2; ++i)
            widths[i] = fields[i]->width();
        const int paneWidth = f.pane->width();

        const QString longName = QString(255, QLatin1Char('M'));
        mesa_pos::Mesa mesa;
        mesa.id = 9;
        mesa.nombre = longName;
        f.pane->setMesas({ mesa });
        // There is no surname in this entry. The search further down needs the exact text, so a
        // missing surname must not leave so much as a trailing space after the name.
        Json vendedor = Json::array({ Json { { "usuario_id", 3 }, { "nombre", longName.toStdString() } } });
        f.pane->setVendedores(vendedor);
        QCoreApplication::processEvents();
        QCOMPARE(f.pane->width(), paneWidth);
        for (int i = 0; i < 2; ++i) {
            QComboBox *field = fields[i];
            QCOMPARE(field->width(), widths[i]);
            // Looked up by text because the positions differ: the tables start with "Sin mesa",
            // while the sellers have no such entry ahead of them.
            const int entry = field->findText(longName);
            QVERIFY(entry >= 0);
            QCOMPARE(field->itemData(entry, Qt::ToolTipRole).toString(), longName);
            field->showPopup();
            // The list opens in a window of its own around the view. That window is what the user
            // sees, so its width is the one to measure, and its x is in screen coordinates, hence
            // mapToGlobal() for the field.
            QWidget *list = field->view()->window();
            QTRY_VERIFY(list->isVisible());
            QVERIFY2(list->width() <= field->width(), qPrintable(QString::number(list->width())));
            QCOMPARE(list->x(), field->mapToGlobal(QPoint(0, 0)).x());
            field->hidePopup();
            // Waits until the list is gone before the next field opens its own, so two popups are
            // never open together.
            QTRY_VERIFY(!list->isVisible());
        }
    }

    void anOpenCardOnALowWindowLeavesTheProductsInSight()
    {
        Fixture f(SalePolicy::Screen::Editor, true, 800);
        f.model.applyCompanySettings(QStringLiteral("restaurante"), false, QStringLiteral("exclusivo"));
        f.pane->setProductos({ stockedProduct(1, QStringLiteral("Café"), 5) });
        // Resized directly, leaving the window width at 800 as set by the fixture: the layout
        // stays that of a wide window while the pane gets less height than setWidth() gives it.
        f.pane->resize(388, 520); // 800 × 600 less the bar and the padding
        f.pane->setParametrosAbiertos(true);
        QCoreApplication::processEvents();
        // At least 30 percent of the height stays with the grid: 520 × 0.3 = 156 pixels.
        QVERIFY(f.pane->grid()->height() >= 520 * 0.3);
        QVERIFY(f.pane->grid()->cardRect(0).isValid());
        // A whole card shows, its name and price under a shorter photo, not the top of a photo alone.
        QVERIFY(f.pane->grid()->cardRect(0).height() <= f.pane->grid()->viewport()->height());
        // What does not fit scrolls inside the card.
        auto *scroll = f.pane->findChild<QScrollArea *>(QStringLiteral("parametrosScroll"));
        // A maximum above zero means that the contents are higher than the space they are given.
        // Without that, the scrolling checked next would prove nothing.
        QVERIFY(scroll && scroll->verticalScrollBar()->maximum() > 0);
        scroll->ensureWidgetVisible(f.pane->chipsArea());
        // The visible region leaves out what the parents clip, so a height above zero shows that
        // the chips, last among the parameters, can really be reached by scrolling.
        QVERIFY(f.pane->chipsArea()->visibleRegion().boundingRect().height() > 0);
    }

    void ordersTheParametersByScreen_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("tipos");
        QTest::addColumn<bool>("comboBeforeSeleccionado");
        QTest::addColumn<QString>("mesaAndTipo"); // "row", "mesa above", "tipo above"
        // The screen travels through the table as an int and is cast back to the enum in the test.
        const int editor = int(SalePolicy::Screen::Editor), nueva = int(SalePolicy::Screen::NewSale);
        const QStringList facturaFirst = { "Factura con CAI", "Recibo sin CAI" };
        const QStringList reciboFirst = { "Recibo sin CAI", "Factura con CAI" };
        QTest::newRow("editor, wide") << editor << 800 << facturaFirst << false << "row";
        QTest::newRow("editor, narrow") << editor << 799 << facturaFirst << false << "mesa above";
        // In a new sale the document type stays above the table at both widths. In the editor the
        // two share a row from 800 on, and below that the table comes first.
        QTest::newRow("new sale, wide") << nueva << 1200 << reciboFirst << true << "tipo above";
        QTest::newRow("new sale, narrow") << nueva << 799 << reciboFirst << true << "tipo above";
    }
    void ordersTheParametersByScreen()
    {
        QFETCH(int, screen);
        QFETCH(int, width);
        QFETCH(QStringList, tipos);
        QFETCH(bool, comboBeforeSeleccionado);
        QFETCH(QString, mesaAndTipo);
        Fixture f(SalePolicy::Screen(screen), true, width);
        f.model.applyCompanySettings(QStringLiteral("restaurante"), false, QStringLiteral("exclusivo"));
        f.pane->setParametrosAbiertos(true);
        QCoreApplication::processEvents();

        QStringList shown;
        for (int i = 0; i < f.pane->tipoDocumentoField()->count(); ++i)
            shown << f.pane->tipoDocumentoField()->itemText(i);
        QCOMPARE(shown, tipos);
        // "Recibo" is the starting choice on both screens, even in the editor, where "Factura" is
        // listed first: the default does not follow the order of the list. The comparison uses the
        // entry's data, which unlike its text lacks "sin CAI".
        QCOMPARE(f.pane->tipoDocumentoField()->currentData().toString(), QStringLiteral("Recibo"));

        // The fields may sit in different containers, and a widget's own x() and y() count from
        // its parent. Mapping them all to the pane makes the positions comparable.
        auto y = [&f](QWidget *w) { return w->mapTo(f.pane.get(), QPoint(0, 0)).y(); };
        auto x = [&f](QWidget *w) { return w->mapTo(f.pane.get(), QPoint(0, 0)).x(); };
        QVERIFY(y(f.pane->searchField()) < y(f.pane->buscarClienteButton()));
        QCOMPARE(y(f.pane->comboButton()) < y(f.pane->seleccionadoLabel()), comboBeforeSeleccionado);
        QVERIFY(y(f.pane->seleccionadoLabel()) < y(f.pane->vendedorField()));
        QVERIFY(y(f.pane->vendedorField()) < y(f.pane->tipoDocumentoField()));
        QVERIFY(y(f.pane->tipoDocumentoField()) < y(f.pane->chipsArea()));
        QWidget *mesa = f.pane->mesaField();
        QWidget *tipo = f.pane->tipoDocumentoField();
        if (mesaAndTipo == QLatin1String("row")) {
            QCOMPARE(y(mesa), y(tipo));
            QVERIFY(x(mesa) < x(tipo));
            // One pixel of difference is allowed because an odd width cannot be split evenly: 351
            // becomes 175 and 176.
            QVERIFY(qAbs(mesa->width() - tipo->width()) <= 1);
        } else if (mesaAndTipo == QLatin1String("mesa above")) {
            QVERIFY(y(mesa) < y(tipo));
        } else {
            QVERIFY(y(tipo) < y(mesa));
        }

        // The document chosen goes to the sale.
        QComboBox *field = f.pane->tipoDocumentoField();
        // Looked up by data because "Factura" is entry 0 in the editor and entry 1 in a new sale.
        const int factura = field->findData(QStringLiteral("Factura"));
        field->setCurrentIndex(factura);
        emit field->activated(factura);
        QCOMPARE(f.model.tipoDocumento(), QStringLiteral("Factura"));
    }

    void showsSellersCombosAndTheSelectedCustomer()
    {
        Fixture f;
        // Name and surname are joined and trimmed: a null surname leaves "Luis", and a blank name
        // leaves "Sin id". An entry without an id is listed all the same, so there are three
        // entries.
        f.pane->setVendedores(j(R"([
            {"usuario_id": 3, "nombre": "Ana", "apellido": "Reyes"},
            {"usuario_id": 8, "nombre": "Luis", "apellido": null},
            {"usuario_id": null, "nombre": " ", "apellido": "Sin id"}])"));
        f.model.setVendedorId(8);
        QComboBox *vendedor = f.pane->vendedorField();
        QCOMPARE(vendedor->count(), 3);
        QCOMPARE(vendedor->itemText(0), QStringLiteral("Ana Reyes"));
        QCOMPARE(vendedor->itemText(1), QStringLiteral("Luis"));
        QCOMPARE(vendedor->itemText(2), QStringLiteral("Sin id"));
        QCOMPARE(vendedor->currentIndex(), 1);
        // The combo box still stands at Luis, index 1. That the sale gets Ana's id 3 shows that
        // the handler uses the index it is passed.
        emit vendedor->activated(0);
        QCOMPARE(f.model.vendedorId(), std::optional<qint64>(3));

        QSignalSpy combos(f.pane.get(), &CatalogoPane::agregarComboRequested);
        f.pane->setParametrosAbiertos(true);
        // While the combos load, the button is disabled, so the click below asks for nothing. The
        // second click, after loading has ended, must give exactly one request: the earlier one
        // was dropped, not kept for later.
        f.pane->setCombosLoading(true);
        QCOMPARE(f.pane->comboButton()->text(), QStringLiteral("Cargando combos..."));
        QVERIFY(!f.pane->comboButton()->isEnabled());
        QTest::mouseClick(f.pane->comboButton(), Qt::LeftButton);
        QCOMPARE(combos.size(), 0);
        f.pane->setCombosLoading(false);
        QCOMPARE(f.pane->comboButton()->text(), QStringLiteral("Agregar combo"));
        QTest::mouseClick(f.pane->comboButton(), Qt::LeftButton);
        QCOMPARE(combos.size(), 1);

        QCOMPARE(f.pane->seleccionadoLabel()->text(), QStringLiteral("Seleccionado: (ninguno)"));
        f.model.seleccionarCliente(cliente(5, QStringLiteral("Marta Cruz"), false));
        QCOMPARE(f.pane->seleccionadoLabel()->text(), QStringLiteral("Seleccionado: Marta Cruz"));
    }

    void chipsAndSearchFilterTheGrid()
    {
        Fixture f;
        Producto leche = stockedProduct(1, QStringLiteral("Leche entera"), 20, 1);
        // The name does not contain "abc", but the barcode does, in capitals. This product
        // therefore shows that the search also looks at barcodes and ignores case.
        leche.codigoBarra = QStringLiteral("7501ABC9");
        f.pane->setProductos({ leche, stockedProduct(2, QStringLiteral("Pan ABC"), 20, 2),
            stockedProduct(3, QStringLiteral("Queso"), 20, 2), stockedProduct(4, QStringLiteral("Jugo"), 20, 1) });
        f.pane->setCategorias({ categoria(1, QStringLiteral("Lácteos")), categoria(9, QStringLiteral("Vacía")),
            categoria(2, QStringLiteral("Panadería")) });
        f.pane->setParametrosAbiertos(true);

        QStringList chipTexts;
        for (QAbstractButton *chip : f.pane->chips())
            chipTexts << chip->text();
        QCOMPARE(chipTexts, QStringList({ "Todos", "Lácteos", "Panadería" }));
        QVERIFY(f.pane->chips()[0]->isChecked());

        QAbstractButton *panaderia = f.pane->chips()[2];
        QTest::mouseClick(panaderia, Qt::LeftButton);
        QCOMPARE(names(f.pane->shownProducts()), QStringList({ "Pan ABC", "Queso" }));
        QTest::mouseClick(panaderia, Qt::LeftButton); // tapped again: stays selected
        QVERIFY(panaderia->isChecked());
        QCOMPARE(f.pane->selectedCategory(), std::optional<qint64>(2));

        QTest::keyClicks(f.pane->searchField(), QStringLiteral("abc"));
        QCOMPARE(names(f.pane->shownProducts()), QStringList({ "Pan ABC" }));
        // isHidden() reads the notice's own flag, whatever the state of the widgets around it.
        QVERIFY(f.pane->grid()->emptyNotice()->isHidden());
        // A search the category leaves nothing of says so, and where else to look.
        QTest::keyClicks(f.pane->searchField(), QStringLiteral("z"));
        QVERIFY(f.pane->shownProducts().isEmpty());
        QVERIFY(!f.pane->grid()->emptyNotice()->isHidden());
        QCOMPARE(f.pane->grid()->emptyNotice()->text(),
            QStringLiteral("Ningún producto de esta categoría coincide con «abcz». Elija «Todos» para buscar en todo "
                           "el catálogo."));
        QTest::keyClick(f.pane->searchField(), Qt::Key_Backspace);
        QVERIFY(f.pane->grid()->emptyNotice()->isHidden());
        // Changing the category keeps the typed "abc", so the milk, found by its barcode, joins
        // the bread.
        QTest::mouseClick(f.pane->chips()[0], Qt::LeftButton);
        QCOMPARE(names(f.pane->shownProducts()), QStringList({ "Leche entera", "Pan ABC" }));
        // A scanner's Enter only filters.
        QTest::keyClick(f.pane->searchField(), Qt::Key_Return);
        QVERIFY(f.model.items().isEmpty());
        // Deleting letters widens the search again.
        QTest::keyClick(f.pane->searchField(), Qt::Key_Backspace);
        // Two letters removed leave "a": it is in "Leche entera" and "Pan ABC" but not in "Queso"
        // or "Jugo", so the list is the same as for "abc". The third Backspace empties the search
        // and brings back all four.
        QTest::keyClick(f.pane->searchField(), Qt::Key_Backspace);
        QCOMPARE(names(f.pane->shownProducts()), QStringList({ "Leche entera", "Pan ABC" }));
        QTest::keyClick(f.pane->searchField(), Qt::Key_Backspace);
        QCOMPARE(f.pane->shownProducts().size(), 4);
        // Adding to the cart keeps the search and the category.
        QTest::mouseClick(panaderia, Qt::LeftButton);
        f.clickCard(0);
        QCOMPARE(f.model.items().size(), 1);
        QCOMPARE(f.pane->selectedCategory(), std::optional<qint64>(2));
        QVERIFY(panaderia->isChecked());
    }

    // Nine cards in four columns: two full rows and a short one of one card.
    void arrowsWalkTheCardsNeverOntoAnEmptyCell_data()
    {
        // The positions by row are 0 to 3, 4 to 7, and 8 alone. Left and Right move by one, across
        // the ends of rows, and Up and Down by four: 1 goes down to 5, and 6 goes up to 2. Down
        // from 6 would be 10, which does not exist, so the focus lands on 8. Up from the first row
        // is not in the table because it leaves the grid; the next test covers it.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("right") << 1 << int(Qt::Key_Right) << 2;
        QTest::newRow("right at a row's end: the next row") << 3 << int(Qt::Key_Right) << 4;
        QTest::newRow("right on the last card") << 8 << int(Qt::Key_Right) << 8;
        QTest::newRow("left on the first card") << 0 << int(Qt::Key_Left) << 0;
        QTest::newRow("down") << 1 << int(Qt::Key_Down) << 5;
        QTest::newRow("down over the short row's gap: its last card") << 6 << int(Qt::Key_Down) << 8;
        QTest::newRow("down on the last row") << 8 << int(Qt::Key_Down) << 8;
        QTest::newRow("up") << 6 << int(Qt::Key_Up) << 2;
        QTest::newRow("home") << 7 << int(Qt::Key_Home) << 0;
        QTest::newRow("end") << 2 << int(Qt::Key_End) << 8;
    }
    void arrowsWalkTheCardsNeverOntoAnEmptyCell()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        Fixture f;
        QList<Producto> catalogo;
        for (int i = 1; i <= 9; ++i)
            catalogo << stockedProduct(i, QStringLiteral("Producto %1").arg(i), 20);
        f.pane->setProductos(catalogo);
        CatalogoGrid *grid = f.pane->grid();
        QCOMPARE(grid->columns(), 4);
        f.pane->activateWindow();
        // Qt reports a focus widget only for the active window, so the checks on focus must wait
        // for the activation.
        QVERIFY(QTest::qWaitForWindowActive(f.pane.get()));
        grid->setFocus(Qt::TabFocusReason);
        grid->setCurrentIndex(grid->gridModel()->indexOfShown(from));
        // Confirms the starting card before the key is pressed, so a failure further down is due
        // to the key and not to the setup.
        QCOMPARE(grid->focusedPosition(), std::optional<int>(from));

        QTest::keyClick(grid, Qt::Key(key));
        QCOMPARE(grid->focusedPosition(), std::optional<int>(to));
        // The focus must stay in the grid even for keys that cannot move any further, such as
        // Right on the last card.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));
    }

    void theFocusedCardIsRingedAndWorkedFromTheKeyboard()
    {
        Fixture f;
        f.pane->setProductos({ stockedProduct(1, QStringLiteral("Aceite"), 20),
            stockedProduct(2, QStringLiteral("Arroz"), 20), stockedProduct(3, QStringLiteral("Azúcar"), 20) });
        CatalogoGrid *grid = f.pane->grid();
        f.pane->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.pane.get()));
        grid->setFocus(Qt::TabFocusReason);
        // Arriving with Tab and with no card chosen before, the focus goes to the first card.
        QCOMPARE(grid->focusedPosition(), std::optional<int>(0));
        QTest::keyClick(grid, Qt::Key_Right);

        // The ring in the focus colour round the focused card only (its left
        // edge, inside the gap between cells).
        const QColor ring
            = style_roles::focusColorOn(style_roles::color(style_roles::Tone::CardBackground), grid->palette());
        const auto edge = [grid](int position) {
            // The cell includes half of the 12-pixel gap on each side, so 6 comes off every edge.
            // A cell that starts at x = 150 has its card at 156, and the pixel read is at 157,
            // halfway down, clear of rounded corners. Pixels of the image are taken as widget
            // coordinates, which holds at a device pixel ratio of 1.
            const QRect card = grid->cardRect(position).adjusted(6, 6, -6, -6);
            return grid->viewport()->grab().toImage().pixelColor(card.left() + 1, card.center().y());
        };
        QCOMPARE(edge(1), ring);
        QVERIFY(edge(0) != ring);
        QVERIFY(edge(2) != ring);

        // A narrower window lays the cards out in fewer columns: the focus
        // stays on its card.
        f.setWidth(799);
        QCOMPARE(grid->columns(), 2);
        QCOMPARE(grid->focusedPosition(), std::optional<int>(1));
        f.setWidth(1200);
        QCOMPARE(grid->columns(), 4);
        QCOMPARE(grid->focusedPosition(), std::optional<int>(1));

        // Enter and Space add the focused card's product.
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(f.model.items().size(), 1);
        QCOMPARE(f.model.items()[0].producto.nombre, QStringLiteral("Arroz"));
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(f.model.items().size(), 2);
        QCOMPARE(f.model.items()[1].producto.nombre, QStringLiteral("Azúcar"));

        // Up from the first row: back to the parameters' header while they
        // are closed, to the search while they are open.
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.pane->parametrosToggle()));
        f.pane->setParametrosAbiertos(true);
        grid->setFocus(Qt::TabFocusReason);
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.pane->searchField()));

        // Letters typed on a card (a scanner's code) start a search.
        f.pane->setParametrosAbiertos(false);
        grid->setFocus(Qt::TabFocusReason);
        QVERIFY(pos_keyboard::type(QStringLiteral("arr")));
        QVERIFY(f.pane->parametrosAbiertos());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.pane->searchField()));
        // The focus moves to the search during the typing, so the full "arr" shows that the letter
        // that started the move is not lost.
        QCOMPARE(f.pane->searchField()->text(), QStringLiteral("arr"));
        QCOMPARE(names(f.pane->shownProducts()), QStringList({ "Arroz" }));
    }

    void chipsLineDragsSidewaysWithoutClickingAChip()
    {
        Fixture f(SalePolicy::Screen::Editor, true, 799);
        QList<Producto> catalogo;
        QList<Categoria> categorias;
        for (int i = 1; i <= 20; ++i) {
            // Each category gets a product of its own, since a category without products has no
            // chip. Twenty long names make the line wider than the pane.
            catalogo << stockedProduct(i, QStringLiteral("P%1").arg(i), 5, i);
            categorias << categoria(i, QStringLiteral("Categoría número %1").arg(i));
        }
        f.pane->setProductos(catalogo);
        f.pane->setCategorias(categorias);
        f.pane->setParametrosAbiertos(true);
        QCoreApplication::processEvents();
        QScrollBar *bar = f.pane->chipsArea()->horizontalScrollBar();
        QVERIFY(bar->isVisible());
        // The drag below covers 100 pixels, so the line needs more room than that; otherwise the
        // bar would stop at its end and the final value would not measure the drag.
        QVERIFY(bar->maximum() > 100);

        QAbstractButton *chip = f.pane->chips()[1];
        const QPoint start = chip->rect().center();
        // The pointer moves over the screen; the chip under it moves with the line.
        const QPointF globalStart = chip->mapToGlobal(QPointF(start));
        QTest::mousePress(chip, Qt::LeftButton, {}, start);
        for (int dx = 10; dx <= 100; dx += 10) {
            const QPointF global = globalStart - QPointF(dx, 0);
            // Built by hand so that the left button counts as held: a move changes no button,
            // hence NoButton first, and LeftButton is the state during it. The local position is
            // worked out anew at each step because the chip shifts with the line. Ten steps of 10
            // pixels make 100.
            QMouseEvent move(
                QEvent::MouseMove, chip->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(chip, &move);
        }
        QTest::mouseRelease(chip, Qt::LeftButton, {}, start - QPoint(100, 0));
        QCOMPARE(bar->value(), 100);
        QCOMPARE(f.pane->selectedCategory(), std::nullopt);
        QVERIFY(f.pane->chips()[0]->isChecked());
    }

    void clicksOnCardsFillTheCartUnderTheStockRule()
    {
        Fixture f;
        Producto tres = stockedProduct(1, QStringLiteral("Aceite"), 3);
        // Three cases of the stock rule: three units can be sold up to three, a negative stock
        // cannot be sold and is reported as 0, and a service is sold whatever its stock, here 0.
        Producto agotado = stockedProduct(2, QStringLiteral("Arroz"), -2);
        Producto servicio = stockedProduct(3, QStringLiteral("Envoltura"), 0);
        servicio.tipo = QStringLiteral("Servicio");
        f.pane->setProductos({ tres, agotado, servicio });

        f.clickCard(0);
        QCOMPARE(f.model.items().size(), 1);
        QCOMPARE(f.model.items()[0].cantidad, 1);
        // Looks for any dialog, visible or not: the first unit of a product is added without
        // asking.
        QVERIFY(f.pane->findChildren<ConfirmDialog *>().isEmpty());

        // Already in the cart: asked first; "Cancelar" changes nothing.
        f.clickCard(0);
        QPointer<ConfirmDialog> dialog = openConfirm(f.pane.get());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Producto ya en carrito"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("confirmText"))->text(),
            QStringLiteral("\"Aceite\" ya está en el carrito. ¿Desea agregarlo de nuevo?"));
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancelar"));
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Agregar"));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        // Once closed, the dialog may be only hidden or already deleted; in the second case the
        // QPointer is null and must not be followed. The events processed next give a late handler
        // its chance to run before the quantity is checked.
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(f.model.items()[0].cantidad, 1);

        // Closed without an answer: nothing either.
        f.clickCard(0);
        dialog = openConfirm(f.pane.get());
        QVERIFY(dialog);
        dialog->reject();
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(f.model.items()[0].cantidad, 1);

        // Starting from 1, two confirmed clicks bring the quantity to 2 and then to 3, the whole
        // stock. The quantity is waited for, as it may change only after the click on the button
        // has returned.
        for (int expected = 2; expected <= 3; ++expected) {
            f.clickCard(0);
            dialog = openConfirm(f.pane.get());
            QVERIFY(dialog);
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
            QTRY_COMPARE(f.model.items()[0].cantidad, expected);
        }
        QVERIFY(f.toasts.isEmpty());

        // All three in the cart: "Agregar" is refused, the cart unchanged.
        f.clickCard(0);
        // The question comes before the stock check: the dialog opens even though nothing is left,
        // and only "Agregar" leads to the refusal, as 3 in the cart and 1 more exceed the 3 in
        // stock. The whole list of toasts is compared, so exactly one must have been shown.
        dialog = openConfirm(f.pane.get());
        QVERIFY(dialog);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.toasts, QStringList({ "error: No hay existencias suficientes. Disponible: 3" }));
        QCOMPARE(f.model.items().size(), 1);
        QCOMPARE(f.model.items()[0].cantidad, 3);

        f.clickCard(1);
        QCOMPARE(f.toasts.last(), QStringLiteral("error: No hay existencias suficientes. Disponible: 0"));
        QCOMPARE(f.model.items().size(), 1);

        f.clickCard(2);
        QCOMPARE(f.model.items().size(), 2);
        QCOMPARE(f.model.items()[1].producto.nombre, QStringLiteral("Envoltura"));
    }

    void cardsShowTheCurrentCustomersPriceAndStock()
    {
        Fixture f;
        // Covers the texts that need a rule: a barcode of blanks is shown as none, a stock of 11
        // as it is, and there is a wholesale price to switch to.
        Producto mayoreo = stockedProduct(1, QStringLiteral("Cemento"), 11);
        mayoreo.precio = 250;
        mayoreo.precioMayorista = 210.5;
        mayoreo.codigoBarra = QStringLiteral("  ");
        // A stock of -1 is shown as "∞", and a wholesale price of 0 means that there is none, so
        // wholesale customers pay 12.50 here as well.
        Producto sinMayoreo = stockedProduct(2, QStringLiteral("Clavos"), -1);
        sinMayoreo.precio = 12.5;
        sinMayoreo.precioMayorista = 0;
        sinMayoreo.codigoBarra = QStringLiteral("CLV-001");
        Categoria ferreteria = categoria(1, QStringLiteral("Ferretería"));
        sinMayoreo.categorias = ferreteria;
        f.pane->setProductos({ mayoreo, sinMayoreo });
        CatalogoGridModel *grid = f.pane->grid()->gridModel();
        auto cell = [grid](int position, int role) { return grid->indexOfShown(position).data(role).toString(); };
        QCOMPARE(cell(0, CatalogoGridModel::PriceTextRole), QStringLiteral("L. 250.00"));
        QCOMPARE(cell(0, CatalogoGridModel::BarcodeRole), QString());
        QCOMPARE(cell(0, CatalogoGridModel::StockTextRole), QStringLiteral("11"));
        // The product has category id 1 but no category object, and its cell stays empty: the name
        // comes from the object set on the other product, not from a lookup by id.
        QCOMPARE(cell(0, CatalogoGridModel::CategoryRole), QString());
        QCOMPARE(cell(1, CatalogoGridModel::BarcodeRole), QStringLiteral("CLV-001"));
        QCOMPARE(cell(1, CatalogoGridModel::StockTextRole), QStringLiteral("∞"));
        QCOMPARE(cell(1, CatalogoGridModel::CategoryRole), QStringLiteral("Ferretería"));

        // The cards are repainted only when the model announces changed data, so a new price
        // without this signal would stay unseen.
        QSignalSpy repainted(grid, &QAbstractItemModel::dataChanged);
        // No customer is chosen here explicitly, yet the prices turn to wholesale: the list itself
        // makes the wholesale customer the current one.
        f.model.applyClientes(
            { cliente(7, QStringLiteral("Constructora"), true), cliente(8, QStringLiteral("Ana"), false) });
        QVERIFY(!repainted.isEmpty());
        QCOMPARE(cell(0, CatalogoGridModel::PriceTextRole), QStringLiteral("L. 210.50"));
        QCOMPARE(cell(1, CatalogoGridModel::PriceTextRole), QStringLiteral("L. 12.50"));
        f.clickCard(0);
        QCOMPARE(f.model.items()[0].precio, 210.5);

        // Cleared so that the next check sees only the signals caused by the change of customer,
        // not those from before.
        repainted.clear();
        f.model.seleccionarCliente(cliente(8, QStringLiteral("Ana"), false));
        QVERIFY(!repainted.isEmpty());
        QCOMPARE(cell(0, CatalogoGridModel::PriceTextRole), QStringLiteral("L. 250.00"));
    }

    void photosAreAskedOnceWhenTheirCardsComeIntoView()
    {
        const QString base = QString::fromStdString(bed.backend.baseUrl());
        bed.backend.addFile("cafe.png", pngBytes());
        bed.backend.addFile("lejos.png", pngBytes());

        SaleModel model(SalePolicy::editor());
        CatalogoPaneConfig config;
        // A loader pointed at the fake backend, whose log of requests is what this test counts.
        config.images = std::make_shared<ImageLoader>(base);
        config.backendOrigin = QUrl(base);
        CatalogoPane pane(&model, config);
        pane.setWindowWidth(1200);
        pane.resize(600, 700);
        QList<Producto> catalogo;
        for (int i = 1; i <= 200; ++i) {
            Producto p = stockedProduct(i, QStringLiteral("P%1").arg(i), 5);
            // The first four share a photo; one far below has its own; the rest none.
            if (i <= 4)
                p.imagen = QStringLiteral("cafe.png");
            else if (i == 190)
                p.imagen = QStringLiteral("lejos.png");
            catalogo << p;
        }
        pane.setProductos(catalogo);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));

        CatalogoGrid *grid = pane.grid();
        QTRY_VERIFY(grid->photos()->isLoaded(catalogo[0]));
        // Painting is what could ask for a photo again, so the viewport is painted five more times
        // after the photo has arrived. The count must remain at one request for four cards, and
        // none for the photo out of view.
        for (int i = 0; i < 5; ++i) {
            grid->viewport()->repaint();
            QCoreApplication::processEvents();
        }
        QCOMPARE(bed.requestsTo("GET", "/imagenes/cafe.png"), 1);
        QCOMPARE(bed.requestsTo("GET", "/imagenes/lejos.png"), 0);
        QCOMPARE(grid->photos()->requestsStarted(), 1);

        grid->scrollTo(grid->gridModel()->indexOfShown(189));
        QTRY_VERIFY(grid->photos()->isLoaded(catalogo[189]));
        // Scrolls away and back, so the card comes into view a second time with its photo already
        // loaded.
        grid->scrollToTop();
        grid->scrollTo(grid->gridModel()->indexOfShown(189));
        QCoreApplication::processEvents();
        QCOMPARE(bed.requestsTo("GET", "/imagenes/lejos.png"), 1);
        QCOMPARE(bed.requestsTo("GET", "/imagenes/cafe.png"), 1);

        // A typed search repaints everything and asks nothing again.
        QTest::keyClicks(pane.searchField(), QStringLiteral("P1"));
        QCoreApplication::processEvents();
        QCOMPARE(grid->photos()->requestsStarted(), 2);
    }

    void closingThePaneWhileAskingOrLoadingChangesNothing()
    {
        FakeBackend::ScriptedReply slow;
        slow.body = pngBytes();
        slow.contentType = "image/png";
        // The delay keeps the photo loading while the dialog opens and the pane is destroyed.
        slow.delay = std::chrono::milliseconds(200);
        bed.backend.script("GET", "/imagenes/lento.png", slow);
        const QString base = QString::fromStdString(bed.backend.baseUrl());
        SaleModel model(SalePolicy::editor());
        CatalogoPaneConfig config;
        config.images = std::make_shared<ImageLoader>(base);
        config.backendOrigin = QUrl(base);
        auto pane = std::make_unique<CatalogoPane>(&model, config);
        pane->setWindowWidth(1200);
        pane->resize(600, 700);
        Producto p = stockedProduct(1, QStringLiteral("Café"), 5);
        p.imagen = QStringLiteral("lento.png");
        pane->setProductos({ p });
        pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(pane.get()));
        QVERIFY(bed.waitForRequests("GET", "/imagenes/lento.png"));
        // The product is already in the cart, so the click below opens the question instead of
        // adding it.
        model.setItems({ CartItem { p, 1, p.precio, false } });

        QTest::mouseClick(pane->grid()->viewport(), Qt::LeftButton, {}, pane->grid()->cardRect(0).center());
        QPointer<ConfirmDialog> dialog = openConfirm(pane.get());
        QVERIFY(dialog);
        // Destroyed while the dialog is open and the photo was still being fetched. The local
        // config also holds the loader, so the loader outlives the pane and its reply can arrive
        // when the pane is gone.
        pane.reset();
        // Longer than the 200 ms of the reply, so whatever a late photo or a closing dialog might
        // set off has happened before the checks.
        QTest::qWait(300);
        // The dialog is a child of the pane and must go with it, without its closing counting as a
        // yes: the quantity stays at 1.
        QVERIFY(!dialog);
        QCOMPARE(model.items().size(), 1);
        QCOMPARE(model.items()[0].cantidad, 1);
    }

private:
    // One bed serves all the tests: it is started once, and init() resets it instead of starting
    // it again.
    Testbed bed;
};

#include "runner/test_registry.h"
// The class is defined in a .cpp file, so the meta-object code that Q_OBJECT needs is included at
// the end, after the full definition. Without that include the class would not link.
MARVA_TEST_MAIN(CatalogoPaneTest)
#include "test_catalogo_pane.moc"

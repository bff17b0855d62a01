// The product list over the fake backend: the query keys of each filter and
// order, the first page held until a user's branch is known, a stale reply
// dropped, the row actions a user gets; the transfer and produce dialogs
// with their bodies, toasts and one request per press; the export files
// read back; and the profit projection over several pages, which stops when
// its dialog closes.
#include "core/theme_notifier.h"
#include "screens/productos/productos_dialogs.h"
#include "screens/productos/productos_screen.h"
#include "screens/productos/stock_dialogs.h"
#include "services/empresa_service.h"
#include "services/productos_service.h"
#include "support/table_checks.h"
#include "support/testbed.h"
#include "ui/app_shared.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/row_actions.h"
#include "ui/frames/table_cells.h"
#include "ui/toast_service.h"

#include "../../services/xlsx_reader.h"
#include "support/toast_text.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <future>

using namespace std::chrono_literals;

namespace {

// Joins the pairs in the order the request holds them, so the comparisons below check the order of
// the keys as well as their values. A key without a value reads as "key=", the same as one with an
// empty value.
QString queryOf(const FakeBackend::RecordedRequest &request)
{
    QStringList parts;
    for (const auto &[key, value] : request.queryItems())
        parts << QString::fromStdString(key + "=" + value.value_or(""));
    return parts.join(QLatin1Char('&'));
}

// Picks an entry as a user would. setCurrentIndex alone does not emit activated, which Qt keeps
// for a choice made by hand, so the signal is emitted here for whatever listens to it.
void choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// A card's chips, each its label, ": " and its value.
QStringList chipTexts(const CardDelegate *cards, const QModelIndex &index)
{
    QStringList texts;
    for (const CardDelegate::Chip &chip : cards->chipsOf(index))
        texts << chip.label + QStringLiteral(": ") + chip.value;
    return texts;
}

// The paged reply the list reads: rows under "data", place and size under "meta". The numbers are
// not worked out from the rows, so a test may announce a total of 5 over a single row.
Json pageOf(const Json &data, int page, int last, int total)
{
    return Json { { "data", data },
        { "meta", { { "current_page", page }, { "last_page", last }, { "total", total } } } };
}

// The rights of the user with the fullest menu. Tests about missing rights pass a shorter list of
// their own.
const QStringList everything
    = { "productos.ver", "productos.crear", "productos.editar", "productos.eliminar", "transferencias.crear" };

// The query of the last request to a path.
QString lastQuery(const Testbed &bed, const std::string &path)
{
    const auto requests = bed.backend.requests();
    // Walks from the newest request back, so lookups sent after the list request do not get in the
    // way. Only the path is compared, not the method. A path that was never asked gives an empty
    // string.
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        if (it->path == path)
            return queryOf(*it);
    }
    return QString();
}

} // namespace

// Each slot runs between init and cleanup. It calls signIn first, which builds the backend the
// other helpers rely on, then scripts its replies, and only then opens the screen or a dialog,
// since opening already sends requests.
class TestProductosScreens : public QObject {
    Q_OBJECT
private slots:
    // A new recorder for each test, so the moves of one are not counted in the next.
    void init() { m_moves = std::make_shared<RecordingNavigation>(); }
    // open makes the screen itself the toast host, so the toast service lets go of it before the
    // screen is deleted. In the other order it would hold a pointer to a dead widget.
    void cleanup()
    {
        ToastService::dismiss();
        ToastService::setMessengerHost(nullptr);
        m_screen.reset();
    }

    // Index 0 of the branch, category and brand boxes stands for no filter, so the lookup entries
    // start at index 1. Unset, branch and category still send "all", while the brand key is left
    // out.
    void eachFilterAndOrderSendsItsKeys()
    {
        signIn(QStringLiteral("Admin"), everything);
        bed().reply("GET", "/api/productos/foraneas", 200, j(R"({
            "sucursales": [{"id": 1, "nombre": "Sucursal Centro"}, {"id": 2, "nombre": "Sucursal Norte"}],
            "categorias": [{"id": 1, "nombre": "Bebidas"}],
            "marcas": [{"id": 1, "nombre": "Casa"}, {"id": 2, "nombre": "Importada"}]})"));
        bed().reply("GET", "/api/productos", 200, pageOf(Json::array(), 1, 1, 0));
        auto *screen = open(false);
        QVERIFY(bed().waitForSettled("GET", "/api/productos"));
        QCOMPARE(lastQuery(bed(), "/api/productos"),
            QStringLiteral("page=1&sucursal=all&categoria=all&orden=Fecha creado Desc"));
        QTRY_VERIFY(screen->lookupsLoaded());
        QVERIFY(screen->sucursalBox());
        QCOMPARE(screen->sucursalBox()->itemText(0), QStringLiteral("Todas las Sucursales"));
        QCOMPARE(screen->sucursalBox()->itemText(2), QStringLiteral("Sucursal Norte"));

        // One choice and the whole query expected after it. The steps build on each other: each
        // query also carries what earlier steps chose.
        struct Step {
            QComboBox *box;
            int index;
            QString query;
        };
        // Brand 2 adds "marca=2" between category and order, and going back to index 0 removes the
        // key again. Category 0 returns to "all" while branch 2 and "Precio Asc", chosen before
        // it, stay.
        const QList<Step> steps = {
            { screen->categoriaBox(), 1, "page=1&sucursal=all&categoria=1&orden=Fecha creado Desc" },
            { screen->marcaBox(), 2, "page=1&sucursal=all&categoria=1&marca=2&orden=Fecha creado Desc" },
            { screen->marcaBox(), 0, "page=1&sucursal=all&categoria=1&orden=Fecha creado Desc" },
            { screen->ordenBox(), 2, "page=1&sucursal=all&categoria=1&orden=Precio Asc" },
            { screen->sucursalBox(), 2, "page=1&sucursal=2&categoria=1&orden=Precio Asc" },
            { screen->categoriaBox(), 0, "page=1&sucursal=2&categoria=all&orden=Precio Asc" },
        };
        // Counts the list requests so far, with the first page as number 1. Waiting for the next
        // number makes lastQuery read the reply of this step and not the one before.
        int sent = 1;
        for (const Step &step : steps) {
            choose(step.box, step.index);
            QVERIFY(bed().waitForSettled("GET", "/api/productos", ++sent));
            QCOMPARE(lastQuery(bed(), "/api/productos"), step.query);
        }
        // A search of blanks is sent as typed; the view mode asks for nothing.
        screen->list()->searchField()->setText(QStringLiteral("  "));
        // Return sends the search. The final count shows that setting the text and pressing the
        // key cost one request together.
        QTest::keyClick(screen->list()->searchField(), Qt::Key_Return);
        QVERIFY(bed().waitForSettled("GET", "/api/productos", ++sent));
        QCOMPARE(lastQuery(bed(), "/api/productos"),
            QStringLiteral("page=1&sucursal=2&categoria=all&orden=Precio Asc&busqueda=  "));
        // The two blanks go to the backend but not into the link of a product's page, where a
        // blank search has no key.
        QVERIFY(!screen->verUri(5).contains(QStringLiteral("busqueda")));
        choose(screen->vistaBox(), 1);
        QVERIFY(screen->list()->showsCards());
        // Gives a wrongly sent request time to arrive before the count: 1 first page, 6 steps and
        // 1 search make 8.
        QTest::qWait(30);
        QCOMPARE(bed().requestsTo("GET", "/api/productos"), sent);
    }

    void theLinkRestoresTheListsPlace()
    {
        signIn(QStringLiteral("Admin"), everything);
        // The "+" in the link stands for a blank, so "Precio+Desc" reaches the backend as "Precio
        // Desc". The keys come out in the screen's own order, not in the link's.
        open(false, QUrlQuery(QStringLiteral("page=2&busqueda=a&orden=Precio+Desc&categoria=1")));
        QVERIFY(bed().waitForSettled("GET", "/api/productos"));
        QCOMPARE(lastQuery(bed(), "/api/productos"),
            QStringLiteral("page=2&sucursal=all&categoria=1&orden=Precio Desc&busqueda=a"));
        // The global lookup asks for every branch whatever its link says, and offers no row action.
        bed().reset();
        // The reset above starts the request count over, so the wait below is met by the new
        // screen's request and not by the first one's. Opening also deletes the previous screen.
        auto *global = open(true, QUrlQuery(QStringLiteral("sucursal=2")));
        QVERIFY(bed().waitForSettled("GET", "/api/productos"));
        QCOMPARE(lastQuery(bed(), "/api/productos"),
            QStringLiteral("page=1&sucursal=all&categoria=all&orden=Fecha creado Desc"));
        QVERIFY(!global->sucursalBox());
        QVERIFY(!global->consultaGlobalButton());
        QVERIFY(!global->agregarButton());
        QVERIFY(global->list()->rowActionList().isEmpty());
    }

    // A user without "Admin" and without a branch of their own asks for no
    // page of every branch: the first page waits for the branch list.
    void theFirstPageWaitsForTheUsersBranch()
    {
        // Neither the role "Admin" nor more than the right to view: the case in which the screen
        // has to find the branch by itself.
        signIn(QStringLiteral("Cajero"), { "productos.ver" });
        FakeBackend::ScriptedReply lookups
            = FakeBackend::json(200, j(R"({"sucursales": [{"id": 7, "nombre": "Centro"}], "categorias": []})"));
        // The delay opens a window in which the lookup has been asked but not answered. Without it
        // the check for zero list requests could come too late to prove anything.
        lookups.delay = 200ms;
        bed().backend.script("GET", "/api/productos/foraneas", lookups);
        bed().reply("GET", "/api/productos", 200, pageOf(Json::array(), 1, 1, 0));
        auto *screen = open(false);
        QVERIFY(bed().waitForRequests("GET", "/api/productos/foraneas"));
        // The lookup request has arrived but its reply is still held, so a list request seen now
        // would have been sent without a known branch.
        QCOMPARE(bed().requestsTo("GET", "/api/productos"), 0);
        QVERIFY(bed().waitForSettled("GET", "/api/productos"));
        // The 7 comes from the only branch in the lookup reply. The pause after it shows that the
        // held page is sent once, not once more when the lookups have settled.
        QCOMPARE(lastQuery(bed(), "/api/productos"),
            QStringLiteral("page=1&sucursal=7&categoria=all&orden=Fecha creado Desc"));
        QTest::qWait(50);
        QCOMPARE(bed().requestsTo("GET", "/api/productos"), 1);
        QVERIFY(!screen->sucursalBox());
        QVERIFY(screen->list()->rowAction(QStringLiteral("Movimientos")));
        QVERIFY(!screen->list()->rowAction(QStringLiteral("Editar")));
    }

    void anOlderPageArrivingLastIsDropped()
    {
        signIn(QStringLiteral("Admin"), everything);
        FakeBackend::ScriptedReply slow
            = FakeBackend::json(200, pageOf(j(R"([{"id": 1, "nombre": "Vieja"}])"), 1, 1, 1));
        // The first request is answered 300 ms late, so the second, sent after it, gets its reply
        // first. scriptOnce makes the slow reply serve one request only.
        slow.delay = 300ms;
        bed().backend.scriptOnce("GET", "/api/productos", slow);
        auto *screen = open(false);
        // The first request must have reached the backend before the next reply is set, or the
        // slow reply could go to the wrong request.
        QVERIFY(bed().waitForRequests("GET", "/api/productos"));
        bed().reply("GET", "/api/productos", 200, pageOf(j(R"([{"id": 2, "nombre": "Nueva"}])"), 1, 1, 1));
        screen->list()->load(1);
        // Waits for both replies, the late one included. The events are then run so that a handler
        // that wrongly took the old page would have done so before the checks.
        QVERIFY(bed().waitForSettled("GET", "/api/productos", 2));
        QCoreApplication::processEvents();
        QCOMPARE(screen->list()->model()->rowCount(), 1);
        QCOMPARE(screen->list()->model()->text(0, 1), QStringLiteral("Nueva"));
        QVERIFY(!screen->list()->isBusy());
        // A reply without "meta" fails and keeps the page on show.
        bed().reply("GET", "/api/productos", 200, j(R"({"data": []})"));
        screen->list()->load(1);
        QVERIFY(bed().waitForSettled("GET", "/api/productos", 3));
        QTRY_VERIFY(toastText(screen).startsWith(QStringLiteral("Error al obtener productos: ")));
        // The failed reply held an empty list, so the one row still there proves that the model
        // was not touched.
        QCOMPARE(screen->list()->model()->rowCount(), 1);
    }

    // A card's tile tells the stock state; its chips read as the table's
    // cells, the totals or the branch's own stock, and skip names not given.
    void cardsTellStockOnTheirTileAndChips()
    {
        signIn(QStringLiteral("Admin"), everything);
        // One letter over the limit for a title: 61 letters are cut to 60 and an ellipsis.
        const QString longName(61, QLatin1Char('n'));
        bed().reply("GET", "/api/productos", 200,
            pageOf(j(QStringLiteral(R"([
                {"id": 1, "nombre": "Agua", "sin_limite": 1, "precio": "1500", "precio_compra": 2.5},
                {"id": 2, "nombre": "Corte", "tipo": "Servicio", "existencias": 12},
                {"id": 3, "nombre": "Pan", "tipo": "Estandar", "existencias": -1},
                {"id": 4, "nombre": "Queso", "existencias": 9.5, "descripcion": "  Fresco  ",
                 "unidades": {"simbolo": "kg"}, "categorias": {"nombre": "Lácteos"}},
                {"id": 5, "nombre": "%1", "existencias": 10, "stocks_por_sucursal": [
                    {"existencias": 2, "sucursal": {"nombre": "A"}}, {"existencias": "3"}, {"existencias": "x"}]}
            ])")
                           .arg(longName)
                           .toStdString()),
                1, 1, 5));
        using Tone = style_roles::Tone;
        // What a row should show. iconTone is the tone the icon ends up with: the tile's own tone
        // where the tile gives none for the icon, as the comparison below works it out.
        struct Card {
            QString icon;
            Tone tone;
            Tone iconTone;
            QString title, subtitle;
            QStringList lines;
        };
        // The rows cover the edges: a price given as text, a service whose 12 units read as no
        // stock, a negative stock, and 9.5 against 10 as the two sides of the low stock limit. In
        // the last row the tile goes by the product's own 10 and is green, while the chip sums the
        // branches: 2 plus "3" plus "x", which counts as 0, makes 5.
        const QList<Card> listed = {
            { "inventory_2", Tone::Info, Tone::Info, "Agua", "",
                { "Precio: L. 1,500.00", "Costo: L. 2.50", "Stock total: Sin Límite" } },
            { "build", Tone::Muted, Tone::Success, "Corte", "",
                { "Precio: L. 0.00", "Costo: L. 0.00", "Stock total: Sin Stock" } },
            { "inventory_2", Tone::Muted, Tone::Danger, "Pan", "",
                { "Precio: L. 0.00", "Costo: L. 0.00", "Stock total: Sin Stock" } },
            { "inventory_2", Tone::Danger, Tone::Danger, "Queso", "Fresco",
                { "Precio: L. 0.00", "Costo: L. 0.00", "Stock total: 9.5 kg", "Categoría: Lácteos" } },
            { "inventory_2", Tone::Success, Tone::Success, longName.left(60) + QStringLiteral("…"), "",
                { "Precio: L. 0.00", "Costo: L. 0.00", "Stock total: 5" } },
        };
        auto *screen = open(false);
        QVERIFY(bed().waitForSettled("GET", "/api/productos"));
        // The reply has settled at the backend before the model is filled from it, so the row
        // count is polled.
        QTRY_COMPARE(screen->list()->model()->rowCount(), 5);
        CardDelegate *cards = screen->list()->cardDelegate();
        for (int row = 0; row < listed.size(); ++row) {
            const QModelIndex index = screen->list()->model()->index(row, 0);
            const std::optional<CardDelegate::Tile> tile = cards->tileOf(index);
            QVERIFY(tile);
            QCOMPARE(tile->icon, listed[row].icon);
            QCOMPARE(int(tile->tone), int(listed[row].tone));
            QCOMPARE(int(tile->iconTone.value_or(tile->tone)), int(listed[row].iconTone));
            QCOMPARE(cards->titleOf(index), listed[row].title);
            QCOMPARE(cards->subtitleOf(index), listed[row].subtitle);
            QCOMPARE(chipTexts(cards, index), listed[row].lines);
        }

        // A card's actions are behind its three-dot button: a press opens them
        // for that card's record, and opens no record.
        screen->list()->setViewMode(PagedListView::ViewMode::Cards);
        QListView *view = screen->list()->cards();
        // The card's rectangle can be trusted only once the view is on screen and laid out, so the
        // click waits for that.
        QTRY_VERIFY(view->isVisible());
        const QRect card = view->visualRect(screen->list()->model()->index(1, 0));
        // actionRect is worked out from the card's rectangle in viewport coordinates, so the click
        // goes to the viewport and not to the view around it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cards->actionRect(card, 0).center());
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QStringList items;
        for (QAction *a : menu->actions())
            items << a->text();
        QVERIFY(items.contains(QStringLiteral("Ver")));
        // The press also selects its card, which is how the menu's actions know their record.
        QCOMPARE(screen->list()->selectedRow(), 1);
        menu->close();
        // Lets a navigation that the press may have queued come through, so that the empty list of
        // moves means something.
        QCoreApplication::processEvents();
        QVERIFY(m_moves->moves.isEmpty());

        // The table keeps the description under the name.
        auto *names = qobject_cast<SubtitleDelegate *>(screen->list()->table()->itemDelegateForColumn(1));
        QVERIFY(names);
        // Column 1 holds the name. The blanks around "Fresco" are trimmed, and a product without a
        // description gives an empty subtitle.
        QCOMPARE(names->subtitleOf(screen->list()->model()->index(3, 1)), QStringLiteral("Fresco"));
        QCOMPARE(names->subtitleOf(screen->list()->model()->index(0, 1)), QString());

        // The global lookup sums the branches and names them.
        auto *global = open(true);
        // There was no reset, so the global screen's request is the second to this path.
        QVERIFY(bed().waitForSettled("GET", "/api/productos", 2));
        QTRY_COMPARE(global->list()->model()->rowCount(), 5);
        // All three branch entries are counted, also the two without a name and the one whose
        // stock is not a number and adds nothing to the 5.
        QCOMPARE(chipTexts(global->list()->cardDelegate(), global->list()->model()->index(4, 0)),
            QStringList({ "Precio: L. 0.00", "Costo: L. 0.00", "Stock total: 5", "Sucursales: 3 sucursales" }));
        // The cheese has no stock by branch, so no "Sucursales" chip follows its category.
        QCOMPARE(chipTexts(global->list()->cardDelegate(), global->list()->model()->index(3, 0)).last(),
            QStringLiteral("Categoría: Lácteos"));
        QVERIFY(global->list()->cardDelegate()->lines(global->list()->model()->index(3, 0)).isEmpty());
    }

    // In the smallest window the table's row commands are in sight without scrolling sideways.
    void keepsTheRowCommandsInSightAt800By600()
    {
        signIn(QStringLiteral("Admin"), everything);
        auto *screen = open(false);
        screen->resize(800, 600);
        QTableView *table = screen->list()->table();
        QTRY_VERIFY(screen->list()->model()->rowCount() > 0);
        QTRY_VERIFY(table->isVisible());
        // Column widths settle over several passes of the event loop, so the check is repeated.
        // The helper is called again to put its findings in the failure message.
        QTRY_VERIFY2(testsupport::sidewaysOverflow(table).isEmpty(), qPrintable(testsupport::sidewaysOverflow(table)));
        // The figures stay whole: the columns of texts gave way first.
        for (const int column : { 3, 4, 5 }) {
            const QString heading = screen->list()->model()->headerData(column, Qt::Horizontal).toString();
            // sizeHintForColumn is protected in QTableView but public in QAbstractItemView, hence
            // the cast. The call is virtual, so the table's own answer is still the one compared.
            QVERIFY2(table->columnWidth(column) >= static_cast<QAbstractItemView *>(table)->sizeHintForColumn(column),
                qPrintable(heading));
        }
    }

    // The table's heading row on the secondary colour over a footer with the
    // pager in its middle; under the cards, the total, then "Ganancia" and
    // "Exportar" side by side, then the pager, one under the other.
    void theFooterFollowsTheTableOrTheCards()
    {
        signIn(QStringLiteral("Admin"), everything);
        auto *screen = open(false);
        screen->resize(1200, 700);
        PagedListView *list = screen->list();
        QTRY_VERIFY(list->model()->rowCount() > 0);
        QTRY_VERIFY(list->table()->isVisible());
        const ThemeNotifier *theme = AppShared::current().theme;
        // The theme may be missing, in which case the default secondary colour is expected. name()
        // gives the colour as "#rrggbb", the form looked for in the header's style sheet.
        const QString secondary = QColor::fromRgba(theme ? theme->secondaryColor() : theme_defaults::secondary).name();
        QVERIFY(list->table()->horizontalHeader()->styleSheet().contains(secondary));
        auto *ganancia = screen->findChild<QPushButton *>(QStringLiteral("ganancia"));
        auto *exportar = screen->findChild<QPushButton *>(QStringLiteral("exportar"));
        QVERIFY(ganancia && exportar);
        // Positions are mapped to the footer because y() is relative to a widget's own parent, and
        // these widgets need not share one.
        const auto inFooter = [list](QWidget *w) { return w->mapTo(list->footer(), QPoint(0, 0)); };
        QTRY_VERIFY(!list->footerStacked());
        // The button starts above the lower edge of the total and to its right, so the two stand
        // on one row.
        QVERIFY(inFooter(ganancia).y() < inFooter(list->totalLabel()).y() + list->totalLabel()->height());
        QVERIFY(inFooter(ganancia).x() > inFooter(list->totalLabel()).x());
        // Three thirds: the total and its buttons on the left, the pager in the middle.
        const int arrowsCentre
            = (inFooter(list->previousButton()).x() + inFooter(list->nextButton()).x() + list->nextButton()->width())
            / 2;
        QVERIFY(inFooter(exportar).x() + exportar->width() < inFooter(list->previousButton()).x());
        QVERIFY(std::abs(arrowsCentre - list->footer()->width() / 2) <= 8);

        list->setViewMode(PagedListView::ViewMode::Cards);
        QTRY_VERIFY(list->footerStacked());
        // The "- 1" lets the button start right at the total's lower edge: with a total at 0 and
        // 20 high, 20 passes and 19 does not.
        QTRY_VERIFY(inFooter(ganancia).y() > inFooter(list->totalLabel()).y() + list->totalLabel()->height() - 1);
        QCOMPARE(inFooter(exportar).y(), inFooter(ganancia).y());
        QVERIFY(inFooter(exportar).x() > inFooter(ganancia).x());
        QVERIFY(list->pager()->y() > inFooter(ganancia).y() + ganancia->height() - 1);
        QVERIFY(list->totalLabel()->font().bold());
        // Back to the table, to show that the stacking is undone and not only applied once.
        list->setViewMode(PagedListView::ViewMode::Table);
        QTRY_VERIFY(!list->footerStacked());
    }

    // The product can be produced and the company is a restaurant, so the lacking right is the
    // only thing that keeps producing out of the menu.
    void rowActionsFollowRightsAndRecords()
    {
        signIn(QStringLiteral("Admin"), { "productos.ver", "productos.crear" });
        bed().reply("GET", "/api/empresa", 200, j(R"({"empresa": {"actividad_economica": " Restaurante "}})"));
        bed().reply("GET", "/api/productos", 200,
            pageOf(j(R"([{"id": 4, "nombre": "Pan", "existencias": 5, "producible": true, "sucursal_id": 1},
                         {"id": "x", "nombre": "Sin id", "existencias": 5}])"),
                1, 1, 2));
        auto *screen = open(false);
        QVERIFY(bed().waitForSettled("GET", "/api/productos"));
        // The company's activity comes in a reply of its own, apart from the list, so it is
        // polled. The blanks around "Restaurante" do not stop the match.
        QTRY_VERIFY(screen->restaurante());
        QStringList texts;
        for (QAction *a : screen->list()->rowActionList())
            texts << a->text();
        // Producing needs "productos.editar"; deleting and transferring their own rights.
        QVERIFY(!screen->rights().transferir);
        QVERIFY(!screen->rights().editar);
        QCOMPARE(texts.join(QLatin1Char(' ')), QStringLiteral("Ver Movimientos Duplicar Historial"));
        screen->list()->selectRow(1);
        // The second record's id is "x", not a number, so there is nothing to duplicate. The
        // action stays in the menu but is disabled for as long as that row is selected.
        QVERIFY(!screen->list()->rowAction(QStringLiteral("Duplicar"))->isEnabled());
        screen->list()->selectRow(0);
        QVERIFY(screen->list()->rowAction(QStringLiteral("Duplicar"))->isEnabled());
        screen->list()->rowAction(QStringLiteral("Duplicar"))->trigger();
        QTRY_COMPARE(m_moves->moves.size(), 1);
        screen->list()->selectRow(0);
        screen->list()->rowAction(QStringLiteral("Ver"))->trigger();
        QTRY_COMPARE(m_moves->moves.size(), 2);
        // Both moves replace the current place. The product's link carries the page and the order
        // so the list can be restored, with blanks written as "+", and leaves out filters that are
        // not set.
        QCOMPARE(m_moves->moves,
            QStringList(
                { "replace /productos/nuevo?duplicar=4", "replace /productos/ver/4?page=1&orden=Fecha+creado+Desc" }));
    }

    void transferSendsOnceAndTellsTheRest()
    {
        signIn(QStringLiteral("Admin"), everything);
        FakeBackend::ScriptedReply ok = FakeBackend::json(200, j(R"({"message": "Transferencia registrada"})"));
        // The delay keeps the dialog open and its request under way while the second press and the
        // disabled button are checked.
        ok.delay = 150ms;
        bed().backend.script("POST", "/api/productos/transferir", ok);
        QWidget host;
        ToastService::setMessengerHost(&host);
        host.show();
        int reloads = 0;
        const Json branches = j(R"([{"id": 1, "nombre": "Casa Matriz"}, {"id": 2, "nombre": "Sucursal Norte"}])");
        auto *dialog = new TransferStockDialog(
            j(R"({"id": 3, "sucursal_id": 1, "existencias": 10, "nombre": "Té"})"), service(), branches,
            [&reloads] { ++reloads; }, &host);
        // TransferStockDialog has a static show of its own, which hides the one of QWidget, so the
        // base class is named. The same goes for the other dialogs below.
        dialog->QWidget::show();
        // The origin is never a destination.
        QCOMPARE(dialog->destinationBox()->count(), 1);
        QCOMPARE(dialog->destinationBox()->itemText(0), QStringLiteral("Sucursal Norte"));
        dialog->quantityField()->setText(QStringLiteral("6"));
        // The quantity is valid but no destination has been chosen: the dialog does not pick one
        // by itself even when only one is on offer.
        dialog->transfer();
        QCOMPARE(toastText(&host), QStringLiteral("Selecciona sucursal y cantidad válida (>0)"));
        dialog->destinationBox()->setCurrentIndex(0);
        dialog->setDate(QDate(2026, 3, 5));
        // The dialog deletes itself after a successful transfer. The guard turns null then, which
        // tells the test without touching freed memory.
        QPointer<TransferStockDialog> guard(dialog);
        dialog->transferButton()->click();
        dialog->transferButton()->click();
        QVERIFY(!dialog->transferButton()->isEnabled());
        QVERIFY(bed().waitForSettled("POST", "/api/productos/transferir"));
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(bed().requestsTo("POST", "/api/productos/transferir"), 1);
        // The chosen index 0 is the branch with id 2, since the origin was taken out of the list.
        // The quantity goes as a number and the date in ISO form.
        QCOMPARE(bed().lastBody(),
            QStringLiteral(
                R"({"producto_id":3,"sucursal_origen_id":1,"sucursal_destino_id":2,"cantidad":6.0,"fecha":"2026-03-05"})"));
        QCOMPARE(reloads, 1);
        // 10 in stock less 6 sent leaves 4, which counts as low, so this toast is the one left on
        // show and not the backend's message.
        QCOMPARE(toastText(&host), QStringLiteral("Stock bajo (restante: 4)"));

        // A refusal is told in the backend's words and keeps the input.
        bed().reset();
        bed().reply("POST", "/api/productos/transferir", 422, j(R"({"message": "Sin stock en origen."})"));
        auto *again = new TransferStockDialog(
            j(R"({"id": 3, "sucursal_id": 1, "existencias": 20})"), service(), branches, {}, &host);
        again->QWidget::show();
        again->destinationBox()->setCurrentIndex(0);
        // A decimal comma is accepted: "2,5" is sent as 2.5 while the field keeps what was typed.
        again->quantityField()->setText(QStringLiteral("2,5"));
        again->transfer();
        QVERIFY(bed().waitForSettled("POST", "/api/productos/transferir"));
        QTRY_COMPARE(toastText(&host), QStringLiteral("Sin stock en origen."));
        QVERIFY(again->isVisible());
        QCOMPARE(again->quantityField()->text(), QStringLiteral("2,5"));
        QVERIFY(again->transferButton()->isEnabled());
        QVERIFY(bed().lastBody().contains(QStringLiteral("\"cantidad\":2.5")));
        // No date was set in this dialog, and the key is then left out of the body altogether.
        QVERIFY(!bed().lastBody().contains(QStringLiteral("fecha")));
        // A refused dialog stays open and is a child of the host, so it has to go before the
        // search below can prove that no new dialog was made.
        delete again;

        // A service needs no transfer: nothing opens.
        runTask(TransferStockDialog::show(&host, j(R"({"id": 3, "tipo": "Servicio"})"), service(), branches));
        QCOMPARE(toastText(&host), QStringLiteral("Este producto no requiere transferencia de stock."));
        QVERIFY(!host.findChild<TransferStockDialog *>());
    }

    void produceSendsOnceAndCallsBackOnce()
    {
        signIn(QStringLiteral("Admin"), everything);
        FakeBackend::ScriptedReply ok = FakeBackend::json(200, j(R"({"message": "Producción registrada"})"));
        ok.delay = 150ms;
        bed().backend.script("POST", "/api/productos/producir/4", ok);
        QWidget host;
        ToastService::setMessengerHost(&host);
        host.show();
        // A branch id that is not a number ends the task with a toast before a dialog or a request
        // is made.
        runTask(ProduceProductDialog::show(&host, {}, j(R"({"id": 4, "sucursal_id": "x"})"), service()));
        QCOMPARE(toastText(&host), QStringLiteral("Producto o sucursal inválidos."));
        int calls = 0;
        auto *dialog = new ProduceProductDialog(
            j(R"({"id": 4, "sucursal_id": 1, "existencias": 10})"), service(), [&calls] { ++calls; }, &host);
        dialog->QWidget::show();
        // The quantity starts at 1, so the estimate is 10 + 1 = 11. An empty field counts as 0 in
        // the estimate, yet producing with it is refused.
        QCOMPARE(dialog->estimateLabel()->text(), QStringLiteral("Nuevo stock estimado: 11"));
        dialog->quantityField()->clear();
        QCOMPARE(dialog->estimateLabel()->text(), QStringLiteral("Nuevo stock estimado: 10"));
        dialog->produce();
        QCOMPARE(toastText(&host), QStringLiteral("Cantidad inválida (>0)."));
        dialog->quantityField()->setText(QStringLiteral("2,5"));
        QCOMPARE(dialog->estimateLabel()->text(), QStringLiteral("Nuevo stock estimado: 12.5"));
        QPointer<ProduceProductDialog> guard(dialog);
        // Two presses in a row, the second while the delayed reply is still out. One request and
        // one call back must come of them.
        dialog->produceButton()->click();
        dialog->produceButton()->click();
        QVERIFY(bed().waitForSettled("POST", "/api/productos/producir/4"));
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(bed().requestsTo("POST", "/api/productos/producir/4"), 1);
        // The product's id is in the path, so the body holds only the branch and the quantity.
        QCOMPARE(bed().lastBody(), QStringLiteral(R"({"sucursal_id":1,"cantidad":2.5})"));
        QCOMPARE(calls, 1);
        QCOMPARE(toastText(&host), QStringLiteral("Producción registrada (+2.5)"));
    }

    void exportWritesTheFilteredListAndOpensIt()
    {
        signIn(QStringLiteral("Admin"), everything);
        QTemporaryDir dir;
        QWidget host;
        ToastService::setMessengerHost(&host);
        host.show();
        ExportDeps deps;
        deps.service = service();
        deps.opener = bed().urls;
        // Both folders point to the temporary directory, which is removed at the end of the test,
        // and the opener is the fake one, so nothing lands in the user's downloads or starts a
        // program.
        deps.folders.downloads = dir.path();
        deps.folders.temporary = dir.path();
        // A fixed day makes the file names below predictable.
        deps.today = [] { return QDate(2025, 3, 5); };
        // The export lists what the backend's filtered reply holds, in its order.
        bed().reply("GET", "/api/productos/export", 200, j(R"([
            {"id": 3, "nombre": "Café americano", "precio": 35, "existencias": 12},
            {"id": 9, "nombre": "Té helado", "precio": 28.5, "existencias": 0}])"));
        productos::Filtros f;
        f.categoria = QStringLiteral("1");
        // The last argument chooses the format: true writes the Excel file, false the CSV.
        runTask(ExportProductosDialog::exportar(&host, deps, f, true));
        // Unlike the list's query this one has no page key, and the order, not set in the filter,
        // is left out too.
        QCOMPARE(lastQuery(bed(), "/api/productos/export"), QStringLiteral("sucursal=all&categoria=1"));
        const QString xlsx = dir.filePath(QStringLiteral("Productos_2025-03-05.xlsx"));
        const std::optional<XlsxSheet> sheet = readFirstSheet(xlsx);
        QVERIFY(sheet);
        QCOMPARE(sheet->cell(1, 1), QStringLiteral("ID"));
        // The heading row and the two products make three.
        QVERIFY(sheet->rows.size() > 2);
        QCOMPARE(toastText(&host), QStringLiteral("Excel descargado en Descargas"));
        QCOMPARE(bed().urls->opened(), QList<QUrl>({ QUrl::fromLocalFile(xlsx) }));

        // The CSV, and a file that cannot be opened: its place stays on screen.
        bed().urls->setAnswer(false);
        runTask(ExportProductosDialog::exportar(&host, deps, f, false));
        QFile csv(dir.filePath(QStringLiteral("Productos_2025-03-05.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(csv.readAll());
        QVERIFY(text.contains(QStringLiteral("Café americano")));
        // The file may start with a byte order mark; the first heading is accepted with or without
        // it.
        QVERIFY(text.startsWith(QStringLiteral("ID")) || text.startsWith(QStringLiteral("\uFEFFID")));
        // A bar inside the screen, not a window over the whole program.
        QTRY_VERIFY(host.findChild<QFrame *>(QStringLiteral("exportPathNotice")));
        QVERIFY(!host.findChild<QFrame *>(QStringLiteral("exportPathNotice"))->isWindow());
        QVERIFY(!host.findChild<QDialog *>(QStringLiteral("exportPathNotice")));
        QCOMPARE(host.findChild<QLabel *>(QStringLiteral("exportPath"))->text(),
            QStringLiteral("Archivo en: ") + csv.fileName());

        // An empty reply ends the export with a toast of its own, not with a file that has only
        // headings.
        bed().reply("GET", "/api/productos/export", 200, Json::array());
        f.busqueda = QStringLiteral("nada que coincida");
        runTask(ExportProductosDialog::exportar(&host, deps, f, true));
        QCOMPARE(toastText(&host), QStringLiteral("No hay productos para exportar"));
        // A failed request says so, not "Generando archivo".
        bed().reply("GET", "/api/productos/export", 500, j(R"({"message": "Caído"})"));
        runTask(ExportProductosDialog::exportar(&host, deps, productos::Filtros {}, false));
        QVERIFY(toastText(&host).startsWith(QStringLiteral("Error al exportar: ")));
    }

    void projectionWalksEveryPageAndStopsWhenClosed()
    {
        signIn(QStringLiteral("Admin"), everything);
        QWidget host;
        host.show();
        // The two replies are used up in order, one a request. The first announces 3 pages and the
        // second only 2, so the walk has to go by the latest reply and stop after page 2.
        bed().backend.replyOnce("GET", "/api/productos", 200,
            pageOf(j(R"([{"precio": 10, "precio_compra": 4, "existencias": 3}])"), 1, 3, 5));
        bed().backend.replyOnce("GET", "/api/productos", 200,
            pageOf(j(R"([{"precio": 2, "precio_compra": 1, "existencias": 2}])"), 2, 2, 5));
        productos::Filtros f;
        f.orden = QStringLiteral("Precio Asc");
        auto *dialog = new GananciaProyeccionDialog(service(), f, &host);
        dialog->QWidget::show();
        QTRY_COMPARE(dialog->shownState(), QStringLiteral("done"));
        QCOMPARE(bed().requestsTo("GET", "/api/productos"), 2);
        QCOMPARE(
            lastQuery(bed(), "/api/productos"), QStringLiteral("page=2&sucursal=all&categoria=all&orden=Precio Asc"));
        // The count is the total the backend gives, not the two rows that were sent.
        QCOMPARE(dialog->result().productos, 5);
        // Each row adds price less cost, times its stock: sales are 10 x 3 + 2 x 2 = 34, costs 4 x
        // 3 + 1 x 2 = 14, and 20 is left.
        QCOMPARE(dialog->result().ganancia, 20.0);
        QVERIFY(dialog->body()->text().contains(QStringLiteral("L. 34.00 - L. 14.00 = L. 20.00")));
        delete dialog;

        // Closed while page 1 is on its way: page 2 is never asked. Page 1 is
        // held back until the dialog has closed, however busy the machine.
        bed().reset();
        auto closed = std::make_shared<std::promise<void>>();
        // A shared_future can be copied into the handler, where a plain future could only be
        // moved.
        const std::shared_future<void> released = closed->get_future().share();
        // Fifty pages are announced, so a dialog that went on after closing would surely ask for
        // the second.
        const Json firstPage = pageOf(Json::array(), 1, 50, 0);
        bed().backend.setHandler(
            [released, firstPage](
                const FakeBackend::RecordedRequest &request) -> std::optional<FakeBackend::ScriptedReply> {
                if (request.method != "GET" || request.path != "/api/productos")
                    return std::nullopt;
                // The time limit keeps the backend from waiting on for ever if the test ends
                // before the promise is kept.
                released.wait_for(10s);
                return FakeBackend::json(200, firstPage);
            });
        // A failed check returns from the test at once, so the handler is taken off by a scope
        // guard and not by a last line that might not be reached.
        const auto dropHandler = qScopeGuard([this] { bed().backend.setHandler({}); });
        auto *closing = new GananciaProyeccionDialog(service(), f, &host);
        closing->QWidget::show();
        QVERIFY(bed().waitForRequests("GET", "/api/productos"));
        closing->close();
        // Only after close does page 1 go out. Done the other way round, the dialog could ask for
        // page 2 before it was closed.
        closed->set_value();
        QVERIFY(bed().waitForSettled("GET", "/api/productos"));
        // Time for a second request to show up, if the late reply had set the walk going again.
        QTest::qWait(50);
        QCOMPARE(bed().requestsTo("GET", "/api/productos"), 1);
    }

private:
    void signIn(const QString &role, const QStringList &permissions)
    {
        // Each test signs in, on a backend of its own, as the user it needs.
        m_screen.reset();
        m_bedp = std::make_unique<Testbed>();
        QVERIFY(bed().signInHolding(permissions, role));
        bed().reset();
        bed().backend.seedDemo();
    }
    // A new service on each call, over the client of the current testbed, so signIn must have run
    // before.
    std::shared_ptr<ProductosService> service() { return std::make_shared<ProductosService>(bed().client); }
    // Builds and shows the screen, which m_screen owns; the one opened before is deleted here, and
    // pointers into it die with it. The returned pointer is for use only.
    ProductosScreen *open(bool global, const QUrlQuery &link = {})
    {
        ProductosScreen::Deps deps;
        deps.productos = service();
        deps.empresa = std::make_shared<EmpresaService>(bed().client);
        // The session stays with the testbed, so the screen must not outlive it.
        deps.session = bed().session.get();
        deps.nav = Navigator(m_moves);
        deps.opener = bed().urls;
        auto *screen = new ProductosScreen(std::move(deps), global, link);
        m_screen.reset(screen);
        screen->resize(1000, 600);
        ToastService::setMessengerHost(screen);
        screen->show();
        return screen;
    }

    // Valid only after signIn has made the testbed.
    Testbed &bed() { return *m_bedp; }
    std::unique_ptr<Testbed> m_bedp;
    // Declared after the testbed, so it is destroyed before it: the screen uses the session and
    // the client that live there.
    std::unique_ptr<QWidget> m_screen;
    // Shared with the navigator of each screen opened, which writes the moves that the tests read
    // here.
    std::shared_ptr<RecordingNavigation> m_moves;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestProductosScreens)
#include "test_productos_screens.moc"

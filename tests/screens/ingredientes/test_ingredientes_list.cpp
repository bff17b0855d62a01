// The ingredient list over the fake backend: the query of each filter, an
// administrator's own branch chosen first, a bare list as one page, the
// row actions a user gets and a row without an id; the export read back;
// and the production and transfer dialogs with their bodies, refusals,
// toasts and one request per press.
#include "screens/ingredientes/export_ingredientes_dialog.h"
#include "screens/ingredientes/ingrediente_stock_dialogs.h"
#include "screens/ingredientes/ingredientes_screen.h"
#include "services/ingredientes_service.h"
#include "services/productos_service.h"
#include "support/testbed.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include "../../services/xlsx_reader.h"
#include "support/toast_text.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Pairs keep the order they were recorded in and are joined without percent-encoding, so a typed
// blank reads as "busqueda= " in the expected strings. A key without a value gives "key=", the
// same as a key with an empty one.
QString queryOf(const FakeBackend::RecordedRequest &request)
{
    QStringList parts;
    for (const auto &[key, value] : request.queryItems())
        parts << QString::fromStdString(key + "=" + value.value_or(""));
    return parts.join(QLatin1Char('&'));
}

// Searches from the newest request back and matches on the path alone, whatever the method. With
// no match it returns a null string, which fails against a non-empty expected query.
QString lastQuery(const Testbed &bed, const std::string &path)
{
    // One local list serves both rbegin and rend, so the two iterators belong to the same
    // container.
    const auto requests = bed.backend.requests();
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        if (it->path == path)
            return queryOf(*it);
    }
    return QString();
}

// Picks an entry as a user would. QComboBox emits activated only on user interaction, so
// setCurrentIndex alone would not reach code connected to that signal. The manual emit goes out
// even when the index does not change.
void chooseIndex(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Wraps rows in the paged shape, with the counters under "meta". The counters are taken as given
// and are not derived from the rows.
Json pageOf(const Json &data, int page, int last, int total)
{
    return Json { { "data", data },
        { "meta", { { "current_page", page }, { "last_page", last }, { "total", total } } } };
}

const QStringList everything
    = { "ingredientes.ver", "ingredientes.crear", "ingredientes.editar", "transferencias.crear" };

// Kept as text and parsed by j() at each use. Two branches plus the "Todas las Sucursales" entry
// make the 3 items expected in the branch box.
const char *listBranches
    = R"({"sucursales": [{"id": 1, "nombre": "Casa Matriz"}, {"id": 2, "nombre": "Sucursal Norte"}]})";

} // namespace

// Each test signs in first, which builds a new Testbed, then scripts the replies, and only then
// opens the screen or a dialog. Replies scripted before the sign-in would belong to the bed that
// is thrown away.
class TestIngredientesList : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test, so the moves recorded by one test are not compared in the next.
    void init() { m_moves = std::make_shared<RecordingNavigation>(); }
    // Runs after each test, also when a QVERIFY left it early. The toast service lets go of its
    // host before the screen, which may be that host, is destroyed.
    void cleanup()
    {
        ToastService::dismiss();
        ToastService::setMessengerHost(nullptr);
        m_screen.reset();
    }

    // Walks the filters one after another and compares the whole query each time, so a stray key
    // or a changed key order fails as well.
    void eachFilterSendsItsKeys()
    {
        signIn(QStringLiteral("Cajero"), { "ingredientes.ver" });
        bed().reply("GET", "/api/productos/foraneas", 200, j(listBranches));
        bed().reply("GET", "/api/ingredientes", 200, pageOf(Json::array(), 1, 1, 0));
        auto *screen = open();
        QVERIFY(bed().waitForSettled("GET", "/api/ingredientes"));
        // The two "all" choices differ: the branch is sent as sucursal=all, while an unset type
        // leaves its key out.
        QCOMPARE(lastQuery(bed(), "/api/ingredientes"), QStringLiteral("page=1&sucursal=all&per_page=20"));
        // The branches arrive in their own reply, so the test waits for them here. The steps below
        // pick index 2, which does not exist before that.
        QTRY_COMPARE(screen->sucursalBox()->count(), 3);
        QCOMPARE(screen->sucursalBox()->itemText(0), QStringLiteral("Todas las Sucursales"));
        QCOMPARE(screen->tipoBox()->itemText(0), QStringLiteral("Todos los Tipos"));
        QVERIFY(!screen->agregarButton());

        struct Step {
            std::function<void()> act;
            QString query;
        };
        // The steps build on each other: each query also holds what the earlier steps left set.
        // Index 2 is "Sucursal Norte" (id 2) in the branch box and "Compuesto" in the type box.
        // Clearing the search drops the busqueda key, whereas a single blank is still sent.
        const QList<Step> steps = {
            { [&] { chooseIndex(screen->sucursalBox(), 2); }, "page=1&sucursal=2&per_page=20" },
            { [&] { chooseIndex(screen->tipoBox(), 2); }, "page=1&sucursal=2&tipo=Compuesto&per_page=20" },
            // Each keystroke asks at once, blanks as typed.
            { [&] { QTest::keyClick(screen->list()->searchField(), Qt::Key_Space); },
                "page=1&sucursal=2&busqueda= &tipo=Compuesto&per_page=20" },
            { [&] { screen->list()->searchField()->clear(); }, "page=1&sucursal=2&tipo=Compuesto&per_page=20" },
            { [&] { chooseIndex(screen->tipoBox(), 0); }, "page=1&sucursal=2&per_page=20" },
            { [&] { chooseIndex(screen->sucursalBox(), 0); }, "page=1&sucursal=all&per_page=20" },
        };
        // Opening the screen has already sent request 1, so the first step waits for the second
        // request and the sixth step for the seventh.
        int sent = 1;
        for (const Step &step : steps) {
            step.act();
            QVERIFY(bed().waitForSettled("GET", "/api/ingredientes", ++sent));
            QCOMPARE(lastQuery(bed(), "/api/ingredientes"), step.query);
        }
    }

    // The user's own branch must be in the very first query, before the branch names are known,
    // and the box must show its name later.
    void anAdministratorStartsOnTheirBranch()
    {
        // Built by hand instead of through signIn, because this user needs a sucursal_id. The
        // screen goes before the bed it points into.
        m_screen.reset();
        m_bedp = std::make_unique<Testbed>();
        QVERIFY(bed().start(Testbed::Data::None));
        Json user = Testbed::userHolding(everything, QStringLiteral("Admin"), 9, "Ana");
        user["sucursal_id"] = 2;
        bed().backend.addUser("ana", "secreto1", user, "t1");
        QVERIFY(bed().signInAs("ana"));
        bed().reset();
        // The branch list comes late: the preselected branch shows by name once it does.
        FakeBackend::ScriptedReply lookups = FakeBackend::json(200, j(listBranches));
        // The delay keeps the branch names away while the ingredient request goes out, so
        // sucursal=2 can only come from the signed-in user.
        lookups.delay = 150ms;
        bed().backend.script("GET", "/api/productos/foraneas", lookups);
        bed().reply("GET", "/api/ingredientes", 200, pageOf(Json::array(), 1, 1, 0));
        auto *screen = open();
        QVERIFY(bed().waitForSettled("GET", "/api/ingredientes"));
        QCOMPARE(lastQuery(bed(), "/api/ingredientes"), QStringLiteral("page=1&sucursal=2&per_page=20"));
        QTRY_COMPARE(screen->sucursalBox()->currentText(), QStringLiteral("Sucursal Norte"));
        QVERIFY(screen->agregarButton());
    }

    // Covers a reply that is a plain array without "meta", and rows that lack some of their
    // fields.
    void aBareListIsOnePageAndRowsShowTheirActions()
    {
        signIn(QStringLiteral("Cajero"), everything);
        bed().reply("GET", "/api/productos/foraneas", 200, j(listBranches));
        // Row 0 is complete, with its stock as text. Row 1 has no unit, branch name or batch size.
        // Row 2 has only a top-level ingredient_id and no "ingrediente" object.
        bed().reply("GET", "/api/ingredientes", 200, j(R"([
            {"ingrediente": {"id": 3, "nombre": "Masa", "tipo": "Compuesto", "unidades": {"nombre": "Unidad"}},
             "sucursal_id": 1, "sucursal": {"nombre": "Casa Matriz"}, "existencias": "1234.5", "cantidad_lote": 20},
            {"ingrediente": {"id": 4, "nombre": "Sal", "tipo": "Simple"}, "sucursal_id": 1, "existencias": 2},
            {"ingrediente_id": 9, "sucursal_id": 2, "existencias": 1}])"));
        auto *screen = open();
        QVERIFY(bed().waitForSettled("GET", "/api/ingredientes"));
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->model()->rowCount(), 3);
        // Without "meta" the total comes from the 3 rows received, and they form page 1 of 1 with
        // nowhere to turn to.
        QCOMPARE(list->totalLabel()->text(), QStringLiteral("Total: 3 ingredientes"));
        QCOMPARE(list->pageLabel()->text(), QStringLiteral("1 / 1"));
        QVERIFY(!list->previousButton()->isEnabled());
        QVERIFY(!list->nextButton()->isEnabled());
        const QStringList cells = { list->model()->text(0, 0), list->model()->text(0, 3), list->model()->text(0, 4),
            list->model()->text(1, 5), list->model()->text(2, 0), list->model()->text(2, 1) };
        // Stock "1234.5" is shown with a thousands separator. Missing values show "-", but a
        // missing name stays blank. Row 2 shows "-" as its id although it carries ingredient_id 9.
        QCOMPARE(cells, QStringList({ "3", "Unidad", "1,234.5", "-", "-", "" }));

        // "Producir" only on the composed row; a row without an id goes nowhere.
        QAction *producir = list->rowAction(QStringLiteral("Producir"));
        QAction *ver = list->rowAction(QStringLiteral("Ver"));
        // Both pointers are checked before use, since an action the user was not given would not
        // be found.
        QVERIFY(producir && ver);
        list->selectRow(0);
        QVERIFY(producir->isEnabled() && ver->isEnabled());
        list->selectRow(1);
        QVERIFY(!producir->isEnabled());
        list->selectRow(2);
        QVERIFY(!ver->isEnabled());
        QVERIFY(!list->rowAction(QStringLiteral("Editar"))->isEnabled());
        // "Transferir" stays enabled on the row where "Ver" and "Editar" are off: the transfer
        // dialog also takes the id from a top-level ingrediente_id.
        QVERIFY(list->rowAction(QStringLiteral("Transferir"))->isEnabled());
        // Actions work on the selected row, so row 0 is selected again before triggering. Both
        // moves must then carry id 3, in the order triggered.
        list->selectRow(0);
        list->rowAction(QStringLiteral("Movimientos"))->trigger();
        list->rowAction(QStringLiteral("Duplicar"))->trigger();
        QTRY_COMPARE(m_moves->moves,
            QStringList({ "replace /ingredientes/3/movimientos", "replace /ingredientes/nuevo?duplicar=3" }));

        // Cards below 800, the table from 800.
        screen->resize(799, 600);
        QTRY_VERIFY(list->showsCards());
        screen->resize(800, 600);
        QTRY_VERIFY(!list->showsCards());
    }

    // Permissions decide which actions exist at all, while the selected row only enables or
    // disables them.
    void aViewerGetsOnlyViewAndMovements()
    {
        signIn(QStringLiteral("Cajero"), { "ingredientes.ver" });
        bed().reply("GET", "/api/productos/foraneas", 200, j(listBranches));
        // The row is "Compuesto", so a missing "Producir" comes from the permission and not from
        // the type.
        bed().reply("GET", "/api/ingredientes", 200,
            pageOf(j(R"([{"ingrediente": {"id": 3, "tipo": "Compuesto"}}])"), 1, 1, 1));
        auto *screen = open();
        QVERIFY(bed().waitForSettled("GET", "/api/ingredientes"));
        QStringList texts;
        for (QAction *action : screen->list()->rowActionList())
            texts << action->text();
        QCOMPARE(texts, QStringList({ "Ver", "Movimientos" }));
        // A transfer-only user gets "Transferir" alone.
        signIn(QStringLiteral("Cajero"), { "transferencias.crear" });
        bed().reply("GET", "/api/productos/foraneas", 200, j(listBranches));
        bed().reply("GET", "/api/ingredientes", 200, pageOf(Json::array(), 1, 1, 0));
        // The second signIn destroyed the first screen, so the pointer has to be replaced before
        // it is used again. The list is empty here, which shows that the actions do not depend on
        // rows.
        screen = open();
        texts.clear();
        for (QAction *action : screen->list()->rowActionList())
            texts << action->text();
        QCOMPARE(texts, QStringList({ "Transferir" }));
    }

    // A refresh that fails must report the error without emptying the table.
    void aFailedPageKeepsTheRowsShown()
    {
        signIn(QStringLiteral("Cajero"), everything);
        bed().reply("GET", "/api/productos/foraneas", 200, j(listBranches));
        bed().reply("GET", "/api/ingredientes", 200, pageOf(j(R"([{"ingrediente": {"id": 3}}])"), 1, 1, 1));
        auto *screen = open();
        QVERIFY(bed().waitForSettled("GET", "/api/ingredientes"));
        QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
        // Takes over from the 200 reply for the same path, so the refresh is the request that
        // fails.
        bed().reply("GET", "/api/ingredientes", 500, j(R"({"message": "Caído"})"));
        screen->list()->refreshAction()->trigger();
        QVERIFY(bed().waitForSettled("GET", "/api/ingredientes", 2));
        // Waiting for the toast first makes sure the failure has been handled before the rows are
        // counted; counting earlier would pass without proving anything.
        QTRY_VERIFY(toastText(screen).startsWith(QStringLiteral("Error al obtener ingredientes: ")));
        QCOMPARE(screen->list()->model()->rowCount(), 1);
    }

    // Runs the export without a screen: first as CSV, then as a workbook, then with an empty list
    // and with a failed request. The last argument of exportar selects the format, true for the
    // workbook.
    void exportWritesTheFilteredListSortedByStock()
    {
        signIn(QStringLiteral("Cajero"), everything);
        QTemporaryDir dir;
        QWidget host;
        ToastService::setMessengerHost(&host);
        host.show();
        ExportIngredientesDialog::Deps deps;
        deps.service = service();
        deps.opener = bed().urls;
        // Both folders point into the temporary directory, so the files can be read back by name
        // and vanish with it.
        deps.folders.downloads = dir.path();
        deps.folders.temporary = dir.path();
        // A fixed day gives fixed file names, here Ingredientes_2025-03-05 with either extension.
        deps.today = [] { return QDate(2025, 3, 5); };
        // The larger stock comes first and as text ("50"), the smaller second and as a number
        // (2.5), so the expected order 2.5, 50 shows that the export sorts the rows itself.
        bed().reply("GET", "/api/ingredientes/export", 200, j(R"({"ingredientes": [
            {"ingrediente": {"id": 1, "nombre": "Harina, fina", "tipo": "Simple", "unidades": {"nombre": "Libra"}},
             "existencias": "50", "sucursal": {"nombre": "Casa Matriz"}},
            {"ingrediente": {"id": 3, "nombre": "Masa", "tipo": "Compuesto"}, "existencias": 2.5}]})"));
        runTask(ExportIngredientesDialog::exportar(
            &host, deps, { QString(), QStringLiteral("all"), QStringLiteral("all") }, false));
        QCOMPARE(lastQuery(bed(), "/api/ingredientes/export"), QStringLiteral("sucursal=all"));
        QFile csv(dir.filePath(QStringLiteral("Ingredientes_2025-03-05.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(csv.readAll());
        // Drops a leading byte order mark if there is one, so the comparison covers the text
        // alone.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        // The name with a comma is quoted so that it stays one column. A missing unit or branch is
        // an empty cell here, not the "-" of the table.
        QCOMPARE(text,
            QStringLiteral("ID,Nombre,Tipo,Unidad,Existencias,Sucursal\n3,Masa,Compuesto,,2.5,\n"
                           "1,\"Harina, fina\",Simple,Libra,50,Casa Matriz\n"));
        QCOMPARE(toastText(&host), QStringLiteral("CSV descargado en Descargas"));
        QCOMPARE(bed().urls->opened(), QList<QUrl>({ QUrl::fromLocalFile(csv.fileName()) }));

        // The workbook, with the filters sent; a file the system cannot open stays named on screen.
        bed().urls->setAnswer(false);
        runTask(ExportIngredientesDialog::exportar(
            &host, deps, { QStringLiteral(" ha"), QStringLiteral("2"), QStringLiteral("Simple") }, true));
        // The blank before "ha" is sent as typed, as in the list's own search.
        QCOMPARE(lastQuery(bed(), "/api/ingredientes/export"), QStringLiteral("busqueda= ha&sucursal=2&tipo=Simple"));
        const QString xlsx = dir.filePath(QStringLiteral("Ingredientes_2025-03-05.xlsx"));
        const std::optional<XlsxSheet> sheet = readFirstSheet(xlsx);
        QVERIFY(sheet);
        QCOMPARE(sheet->row(1, 6), QList<QString>({ "ID", "Nombre", "Tipo", "Unidad", "Existencias", "Sucursal" }));
        // Rows count from 1 and the first is the header. The scripted reply does not look at the
        // filters, so "Masa" is still there although the query asked for "Simple".
        QCOMPARE(sheet->row(2, 6), QList<QString>({ "3", "Masa", "Compuesto", "", "2.5", "" }));
        // A bar inside the screen, not a window over the whole program.
        QTRY_VERIFY(host.findChild<QFrame *>(QStringLiteral("exportPathNotice")));
        QVERIFY(!host.findChild<QFrame *>(QStringLiteral("exportPathNotice"))->isWindow());
        QVERIFY(!host.findChild<QDialog *>(QStringLiteral("exportPathNotice")));
        QCOMPARE(host.findChild<QLabel *>(QStringLiteral("exportPath"))->text(), QStringLiteral("Archivo en: ") + xlsx);

        // This reply is a bare array, whereas the earlier one held its rows under "ingredientes";
        // the export reads both shapes.
        bed().reply("GET", "/api/ingredientes/export", 200, Json::array());
        runTask(ExportIngredientesDialog::exportar(
            &host, deps, { QString(), QStringLiteral("all"), QStringLiteral("all") }, true));
        QCOMPARE(toastText(&host), QStringLiteral("No hay ingredientes para exportar"));
        // A list that could not be had is said, not left at "Generando archivo".
        bed().reply("GET", "/api/ingredientes/export", 500, j(R"({"message": "Caído"})"));
        runTask(ExportIngredientesDialog::exportar(
            &host, deps, { QString(), QStringLiteral("all"), QStringLiteral("all") }, false));
        QVERIFY(toastText(&host).startsWith(QStringLiteral("Error al exportar: ")));
    }

    // Follows the production dialog through its live totals, a refused input, a double press, a
    // row without batch size and a backend refusal.
    void productionShowsTheTotalAndSendsOnce()
    {
        signIn(QStringLiteral("Cajero"), everything);
        FakeBackend::ScriptedReply ok = FakeBackend::json(200, j(R"({"message": "Producción registrada."})"));
        // Holds the first request open long enough for the second click to arrive while it is
        // still pending.
        ok.delay = 150ms;
        bed().backend.script("POST", "/api/ingredientes/producir/3", ok);
        QWidget host;
        ToastService::setMessengerHost(&host);
        host.show();
        int reloads = 0;
        // The host is the parent, so it also frees the dialog if a check ends the test early. On
        // success the dialog goes away by itself.
        auto *dialog = new ProduceIngredientDialog(
            j(R"({"ingrediente": {"id": 3, "nombre": "Masa", "unidades": {"simbolo": "kg"}}, "sucursal_id": 1,
                  "existencias": 10, "cantidad_lote": 2.5})"),
            service(), [&reloads] { ++reloads; }, &host);
        dialog->QWidget::show();
        QCOMPARE(dialog->loteLabel()->text(), QStringLiteral("Cantidad por lote: 2.5 kg"));
        QVERIFY(dialog->sinLoteNote()->isHidden());
        // The field starts at 1 batch: 1 x 2.5 = 2.5 to produce, and 10 + 2.5 = 12.5 as the new
        // stock.
        QCOMPARE(dialog->totalLabel()->text(), QStringLiteral("Total a producir: 2.5 kg"));
        QCOMPARE(dialog->nuevoStockLabel()->text(), QStringLiteral("Nuevo stock: 12.5 kg"));
        dialog->lotesField()->setText(QStringLiteral("3"));
        QCOMPARE(dialog->totalLabel()->text(), QStringLiteral("Total a producir: 7.5 kg"));
        // Zero is refused in the dialog. The single request counted further down shows that this
        // attempt sent nothing.
        dialog->lotesField()->setText(QStringLiteral("0"));
        dialog->produce();
        QCOMPARE(toastText(&host), QStringLiteral("Lotes inválidos (>0)."));
        // A decimal comma is accepted: "1,5" is sent as 1.5.
        dialog->lotesField()->setText(QStringLiteral("1,5"));
        // QPointer turns null when the dialog is deleted, so the test can wait for that without
        // touching a dead object.
        QPointer<ProduceIngredientDialog> guard(dialog);
        dialog->produceButton()->click();
        dialog->produceButton()->click();
        QVERIFY(bed().waitForSettled("POST", "/api/ingredientes/producir/3"));
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(bed().requestsTo("POST", "/api/ingredientes/producir/3"), 1);
        // Only the branch and the number of batches are sent; the quantity produced is not part of
        // the body.
        QCOMPARE(bed().lastBody(), QStringLiteral(R"({"sucursal_id":1,"lotes":1.5})"));
        QCOMPARE(reloads, 1);
        // The toast adds the dialog's own figure to the message: 1.5 batches x 2.5 kg = 3.75 kg.
        QCOMPARE(toastText(&host), QStringLiteral("Producción registrada (+3.75 kg)"));

        // Without a batch size: the note, a total of 0 and no request.
        bed().reset();
        auto *sinLote = new ProduceIngredientDialog(
            j(R"({"ingrediente": {"id": 3}, "sucursal_id": 1, "existencias": 4})"), service(), {}, &host);
        sinLote->QWidget::show();
        QCOMPARE(sinLote->loteLabel()->text(), QStringLiteral("Cantidad por lote: No configurada"));
        // isHidden tells whether the note itself was hidden, independent of whether its parents
        // are on screen.
        QVERIFY(!sinLote->sinLoteNote()->isHidden());
        QCOMPARE(sinLote->totalLabel()->text(), QStringLiteral("Total a producir: 0"));
        sinLote->produce();
        QCOMPARE(toastText(&host),
            QStringLiteral("Este ingrediente no tiene cantidad por lote configurada para esta sucursal."));
        // Nothing was sent, so the dialog did not close itself and is deleted by hand.
        delete sinLote;

        // A refusal is told in the backend's words and the dialog keeps its input.
        bed().reply("POST", "/api/ingredientes/producir/3", 422, j(R"({"message": "Stock insuficiente de Harina."})"));
        auto *again = new ProduceIngredientDialog(
            j(R"({"ingrediente": {"id": 3}, "sucursal_id": 1, "cantidad_lote": 2})"), service(), {}, &host);
        again->QWidget::show();
        again->produce();
        QVERIFY(bed().waitForSettled("POST", "/api/ingredientes/producir/3"));
        QTRY_COMPARE(toastText(&host), QStringLiteral("Stock insuficiente de Harina."));
        QVERIFY(again->isVisible());
        // The button must come back after a refusal, or the user could not try again with the
        // input that was kept.
        QVERIFY(again->produceButton()->isEnabled());
        QCOMPARE(again->lotesField()->text(), QStringLiteral("1"));
        delete again;
    }

    // Follows the transfer dialog through a missing destination, a double press, a low remaining
    // stock, a dated transfer that is refused and a row without its branch.
    void transferSendsOnceAndWarnsOfALowRest()
    {
        signIn(QStringLiteral("Cajero"), everything);
        FakeBackend::ScriptedReply ok = FakeBackend::json(200, j(R"({"message": "Transferencia realizada."})"));
        ok.delay = 150ms;
        bed().backend.script("POST", "/api/ingredientes/transferir", ok);
        QWidget host;
        ToastService::setMessengerHost(&host);
        host.show();
        int reloads = 0;
        // One id is a number and the other is text; the body below still sends sucursal_destino_id
        // as the number 2.
        const Json list = j(R"([{"id": 1, "nombre": "Casa Matriz"}, {"id": "2", "nombre": "Sucursal Norte"}])");
        auto *dialog = new TransferIngredientDialog(
            j(R"({"ingrediente": {"id": 5, "nombre": "Harina"}, "sucursal_id": 1, "existencias": 12})"), service(),
            list, [&reloads] { ++reloads; }, &host);
        dialog->QWidget::show();
        // The row's own branch is left out of the destinations, so only one of the two remains.
        QCOMPARE(dialog->destinationBox()->count(), 1);
        QCOMPARE(dialog->destinationBox()->itemText(0), QStringLiteral("Sucursal Norte"));
        dialog->quantityField()->setText(QStringLiteral("7,5"));
        // The quantity is valid, so the refusal comes from the destination: the box starts with
        // nothing selected even when it holds a single branch.
        dialog->transfer();
        QCOMPARE(toastText(&host), QStringLiteral("Selecciona sucursal y cantidad válida (>0)"));
        dialog->destinationBox()->setCurrentIndex(0);
        // Sets a date and takes it back. The body compared below has no "fecha" key, so a cleared
        // date is left out, not sent empty.
        dialog->setDate(QDate(2026, 3, 5));
        dialog->setDate(std::nullopt);
        QPointer<TransferIngredientDialog> guard(dialog);
        dialog->transferButton()->click();
        dialog->transferButton()->click();
        // The button is disabled while the request is pending, and click() on a disabled button
        // does nothing, which is how the second press is dropped.
        QVERIFY(!dialog->transferButton()->isEnabled());
        QVERIFY(bed().waitForSettled("POST", "/api/ingredientes/transferir"));
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(bed().requestsTo("POST", "/api/ingredientes/transferir"), 1);
        QCOMPARE(bed().lastBody(),
            QStringLiteral(R"({"ingrediente_id":5,"sucursal_origen_id":1,"sucursal_destino_id":2,"cantidad":7.5})"));
        QCOMPARE(reloads, 1);
        // 12 - 7.5 leaves 4.5. The low stock warning is shown in place of the backend's success
        // message.
        QCOMPARE(toastText(&host), QStringLiteral("Stock bajo (restante: 4.5)"));

        // A chosen date goes as year-month-day; a refusal keeps the dialog.
        bed().reset();
        bed().reply("POST", "/api/ingredientes/transferir", 422, j(R"({"message": "Stock insuficiente en origen."})"));
        auto *again = new TransferIngredientDialog(
            j(R"({"ingrediente_id": 5, "sucursal_id": 1, "existencias": 12})"), service(), list, {}, &host);
        again->QWidget::show();
        again->destinationBox()->setCurrentIndex(0);
        again->quantityField()->setText(QStringLiteral("2"));
        again->setDate(QDate(2026, 3, 5));
        again->transfer();
        QVERIFY(bed().waitForSettled("POST", "/api/ingredientes/transferir"));
        QTRY_COMPARE(toastText(&host), QStringLiteral("Stock insuficiente en origen."));
        // Checks only the end of the body: the quantity goes as a decimal number, so 2 is written
        // 2.0, and the date follows it.
        QVERIFY(bed().lastBody().endsWith(QStringLiteral(R"("cantidad":2.0,"fecha":"2026-03-05"})")));
        QVERIFY(again->isVisible());
        QVERIFY(again->transferButton()->isEnabled());
        delete again;

        // A row without its branch sends nothing.
        bed().reset();
        auto *broken = new TransferIngredientDialog(
            j(R"({"ingrediente": {"id": 5}, "existencias": 12})"), service(), list, {}, &host);
        broken->QWidget::show();
        // With no branch of origin on the row there is none to leave out, so both are offered. The
        // refusal comes only when transferring.
        QCOMPARE(broken->destinationBox()->count(), 2);
        broken->destinationBox()->setCurrentIndex(0);
        broken->quantityField()->setText(QStringLiteral("2"));
        broken->transfer();
        QCOMPARE(toastText(&host), QStringLiteral("Fila inválida (ingrediente/sucursal)."));
        // Gives a request sent by mistake time to reach the backend before the count is taken.
        QTest::qWait(30);
        QCOMPARE(bed().requestsTo("POST", "/api/ingredientes/transferir"), 0);
        delete broken;
    }

private:
    // Replaces the whole bed, so it can be called again within one test. Pointers to the earlier
    // screen are invalid afterwards.
    void signIn(const QString &role, const QStringList &permissions)
    {
        // The screen holds a plain pointer to the bed's session, so it has to be destroyed before
        // the bed.
        m_screen.reset();
        m_bedp = std::make_unique<Testbed>();
        QVERIFY(bed().signInHolding(permissions, role));
        // Clears the sign-in traffic from the request count, so the tests count from their own
        // first request.
        bed().reset();
        bed().backend.seedDemo();
    }
    // Each call makes a new service on the client of the current bed, so it must be called after
    // the sign-in.
    std::shared_ptr<IngredientesService> service() { return std::make_shared<IngredientesService>(bed().client); }
    // Replies must be scripted before this call, because opening the screen already asks for its
    // data. The test gets a plain pointer while m_screen keeps ownership.
    IngredientesScreen *open()
    {
        IngredientesScreen::Deps deps;
        deps.ingredientes = service();
        deps.productos = std::make_shared<ProductosService>(bed().client);
        deps.session = bed().session.get();
        deps.nav = Navigator(m_moves);
        deps.opener = bed().urls;
        auto *screen = new IngredientesScreen(std::move(deps));
        m_screen.reset(screen);
        // 1000 is above the 800 limit, so tests start with the table and not with cards.
        screen->resize(1000, 600);
        ToastService::setMessengerHost(screen);
        screen->show();
        return screen;
    }

    // Valid only once a test has created its bed; before that m_bedp is null.
    Testbed &bed() { return *m_bedp; }
    // Declared before m_screen on purpose: members are destroyed in reverse order, so the screen
    // goes before the session it points to.
    std::unique_ptr<Testbed> m_bedp;
    std::unique_ptr<QWidget> m_screen;
    std::shared_ptr<RecordingNavigation> m_moves;
};

#include "runner/test_registry.h"
// The .moc include has to follow because the Q_OBJECT class is defined in a .cpp; without it the
// class would lack its meta-object code at link time.
MARVA_TEST_MAIN(TestIngredientesList)
#include "test_ingredientes_list.moc"

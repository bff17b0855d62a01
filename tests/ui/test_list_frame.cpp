// The paged list: its state read from replies of every shape, and an example
// page of 5,000 records over the fake backend with search, a filter, paging,
// row actions, failures, stale replies and the switch between table and cards.
#include "core/run_task.h"
#include "core/theme_notifier.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "support/fake_routes.h"
#include "support/table_checks.h"
#include "support/testbed.h"
#include "ui/app_shared.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/form_view.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/module_screens.h"
#include "ui/frames/paged_list_state.h"
#include "ui/frames/paged_list_view.h"
#include "ui/style_roles.h"
#include "ui/theme.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Flattens a query to "key=value" pairs joined by "&", in the order the state wrote them, so a
// comparison also checks the order of the parameters. A parameter without a value prints as
// "key=", and nothing is percent-encoded.
QString queryText(const Query &query)
{
    QStringList parts;
    for (const QueryParam &param : query)
        parts << param.key + QLatin1Char('=') + param.value.value_or(QString());
    return parts.join(QLatin1Char('&'));
}

// Builds records with ids 1 to `count`, in order. On the first page of an unfiltered list, row n
// therefore holds id n + 1, which the tests use to tell which record a click ran on. Ids divisible
// by 4 are inactive: 5,000 records hold 1,250 of them, row 2 (id 3) is active and row 3 (id 4) is
// not.
Json articulos(int count)
{
    Json rows = Json::array();
    for (int i = 1; i <= count; ++i) {
        rows.push_back(Json { { "id", i }, { "nombre", "Artículo " + std::to_string(i) },
            { "estado", i % 4 == 0 ? "inactivo" : "activo" }, { "precio", i * 10 } });
    }
    return rows;
}

// The articles' list endpoint: "q" on the name, "estado", 50 a page; a
// search for "lento" answers late.
void serveArticulos(FakeBackend &backend, std::shared_ptr<const Json> all)
{
    // The handler holds its own shared pointer to the records, so they live as long as the route
    // does, whatever the caller does with its copy.
    backend.addRoute("GET", "api/articulos",
        [all](const FakeBackend::RecordedRequest &request, const std::smatch &,
            FakeBackend::Store &) -> std::optional<FakeBackend::ScriptedReply> {
            std::string q, estado;
            long long page = 1;
            // Parameters that are absent keep their defaults: no search, no state, page 1. Other
            // keys are ignored.
            for (const auto &[key, value] : request.queryItems()) {
                if (key == "q")
                    q = value.value_or("");
                else if (key == "estado")
                    estado = value.value_or("");
                else if (key == "page")
                    page = std::stoll(value.value_or("1"));
            }
            std::vector<Json> matching;
            for (const Json &row : *all) {
                // The search is a case-sensitive substring match on the name. "o 4999" finds one
                // article of the 5,000; "Artículo 1" finds 1, 10 to 19, 100 to 199 and 1000 to
                // 1999, which is 1,111; "lento" and "no existe" find none.
                if (!q.empty() && row["nombre"].get<std::string>().find(q) == std::string::npos)
                    continue;
                // The state must match exactly, so "all" sent as a value would filter out every
                // record. The client has to leave the parameter out for "no filter".
                if (!estado.empty() && row["estado"] != estado)
                    continue;
                matching.push_back(row);
            }
            const long long perPage = 50;
            const long long total = static_cast<long long>(matching.size());
            // Division rounded up, and at least one page: 5,000 matches give 5049 / 50 = 100
            // pages, 1,250 give 1299 / 50 = 25, and none give 49 / 50 = 0, raised to 1.
            const long long last = std::max(1LL, (total + perPage - 1) / perPage);
            Json data = Json::array();
            // Copies the records of one page: page 2 runs from index 50 to 99. A page past the end
            // starts at or beyond `total` and comes back empty, and page 0 starts at -50, where `i
            // >= 0` stops the loop before it reads anything.
            for (long long i = (page - 1) * perPage; i >= 0 && i < total && i < page * perPage; ++i)
                data.push_back(matching[size_t(i)]);
            auto reply = FakeBackend::json(200,
                Json { { "data", data },
                    { "meta", { { "current_page", page }, { "last_page", last }, { "total", total } } } });
            // The delay is long enough for a search sent right after this one to be answered
            // first, and for a list to be deleted while its load is still under way.
            if (q == "lento")
                reply.delay = 300ms;
            return reply;
        });
}

// Client and query are taken by value because a coroutine keeps its parameters in its own frame:
// both stay alive while the request is suspended, even if the view that started it is gone. The
// body is returned unread, paging included, and an exception from the request passes straight
// through.
QCoro::Task<Json> fetchArticulos(std::shared_ptr<ApiClient> client, Query query)
{
    const ApiResponse response = co_await client->get(QStringLiteral("/articulos"), query);
    co_return response.body;
}

// The tests address these columns by index: 1 is the name, 2 the state and 4 the actions. The
// actions column has no text function, and its index must agree with `actionsColumn` in open().
QList<JsonColumn> articuloColumns()
{
    return {
        { QStringLiteral("#"), json_columns::text("id") },
        { QStringLiteral("Nombre"), json_columns::text("nombre") },
        { QStringLiteral("Estado"), json_columns::text("estado") },
        { QStringLiteral("Precio"),
            [](const Json &r) { return QStringLiteral("L. ") + readString(valueAt(r, "precio")); },
            Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Acciones"), nullptr },
    };
}

// Turns a task for a whole response into a task for its JSON body, the form in which the module's
// calls hand over their results. The task is taken by value, so this coroutine owns the request
// until it has finished.
QCoro::Task<Json> bodyOf(QCoro::Task<ApiResponse> request)
{
    const ApiResponse response = co_await std::move(request);
    co_return response.body;
}

// A module that opens its pages over the list, as new modules do.
ModuleDescription articulosModulo(std::shared_ptr<ApiClient> client)
{
    ModuleDescription m;
    m.name = QStringLiteral("articulos");
    // The list, the creation page, and the edit and detail pages. The last two end in a slash
    // because the id is appended to them: opening record 52 gives "/articulos/ver/52".
    m.paths = { QStringLiteral("/articulos"), QStringLiteral("/articulos/nuevo"), QStringLiteral("/articulos/editar/"),
        QStringLiteral("/articulos/ver/") };
    m.texts.listTitle = QStringLiteral("Artículos");
    m.texts.searchHint = QStringLiteral("Buscar artículo...");
    m.texts.addText = QStringLiteral("Nuevo artículo");
    m.texts.createTitle = QStringLiteral("Nuevo artículo");
    m.texts.created = QStringLiteral("Artículo creado");
    m.texts.createFailure = QStringLiteral("Error al crear artículo: ");
    m.texts.detailTitle = QStringLiteral("Artículo");
    m.columns = { { QStringLiteral("#"), json_columns::text("id") },
        { QStringLiteral("Nombre"), json_columns::text("nombre") } };
    // The key ties three places together: the form finds its editor by it, the calls below read
    // the typed text with it, and the tests ask for the field by it.
    m.fields = { { .key = QStringLiteral("nombre"),
        .label = QStringLiteral("Nombre"),
        .checks = { validators::required(QStringLiteral("Requerido")) } } };
    // The calls capture the shared client by value, so a screen that has taken over the
    // description can go on calling after this function has returned. The list call sends the
    // search text as "q", the name the fake route reads.
    m.calls.list = [client](ListRequest r) {
        return bodyOf(client->get(QStringLiteral("/articulos"), r.query(QStringLiteral("q"))));
    };
    m.calls.read
        = [client](qint64 id) { return bodyOf(client->get(QStringLiteral("/articulos/") + QString::number(id))); };
    m.calls.create = [client](ModuleValues v) {
        return bodyOf(client->post(QStringLiteral("/articulos/store"), Json { { "nombre", toStd(v.text("nombre")) } }));
    };
    m.calls.update = [client](qint64 id, ModuleValues v) {
        return bodyOf(client->post(QStringLiteral("/articulos/update/") + QString::number(id),
            Json { { "nombre", toStd(v.text("nombre")) } }));
    };
    // `calls.remove` stays unset here. That alone keeps "Eliminar" out of the row commands, as the
    // first module test checks; deletableArticulos() sets it.
    return m;
}

// Awaits the request and drops the response, since a deletion has no body to hand on. A failure
// still reaches the caller as the exception thrown by the await.
QCoro::Task<void> articuloDeletion(QCoro::Task<ApiResponse> request)
{
    co_await std::move(request);
}

// The same module with a deletion and a detail.
ModuleDescription deletableArticulos(std::shared_ptr<ApiClient> client)
{
    // Builds on the plain module, so the two differ just in the confirmation texts and the remove
    // call. With that call set, the rows offer three commands, which the width tests count on.
    ModuleDescription m = articulosModulo(client);
    m.texts.confirmText = QStringLiteral("¿Eliminar el artículo?");
    m.texts.deleted = QStringLiteral("Artículo eliminado");
    m.calls.remove = [client](qint64 id) {
        return articuloDeletion(client->del(QStringLiteral("/articulos/") + QString::number(id)));
    };
    return m;
}

// A module's list in a window of its own, shown at this width.
struct ShownList {
    // The window is the owner: `screen` is a child of it and is valid as long as `window` is.
    // Returning or moving the struct passes on the pointer and leaves the widgets where they are,
    // so `screen` stays right.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ModuleListScreen *screen = nullptr;
};

// The width picks the view the list opens in: the tests get the table at 800 and above and the
// cards at 600. The session is passed as a plain pointer and must outlive the screen, while the
// module and the navigator are moved into it.
ShownList showList(ModuleDescription module, const AuthService *session, Navigator navigator, int width = 1000)
{
    ShownList shown;
    auto *layout = new QVBoxLayout(shown.window.get());
    layout->setContentsMargins(0, 0, 0, 0); // as the window shell holds a page
    // Created without a parent; adding it to the layout makes it a child of the window, which then
    // deletes it.
    shown.screen = new ModuleListScreen(std::move(module), session, std::move(navigator));
    layout->addWidget(shown.screen);
    shown.window->resize(width, 600);
    shown.window->show();
    return shown;
}

// "Ver" (Enter, a click on a card) and "Eliminar" (Supr, offered where
// `deletable` says), each noting what it ran on in `ran` ("ver 2").
QList<RowAction> openAndDelete(QStringList &ran, std::function<bool(const Json &)> deletable = {})
{
    // An id that cannot be read is noted as -1, so a wrong record shows up in the compared text
    // instead of being passed over.
    const auto idOf = [](const Json &r) { return QString::number(readInt(valueAt(r, "id")).value_or(-1)); };
    // The actions write to the caller's list by reference, so that list must still exist whenever
    // an action runs. Their order matters too: the tests reach "Ver" as icon 0 and "Eliminar" as
    // icon 1, and expect the menu to list them in this order.
    return {
        { .icon = QStringLiteral("visibility"),
            .text = QStringLiteral("Ver"),
            .run = [&ran, idOf](const Json &r) { ran << QStringLiteral("ver ") + idOf(r); },
            .role = RowRole::Open },
        { .icon = QStringLiteral("delete"),
            .text = QStringLiteral("Eliminar"),
            .run = [&ran, idOf](const Json &r) { ran << QStringLiteral("eliminar ") + idOf(r); },
            .offered = std::move(deletable),
            .role = RowRole::Delete },
    };
}

} // namespace

// Checks the paging state alone, without widgets or a backend: queries go out through query() and
// replies come in through apply(). Qt Test runs a test once for each row of the slot with the same
// name and the suffix "_data", so new cases belong in those tables.
class TestPagedListState : public QObject {
    Q_OBJECT
private slots:
    void buildsTheQueryOfAPage_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("query");
        // The columns are QString while the rows stream plain literals; Qt Test turns a `const
        // char *` into a QString. A numeric column has no such conversion and needs a value of
        // exactly its declared type.
        QTest::newRow("nothing chosen") << ""
                                        << "all" << 0 << 1 << "page=1";
        // Two ways of choosing nothing: a search of blanks is trimmed to empty, and an empty
        // filter value is dropped just as "all" is in the row above.
        QTest::newRow("blanks only send no search") << "   "
                                                    << "" << 0 << 2 << "page=2";
        QTest::newRow("search trimmed, filter sent") << " ana "
                                                     << "activo" << 0 << 3 << "q=ana&estado=activo&page=3";
        // The size goes last, after the page. The other rows give 0, which the test reads as
        // "leave the option unset", and then no "per_page" may appear.
        QTest::newRow("page size when given") << ""
                                              << "all" << 25 << 1 << "page=1&per_page=25";
        // A request for page 0 is raised to page 1 before it is sent.
        QTest::newRow("page below one") << ""
                                        << "all" << 0 << 0 << "page=1";
    }
    void buildsTheQueryOfAPage()
    {
        QFETCH(QString, search);
        QFETCH(QString, estado);
        QFETCH(int, perPage);
        QFETCH(int, page);
        QFETCH(QString, query);
        PagedListState::Options options;
        if (perPage)
            options.perPage = perPage;
        PagedListState state(options);
        state.setSearch(search);
        state.setFilter(QStringLiteral("estado"), estado);
        QCOMPARE(queryText(state.query(page)), query);
        // Trimming affects the query alone. The state gives back the text as it was typed, so "
        // ana " keeps its blanks here while the query above carries "q=ana".
        QCOMPARE(state.search(), search);
    }

    void readsEveryShapeOfReply_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("lastPage");
        // The totals are 64-bit, and QFETCH needs the same type as the column, which is why the
        // rows wrap their numbers in `qint64(...)`.
        QTest::addColumn<qint64>("total");
        // The total arrives as the text "42" and must still be read as a number.
        QTest::newRow("page with meta") << R"({"data": [{"id": 1}, {"id": 2}],
            "meta": {"current_page": 2, "last_page": 5, "total": "42"}})"
                                        << 2 << 2 << 5 << qint64(42);
        QTest::newRow("paging at the top")
            << R"({"data": [{"id": 1}], "current_page": 3, "last_page": 3, "total": 31})" << 1 << 3 << 3 << qint64(31);
        // A reply without paging data counts its own rows: three records make page 1 of 1 with a
        // total of 3.
        QTest::newRow("bare list is one page") << R"([{"id": 1}, {"id": 2}, {"id": 3}])" << 3 << 1 << 1 << qint64(3);
        // A reply with no list in it, a bare string here and an object without "data" below, is an
        // empty page and not an error. The page count stays at 1, so the pager reads "1 / 1"
        // rather than "1 / 0".
        QTest::newRow("neither list nor page") << R"("nada")" << 0 << 1 << 1 << qint64(0);
        QTest::newRow("object without data") << R"({"mensaje": "ok"})" << 0 << 1 << 1 << qint64(0);
    }
    void readsEveryShapeOfReply()
    {
        QFETCH(QString, body);
        QFETCH(int, rows);
        QFETCH(int, page);
        QFETCH(int, lastPage);
        QFETCH(qint64, total);
        PagedListState state;
        // The second argument is the page that was asked for. The result of parseJson() is
        // dereferenced unchecked, so a body added to the table must be valid JSON.
        state.apply(*parseJson(body.toUtf8()), page);
        QCOMPARE(int(state.rows().size()), rows);
        QCOMPARE(state.page(), page);
        QCOMPARE(state.lastPage(), lastPage);
        QCOMPARE(state.total(), total);
    }

    // apply() must take a reply whole or not at all. A good page 2 of 4 is loaded first, and after
    // each bad reply the page, the page count and the rows must still be those of the good one; a
    // reply that had replaced the rows before failing would leave none.
    void anUnreadablePageChangesNothing()
    {
        PagedListState state;
        state.apply(j(R"({"data": [{"id": 9}], "meta": {"current_page": 2, "last_page": 4, "total": 40}})"), 2);
        // Three ways for strict paging to fail: the total is missing, the page is a fraction, and
        // the page is a word. All three throw DataError.
        for (const char *bad : { R"({"data": [], "meta": {"current_page": 1, "last_page": 1}})",
                 R"({"data": [], "meta": {"current_page": 1.5, "last_page": 2, "total": 3}})",
                 R"({"data": [], "meta": {"current_page": "uno", "last_page": 2, "total": 3}})" }) {
            QVERIFY_THROWS_EXCEPTION(DataError, state.apply(j(bad), 1));
            QCOMPARE(state.page(), 2);
            QCOMPARE(state.lastPage(), 4);
            QCOMPARE(int(state.rows().size()), 1);
        }

        // With strict paging off, missing paging data is filled in from what is known: the
        // requested page 3 serves as both the page and the last page, and the two rows received
        // serve as the total.
        PagedListState::Options lenient;
        lenient.strictPaging = false;
        PagedListState loose(lenient);
        loose.apply(j(R"({"data": [{"id": 1}, {"id": 2}]})"), 3);
        QCOMPARE(loose.page(), 3);
        QCOMPARE(loose.lastPage(), 3);
        QCOMPARE(loose.total(), qint64(2));
    }

    void pagingArrowsAndTexts_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("lastPage");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        QTest::newRow("first") << 1 << 5 << false << true;
        QTest::newRow("middle") << 3 << 5 << true << true;
        QTest::newRow("last") << 5 << 5 << true << false;
        QTest::newRow("only page") << 1 << 1 << false << false;
    }
    void pagingArrowsAndTexts()
    {
        QFETCH(int, page);
        QFETCH(int, lastPage);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        PagedListState state;
        // The reply carries no rows although its total is 12, which shows that the arrows and
        // texts depend on the paging numbers and not on the rows received.
        state.apply(Json { { "data", Json::array() },
                        { "meta", { { "current_page", page }, { "last_page", lastPage }, { "total", 12 } } } },
            page);
        QCOMPARE(state.canGoBack(), back);
        QCOMPARE(state.canGoForward(), forward);
        // The text is built from the numbers of the row, so page 3 of 5 must read "3 / 5".
        QCOMPARE(state.pageText(), QString::number(page) + QStringLiteral(" / ") + QString::number(lastPage));
        QCOMPARE(state.totalText(QStringLiteral("cotizaciones")), QStringLiteral("Total: 12 cotizaciones"));
    }

    // The lists write their plural at every count, one record included
    // ("Total: 1 mesas"); a list without a word writes the count alone.
    void namesTheTotalInTheListsOwnWordAtEveryCount()
    {
        // The case with an empty noun also checks that no blank is left behind the number: "Total:
        // 1", not "Total: 1 ".
        const QList<std::tuple<qint64, QString, QString>> cases = {
            { 1, QStringLiteral("mesas"), QStringLiteral("Total: 1 mesas") },
            { 1, QStringLiteral("categorías"), QStringLiteral("Total: 1 categorías") },
            { 1, QStringLiteral("CAI"), QStringLiteral("Total: 1 CAI") },
            { 1, QString(), QStringLiteral("Total: 1") },
            { 0, QStringLiteral("ventas"), QStringLiteral("Total: 0 ventas") },
            { 2, QStringLiteral("devoluciones"), QStringLiteral("Total: 2 devoluciones") },
        };
        for (const auto &[total, noun, text] : cases) {
            PagedListState state;
            state.apply(Json { { "data", Json::array() },
                            { "meta", { { "current_page", 1 }, { "last_page", 1 }, { "total", total } } } },
                1);
            QCOMPARE(state.totalText(noun), text);
        }
    }
};

// Asks the model what a view would ask it, through data() and its roles, so the checks cover what
// a cell shows and not how the model stores it. An invalid value for a role means that the view
// falls back to its own look.
class TestJsonTableModel : public QObject {
    Q_OBJECT
private slots:
    void showsEachColumnsTextOfEachRecord()
    {
        // The first column follows a path into a nested object, while the second reads one key and
        // has "0.00" as its text for a missing value.
        JsonTableModel model({ { QStringLiteral("Cliente"), json_columns::nested({ "cliente", "nombre" }) },
            { QStringLiteral("Total"), json_columns::text("total", QStringLiteral("0.00")), Qt::AlignRight } });
        model.setRows(j(R"([{"cliente": {"nombre": "Ana"}, "total": 12.5}, {"cliente": null}, {"total": ""}])"));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Cliente"));
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Ana"));
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("12.5"));
        // The second record has a null client, so the path leads nowhere and the cell shows a
        // dash. It has no total either, which brings up the fallback "0.00".
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("-"));
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("0.00"));
        // The third record's total is present but empty, and an empty text is shown as it is: the
        // fallback stands in for a missing value, not for an empty one.
        QCOMPARE(model.index(2, 1).data().toString(), QString());
        QCOMPARE(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight);
        // record() hands back the JSON behind a row, so the total is still the number 12.5 and not
        // the text of the cell. An index past the last row gives a null record.
        QCOMPARE(readDouble(valueAt(model.record(0), "total")), std::optional<double>(12.5));
        QVERIFY(model.record(7).is_null());

        // setRows() also takes a whole reply and reads its "data". Setting an empty page replaces
        // the earlier rows and does not add to them.
        model.setRows(j(R"({"data": []})"));
        QCOMPARE(model.rowCount(), 0);
    }

    // A tinted row gives every cell its background and black text; a cell's
    // own look (colour, bold) wins over the tint's text colour; untinted
    // rows and plain cells leave the view's own.
    void tintsRowsAndStylesCellsByTheirRecord()
    {
        JsonTableModel model({ { QStringLiteral("Id"), json_columns::text("id") },
            { QStringLiteral("Estado"), json_columns::text("estado"), Qt::AlignLeft, [](const Json &r) {
                 return r.value("estado", std::string()) == "Anulada" ? CellLook { QColor(Qt::red), true }
                                                                      : CellLook {};
             } } });
        // The tint is set before the rows. An invalid QColor means "no tint", just as a default
        // CellLook means "no look of its own".
        model.setRowTint([](const Json &r) {
            return r.value("estado", std::string()) == "Anulada" ? QColor(Qt::yellow) : QColor();
        });
        model.setRows(j(R"([{"id": 1, "estado": "Anulada"}, {"id": 2, "estado": "Pendiente"}])"));
        QCOMPARE(model.index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
        QCOMPARE(model.index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
        // Column 0 has no look of its own, so it gets the black that goes with a tint; column 1
        // brings its own red, which wins. Both keep the yellow background.
        QCOMPARE(model.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
        QCOMPARE(model.index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(model.index(0, 1).data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!model.index(0, 0).data(Qt::FontRole).isValid());
        for (int role : { int(Qt::BackgroundRole), int(Qt::ForegroundRole), int(Qt::FontRole) }) {
            QVERIFY(!model.index(1, 0).data(role).isValid());
            QVERIFY(!model.index(1, 1).data(role).isValid());
        }
    }

    // A cell coloured by a tone of the theme takes the new theme's colour when
    // the theme changes, without a reload; so does a tinted row.
    void looksFollowAChangeOfTheme()
    {
        // The palette belongs to the whole application and outlives this test, so it is kept here
        // and put back at the end.
        const QPalette before = QApplication::palette();
        const auto colorsFor = [](bool dark) {
            return theme::paletteFor(theme::Colors { QColor::fromRgba(theme_defaults::primary),
                QColor::fromRgba(theme_defaults::secondary), QColor::fromRgba(theme_defaults::tertiary), dark });
        };
        QApplication::setPalette(colorsFor(false));
        QWidget owner;
        // The model is a child of `owner`, which deletes it when the test ends.
        auto *model
            = new JsonTableModel({ { QStringLiteral("Existencias"), json_columns::text("stock"), Qt::AlignLeft,
                                     [](const Json &) {
                                         // The colour is looked up when the cell is asked for it,
                                         // not when the column is made. That is what lets a second
                                         // question after the theme change give another answer; a
                                         // colour captured beforehand would stay as it was.
                                         return CellLook { style_roles::color(style_roles::Tone::Success), true };
                                     } } },
                &owner);
        model->setRowTint([](const Json &) {
            return style_roles::noticeBackground(style_roles::Tone::Info, QApplication::palette());
        });
        model->setRows(j(R"([{"stock": 38}])"));
        const QColor lightInk = model->index(0, 0).data(Qt::ForegroundRole).value<QColor>();
        const QColor lightTint = model->index(0, 0).data(Qt::BackgroundRole).value<QColor>();
        QCOMPARE(lightInk, style_roles::color(style_roles::Tone::Success));
        // The spy starts after the first colours are read, so what it records comes from the
        // change of theme and not from setRows().
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

        QApplication::setPalette(colorsFor(true));
        // The announcement may arrive through the event loop, so the test waits for it. A view
        // asks for its cells again on dataChanged; without that signal it would keep the old
        // colours on screen.
        QTRY_VERIFY(!changed.isEmpty());
        const QColor darkInk = model->index(0, 0).data(Qt::ForegroundRole).value<QColor>();
        // Checked before the comparison below, which would also pass if the two themes shared this
        // tone and nothing had been updated.
        QVERIFY(darkInk != lightInk);
        QCOMPARE(darkInk, style_roles::color(style_roles::Tone::Success));
        QVERIFY(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>() != lightTint);
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("38"));
        QApplication::setPalette(before);
    }
};

// Runs the list view against the fake backend, with real clicks and keys. The backend, its route
// and the sign-in are set up once for the class, while the window and the list in it are new for
// each test. runTask() waits for a load started directly; a load started by a click or by typing
// has to be awaited with QTRY or waitForSettled().
class TestListFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_all = std::make_shared<const Json>(articulos(5000));
        serveArticulos(m_bed.backend, m_all);
        QVERIFY(m_bed.signInAs("admin"));
    }
    // The reset sets the count of recorded requests back to zero and leaves the route in place, so
    // a test can compare absolute numbers of requests.
    void init()
    {
        m_bed.reset();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
        ToastService::setMessengerHost(m_window.get());
    }
    void cleanup()
    {
        // The host is cleared before the window is destroyed, so the toast service is not left
        // with a pointer to a deleted widget. Destroying the window also deletes the list inside
        // it.
        ToastService::setMessengerHost(nullptr);
        m_window.reset();
    }

    void pagesThroughFirstMiddleAndLast()
    {
        PagedListView *list = open();
        runTask(list->load(1));
        QCOMPARE(list->model()->rowCount(), 50);
        QCOMPARE(list->totalLabel()->text(), QStringLiteral("Total: 5000 artículos"));
        QCOMPARE(list->pageLabel()->text(), QStringLiteral("1 / 100"));
        QVERIFY(!list->previousButton()->isEnabled());
        QVERIFY(list->nextButton()->isEnabled());

        QTest::mouseClick(list->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(list->pageLabel()->text(), QStringLiteral("2 / 100"));
        // Page 2 starts at record 51, since page 1 holds 1 to 50. On page 100 the last row, index
        // 49, is record 99 * 50 + 50 = 5000.
        QCOMPARE(list->model()->index(0, 1).data().toString(), QStringLiteral("Artículo 51"));
        QVERIFY(list->previousButton()->isEnabled());
        QVERIFY(list->nextButton()->isEnabled());

        runTask(list->load(100));
        QCOMPARE(list->pageLabel()->text(), QStringLiteral("100 / 100"));
        QCOMPARE(list->model()->index(49, 1).data().toString(), QStringLiteral("Artículo 5000"));
        QVERIFY(!list->nextButton()->isEnabled());
        QTest::mouseClick(list->previousButton(), Qt::LeftButton);
        QTRY_COMPARE(list->pageLabel()->text(), QStringLiteral("99 / 100"));
        // One request for each move: load(1), the click to page 2, load(100) and the click back to
        // 99. A higher number would mean that some move loads twice.
        QCOMPARE(m_bed.requestsTo("GET", "/api/articulos"), 4);
    }

    void searchWaitsForTheTypingToRest()
    {
        PagedListView *list = open(PagedListView::SearchTrigger::Debounced);
        runTask(list->load(1));
        // Clears the count of the first load, so the figure compared below belongs to the search
        // alone.
        m_bed.reset();
        QTest::keyClicks(list->searchField(), QStringLiteral("o 4999"));
        QVERIFY(m_bed.waitForSettled("GET", "/api/articulos"));
        // Six keys are typed, each restarting the wait of 60 ms set in open(), and a single
        // request may follow. It must carry the complete text, not the part typed when the first
        // key was pressed.
        QTRY_COMPARE(list->state().total(), qint64(1));
        QCOMPARE(m_bed.requestsTo("GET", "/api/articulos"), 1);
        const auto items = m_bed.last().queryItems();
        QCOMPARE(items.front().first, std::string("q"));
        QCOMPARE(*items.front().second, std::string("o 4999"));
        QCOMPARE(list->pageLabel()->text(), QStringLiteral("1 / 1"));
    }

    void enterSearchesAtOnce()
    {
        PagedListView *list = open(PagedListView::SearchTrigger::Enter);
        runTask(list->load(1));
        m_bed.reset();
        QTest::keyClicks(list->searchField(), QStringLiteral("o 4998"));
        // Gives a search wrongly started by typing time to show itself before the count is
        // checked.
        QTest::qWait(30);
        QCOMPARE(m_bed.requestsTo("GET", "/api/articulos"), 0);
        QTest::keyClick(list->searchField(), Qt::Key_Return);
        QTRY_COMPARE(list->state().total(), qint64(1));
        QCOMPARE(m_bed.requestsTo("GET", "/api/articulos"), 1);
    }

    void aFilterReloadsTheFirstPage()
    {
        PagedListView *list = open();
        // The list starts on page 3, so finding it on page 1 afterwards proves that the filter
        // went back and did not just reload the page it was on.
        runTask(list->load(3));
        auto *estado = new QComboBox;
        estado->addItem(QStringLiteral("Todos"), QStringLiteral("all"));
        estado->addItem(QStringLiteral("Inactivos"), QStringLiteral("inactivo"));
        list->filtersPanel()->addFilter(estado, 220);
        // With `list` as the context object, the connection ends when the list is deleted, so the
        // lambda cannot run with a dangling pointer.
        connect(estado, &QComboBox::currentIndexChanged, list,
            [list, estado] { list->setFilter(QStringLiteral("estado"), estado->currentData().toString()); });
        estado->setCurrentIndex(1);
        // One in four of the 5,000 articles is inactive, hence 1,250. The query compared below
        // also shows that an empty search sends no "q".
        QTRY_COMPARE(list->state().total(), qint64(1250));
        QCOMPARE(list->state().page(), 1);
        QCOMPARE(QString::fromStdString(m_bed.last().rawQuery), QStringLiteral("estado=inactivo&page=1"));
        QCOMPARE(list->model()->index(0, 2).data().toString(), QStringLiteral("inactivo"));
    }

    // Filters a screen adds once the list is made come next after the search
    // for Tab, in the order they are shown, before the rows.
    void tabGoesFromTheSearchThroughTheFilters()
    {
        PagedListView *list = open();
        runTask(list->load(1));
        auto *tipo = new QComboBox;
        tipo->setObjectName(QStringLiteral("tipo"));
        tipo->addItem(QStringLiteral("Todos"));
        auto *orden = new QComboBox;
        orden->setObjectName(QStringLiteral("orden"));
        orden->addItem(QStringLiteral("Nombre"));
        list->filtersPanel()->addFilter(tipo, 220);
        list->filtersPanel()->addFilter(orden, 220);
        m_window->activateWindow();
        // Focus moves only in an active window; without this wait the Tab keys could go nowhere,
        // depending on how fast the window system reacts.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        list->searchField()->setFocus(Qt::TabFocusReason);
        QStringList walked;
        for (int i = 0; i < 2; ++i) {
            // The key goes to whichever widget has the focus at that moment, as it would from a
            // keyboard, so the walk follows the real tab order. The object names set above
            // identify the stops.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        QCOMPARE(walked, (QStringList { QStringLiteral("tipo"), QStringLiteral("orden") }));
    }

    void aSlowEarlierSearchNeverOverwritesALaterOne()
    {
        PagedListView *list = open();
        // With the default trigger each setText() starts a load at once, so two are under way. The
        // first answers after 300 ms with no matches, the second sooner with one.
        list->searchField()->setText(QStringLiteral("lento"));
        list->searchField()->setText(QStringLiteral("Artículo 4321"));
        // Waits until both requests are answered, then lets pending events run, so the late reply
        // has had its chance to do damage. If it had been applied, the total would be 0 instead of
        // 1.
        QVERIFY(m_bed.waitForSettled("GET", "/api/articulos", 2, 3s));
        QCoreApplication::processEvents();
        QCOMPARE(list->state().total(), qint64(1));
        QCOMPARE(list->model()->index(0, 1).data().toString(), QStringLiteral("Artículo 4321"));
        // The reply that came too late must not leave the busy state behind either: the overlay
        // has to be gone once both loads are over.
        QVERIFY(!list->isBusy());
        QVERIFY(list->busyOverlay()->isHidden());
    }

    void aFailedLoadKeepsThePageAndSaysWhy()
    {
        PagedListView *list = open();
        runTask(list->load(2));
        // The scripted reply takes the place of the route for the next request. The load does not
        // throw out of runTask(): the view catches the failure and reports it in a toast, and page
        // 2 with its rows stays.
        m_bed.reply("GET", "/api/articulos", 500, j(R"({"message": "Servidor caído"})"));
        runTask(list->load(3));
        QCOMPARE(list->state().page(), 2);
        QCOMPARE(list->model()->index(0, 1).data().toString(), QStringLiteral("Artículo 51"));
        auto shown = ToastService::current(m_window.get());
        QVERIFY(shown);
        QVERIFY2(
            shown->text.startsWith(QStringLiteral("Error al obtener artículos: HttpError")), qPrintable(shown->text));
        QCOMPARE(shown->kind, ToastKind::Error);

        // A reply whose paging cannot be read is a failure too.
        m_bed.reply("GET", "/api/articulos", 200, j(R"({"data": [{"id": 1}], "meta": {"current_page": 1}})"));
        // Removes the first toast, so the one found below must come from the second failure.
        ToastService::dismiss(m_window.get());
        runTask(list->load(1));
        QCOMPARE(list->state().page(), 2);
        QVERIFY(ToastService::current(m_window.get()));
    }

    void showsTheEmptyText()
    {
        PagedListView *list = open();
        // No name contains this text, so the reply is a valid page without rows, and the empty
        // text shows in place of the records.
        list->searchField()->setText(QStringLiteral("no existe"));
        QTRY_VERIFY(!list->isBusy());
        QCOMPARE(list->state().total(), qint64(0));
        QVERIFY(list->emptyLabel()->isVisible());
        QCOMPARE(list->emptyLabel()->text(), QStringLiteral("No hay artículos"));
    }

    void switchingToCardsKeepsPageFiltersAndPlace()
    {
        PagedListView *list = open();
        // Matches 1,111 articles, or 23 pages, so page 3 is a full page of 50 rows and row 30 can
        // be scrolled to the top.
        list->searchField()->setText(QStringLiteral("Artículo 1"));
        QTRY_VERIFY(!list->isBusy() && list->state().total() > 0);
        runTask(list->load(3));
        QVERIFY(list->table()->isVisible());
        list->table()->scrollTo(list->model()->index(30, 0), QAbstractItemView::PositionAtTop);
        // The row found at the top corner of the viewport stands for the reading position; the
        // same probe is repeated after each switch.
        QCOMPARE(list->table()->indexAt(QPoint(2, 2)).row(), 30);
        // Remembered to show that a switch of view is purely a matter of layout: the count must be
        // the same after going to the cards and back.
        const int requests = m_bed.requestsTo("GET", "/api/articulos");

        m_window->resize(500, 700);
        QTRY_VERIFY(list->cards()->isVisible());
        QVERIFY(list->showsCards());
        QCOMPARE(list->state().page(), 3);
        QCOMPARE(list->searchField()->text(), QStringLiteral("Artículo 1"));
        // The first visible card must be the record that was the first visible row. It is awaited
        // because the cards may still have to be laid out and scrolled after they become visible.
        QTRY_COMPARE(list->cards()->indexAt(QPoint(2, 2)).row(), 30);
        // Narrow filters sit in the closed "Filtros" card; opening it shows the search.
        QVERIFY(!list->filtersPanel()->isWide());
        QVERIFY(!list->filtersPanel()->isExpanded());
        QTest::mouseClick(list->filtersPanel()->toggleButton(), Qt::LeftButton);
        QVERIFY(list->searchField()->isVisible());

        m_window->resize(1000, 700);
        QTRY_VERIFY(list->table()->isVisible());
        QTRY_COMPARE(list->table()->indexAt(QPoint(2, 2)).row(), 30);
        QCOMPARE(list->pageLabel()->text(), list->state().pageText());
        QCOMPARE(m_bed.requestsTo("GET", "/api/articulos"), requests);

        // The card panel stays as the user left it across the switches.
        m_window->resize(500, 700);
        QTRY_VERIFY(list->cards()->isVisible());
        QVERIFY(list->filtersPanel()->isExpanded());
    }

    void aCardIsAsTallAsItsOwnLines()
    {
        // A line left out for one record (here the price of inactive ones)
        // makes that card shorter; the others must not be cut to its height.
        PagedListView *list = open();
        // An empty text leaves its line out. Record 3 is active and gets both lines; record 4 is
        // inactive and gets the state alone.
        list->cardDelegate()->setOwnLines(
            { { QStringLiteral("Estado: "), [](const Json &r) { return readString(valueAt(r, "estado")); } },
                { QStringLiteral("Precio: "), [](const Json &r) {
                     return readString(valueAt(r, "estado")) == QLatin1String("activo")
                         ? QString::number(readInt(valueAt(r, "precio")).value_or(0))
                         : QString();
                 } } });
        runTask(list->load(1));
        m_window->resize(500, 700);
        QTRY_VERIFY(list->cards()->isVisible());
        QListView *cards = list->cards();
        QStyleOptionViewItem option;
        option.initFrom(cards);
        // Rows 3 (active) and 4 (inactive), and the page's last row.
        for (const int row : { 2, 3, list->model()->rowCount() - 1 }) {
            // Compares the height the view gave each card with the height its own record asks for.
            // A view that measured one card and used that for all would fail on one of these rows.
            const QModelIndex index = list->model()->index(row, 0);
            QCOMPARE(cards->visualRect(index).height(), list->cardDelegate()->sizeHint(option, index).height());
        }
        // Guards the premise: if the two cards were equally tall, the comparisons above would
        // prove nothing.
        QVERIFY(cards->visualRect(list->model()->index(2, 0)).height()
            > cards->visualRect(list->model()->index(3, 0)).height());
    }

    void rowActionsRunWithTheirRecordInTableAndCards()
    {
        PagedListView *list = open();
        QList<qint64> seen;
        // The two actions note the same id with opposite signs, so the list tells both which
        // action ran and on which record: -3 is "Editar" on record 3, and 1 is "Ver" on record 1.
        list->setRowActions({ { QStringLiteral("visibility"), QStringLiteral("Ver"),
                                  [&seen](const Json &r) { seen << readInt(valueAt(r, "id")).value_or(-1); } },
            { QStringLiteral("edit"), QStringLiteral("Editar"),
                [&seen](const Json &r) { seen << -readInt(valueAt(r, "id")).value_or(-1); } } });
        runTask(list->load(1));
        QTableView *table = list->table();
        // Row 2 is record 3, and column 4 holds the actions. The icons are painted by a delegate
        // and are not widgets, so the test asks the delegate where an icon lies and clicks that
        // point of the viewport.
        const QRect cell = table->visualRect(list->model()->index(2, 4));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, list->actionsDelegate()->actionRect(cell, 1).center());
        QTRY_COMPARE(seen, QList<qint64>({ -3 }));

        m_window->resize(500, 700);
        QTRY_VERIFY(list->cards()->isVisible());
        QListView *cards = list->cards();
        const QRect card = cards->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, list->cardDelegate()->actionRect(card, 0).center());
        QTRY_COMPARE(seen, QList<qint64>({ -3, 1 }));
    }

    // A click on a card opens its record; a click on one of the card's icons
    // runs that icon's action only.
    void aCardsIconTakesTheClickFromTheCard()
    {
        PagedListView *list = open();
        QStringList ran;
        list->setRowActions(openAndDelete(ran));
        runTask(list->load(1));
        m_window->resize(500, 700);
        QTRY_VERIFY(list->cards()->isVisible());
        QListView *cards = list->cards();
        const QRect card = cards->visualRect(list->model()->index(0, 0));
        // Icon 1 is "Eliminar". If the click also counted as one on the card, "ver 1" would appear
        // in the list as well.
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, list->cardDelegate()->actionRect(card, 1).center());
        QTRY_COMPARE(ran, QStringList({ "eliminar 1" }));
        // A point just inside the card's corner, away from the icons. It runs "Ver" because that
        // action has the Open role.
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, card.topLeft() + QPoint(12, 12));
        QTRY_COMPARE(ran, QStringList({ "eliminar 1", "ver 1" }));
    }

    void theKeyboardOpensAndDeletesTheSelectedRow()
    {
        PagedListView *list = open();
        QStringList ran;
        // Deletion is offered on active records only, so row 1 (record 2) can be deleted and row 3
        // (record 4) cannot.
        list->setRowActions(openAndDelete(
            ran, [](const Json &r) { return readString(valueAt(r, "estado")) == QLatin1String("activo"); }));
        runTask(list->load(1));
        QTableView *table = list->table();
        // Nothing selected: the row commands are off.
        QVERIFY(!list->rowAction(QStringLiteral("Ver"))->isEnabled());
        // A real click both selects the row and gives the table the focus, which the key presses
        // below need.
        QTest::mouseClick(
            table->viewport(), Qt::LeftButton, {}, table->visualRect(list->model()->index(1, 1)).center());
        QCOMPARE(list->selectedRow(), 1);
        QVERIFY(list->rowAction(QStringLiteral("Eliminar"))->isEnabled());
        QTest::keyClick(table, Qt::Key_Return);
        QTRY_COMPARE(ran, QStringList { QStringLiteral("ver 2") });
        QTest::keyClick(table, Qt::Key_Delete);
        QTRY_COMPARE(ran.size(), 2);
        QCOMPARE(ran.last(), QStringLiteral("eliminar 2"));

        // A record the action is not offered on: Supr does nothing.
        list->selectRow(3);
        QVERIFY(!list->rowAction(QStringLiteral("Eliminar"))->isEnabled());
        QTest::keyClick(table, Qt::Key_Delete);
        // Nothing should happen, so there is nothing to wait for; the pause gives a wrong deletion
        // time to show up in `ran`.
        QTest::qWait(20);
        QCOMPARE(ran.size(), 2);
        // Supr in the search field edits the text, never deletes a row.
        list->selectRow(1);
        list->searchField()->setFocus();
        QTest::keyClick(list->searchField(), Qt::Key_Delete);
        QTest::qWait(20);
        QCOMPARE(ran.size(), 2);

        // F5 loads the page again; Ctrl+F goes to the search field.
        table->setFocus();
        // Counted just before the key, because waitForSettled() takes a running total: F5 has to
        // bring one more request than this.
        const int before = m_bed.requestsTo("GET", "/api/articulos");
        QTest::keyClick(table, Qt::Key_F5);
        QVERIFY(m_bed.waitForSettled("GET", "/api/articulos", before + 1));
        QTest::keyClick(table, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(list->searchField()->hasFocus());
    }

    // The Menu key and Shift+F10 open the current row's commands at that
    // row, in the table and on the cards, its first command ready for the
    // arrows and Enter; a right click opens the same.
    void theMenuKeyOpensTheCurrentRowsCommands_data()
    {
        QTest::addColumn<bool>("cards");
        QTest::addColumn<int>("key");
        // Key and modifiers travel as plain ints and are cast back to their Qt types where the key
        // is sent.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("current"); // -1: no row chosen yet, the first is taken
        QTest::newRow("table, Menu key") << false << int(Qt::Key_Menu) << int(Qt::NoModifier) << 2;
        QTest::newRow("table, Shift+F10") << false << int(Qt::Key_F10) << int(Qt::ShiftModifier) << 2;
        QTest::newRow("table, no row chosen") << false << int(Qt::Key_Menu) << int(Qt::NoModifier) << -1;
        QTest::newRow("cards, Menu key") << true << int(Qt::Key_Menu) << int(Qt::NoModifier) << 1;
        QTest::newRow("cards, Shift+F10") << true << int(Qt::Key_F10) << int(Qt::ShiftModifier) << 1;
    }
    void theMenuKeyOpensTheCurrentRowsCommands()
    {
        QFETCH(bool, cards);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, current);
        PagedListView *list = open();
        QStringList ran;
        list->setRowActions(openAndDelete(ran));
        runTask(list->load(1));
        if (cards) {
            m_window->resize(500, 700);
            QTRY_VERIFY(list->cards()->isVisible());
        }
        // Cards and table are unrelated view classes, so one branch has to be cast to the common
        // base for the conditional to have a type.
        QAbstractItemView *view = cards ? static_cast<QAbstractItemView *>(list->cards()) : list->table();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        if (current >= 0)
            list->selectRow(current);
        else
            view->selectionModel()->clearCurrentIndex();
        // With no current row (-1) the key takes the first one, so row 0 is expected to be
        // selected once the menu is open.
        const int row = std::max(current, 0);
        QTest::keyClick(view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QMenu *menu = nullptr;
        // The assignment inside the condition is intended, hence the extra parentheses: it is
        // repeated until a menu is the active popup, and `menu` then points to it.
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QCOMPARE(list->selectedRow(), row);
        QStringList entries;
        for (QAction *action : menu->actions())
            entries << action->text();
        QCOMPARE(entries, QStringList({ "Ver", "Eliminar" }));
        QCOMPARE(menu->activeAction() ? menu->activeAction()->text() : QString(), QStringLiteral("Ver"));
        // At that row: the menu's corner inside the row's band.
        const QRect band = view->visualRect(list->model()->index(row, 0));
        // The menu's corner is in screen coordinates and the row's rectangle in those of the
        // viewport, so the corner is mapped first. QRect::bottom() is the last pixel inside: a row
        // from 60 that is 30 high ends at 89, and a menu opening right below it, at 90, still
        // counts.
        const QPoint corner = view->viewport()->mapFromGlobal(menu->geometry().topLeft());
        QVERIFY2(corner.y() >= band.top() && corner.y() <= band.bottom() + 1,
            qPrintable(
                QStringLiteral("menu at %1, row from %2 to %3").arg(corner.y()).arg(band.top()).arg(band.bottom())));
        // Down to "Eliminar", Enter runs it on the row.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        // On page 1 the id is the row plus one: row 2 gives "eliminar 3", and the case without a
        // chosen row gives "eliminar 1".
        QTRY_COMPARE(ran, QStringList({ QStringLiteral("eliminar %1").arg(row + 1) }));
        // The popup must be closed before the next case starts, which would otherwise find this
        // menu as the active one.
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    // The table is one stop of Tab: the arrows move through its rows, Tab
    // goes on to the pager and Shift+Tab back to the search.
    void tabLeavesTheTableInOneStep()
    {
        PagedListView *list = open();
        runTask(list->load(1));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTableView *table = list->table();
        table->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(table->hasFocus());
        list->selectRow(0);
        QTest::keyClick(table, Qt::Key_Down);
        QCOMPARE(list->selectedRow(), 1);
        QTest::keyClick(table, Qt::Key_Tab);
        QWidget *after = QApplication::focusWidget();
        // The focus has to leave the table altogether: landing on one of its children, such as the
        // viewport, would mean a second stop inside it.
        QVERIFY(after && after != table && !table->isAncestorOf(after));
        table->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(table->hasFocus());
        // Shift+Tab reaches Qt as Key_Backtab with the Shift modifier, so the test sends that
        // pair.
        QTest::keyClick(table, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list->searchField()));
    }

    void aRecordJustCreatedShowsOnTheFirstPage()
    {
        PagedListView *list = open();
        // Not on the page the list opens on: shown above its rows, selected.
        list->showRecord(j(R"({"id": 9001, "nombre": "Recién creado", "estado": "activo", "precio": 1})"));
        runTask(list->load(1));
        // The 50 rows of the page plus the new record on top. The total further down still reads
        // 5,000, because it is the backend's figure and the added row is not counted in.
        QCOMPARE(list->model()->rowCount(), 51);
        QCOMPARE(list->model()->text(0, 1), QStringLiteral("Recién creado"));
        QCOMPARE(list->selectedRow(), 0);
        // The new row also gets a background that marks it.
        QVERIFY(list->model()->index(0, 1).data(Qt::BackgroundRole).isValid());
        QCOMPARE(list->totalLabel()->text(), QStringLiteral("Total: 5000 artículos"));
        // The next load shows the page alone.
        runTask(list->load(1));
        QCOMPARE(list->model()->rowCount(), 50);

        // On the page: selected where it is, not shown twice.
        list->showRecord(j(R"({"id": 3, "nombre": "Artículo 3"})"));
        runTask(list->load(1));
        QCOMPARE(list->model()->rowCount(), 50);
        // Record 3 is at row 2. The record passed in has neither state nor price, so it cannot
        // equal the one on the page as a whole; the id is enough to recognise it.
        QCOMPARE(list->selectedRow(), 2);
    }

    void closingDuringALoadTouchesNothing()
    {
        PagedListView *list = open();
        // Becomes null when the list is deleted, which confirms below that the view is really gone
        // while its request is still open.
        QPointer<PagedListView> watch(list);
        list->searchField()->setText(QStringLiteral("lento"));
        // Closed before the event loop runs again: the load is surely under
        // way, however slowly a loaded machine gets to the reply.
        QVERIFY(list->isBusy());
        // Deleting a child also removes it from its parent, so the window does not delete it a
        // second time in cleanup().
        delete list;
        QVERIFY(!watch);
        QVERIFY(m_bed.waitForRequests("GET", "/api/articulos"));
        // The reply is allowed to arrive with no list left to take it, and pending events are run
        // after it. Code that resumed and used the deleted view would crash here or report a
        // failure, so no toast may be showing.
        QVERIFY(m_bed.waitForSettled("GET", "/api/articulos", 1, 3s));
        QCoreApplication::processEvents();
        QVERIFY(!ToastService::current(m_window.get()));
    }

private:
    // Creates the list inside the test's window and returns it without loading anything; the tests
    // start the first load themselves. The window owns the list, so the pointer is valid until
    // cleanup().
    PagedListView *open(PagedListView::SearchTrigger trigger = PagedListView::SearchTrigger::EachChange)
    {
        PagedListView::Options options;
        options.texts.searchHint = QStringLiteral("Buscar por nombre...");
        options.texts.totalNoun = QStringLiteral("artículos");
        options.texts.emptyText = QStringLiteral("No hay artículos");
        options.texts.failurePrefix = QStringLiteral("Error al obtener artículos: ");
        options.search = trigger;
        options.searchDelayMs = 60;
        options.actionsColumn = 4;
        // A local copy for the lambda to capture: the fetch function then holds the shared client
        // itself and does not depend on `this`.
        auto client = m_bed.client;
        auto *list = new PagedListView(
            articuloColumns(), options,
            [client](ListRequest request) { return fetchArticulos(client, request.query(QStringLiteral("q"))); },
            m_window.get());
        // A widget takes a single layout, so one that is already there is reused.
        auto *layout = m_window->layout() ? m_window->layout() : new QVBoxLayout(m_window.get());
        layout->addWidget(list);
        m_window->show();
        // Lets the window be shown and laid out, so that sizes, visibility and click positions
        // read by the tests are real ones.
        QCoreApplication::processEvents();
        return list;
    }

    // Declared before the window and so destroyed after it: the widgets go first, the backend and
    // client they use later.
    Testbed m_bed;
    std::shared_ptr<const Json> m_all;
    std::unique_ptr<QWidget> m_window;
};

// Builds whole screens from a module description and checks what the description controls:
// commands, pages, column widths, footer, colours and texts. Navigation is recorded instead of
// carried out, as texts such as "open /articulos/ver/52", so no other page is opened. The backend
// holds 120 articles, which make pages of 50, 50 and 20.
class TestModuleFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        serveArticulos(m_bed.backend, std::make_shared<const Json>(articulos(120)));
        QVERIFY(m_bed.signInAs("admin"));
    }
    void init() { m_bed.reset(); }

    void aModuleOpensItsPagesOverTheListAndComesBackToTheSamePage()
    {
        auto moves = std::make_shared<RecordingNavigation>();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *screen = new ModuleListScreen(articulosModulo(m_bed.client), m_bed.session.get(), Navigator(moves));
        layout->addWidget(screen);
        window.resize(1000, 600);
        window.show();
        PagedListView *list = screen->list();
        // No load is started by the test: a module's screen reads its first page by itself once it
        // is shown.
        QTRY_COMPARE(list->model()->rowCount(), 50);
        // No delete call: no "Eliminar".
        QCOMPARE(screen->rowActionTexts(), (QStringList { QStringLiteral("Ver"), QStringLiteral("Editar") }));
        runTask(list->load(2));

        // Row 1 of page 2 is record 52, so the paths below also prove that the commands use the id
        // of the record and not its row number.
        list->selectRow(1);
        QTest::keyClick(list->table(), Qt::Key_Return);
        QTRY_COMPARE(moves->moves, QStringList { QStringLiteral("open /articulos/ver/52") });
        list->rowAction(QStringLiteral("Editar"))->trigger();
        QTRY_COMPARE(moves->moves.last(), QStringLiteral("open /articulos/editar/52"));
        screen->addAction()->trigger();
        QCOMPARE(moves->moves.last(), QStringLiteral("open /articulos/nuevo"));

        // Covered by the page opened and shown again: the same page, read again.
        const int before = m_bed.requestsTo("GET", "/api/articulos");
        // Hiding and showing the screen stands in for another page covering it. The list then asks
        // for page 2 again, so a record changed meanwhile is up to date and the user keeps their
        // place.
        screen->hide();
        screen->show();
        QVERIFY(m_bed.waitForSettled("GET", "/api/articulos", before + 1));
        QVERIFY(QString::fromStdString(m_bed.last().rawQuery).contains(QStringLiteral("page=2")));
    }

    void aFormOpenedOverTheListGoesBackOnceSaved()
    {
        auto moves = std::make_shared<RecordingNavigation>();
        // No id is given, so this is the form for a new record, and saving goes through the create
        // call.
        ModuleFormScreen form(articulosModulo(m_bed.client), std::nullopt, Navigator(moves));
        ToastService::setMessengerHost(&form);
        form.show();
        auto *nombre = static_cast<QLineEdit *>(form.field(QStringLiteral("nombre")));
        QTest::keyClicks(nombre, QStringLiteral("Tornillo"));
        QVERIFY(form.form()->hasChanges());
        // The way back asks the navigator, which asks the user.
        form.leaveButton()->click();
        // The recorder notes the request to go back but leaves the form open, so the test can
        // continue with the text still unsaved.
        QCOMPARE(moves->moves, QStringList { QStringLiteral("back /articulos") });
        form.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/articulos/store"));
        // The second move is the one made after saving. The form must count as unchanged by then,
        // or going back would bring up the question about losing changes.
        QTRY_COMPARE(moves->moves.size(), 2);
        QCOMPARE(moves->moves.last(), QStringLiteral("back /articulos"));
        QVERIFY(!form.form()->hasChanges());
        QCOMPARE(ToastService::current(&form)->text, QStringLiteral("Artículo creado"));
        // The form is a local object about to be destroyed, so the toast service has to let go of
        // it first.
        ToastService::setMessengerHost(nullptr);
    }

    // Rows whose "id" is missing or not a whole number (a text of digits is one).
    void aRowWithoutAWholeNumberIdOffersNoCommand()
    {
        // Five records of which one, at row 1, has a usable id: the text "12". The others have no
        // id, a word, a fraction and null.
        m_bed.reply("GET", "/api/articulos", 200,
            J("{'data': [{'nombre': 'Sin id'}, {'id': '12', 'nombre': 'Doce'}, {'id': 'doce', 'nombre': 'Letras'},"
              " {'id': 3.5, 'nombre': 'Real'}, {'id': null, 'nombre': 'Nulo'}],"
              " 'meta': {'current_page': 1, 'last_page': 1, 'total': 5}}"));
        auto moves = std::make_shared<RecordingNavigation>();
        const ShownList shown = showList(deletableArticulos(m_bed.client), m_bed.session.get(), Navigator(moves));
        ModuleListScreen *screen = shown.screen;
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->model()->rowCount(), 5);
        const QStringList commands { QStringLiteral("Ver"), QStringLiteral("Editar"), QStringLiteral("Eliminar") };
        // The screen goes on offering its three commands as a whole; what depends on the record is
        // whether each is enabled.
        QCOMPARE(screen->rowActionTexts(), commands);
        for (int row = 0; row < 5; ++row) {
            list->selectRow(row);
            const bool hasId = row == 1;
            for (const QString &command : commands)
                QVERIFY2(list->rowAction(command)->isEnabled() == hasId,
                    qPrintable(command + QStringLiteral(" on row ") + QString::number(row)));
        }
        // Enter on a row without an id opens nothing; on the row "12" it opens record 12.
        list->selectRow(0);
        QTest::keyClick(list->table(), Qt::Key_Return);
        list->selectRow(1);
        QTest::keyClick(list->table(), Qt::Key_Return);
        // The comparison is with the complete list of moves, so it also shows that Enter on row 0
        // recorded nothing.
        QTRY_COMPARE(moves->moves, QStringList { QStringLiteral("open /articulos/ver/12") });

        // The cards' menu offers the same commands, greyed on the same rows.
        shown.window->resize(600, 600);
        QTRY_VERIFY(list->showsCards());
        list->selectRow(3);
        for (const QString &command : commands)
            QVERIFY(!list->rowAction(command)->isEnabled());
        // Row 3 has the id 3.5. A click on a card normally opens its record, so this checks that
        // the click respects the same rule as the commands; the number of moves stays at 1.
        QTest::mouseClick(list->cards()->viewport(), Qt::LeftButton, {},
            list->cards()->visualRect(list->model()->index(3, 0)).center());
        QTest::qWait(50);
        QCOMPARE(moves->moves.size(), 1);
    }

    // The actions keep their buttons' width at any width of the table; the name takes the rest.
    void theNameTakesTheWidthTheActionsDoNotNeed()
    {
        const ShownList shown = showList(
            deletableArticulos(m_bed.client), m_bed.session.get(), Navigator(std::make_shared<RecordingNavigation>()));
        ModuleListScreen *screen = shown.screen;
        QTableView *table = screen->list()->table();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 50);
        // The width expected of the actions column: one cell for each of the three buttons and 8
        // at either end.
        const int actions = 8 + 3 * row_actions::cellSize + 8; // "Ver", "Editar", "Eliminar"
        // True when the actions column has exactly that width and the three columns together fill
        // the viewport, with neither a gap nor a need to scroll sideways.
        const auto fitted = [table, actions] {
            return table->columnWidth(2) == actions
                && table->columnWidth(0) + table->columnWidth(1) + actions == table->viewport()->width();
        };
        QTRY_VERIFY(fitted());
        // The name's width in the first window is the measure: in a wider one it has to grow while
        // the actions column stays as it was.
        const int narrow = table->columnWidth(1);
        shown.window->resize(1300, 600);
        QTRY_VERIFY(table->columnWidth(1) > narrow);
        QTRY_VERIFY(fitted());
    }

    // In the smallest window a list of many columns keeps its row commands
    // in sight: the name column gives way first, then the others, each no
    // narrower than its heading; a wider window gives them back their widths.
    void theRowCommandsStayInSightAt800By600()
    {
        ModuleDescription m = deletableArticulos(m_bed.client);
        const QStringList headings { "#", "Nombre", "Descripción", "Categoría", "Marca", "Proveedor", "Precio",
            "Estado" };
        m.columns.clear();
        for (const QString &heading : headings)
            m.columns.append({ heading, json_columns::text("nombre") });
        // The wished widths add up to 1,170 before the actions column is counted, so they cannot
        // fit a window 800 wide and some columns have to shrink.
        m.list.widths = { 60, 260, 240, 140, 120, 160, 100, 90 };
        const ShownList shown
            = showList(std::move(m), m_bed.session.get(), Navigator(std::make_shared<RecordingNavigation>()), 800);
        ModuleListScreen *screen = shown.screen;
        QTableView *table = screen->list()->table();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 50);
        QTRY_VERIFY(table->isVisible());
        // The helper returns a text that is empty when nothing sticks out sideways; the same text
        // serves as the failure message.
        QTRY_VERIFY2(testsupport::sidewaysOverflow(table).isEmpty(), qPrintable(testsupport::sidewaysOverflow(table)));
        QHeaderView *header = table->horizontalHeader();
        // The actions column comes after the eight described ones, so its index is the last in the
        // header.
        const int actions = header->count() - 1;
        const QRect cell = table->visualRect(screen->list()->model()->index(0, actions));
        for (int i = 0; i < 3; ++i) {
            // Checks the place of each button and not just the column, since a column cut off at
            // the edge could still hide its last button.
            const QRect command = screen->list()->actionsDelegate()->actionRect(cell, i);
            QVERIFY2(command.right() < table->viewport()->width(), qPrintable(QString::number(i)));
        }
        QVERIFY2(table->columnWidth(1) < 260, "the name gives way first");
        for (int column = 0; column < actions; ++column)
            QVERIFY2(
                table->columnWidth(column) >= std::min(m.list.widths.value(column), header->sectionSizeHint(column)),
                qPrintable(headings[column]));

        shown.window->resize(1500, 600);
        // True when the columns, actions included, add up to exactly the width of the viewport.
        const auto spread = [table, header, actions] {
            int sum = 0;
            for (int column = 0; column <= actions; ++column)
                sum += table->columnWidth(column);
            return sum == table->viewport()->width();
        };
        // With enough room the description is back at its wished 240, and the name takes what is
        // left over, going beyond its own 260.
        QTRY_VERIFY(table->columnWidth(2) == 240 && table->columnWidth(1) > 260 && spread());
        // Shrinking again must work from the widened state too, not just when the window first
        // opens.
        shown.window->resize(800, 600);
        QTRY_VERIFY2(testsupport::sidewaysOverflow(table).isEmpty(), qPrintable(testsupport::sidewaysOverflow(table)));
    }

    // Which views show the footer with its total and pager.
    void theFooterShowsWhereTheListSays_data()
    {
        // The first three columns are the list's settings, `width` picks the table (1000) or the
        // cards (600), and `rows` says whether the page has records. `shown` is the answer
        // expected in the view the list opens in.
        QTest::addColumn<bool>("footer");
        QTest::addColumn<bool>("onCards");
        QTest::addColumn<bool>("withoutRows");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("shown");
        QTest::newRow("table") << true << true << true << 1000 << true << true;
        QTest::newRow("cards") << true << true << true << 600 << true << true;
        QTest::newRow("no footer at all") << false << true << true << 1000 << true << false;
        QTest::newRow("not on cards: the table") << true << false << true << 1000 << true << true;
        QTest::newRow("not on cards: the cards") << true << false << true << 600 << true << false;
        QTest::newRow("not without rows: an empty page") << true << true << false << 1000 << false << false;
        QTest::newRow("not without rows: a page of rows") << true << true << false << 1000 << true << true;
        QTest::newRow("an empty page") << true << true << true << 1000 << false << true;
    }
    void theFooterShowsWhereTheListSays()
    {
        QFETCH(bool, rows);
        QFETCH(int, width);
        // Scripted before the screen is made, because the screen sends its request as soon as it
        // is shown.
        if (!rows)
            m_bed.reply("GET", "/api/articulos", 200,
                J("{'data': [], 'meta': {'current_page': 1, 'last_page': 1, 'total': 0}}"));
        ModuleDescription m = articulosModulo(m_bed.client);
        QFETCH(bool, footer);
        QFETCH(bool, onCards);
        QFETCH(bool, withoutRows);
        m.list.footer = footer;
        m.list.footerOnCards = onCards;
        m.list.footerWithoutRows = withoutRows;
        const ShownList shown
            = showList(std::move(m), m_bed.session.get(), Navigator(std::make_shared<RecordingNavigation>()), width);
        PagedListView *list = shown.screen->list();
        QVERIFY(m_bed.waitForSettled("GET", "/api/articulos"));
        QTRY_COMPARE(list->model()->rowCount(), rows ? 50 : 0);
        QTRY_COMPARE(list->showsCards(), width < 800);
        // QTEST compares the value with the column "shown" of the current row.
        QTEST(list->footer()->isVisible(), "shown");
        // Wider or narrower, the rule holds in the other view too.
        shown.window->resize(width < 800 ? 1000 : 600, 600);
        // The window has just gone to the other side of the limit of 800, so the view must be the
        // opposite of the first one.
        QTRY_COMPARE(list->showsCards(), width >= 800);
        // The whole rule in one expression. For "not on cards: the table" the first window shows
        // the footer; at 600 the last term becomes `false || !true`, and the footer must be
        // hidden.
        QCOMPARE(list->footer()->isVisible(), footer && (rows || withoutRows) && (onCards || !list->showsCards()));
    }

    // An outlined card button ("Ver") reads on its card in either theme,
    // as loose cards and as rows of one card.
    void anOutlinedCardButtonReadsInEitherTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("rows");
        QTest::newRow("light cards") << false << false;
        QTest::newRow("dark cards") << true << false;
        QTest::newRow("light rows") << false << true;
        QTest::newRow("dark rows") << true << true;
    }
    void anOutlinedCardButtonReadsInEitherTheme()
    {
        QFETCH(bool, dark);
        QFETCH(bool, rows);
        // Kept because the palette is shared by the whole application and later tests expect the
        // usual one.
        const QPalette before = QApplication::palette();
        QApplication::setPalette(theme::paletteFor(theme::Colors { QColor::fromRgba(theme_defaults::primary),
            QColor::fromRgba(theme_defaults::secondary), QColor::fromRgba(theme_defaults::tertiary), dark }));
        ModuleDescription m = articulosModulo(m_bed.client);
        m.list.cardButtons = true;
        // Both looks are drawn by the cards view, at this width too, which is why the test waits
        // for cards() and not for the table.
        m.list.body = rows ? ModuleListLook::Body::Rows : ModuleListLook::Body::Cards;
        const ShownList shown
            = showList(std::move(m), m_bed.session.get(), Navigator(std::make_shared<RecordingNavigation>()));
        PagedListView *list = shown.screen->list();
        QTRY_COMPARE(list->model()->rowCount(), 50);
        QTRY_VERIFY(list->cards()->isVisible());
        const QRect ver = list->cardDelegate()->actionRect(list->cards()->visualRect(list->model()->index(0, 0)), 0);
        // The picture is taken of the viewport because the delegate gives the button's rectangle
        // in viewport coordinates, so its pixels can be looked up directly.
        const QImage image = list->cards()->viewport()->grab().toImage();
        // The card's ground shows inside the outline, before the text.
        const QColor ground(image.pixel(ver.left() + 4, ver.center().y()));
        double best = 1;
        // Looks for the pixel that stands out most from the ground. Smoothed edges of the letters
        // blend into it and contrast less, so the maximum is what the solid parts of the text or
        // outline reach; 1 is the lowest possible contrast.
        for (int y = ver.top(); y <= ver.bottom(); ++y)
            for (int x = ver.left(); x <= ver.right(); ++x)
                best = std::max(best, theme::contrast(QColor(image.pixel(x, y)), ground));
        // Restored before the check, since a failing QVERIFY2 leaves the function at once and
        // would leave the palette changed for the tests that follow.
        QApplication::setPalette(before);
        QVERIFY2(best >= 4.5, qPrintable(QString::number(best)));
    }

    // The heading row and the footer on the theme's secondary colour, in white.
    void aListTakesTheSecondaryColourForItsBars()
    {
        ModuleDescription m = articulosModulo(m_bed.client);
        m.list.headerTint = PagedListView::Options::Tint::Secondary;
        m.list.footerTint = PagedListView::Options::Tint::Secondary;
        const ShownList shown
            = showList(std::move(m), m_bed.session.get(), Navigator(std::make_shared<RecordingNavigation>()));
        PagedListView *list = shown.screen->list();
        const ThemeNotifier *theme = AppShared::current().theme;
        // There may be no theme notifier in the shared state, and then the default colour is
        // expected. name() writes it as "#rrggbb", the spelling searched for in the style sheets.
        const QString secondary = QColor::fromRgba(theme ? theme->secondaryColor() : theme_defaults::secondary).name();
        QVERIFY(list->table()->horizontalHeader()->styleSheet().contains(secondary));
        QVERIFY(list->footer()->styleSheet().contains(secondary));
        QVERIFY(list->totalLabel()->styleSheet().contains(QStringLiteral("color: white")));
    }

    // The question names the record by its "nombre" when it has one.
    void theDeletionQuestionNamesTheRecord_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("question");
        // An empty name has to be treated like a missing one, or the question would end in a pair
        // of empty quotation marks.
        QTest::newRow("a name") << "{'id': 4, 'nombre': 'Caja'}"
                                << "¿Seguro que deseas eliminar \"Caja\"?";
        QTest::newRow("an empty name") << "{'id': 4, 'nombre': ''}"
                                       << "¿Seguro que deseas eliminar?";
        QTest::newRow("no name") << "{'id': 4}"
                                 << "¿Seguro que deseas eliminar?";
    }
    void theDeletionQuestionNamesTheRecord()
    {
        QFETCH(QString, record);
        QFETCH(QString, question);
        m_bed.reply("GET", "/api/articulos", 200,
            Json { { "data", Json::array({ J(record) }) },
                { "meta", { { "current_page", 1 }, { "last_page", 1 }, { "total", 1 } } } });
        ModuleDescription m = deletableArticulos(m_bed.client);
        m.texts.confirmFor = module_frame::questionNaming("nombre");
        ModuleListScreen screen(std::move(m), m_bed.session.get(), Navigator(std::make_shared<RecordingNavigation>()));
        screen.resize(1000, 600);
        screen.show();
        QTRY_COMPARE(screen.list()->model()->rowCount(), 1);
        screen.list()->selectRow(0);
        // Triggers the same action that Supr and the button use, so the question comes up as it
        // would for a user.
        screen.list()->rowAction(QStringLiteral("Eliminar"))->trigger();
        ConfirmDialog *dialog = nullptr;
        // The dialog may open a moment later, so it is searched for among the screen's children
        // until it is there; the assignment in the condition is intended.
        QTRY_VERIFY((dialog = screen.findChild<ConfirmDialog *>()) != nullptr);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("confirmText"))->text(), question);
        dialog->cancelButton()->click();
        // Waits for the dialog to be gone before counting, so the answer "no" has been dealt with
        // by the time the test checks that no deletion was sent.
        QTRY_VERIFY(screen.findChild<ConfirmDialog *>() == nullptr);
        QCOMPARE(m_bed.requestsTo("DELETE", "/api/articulos/4"), 0);
    }

private:
    // Shared by all tests of the class; init() clears the recorded requests between them. The
    // screens made in the tests are local to them and so are gone before the client and session
    // they borrow from here.
    Testbed m_bed;
};

#include "runner/test_registry.h"
// The four classes are registered here one by one, so a new test class needs a line of its own.
// The .moc file is included at the end because classes with Q_OBJECT declared in a .cpp file need
// their generated code in the same file.
MARVA_TEST_MAIN(TestPagedListState)
MARVA_TEST_MAIN(TestJsonTableModel)
MARVA_TEST_MAIN(TestListFrame)
MARVA_TEST_MAIN(TestModuleFrame)
#include "test_list_frame.moc"

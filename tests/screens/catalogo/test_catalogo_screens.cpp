// The category, brand and unit screens over the fake backend: what each list
// asks for and shows, the pager, deletion asked first, the form bodies with
// their trimming and nulls, one request per press, the edit form that cannot
// overwrite a record it failed to read, and the unit detail.
#include "screens/catalogo/categorias_screens.h"
#include "screens/catalogo/marcas_screens.h"
#include "screens/catalogo/unidades_screens.h"
#include "services/categorias_service.h"
#include "services/marcas_service.h"
#include "services/unidades_service.h"
#include "support/testbed.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/module_frame.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace std::chrono_literals;

namespace {

// One module as the tests drive it.
struct Modulo {
    // Serves as the test row's tag, the key modulo() looks up and the route the screens move to,
    // as in "replace /marcas".
    const char *name;
    std::string api; // the backend path
    // The query key of the search text: "busqueda" for brands and "q" for the other two.
    const char *searchKey;
    bool nestedMeta; // brands carry their paging in "meta"
    // The three factories return a screen without an owner; show() takes it into m_screen. The bed
    // is a parameter and not captured, so the table does not depend on any one bed.
    std::function<ModuleListScreen *(Testbed &, Navigator)> list;
    std::function<ModuleFormScreen *(Testbed &, Navigator)> crear;
    std::function<ModuleFormScreen *(Testbed &, qint64, Navigator)> editar;
};

// The table is built on the first call and lives until the program ends, so the references
// modulo() returns stay valid.
const std::vector<Modulo> &modulos()
{
    static const std::vector<Modulo> all = {
        { "categorias", "/api/categorias", "q", false,
            [](Testbed &b, Navigator go) {
                return new CategoriasScreen(std::make_shared<CategoriasService>(b.client), b.session.get(), go);
            },
            [](Testbed &b, Navigator go) {
                return new CrearCategoriaScreen(std::make_shared<CategoriasService>(b.client), go);
            },
            [](Testbed &b, qint64 id, Navigator go) {
                return new EditarCategoriaScreen(std::make_shared<CategoriasService>(b.client), id, go);
            } },
        { "marcas", "/api/marcas", "busqueda", true,
            [](Testbed &b, Navigator go) {
                return new MarcasScreen(std::make_shared<MarcasService>(b.client), b.session.get(), go);
            },
            [](Testbed &b, Navigator go) {
                return new CrearMarcaScreen(std::make_shared<MarcasService>(b.client), go);
            },
            [](Testbed &b, qint64 id, Navigator go) {
                return new EditarMarcaScreen(std::make_shared<MarcasService>(b.client), id, go);
            } },
        { "unidades", "/api/unidad", "q", false,
            [](Testbed &b, Navigator go) {
                return new UnidadesScreen(std::make_shared<UnidadesService>(b.client), b.session.get(), go);
            },
            [](Testbed &b, Navigator go) {
                return new CrearUnidadScreen(std::make_shared<UnidadesService>(b.client), go);
            },
            [](Testbed &b, qint64 id, Navigator go) {
                return new EditarUnidadScreen(std::make_shared<UnidadesService>(b.client), id, go);
            } },
    };
    return all;
}

// Finds a module by its exact name. An unknown name is a mistake in the test itself, and qFatal()
// ends the program, so no value has to be returned after the loop.
const Modulo &modulo(const QString &name)
{
    for (const Modulo &m : modulos()) {
        if (name == QLatin1String(m.name))
            return m;
    }
    qFatal("unknown module");
}

// Fills a _data function with one row per module, so the test of the same name runs three times,
// with "mod" as the name to pass to modulo().
void addModuleRows()
{
    QTest::addColumn<QString>("mod");
    for (const Modulo &m : modulos())
        QTest::newRow(m.name) << QString::fromLatin1(m.name);
}

// A list reply of the module's shape.
Json listReply(const Modulo &m, const Json &rows, int current, int last, int total)
{
    // The same paging goes into either shape. Brands get {"data": [...], "meta": {"current_page":
    // 1, ...}}, the others the paging keys beside "data" in one object.
    const Json paging { { "current_page", current }, { "last_page", last }, { "total", total } };
    if (m.nestedMeta)
        return Json { { "data", rows }, { "meta", paging } };
    Json body = paging;
    body["data"] = rows;
    return body;
}

// Writes the query items back as "key=value" joined by "&", in the order the request gives them,
// so comparing the text also checks that order. An item without a value is written with nothing
// after the "=".
QString catalogoQueryOf(const FakeBackend::RecordedRequest &request)
{
    QStringList parts;
    for (const auto &[key, value] : request.queryItems())
        parts << QString::fromStdString(key + "=" + value.value_or(""));
    return parts.join(QLatin1Char('&'));
}

// View, create, edit and delete for all three modules, so that in the shared bed no command is
// missing for want of a right.
const QStringList allPermissions = { "categorias.ver", "categorias.crear", "categorias.editar", "categorias.eliminar",
    "marcas.ver", "marcas.crear", "marcas.editar", "marcas.eliminar", "unidades.ver", "unidades.crear",
    "unidades.editar", "unidades.eliminar" };

} // namespace

// Each test follows one path: script the reply, build the screen with go() as its navigator, hand
// it to show(), act on its widgets, then wait for the backend before reading the screen. The wait
// covers the request, not the screen's handling of it, so what the reply changes is mostly polled
// with QTRY. The session lasts for the class; screen, toast host and recorded moves belong to the
// test.
class TestCatalogoScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_bed.signInHolding(allPermissions)); }
    // Request counts start over here, so the numbers given to waitForSettled() and requestsTo()
    // count from the start of the test, the first load included.
    void init() { m_bed.reset(); }
    void cleanup()
    {
        // The screen is itself the toast host, so the service lets go of it before it is
        // destroyed.
        ToastService::setMessengerHost(nullptr);
        m_screen.reset();
    }

    void listAsksForTheTrimmedSearchAndPages_data() { addModuleRows(); }
    void listAsksForTheTrimmedSearchAndPages()
    {
        QFETCH(QString, mod);
        const Modulo &m = modulo(mod);
        // 51 records at 25 a page make 3 pages; the single row is enough, since the totals are
        // taken from the paging and not counted.
        m_bed.reply("GET", m.api, 200, listReply(m, j(R"([{"id": 7, "nombre": "Uno"}])"), 1, 3, 51));
        auto *list = show(m.list(m_bed, go()))->findChild<PagedListView *>();
        QVERIFY(m_bed.waitForSettled("GET", m.api));
        // The request is settled when the backend has answered; the list stops being busy only
        // when it has handled the reply.
        QTRY_VERIFY(!list->isBusy());
        QCOMPARE(catalogoQueryOf(m_bed.last()), QStringLiteral("page=1&per_page=25"));
        // The noun after the total differs by module, and "categorías" has an accent that the
        // module's name lacks.
        QCOMPARE(list->totalLabel()->text(),
            QStringLiteral("Total: 51 ")
                + (mod == "unidades"      ? QStringLiteral("unidades")
                        : mod == "marcas" ? QStringLiteral("marcas")
                                          : QStringLiteral("categorías")));
        QCOMPARE(list->pageLabel()->text(), QStringLiteral("1 / 3"));
        QVERIFY(!list->previousButton()->isEnabled());
        QVERIFY(list->nextButton()->isEnabled());

        // Blanks alone still send a request, but without the search key, so the query is that of
        // the first load.
        list->searchField()->setText(QStringLiteral("   "));
        QVERIFY(m_bed.waitForSettled("GET", m.api, 2));
        QCOMPARE(catalogoQueryOf(m_bed.last()), QStringLiteral("page=1&per_page=25"));
        list->searchField()->setText(QStringLiteral("  Beb "));
        QVERIFY(m_bed.waitForSettled("GET", m.api, 3));
        // "  Beb " goes out as "Beb", under the module's own key and ahead of the paging. The page
        // is 1 for a new search.
        QCOMPARE(catalogoQueryOf(m_bed.last()),
            QString::fromLatin1(m.searchKey) + QStringLiteral("=Beb&page=1&per_page=25"));

        // The next arrow keeps the search; on the last page it is off.
        m_bed.reply("GET", m.api, 200, listReply(m, j(R"([{"id": 8, "nombre": "Dos"}])"), 3, 3, 51));
        list->nextButton()->click();
        QVERIFY(m_bed.waitForSettled("GET", m.api, 4));
        // The page asked for is the one shown plus one: 1 + 1 = 2.
        QCOMPARE(catalogoQueryOf(m_bed.last()),
            QString::fromLatin1(m.searchKey) + QStringLiteral("=Beb&page=2&per_page=25"));
        // The reply says page 3 although page 2 was asked for, and the label follows the reply.
        // That also puts the list on its last page, which turns the next arrow off.
        QTRY_COMPARE(list->pageLabel()->text(), QStringLiteral("3 / 3"));
        QVERIFY(list->previousButton()->isEnabled());
        QVERIFY(!list->nextButton()->isEnabled());
    }

    void aBareListIsOnePageAndAnUnreadableOneKeepsTheRows_data() { addModuleRows(); }
    void aBareListIsOnePageAndAnUnreadableOneKeepsTheRows()
    {
        QFETCH(QString, mod);
        const Modulo &m = modulo(mod);
        // A bare array has no paging at all: the total becomes the two rows counted and the pager
        // stands at "1 / 1".
        m_bed.reply("GET", m.api, 200, j(R"([{"id": 1, "nombre": "A"}, {"id": 2, "nombre": "B"}])"));
        auto *list = show(m.list(m_bed, go()))->findChild<PagedListView *>();
        QVERIFY(m_bed.waitForSettled("GET", m.api));
        QTRY_COMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->pageLabel()->text(), QStringLiteral("1 / 1"));
        QVERIFY(list->totalLabel()->text().startsWith(QStringLiteral("Total: 2 ")));
        QVERIFY(!list->previousButton()->isEnabled() && !list->nextButton()->isEnabled());

        m_bed.reply("GET", m.api, 500, j(R"({"message": "Fallo interno"})"));
        // Any new text makes the list ask again, this time for the reply that fails.
        list->searchField()->setText(QStringLiteral("x"));
        QVERIFY(m_bed.waitForSettled("GET", m.api, 2));
        QTRY_VERIFY(ToastService::current(m_screen.get()).has_value());
        QVERIFY(ToastService::current(m_screen.get())->text.startsWith(QStringLiteral("Error al obtener ")));
        // The failed search leaves the two rows loaded before it; the toast is the only sign of
        // the failure.
        QCOMPARE(list->model()->rowCount(), 2);
    }

    // What a card says under the name: the catalog state as its own line and
    // the unit's symbol behind "Simbolo: ", where the table has its headings.
    void aCardWritesItsOwnLines_data()
    {
        QTest::addColumn<QString>("mod");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("cell"); // the table's text of the line's column
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("hidden category") << "categorias"
                                         << R"({"id": 1, "nombre": "A", "publicado_catalogo": false})"
                                         << "Oculta" << QStringList { "Descripción: -", "Oculta en catálogo" };
        // The number 0 does not hide a category. Of the values tried here only false does; 0 and a
        // missing flag both show it as visible.
        QTest::newRow("category shown by 0")
            << "categorias"
            << R"({"id": 1, "nombre": "A", "descripcion": "Frías", "publicado_catalogo": 0})"
            << "Visible" << QStringList { "Descripción: Frías", "Visible en catálogo" };
        QTest::newRow("category without the flag")
            << "categorias"
            << R"({"id": 1, "nombre": "A"})"
            << "Visible" << QStringList { "Descripción: -", "Visible en catálogo" };
        QTest::newRow("unit") << "unidades"
                              << R"({"id": 1, "nombre": "Kilo", "simbolo": "kg"})"
                              << "kg" << QStringList { "Simbolo: kg" };
        // A null symbol gives an empty cell, and the card keeps its label with nothing after it,
        // without the "-" that a missing description gets.
        QTest::newRow("unit without a symbol") << "unidades"
                                               << R"({"id": 1, "nombre": "Caja", "simbolo": null})"
                                               << "" << QStringList { "Simbolo: " };
    }
    void aCardWritesItsOwnLines()
    {
        QFETCH(QString, mod);
        QFETCH(QString, record);
        QFETCH(QString, cell);
        QFETCH(QStringList, lines);
        const Modulo &m = modulo(mod);
        // j() is given a C string here; the temporary std::string behind it lives until the whole
        // statement is done, so the pointer stays valid while it is parsed.
        m_bed.reply("GET", m.api, 200, listReply(m, Json::array({ j(record.toStdString().c_str()) }), 1, 1, 1));
        auto *list = show(m.list(m_bed, go()))->findChild<PagedListView *>();
        QVERIFY(m_bed.waitForSettled("GET", m.api));
        QTRY_COMPARE(list->model()->rowCount(), 1);
        // The catalog state is in column 3 of the categories and the symbol in column 2 of the
        // units.
        const int column = mod == QLatin1String("categorias") ? 3 : 2;
        QCOMPARE(list->model()->text(0, column), cell);
        // The delegate builds the card's lines from the same index the table uses, so one record
        // is checked in both its forms.
        QCOMPARE(list->cardDelegate()->lines(list->model()->index(0, 0)), lines);
    }

    // "data" holds an object where a list is expected. The status is 200, so the failure comes
    // from reading the body.
    void aListWhoseDataIsNotAListFails()
    {
        for (const char *name : { "categorias", "unidades" }) {
            const Modulo &m = modulo(QString::fromLatin1(name));
            // init() runs once for the whole loop, so the second pass needs its own reset. Without
            // it the first pass's request would still be counted.
            m_bed.reset();
            m_bed.reply("GET", m.api, 200, j(R"({"data": {"id": 1}, "current_page": 1})"));
            show(m.list(m_bed, go()));
            QVERIFY(m_bed.waitForSettled("GET", m.api));
            QTRY_VERIFY(ToastService::current(m_screen.get()).has_value());
            // The name is passed as the message, so a failure tells which pass of the loop it
            // belongs to.
            QVERIFY2(ToastService::current(m_screen.get())
                         ->text.startsWith(name == std::string("categorias")
                                 ? QStringLiteral("Error al obtener categorías: ")
                                 : QStringLiteral("Error al obtener unidades: ")),
                name);
        }
    }

    void anOlderSearchArrivingLastIsDropped()
    {
        const Modulo &m = modulo(QStringLiteral("marcas"));
        // No reply is scripted for the first load; the fake backend's own answer will do, as only
        // the later two matter.
        auto *list = show(m.list(m_bed, go()))->findChild<PagedListView *>();
        QVERIFY(m_bed.waitForSettled("GET", m.api));
        FakeBackend::ScriptedReply slow
            = FakeBackend::json(200, listReply(m, j(R"([{"id": 1, "nombre": "Vieja"}])"), 1, 1, 1));
        // Long enough for the search for "Vi" to be sent and answered while the one for "V" is
        // still waiting.
        slow.delay = 300ms;
        m_bed.backend.script("GET", m.api, slow);
        list->searchField()->setText(QStringLiteral("V"));
        // The slow request must have reached the backend before the next reply is scripted, or it
        // could be given the quick reply meant for "Vi".
        QVERIFY(m_bed.waitForRequests("GET", m.api, 2));
        m_bed.reply("GET", m.api, 200, listReply(m, j(R"([{"id": 2, "nombre": "Nueva"}])"), 1, 1, 1));
        list->searchField()->setText(QStringLiteral("Vi"));
        // Both answered: the newer one first, the slow older one last.
        QVERIFY(m_bed.waitForSettled("GET", m.api, 3));
        // Lets the screen handle the late answer. Checked without this, the rows could look right
        // only because "Vieja" had not arrived yet.
        QCoreApplication::processEvents();
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->model()->text(0, 1), QStringLiteral("Nueva"));
        // The dropped answer must not leave the list marked as loading.
        QVERIFY(!list->isBusy());
    }

    // Three modules by three answers give nine rows, each tagged with both, as in "marcas,
    // cancel".
    void deletesOnlyWhenConfirmedAndReloadsTheSamePage_data()
    {
        QTest::addColumn<QString>("mod");
        QTest::addColumn<QString>("answer");
        for (const Modulo &m : modulos()) {
            for (const char *answer : { "confirm", "cancel", "escape" })
                QTest::addRow("%s, %s", m.name, answer) << QString::fromLatin1(m.name) << QString::fromLatin1(answer);
        }
    }
    void deletesOnlyWhenConfirmedAndReloadsTheSamePage()
    {
        QFETCH(QString, mod);
        QFETCH(QString, answer);
        const Modulo &m = modulo(mod);
        // The last page with its only record: 26 records at 25 a page leave one for page 2. The
        // list takes its page from this reply, although it asked for page 1.
        m_bed.reply("GET", m.api, 200, listReply(m, j(R"([{"id": 9, "nombre": "Última"}])"), 2, 2, 26));
        auto *screen = static_cast<ModuleListScreen *>(show(m.list(m_bed, go())));
        QVERIFY(m_bed.waitForSettled("GET", m.api));
        QTRY_COMPARE(screen->list()->pageLabel()->text(), QStringLiteral("2 / 2"));
        m_bed.reply("DELETE", m.api + "/9", 200, j(R"({"message": "ok"})"));
        screen->eliminar(9);
        ConfirmDialog *dialog = nullptr;
        // The question is a child of the screen and may open only after the event loop has run, so
        // it is looked for repeatedly.
        QTRY_VERIFY((dialog = screen->findChild<ConfirmDialog *>()) != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Confirmar eliminación"));
        if (answer == QLatin1String("confirm"))
            dialog->confirmButton()->click();
        else if (answer == QLatin1String("cancel"))
            dialog->cancelButton()->click();
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        if (answer != QLatin1String("confirm")) {
            // Time for a DELETE sent by mistake to arrive; counting at once would find 0 in either
            // case.
            QTest::qWait(50);
            QCOMPARE(m_bed.requestsTo("DELETE", m.api + "/9"), 0);
            return;
        }
        QVERIFY(m_bed.waitForSettled("DELETE", m.api + "/9"));
        QVERIFY(m_bed.waitForSettled("GET", m.api, 2));
        QCOMPARE(m_bed.requestsTo("DELETE", m.api + "/9"), 1);
        // The last request is the reload, which asks for the page that was shown and not for page
        // 1.
        QVERIFY(catalogoQueryOf(m_bed.last()).contains(QStringLiteral("page=2")));
        QTRY_VERIFY(ToastService::current(m_screen.get()).has_value());
        // Only the ending is compared, because the text before it differs by module.
        QVERIFY(ToastService::current(m_screen.get())->text.endsWith(QStringLiteral(" eliminada")));
    }

    // A refused deletion leaves the list as it was; one whose outcome is
    // unknown may be done, so the list shows what the backend holds now.
    void aFailedDeletionIsToldByItsKind_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("lists");
        // The last column is the number of list requests in the whole test: 1 is the first load
        // alone, 2 means the list was read again.
        QTest::newRow("refused") << 409 << "Error al eliminar: La unidad está en uso" << 1;
        // Both rows send the same body, so it is the status that decides: for 504 the backend's
        // message is not shown.
        QTest::newRow("gateway time-out")
            << 504
            << "No llegó la confirmación del servidor y el registro pudo haberse eliminado: revisa la lista antes de "
               "intentarlo de nuevo."
            << 2;
    }
    void aFailedDeletionIsToldByItsKind()
    {
        QFETCH(int, status);
        QFETCH(QString, told);
        QFETCH(int, lists);
        const Modulo &m = modulo(QStringLiteral("unidades"));
        // The list is left to the fake backend's own answer, since eliminar() is called with an id
        // and needs no row selected.
        auto *screen = static_cast<ModuleListScreen *>(show(m.list(m_bed, go())));
        QVERIFY(m_bed.waitForSettled("GET", m.api));
        m_bed.reply("DELETE", m.api + "/1", status, j(R"({"message": "La unidad está en uso"})"));
        screen->eliminar(1);
        ConfirmDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<ConfirmDialog *>()) != nullptr);
        dialog->confirmButton()->click();
        QVERIFY(m_bed.waitForSettled("DELETE", m.api + "/1"));
        QTRY_VERIFY(ToastService::current(m_screen.get()).has_value());
        QCOMPARE(ToastService::current(m_screen.get())->text, told);
        // An expected reload is waited for by its count. Where none is expected there is nothing
        // to wait for, so a short pause gives a wrong one the time to be counted.
        if (lists > 1)
            QVERIFY(m_bed.waitForSettled("GET", m.api, lists));
        else
            QTest::qWait(50);
        QCOMPARE(m_bed.requestsTo("GET", m.api), lists);
    }

    // The cards show the page loaded with labelled buttons and neither the
    // total nor the pager, which the table keeps.
    void theCardsShowTheirPageWithButtonsAndNoPager_data() { addModuleRows(); }
    void theCardsShowTheirPageWithButtonsAndNoPager()
    {
        QFETCH(QString, mod);
        const Modulo &m = modulo(mod);
        // Two pages, so the table has a pager worth showing and its absence from the cards means
        // something.
        m_bed.reply("GET", m.api, 200, listReply(m, j(R"([{"id": 7, "nombre": "Uno"}])"), 1, 2, 30));
        auto *screen = static_cast<ModuleListScreen *>(show(m.list(m_bed, go())));
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->model()->rowCount(), 1);
        QVERIFY(list->footer()->isVisible());
        const QString noun = mod == QLatin1String("categorias") ? QStringLiteral("categorías") : mod;
        QCOMPARE(list->totalLabel()->text(), QStringLiteral("Total: 30 ") + noun);
        // show() opens the screen 1000 wide, where the table is used; at 600 the list changes to
        // cards.
        screen->resize(600, 600);
        QTRY_VERIFY(list->cards()->isVisible());
        QVERIFY(!list->footer()->isVisible());
        // The position among the row action texts is also the number actionRect() expects for that
        // action's button.
        const int editar = int(screen->rowActionTexts().indexOf(QStringLiteral("Editar")));
        const QRect card = list->cards()->visualRect(list->model()->index(0, 0));
        const QRect button = list->cardDelegate()->actionRect(card, editar);
        // Wider than the word in the list's font, so the button has room for its text and not just
        // for an icon.
        QVERIFY2(button.width() > list->fontMetrics().horizontalAdvance(QStringLiteral("Editar")),
            "the button carries its text");
        QVERIFY(card.contains(button));
        // The button is an area drawn by the delegate and not a widget, so the click goes to the
        // viewport at the middle of that area.
        QTest::mouseClick(list->cards()->viewport(), Qt::LeftButton, {}, button.center());
        // The 7 at the end of the route is the id of the card's record.
        QTRY_COMPARE(m_moves->moves, QStringList { QStringLiteral("replace /") + mod + QStringLiteral("/editar/7") });
        screen->resize(1000, 600);
        QTRY_VERIFY(list->footer()->isVisible());
    }

    void theNarrowListFoldsItsAddButtonUnderTheFilterButton_data() { addModuleRows(); }
    void theNarrowListFoldsItsAddButtonUnderTheFilterButton()
    {
        QFETCH(QString, mod);
        const Modulo &m = modulo(mod);
        auto *screen = static_cast<ModuleListScreen *>(show(m.list(m_bed, go())));
        screen->resize(600, 600);
        FiltersPanel *panel = screen->list()->filtersPanel();
        QTRY_VERIFY(!panel->isWide());
        QLineEdit *search = screen->list()->searchField();
        QToolButton *options = panel->optionsButton();
        auto *add = screen->findChild<QToolButton *>(QStringLiteral("agregarButton"));
        // Stops the test here if there is no such button; the lines below use the pointer.
        QVERIFY(add);
        QVERIFY(add->text().startsWith(QStringLiteral("Agregar ")));
        QWidget *section = panel->optionsSection();
        QToolButton *sectionToggle = panel->optionsSectionToggle();
        QCOMPARE(sectionToggle->text(), QStringLiteral("Más opciones"));
        // At first: the search with the filter button, the add button under them.
        QVERIFY(search->isVisible() && options->isVisible());
        QVERIFY(add->isVisible());
        QVERIFY(!section->isVisible());
        // The flag on: the section, closed, holds the button.
        options->click();
        // Turning the options on shows the section but leaves it closed, so the add button is out
        // of sight until the toggle is pressed.
        QVERIFY(panel->optionsOn());
        QVERIFY(section->isVisible());
        QVERIFY(!add->isVisible());
        sectionToggle->click();
        QVERIFY(add->isVisible());
        // The same button object is moved into the section, not copied, so the pointer found above
        // stays good in every layout.
        QVERIFY(section->isAncestorOf(add));
        add->click();
        // The button still opens the create form from its place in the section.
        QCOMPARE(m_moves->moves, QStringList { QStringLiteral("replace /") + mod + QStringLiteral("/nuevo") });
        // Off again: the button itself; on again: the section closed once more.
        options->click();
        QVERIFY(!section->isVisible());
        // Switched off, the section gives the button back, so it is no longer among the section's
        // descendants.
        QVERIFY(add->isVisible() && !section->isAncestorOf(add));
        options->click();
        // The section was open when the options were switched off, but comes back closed.
        QVERIFY(section->isVisible() && !add->isVisible());
        QVERIFY(search->isVisible());
        // Wide: the search and the button in one row, no filter button.
        screen->resize(1000, 600);
        QTRY_VERIFY(panel->isWide());
        QVERIFY(search->isVisible() && add->isVisible());
        QVERIFY(!options->isVisible() && !section->isVisible());
    }

    void permissionsDecideTheCommands()
    {
        // The shared bed holds every right, so this test signs in a bed of its own with the view
        // right alone.
        Testbed bed;
        QVERIFY(bed.signInHolding({ "unidades.ver" }));
        auto *screen = new UnidadesScreen(std::make_shared<UnidadesService>(bed.client), bed.session.get(), go());
        show(screen);
        QVERIFY(!screen->addAction()->isVisible());
        QVERIFY(bed.waitForSettled("GET", "/api/unidad"));
        // Only the view action is left on each row.
        QCOMPARE(screen->rowActionTexts(), QStringList { QStringLiteral("Ver") });
        // Narrow, nothing under the search; with the filter button on, an
        // empty "Más opciones".
        screen->resize(600, 600);
        FiltersPanel *panel = screen->list()->filtersPanel();
        QTRY_VERIFY(!panel->isWide());
        // Without the create right the button is not merely hidden; it is not created.
        QVERIFY(!screen->findChild<QToolButton *>(QStringLiteral("agregarButton")));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("optionsRow"))->isVisible());
        panel->optionsButton()->click();
        panel->optionsSectionToggle()->click();
        QVERIFY(panel->optionsSection()->isVisible() && panel->optionsSectionOpen());
        // The toggle is the only button left in the open section, which proves it empty. Had the
        // add button been put there hidden, findChildren() would still list it.
        QCOMPARE(panel->optionsSection()->findChildren<QAbstractButton *>(),
            QList<QAbstractButton *> { panel->optionsSectionToggle() });
        // The screen points to the local bed's session and client, and cleanup() runs only after
        // this function has returned. It has to be destroyed here, before the bed is.
        m_screen.reset();
    }

    void createSendsTrimmedValuesAndNulls_data()
    {
        // One set of columns serves all modules. "segundo" is the symbol for units and the
        // description for the others; "slug" and "publicado" count for categories only.
        QTest::addColumn<QString>("mod");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("segundo");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<bool>("publicado");
        QTest::addColumn<QString>("body");
        // Text made only of blanks or a tab is sent as null and not as an empty string.
        QTest::newRow("category, blanks are null")
            << QString::fromUtf8("categorias") << QString::fromUtf8("  Bebidas  ") << QString::fromUtf8("   ")
            << QString::fromUtf8(" \t") << true
            << QString::fromUtf8(
                   R"({"nombre":"Bebidas","descripcion":null,"publicado_catalogo":true,"catalogo_slug":null})");
        // Only the outer blanks of the slug go: the inner space and the capitals of "Mis
        // Postres-X" are sent as typed.
        QTest::newRow("category, slug as typed")
            << QString::fromUtf8("categorias") << QString::fromUtf8("Postres") << QString::fromUtf8(" Dulces ")
            << QString::fromUtf8("  Mis Postres-X  ") << false
            << QString::fromUtf8(
                   R"({"nombre":"Postres","descripcion":"Dulces","publicado_catalogo":false,"catalogo_slug":"Mis Postres-X"})");
        QTest::newRow("brand") << QString::fromUtf8("marcas") << QString::fromUtf8(" Sol ") << QString::fromUtf8("  ")
                               << QString::fromUtf8("") << true
                               << QString::fromUtf8(R"({"nombre":"Sol","descripcion":null})");
        QTest::newRow("brand with description")
            << QString::fromUtf8("marcas") << QString::fromUtf8("Sol") << QString::fromUtf8(" Local ")
            << QString::fromUtf8("") << true << QString::fromUtf8(R"({"nombre":"Sol","descripcion":"Local"})");
        QTest::newRow("unit, blank symbol")
            << QString::fromUtf8("unidades") << QString::fromUtf8(" Kilo") << QString::fromUtf8("   ")
            << QString::fromUtf8("") << true << QString::fromUtf8(R"({"nombre":"Kilo","simbolo":null})");
        QTest::newRow("unit") << QString::fromUtf8("unidades") << QString::fromUtf8("Kilo") << QString::fromUtf8(" kg ")
                              << QString::fromUtf8("") << true
                              << QString::fromUtf8(R"({"nombre":"Kilo","simbolo":"kg"})");
    }
    void createSendsTrimmedValuesAndNulls()
    {
        QFETCH(QString, mod);
        QFETCH(QString, nombre);
        QFETCH(QString, segundo);
        QFETCH(QString, slug);
        QFETCH(bool, publicado);
        QFETCH(QString, body);
        const Modulo &m = modulo(mod);
        auto *form = static_cast<ModuleFormScreen *>(show(m.crear(m_bed, go())));
        ModuleValues values;
        values.set(QStringLiteral("nombre"), nombre);
        values.set(
            mod == QLatin1String("unidades") ? QStringLiteral("simbolo") : QStringLiteral("descripcion"), segundo);
        // Set for every module, although only categories have these two fields; the bodies
        // expected for brands and units show that they are not sent.
        values.set(QStringLiteral("catalogo_slug"), slug);
        values.set(QStringLiteral("publicado_catalogo"), publicado);
        form->setValues(values);
        FakeBackend::ScriptedReply slow = FakeBackend::json(201, Json { { "id", 40 } });
        // Keeps the first save unanswered while the two presses after it come in.
        slow.delay = 150ms;
        m_bed.backend.script("POST", m.api + "/store", slow);
        auto *save = form->form()->findChild<QPushButton *>(QStringLiteral("saveButton"));
        save->click();
        save->click();
        // The toolbar's action is a second way to the same save, and it too must be held back
        // while one is running.
        form->form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", m.api + "/store"));
        // A list with exactly one move, so the ignored presses did not navigate a second time
        // either.
        QTRY_COMPARE(m_moves->moves, QStringList { QStringLiteral("replace /") + mod });
        QCOMPARE(m_bed.requestsTo("POST", m.api + "/store"), 1);
        // Compared as text, so the order of the keys counts as well as their values.
        QCOMPARE(m_bed.lastBody(), body);
        QVERIFY(ToastService::current(m_screen.get())->text.endsWith(QStringLiteral(" creada")));
    }

    void aBlankNameIsRefusedAndAFailedSaveKeepsTheForm_data() { addModuleRows(); }
    void aBlankNameIsRefusedAndAFailedSaveKeepsTheForm()
    {
        QFETCH(QString, mod);
        const Modulo &m = modulo(mod);
        auto *form = static_cast<ModuleFormScreen *>(show(m.crear(m_bed, go())));
        nombreOf(form)->setText(QStringLiteral("   "));
        form->form()->saveAction()->trigger();
        // The error is on the field as soon as the save is triggered, with no reply to wait for.
        QCOMPARE(form->form()->errorOf(QStringLiteral("nombre")), QStringLiteral("Requerido"));
        // A short run of the event loop, so that a request sent in spite of the error would be
        // counted.
        QTest::qWait(20);
        QCOMPARE(m_bed.requestsTo("POST", m.api + "/store"), 0);

        m_bed.reply("POST", m.api + "/store", 409, j(R"({"message": "Fallo"})"));
        nombreOf(form)->setText(QStringLiteral("Nueva"));
        form->form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", m.api + "/store"));
        // The action is enabled again when the failed save has been handled, so the toast can be
        // read without polling.
        QTRY_VERIFY(form->form()->saveAction()->isEnabled());
        const QString told = ToastService::current(m_screen.get())->text;
        // The message joins the screen's own words with the backend's, as in "Error al crear ...:
        // Fallo".
        QVERIFY2(told.startsWith(QStringLiteral("Error al crear ")) && told.endsWith(QStringLiteral(": Fallo")),
            qPrintable(told));
        QCOMPARE(nombreOf(form)->text(), QStringLiteral("Nueva"));
        // No move was made, so the user stays on the form with the text typed and can try again.
        QVERIFY(m_moves->moves.isEmpty());
    }

    void editOpensTheRecordAndUpdatesIt()
    {
        const Modulo &m = modulo(QStringLiteral("categorias"));
        // The values tell a real load from an untouched form: a null description becomes an empty
        // field and false an unticked box.
        m_bed.reply("GET", "/api/categorias/3", 200,
            j(R"({"id": 3, "nombre": "Postres", "descripcion": null, "publicado_catalogo": false, "catalogo_slug": "postres"})"));
        // The update's reply does not repeat the record, and the form needs no more than this to
        // report success.
        m_bed.reply("POST", "/api/categorias/update/3", 200, j(R"({"message": "Registro actualizado"})"));
        auto *form = static_cast<ModuleFormScreen *>(show(m.editar(m_bed, 3, go())));
        QTRY_COMPARE(form->stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(nombreOf(form)->text(), QStringLiteral("Postres"));
        QCOMPARE(static_cast<QPlainTextEdit *>(form->field(QStringLiteral("descripcion")))->toPlainText(), QString());
        QVERIFY(!static_cast<QCheckBox *>(form->field(QStringLiteral("publicado_catalogo")))->isChecked());
        QCOMPARE(
            static_cast<QLineEdit *>(form->field(QStringLiteral("catalogo_slug")))->text(), QStringLiteral("postres"));
        QCOMPARE(form->form()->saveAction()->text(), QStringLiteral("Actualizar"));
        form->form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/categorias/update/3"));
        // Saving without a change sends back what was read: the null description went through an
        // empty field and is null again, not "".
        QCOMPARE(m_bed.lastBody(),
            QStringLiteral(
                R"({"nombre":"Postres","descripcion":null,"publicado_catalogo":false,"catalogo_slug":"postres"})"));
        QTRY_VERIFY(ToastService::current(m_screen.get()).has_value());
        QCOMPARE(ToastService::current(m_screen.get())->text, QStringLiteral("Categoría actualizada"));
        QCOMPARE(m_moves->moves, QStringList { QStringLiteral("replace /categorias") });
    }

    void aRecordThatCannotBeReadCannotBeOverwritten_data() { addModuleRows(); }
    void aRecordThatCannotBeReadCannotBeOverwritten()
    {
        QFETCH(QString, mod);
        const Modulo &m = modulo(mod);
        m_bed.reply("GET", m.api + "/4", 500, j(R"({"message": "Caído"})"));
        auto *form = static_cast<ModuleFormScreen *>(show(m.editar(m_bed, 4, go())));
        QVERIFY(m_bed.waitForSettled("GET", m.api + "/4"));
        // The form has a state of its own for a failed load, and it keeps the save action off
        // while it lasts.
        QTRY_COMPARE(form->stack()->state(), LoadStateStack::State::Failed);
        QVERIFY(ToastService::current(m_screen.get())->text.startsWith(QStringLiteral("Error al cargar ")));
        QVERIFY(form->stack()->failureMessage().startsWith(QStringLiteral("Error al cargar ")));
        QVERIFY(!form->form()->saveAction()->isEnabled());
        // QAction::trigger() does nothing on a disabled action; the pause and the count confirm
        // that no update went out.
        form->form()->saveAction()->trigger();
        QTest::qWait(30);
        QCOMPARE(m_bed.requestsTo("POST", m.api + "/update/4"), 0);

        // "Reintentar" reads it again; then it can be saved.
        m_bed.reset();
        // One record with the fields of every module, so the same reply fits whichever form the
        // row opened.
        m_bed.reply("GET", m.api + "/4", 200, j(R"({"id": 4, "nombre": "Leída", "descripcion": "d", "simbolo": "s"})"));
        form->stack()->retryButton()->click();
        QTRY_COMPARE(form->stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(nombreOf(form)->text(), QStringLiteral("Leída"));
        // The save is available only now that the fields hold the record as the backend has it.
        QVERIFY(form->form()->saveAction()->isEnabled());
        form->appBar()->backAction()->trigger();
        // The back action replaces the route with the module's list.
        QCOMPARE(m_moves->moves.last(), QStringLiteral("replace /") + mod);
    }

    void aNewBrandShowsWhereverTheListOpens()
    {
        // Page 1 of the brands does not hold the new one: the list opened
        // after the save shows it above the page, selected.
        const Modulo &m = modulo(QStringLiteral("marcas"));
        auto *form = static_cast<ModuleFormScreen *>(show(m.crear(m_bed, go())));
        nombreOf(form)->setText(QStringLiteral("Zeta Nueva"));
        form->form()->saveAction()->trigger();
        // No reply is scripted here: the fake backend stores the brand itself and gives it the id
        // used below.
        QVERIFY(m_bed.waitForSettled("POST", m.api + "/store"));
        QTRY_COMPARE(m_moves->moves, QStringList { QStringLiteral("replace /marcas") });
        // Copied now, because the go() call further down replaces m_moves and with it the recorded
        // extra.
        const QVariant extra = m_moves->lastExtra;
        const std::optional<Json> created = module_frame::createdOf(extra);
        QVERIFY(created);
        // A record without a readable id becomes 0, which the next check refuses.
        const qint64 id = module_frame::idOf(*created).value_or(0);
        QVERIFY(id > 0);

        // The id differs from the new brand's by 100, so the page cannot be taken to contain it
        // already.
        Json page = Json::array({ Json { { "id", id + 100 }, { "nombre", "Aguas" } } });
        m_bed.reply("GET", m.api, 200, listReply(m, page, 1, 2, 26));
        // The new list is given the extra just as the form passed it on with its move, which is
        // how it learns of the brand.
        auto *list = new MarcasScreen(std::make_shared<MarcasService>(m_bed.client), m_bed.session.get(), go(), extra);
        show(list);
        // One row from the page plus the new brand put above it.
        QTRY_COMPARE(list->list()->model()->rowCount(), 2);
        QCOMPARE(list->list()->model()->text(0, 1), QStringLiteral("Zeta Nueva"));
        QCOMPARE(list->list()->selectedRow(), 0);
        // The added row does not count as a page or change the paging, which stays as the reply
        // gave it: 26 records in 2 pages.
        QCOMPARE(list->list()->pageLabel()->text(), QStringLiteral("1 / 2"));
        // Enter opens it for editing.
        QTest::keyClick(list->list()->table(), Qt::Key_Return);
        // The list was built with a fresh recorder, so the move made by the form is not in it and
        // only the edit route is.
        QTRY_COMPARE(m_moves->moves, QStringList { QStringLiteral("replace /marcas/editar/") + QString::number(id) });
    }

    void theUnitDetailShowsTheRecordOrSaysItIsMissing()
    {
        m_bed.reply("GET", "/api/unidad/5", 200, j(R"({"id": 5, "nombre": "Caja"})"));
        auto *detail
            = new VerUnidadScreen(std::make_shared<UnidadesService>(m_bed.client), m_bed.session.get(), 5, go());
        show(detail);
        QTRY_COMPARE(detail->stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(detail->heading()->text(), QStringLiteral("Caja"));
        QCOMPARE(detail->card()->valueOf(QStringLiteral("ID:")), QStringLiteral("5"));
        // A symbol missing from the record is shown as "-", while the empty one scripted next is
        // shown as it is, with no text.
        QCOMPARE(detail->card()->valueOf(QStringLiteral("Símbolo:")), QStringLiteral("-"));

        m_bed.reply("GET", "/api/unidad/5", 200, j(R"({"id": 5, "nombre": "Caja", "simbolo": ""})"));
        // Loads again on the same screen, so the count passed to the wait grows by one each time.
        detail->cargar();
        QVERIFY(m_bed.waitForSettled("GET", "/api/unidad/5", 2));
        QTRY_COMPARE(detail->stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(detail->card()->valueOf(QStringLiteral("Símbolo:")), QString());

        m_bed.reply("GET", "/api/unidad/5", 404, j(R"({"message": "No encontrado."})"));
        detail->cargar();
        QVERIFY(m_bed.waitForSettled("GET", "/api/unidad/5", 3));
        QTRY_COMPARE(detail->stack()->state(), LoadStateStack::State::Failed);
        // A 404 has a message of its own, and the backend's text "No encontrado." is not used.
        QCOMPARE(detail->stack()->failureMessage(), QStringLiteral("No se encontró la unidad"));
        // The failure is told in the page itself, with no toast on top of it.
        QVERIFY(!ToastService::current(m_screen.get()).has_value());
    }

private:
    // Each call starts a new recorder and keeps it in m_moves, so the moves read are those of the
    // screen built last. The Navigator shares that object with the test; anything needed from an
    // older recorder must be copied before calling this again.
    Navigator go()
    {
        m_moves = std::make_shared<RecordingNavigation>();
        return Navigator(m_moves);
    }
    // The cast is unchecked and relies on "nombre" being a QLineEdit in all three forms.
    static QLineEdit *nombreOf(ModuleFormScreen *form)
    {
        return static_cast<QLineEdit *>(form->field(QStringLiteral("nombre")));
    }
    // Takes ownership of the screen and destroys the one shown before, so a pointer to an earlier
    // screen is dead after the call. The size is set before showing, wide enough for the table;
    // tests of the narrow layout resize afterwards. The screen becomes the toast host, which is
    // why toasts are looked up through m_screen.
    QWidget *show(QWidget *screen)
    {
        m_screen.reset(screen);
        screen->resize(1000, 600);
        ToastService::setMessengerHost(screen);
        screen->show();
        return screen;
    }

    // Declared before the screen because members are destroyed in reverse order: a screen still
    // held then goes before the client and session it uses.
    Testbed m_bed;
    std::unique_ptr<QWidget> m_screen;
    std::shared_ptr<RecordingNavigation> m_moves;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestCatalogoScreens)
#include "test_catalogo_screens.moc"

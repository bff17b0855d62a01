// The paged accounting lists as a user sees them: a table at every width,
// its heading row and footer on the secondary colour, "Editar" greyed for a
// user who may only look (the currencies offer it only to who may edit),
// the commands in sight in the smallest window, and the currencies' footer
// that names no noun.
#include "core/theme_notifier.h"
#include "screens/contabilidad/asientos_screens.h"
#include "screens/contabilidad/balances_screens.h"
#include "screens/contabilidad/cuentas_contables_screens.h"
#include "screens/contabilidad/impuestos_screens.h"
#include "screens/contabilidad/monedas_screens.h"
#include "screens/contabilidad/periodos_contables_screens.h"
#include "services/balances_service.h"
#include "services/impuestos_service.h"
#include "services/monedas_service.h"
#include "services/periodos_contables_service.h"
#include "support/screen_host.h"
#include "support/table_checks.h"
#include "ui/app_shared.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/paged_list_view.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

using MakeList = std::function<ModuleListScreen *(Testbed &, Navigator)>;

// One paged list under test. make returns a screen created with new, which the caller owns; both
// tests hand it to a unique_ptr at once. The entries in listas() are filled by position, so a new
// field has to be added to each of them in the same order.
struct Lista {
    // Also the name of the data row and the key by which placesNuevoAtTheRightEndOfItsRow finds
    // its list, so it keeps the underscores that the path replaces with hyphens.
    const char *module; // the permission's stem
    std::string api;
    MakeList make;
    bool editGreyed; // "Editar" shown greyed to who may not edit, else left out
};

// Built at the first call and never changed afterwards, so an index stored by a _data function
// still names the same list when the test runs.
const QList<Lista> &listas()
{
    static const QList<Lista> all = {
        { "asientos", "/api/asientos",
            [](Testbed &b, Navigator n) {
                return new AsientosScreen(std::make_shared<AsientosServicios>(b.client), b.session.get(), n);
            },
            true },
        { "cuentas_contables", "/api/cuentas-contables",
            [](Testbed &b, Navigator n) {
                return new CuentasContablesScreen(std::make_shared<CuentasServicios>(b.client), b.session.get(), n);
            },
            true },
        { "periodos_contables", "/api/periodos-contables",
            [](Testbed &b, Navigator n) {
                return new PeriodosContablesScreen(
                    std::make_shared<PeriodosContablesService>(b.client), b.session.get(), n);
            },
            true },
        { "balances", "/api/balances",
            [](Testbed &b, Navigator n) {
                return new BalancesScreen(std::make_shared<BalancesService>(b.client), b.session.get(), n);
            },
            true },
        { "monedas", "/api/monedas",
            [](Testbed &b, Navigator n) {
                return new MonedasScreen(std::make_shared<MonedasService>(b.client), b.session.get(), n);
            },
            false },
    };
    return all;
}

} // namespace

// Each test makes its own ScreenHost, because the rights of the signed-in user differ: one test
// holds only the right to look, the others sign in as admin.
class TestListasContables : public QObject {
    Q_OBJECT
private slots:
    // The toast service is shared by the whole program, so a message left by an earlier row is
    // cleared first.
    void init() { ToastService::dismiss(); }

    void staysATableInANarrowWindow_data()
    {
        QTest::addColumn<int>("which");
        for (int i = 0; i < listas().size(); ++i)
            QTest::newRow(listas()[i].module) << i;
    }
    // The host is created before the screen and therefore destroyed after it, which keeps the
    // client and the session alive as long as the screen uses them.
    void staysATableInANarrowWindow()
    {
        QFETCH(int, which);
        const Lista &lista = listas()[which];
        ScreenHost host;
        // Grants a single permission, for example "asientos.ver", so anything beyond looking must
        // be greyed or absent.
        QVERIFY(host.signInHolding({ QString::fromLatin1(lista.module) + QStringLiteral(".ver") }));
        // One record shape serves all five lists; a column whose key is missing has to cope
        // without it. The two pages give the footer something to page through.
        host.bed.reply("GET", lista.api, 200, j(R"({"data": [{"id": 3, "nombre": "Caja", "tipo": "Manual"}],
                "meta": {"current_page": 1, "last_page": 2, "total": 60}})"));
        std::unique_ptr<ModuleListScreen> screen(lista.make(host.bed, host.nav()));
        screen->resize(600, 500);
        screen->show();
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->model()->rowCount(), 1);
        QTRY_VERIFY(list->table()->isVisible());
        QVERIFY(!list->cards()->isVisible());
        QVERIFY(list->footer()->isVisible());
        // Adding is hidden altogether from this user, not greyed.
        QVERIFY(!screen->addAction()->isVisible());

        const ThemeNotifier *theme = AppShared::current().theme;
        // Without a theme the default secondary colour is expected. name() gives "#rrggbb" without
        // the alpha, and the style sheets are searched for exactly that text.
        const QString secondary = QColor::fromRgba(theme ? theme->secondaryColor() : theme_defaults::secondary).name();
        QVERIFY(list->table()->horizontalHeader()->styleSheet().contains(secondary));
        QVERIFY(list->footer()->styleSheet().contains(secondary));

        // Only "Ver" works for a user who may only look; the commands stay in sight.
        list->selectRow(0);
        QVERIFY(list->rowAction(QStringLiteral("Ver"))->isEnabled());
        // Null when the list leaves the command out, as the currencies do, so the pointer is
        // compared with editGreyed first and its enabled state is read only when it exists.
        QAction *editar = list->rowAction(QStringLiteral("Editar"));
        QCOMPARE(editar != nullptr, lista.editGreyed);
        if (editar)
            QVERIFY(!editar->isEnabled());
        QVERIFY(!list->rowAction(QStringLiteral("Eliminar")));
        // From the smallest window on, the commands stay in sight.
        screen->resize(800, 600);
        // The retry gives the table time to lay its columns out again after the resize. An empty
        // text means that nothing runs past the side; otherwise the text becomes the failure
        // message.
        QTRY_VERIFY2(testsupport::sidewaysOverflow(list->table()).isEmpty(),
            qPrintable(testsupport::sidewaysOverflow(list->table())));
    }

    // The lists whose "Nuevo" stands at the right end of its row, in the
    // wide layout and the narrow one.
    void placesNuevoAtTheRightEndOfItsRow_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("api");
        QTest::addColumn<int>("width");
        // The taxes are not in listas(), so the test builds that screen itself; the other two
        // names must match a module there.
        for (const char *module : { "periodos_contables", "balances", "impuestos" }) {
            // Turns the module into its path: "periodos_contables" gives
            // "/api/periodos-contables". Names without an underscore stay as they are.
            const QString api = QStringLiteral("/api/") + QString::fromLatin1(module).replace(u'_', u'-');
            QTest::addRow("%s wide", module) << QString::fromLatin1(module) << api << 1100;
            QTest::addRow("%s narrow", module) << QString::fromLatin1(module) << api << 600;
        }
    }
    void placesNuevoAtTheRightEndOfItsRow()
    {
        QFETCH(QString, module);
        QFETCH(QString, api);
        QFETCH(int, width);
        ScreenHost host;
        QVERIFY(host.signInAs("admin"));
        // An empty list is enough, as only the row with the button is measured.
        host.bed.reply("GET", api.toStdString(), 200, j(R"({"data": [], "meta": {"total": 0}})"));
        std::unique_ptr<ModuleListScreen> screen;
        if (module == QLatin1String("impuestos"))
            screen = std::make_unique<ImpuestosScreen>(
                std::make_shared<ImpuestosService>(host.bed.client), host.bed.session.get(), host.nav());
        else
            for (const Lista &lista : listas())
                if (module == QLatin1String(lista.module))
                    screen.reset(lista.make(host.bed, host.nav()));
        // Still null if no list carries the module's name, so a misspelt row stops here.
        QVERIFY(screen);
        screen->resize(width, 600);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        auto *nuevo = screen->findChild<QToolButton *>(QStringLiteral("agregarButton"));
        QVERIFY(nuevo);
        QTRY_VERIFY(nuevo->isVisible());
        // Both sides are in the parent's coordinates, and QRect::right() is left + width - 1 for
        // both, so they are equal only when the button touches the end: contents 600 wide from 0
        // give 599. Contents margins are left out by contentsRect(). The position settles after
        // the window is shown, hence the retry.
        QTRY_COMPARE(nuevo->geometry().right(), nuevo->parentWidget()->contentsRect().right());
    }

    void theCurrenciesFooterCountsWithoutANoun()
    {
        ScreenHost host;
        QVERIFY(host.signInAs("admin"));
        host.bed.reply(
            "GET", "/api/monedas", 200, j(R"({"data": [{"id": 1, "codigo": "HNL"}, {"id": 2, "codigo": "USD"}],
                "meta": {"current_page": 1, "last_page": 1, "total": 2}})"));
        MonedasScreen screen(std::make_shared<MonedasService>(host.bed.client), host.bed.session.get(), host.nav());
        QTRY_COMPARE(screen.list()->model()->rowCount(), 2);
        // The whole text is compared, so a noun after the number, as in "Total: 2 CAI", would
        // fail.
        QCOMPARE(screen.list()->totalLabel()->text(), QStringLiteral("Total: 2"));
        QCOMPARE(screen.list()->previousButton()->toolTip(), QStringLiteral("Anterior"));
        QCOMPARE(screen.list()->nextButton()->toolTip(), QStringLiteral("Siguiente"));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestListasContables)
#include "test_listas_contables.moc"

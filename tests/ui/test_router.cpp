// The router's rules on a small table of its own: matching, parameters,
// guards, the tour redirect, the redirect limit, and the page stack.
#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/run_task.h"
#include "data/app_error.h"
#include "support/testbed.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/app_bar.h"
#include "ui/leave_guard.h"
#include "ui/route_pages.h"
#include "ui/router.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <chrono>

using namespace std::chrono_literals;

namespace {

Route route(const QString &pattern, const RouteGuard &guard, const QStringList &intParams = {})
{
    Route r;
    r.pattern = pattern;
    r.guard = guard;
    r.intParams = intParams;
    return r;
}

// Tests address some rows by index: 1 is "/login", 2 "/items", 3 "/items/nuevo", 4
// "/items/ver/:id" and 10 "/session". A row inserted above one of these shifts it, and only rows 4
// and 10 are compared with their pattern where they are used, so add new rows at the end.
QList<Route> smallTable()
{
    QList<Route> t;
    t << route("/", RouteGuard::home());
    Route login = route("/login", RouteGuard::none());
    login.shell = false;
    t << login;
    t << route("/items", RouteGuard::permission("items.ver"));
    t << route("/items/nuevo", RouteGuard::permission("items.crear"));
    // Stands before "/items/:code/pdf" on purpose: "/items/ver/pdf" fits both patterns, and the
    // earlier row takes it with id = "pdf".
    t << route("/items/ver/:id", RouteGuard::permission("items.ver"), { "id" });
    t << route("/items/:code/pdf", RouteGuard::permission("items.ver"));
    // Without an argument `always` sends home, where the guard of "/" decides in turn. Signed in,
    // "/items/editar/5" lands on "/"; signed out, it goes through "/" to the unauthorized login
    // location.
    t << route("/items/editar/:id", RouteGuard::always());
    t << route("/any", RouteGuard::anyOf({ "a", "b" }));
    t << route("/all", RouteGuard::allOf({ "a", "b", "c" }));
    t << route("/op", RouteGuard::operatorOnly());
    t << route("/session", RouteGuard::session());
    t << route(route_locations::tour, RouteGuard::session());
    // Five redirects in a row from /c1 end on /login; /c0 needs six.
    t << route("/c0", RouteGuard::always("/c1"));
    t << route("/c1", RouteGuard::always("/c2"));
    t << route("/c2", RouteGuard::always("/c3"));
    t << route("/c3", RouteGuard::always("/c4"));
    t << route("/c4", RouteGuard::always("/c5"));
    t << route("/c5", RouteGuard::always("/login"));
    // Neither location is ever a landing, so only the redirect limit ends this pair.
    t << route("/loop/a", RouteGuard::always("/loop/b"));
    t << route("/loop/b", RouteGuard::always("/loop/a"));
    return t;
}

// A page with some state of its own, to see that a covered page keeps it.
QWidget *editorPage(const RouteState &state)
{
    // Created without a parent because the builder hands the page over to the router, which places
    // it in its view and destroys it when it closes.
    auto *page = new QWidget;
    page->setObjectName(state.location);
    auto *edit = new QLineEdit(page);
    // Tests find the field by this name to type into a page and later see whether the text
    // survived being covered.
    edit->setObjectName("editor");
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(edit);
    return page;
}

// The small table whose every page is an editorPage under an AppBar;
// "/items/nuevo" sets its own way back, which counts its calls in `ownBack`.
QList<Route> barTable(int &ownBack)
{
    QList<Route> table = smallTable();
    for (Route &r : table) {
        // `ownBack` is captured by reference here and again in the back action, so the caller's
        // counter has to live as long as a page of this table can still be sent back.
        r.builder = [&ownBack](const RouteState &state, PageContext &) {
            QWidget *page = editorPage(state);
            auto *bar = new AppBar(state.location, page);
            // Only this page sets a back action of its own; on the others the arrow is left to the
            // router, which shows it when a page lies below.
            if (state.path == "/items/nuevo")
                bar->setBackAction([&ownBack] { ++ownBack; });
            page->layout()->addWidget(bar);
            return page;
        };
    }
    return table;
}

// A widget closed with deleteLater goes only when its DeferredDelete event is delivered. Sending
// those events for all receivers (nullptr) does it at once, so a QPointer checked on the next line
// already tells whether the page was destroyed.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Takes Escape itself, as a field with a popup or an editor would.
class EscapeTaker : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Counts the Escape presses that reached the field, which tells "the field used the key" apart
    // from "nobody got it".
    int taken = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            ++taken;
            // An accepted key event is not passed on to the parent widgets, and the base class is
            // skipped, so Escape ends in this field. All other keys go to QLineEdit as usual.
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

// A router over the small table whose every page is an editorPage, counting
// the pages it builds; its view is shown so that input reaches it.
struct EditorRouter {
    // Declared before the router so that it is destroyed after it: members go in reverse order,
    // and the router works with the session pointer and the preferences of this bed.
    Testbed bed;
    std::unique_ptr<Router> router;
    int builds = 0;

    EditorRouter()
    {
        // Both names are needed: "/items" and "/items/ver/:id" ask for "items.ver", "/items/nuevo"
        // for "items.crear". Without one of them the navigation would be redirected home, and a
        // test would be looking at another page than it thinks.
        bed.restoreAs("Cajero", { "items.ver", "items.crear" });
        router = std::make_unique<Router>(bed.session.get(), bed.prefs);
        QList<Route> table = smallTable();
        for (Route &r : table) {
            // The builder keeps `this`, so the struct has to stay where it was constructed for as
            // long as its router can build pages.
            r.builder = [this](const RouteState &state, PageContext &) {
                // Counted on every build, so a page that is shown again without being rebuilt
                // leaves the number as it was.
                ++builds;
                return editorPage(state);
            };
        }
        router->setRoutes(table);
        router->view()->resize(400, 300);
        router->view()->show();
    }

    // Looks in the page shown at the moment of the call, so the result changes with each
    // navigation. Fetch it again after a go, push or pop; a pointer kept from before belongs to
    // the earlier page, which may be gone.
    QLineEdit *editor() const { return router->currentPage()->findChild<QLineEdit *>("editor"); }
};

} // namespace

// Holds no fields and no setup or cleanup slots: the tests build the bed, resolver or router they
// need as locals, so none depends on what another left behind or on the order they run in.
class RouterTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its rows by name: the `_data` slot runs first, then the slot
    // without the suffix once per row. Rename both together, or the test runs without its rows and
    // its QFETCH fails.
    void readsWholeIntegersOnly_data();
    void readsWholeIntegersOnly();
    void matchesPathsIgnoringTheQuery_data();
    void matchesPathsIgnoringTheQuery();
    void readsQueryIntegersOrNone_data();
    void readsQueryIntegersOrNone();
    void guardsDecideWhereALocationLands_data();
    void guardsDecideWhereALocationLands();
    void sendsAnAdministratorToTheTourFromHomeOnly_data();
    void sendsAnAdministratorToTheTourFromHomeOnly();
    void unreadableIntegerParameterGivesTheErrorOutcome_data();
    void unreadableIntegerParameterGivesTheErrorOutcome();
    void stopsAfterFiveRedirectsInARow();

    void pushAndPopKeepTheCoveredPage();
    void goReplacesTheWholeStack();
    void notFoundPageHasNoShellAndGoesHome();
    void unregisteredRouteShowsTheUnavailablePageInTheShell();
    void unreadableIdShowsTheErrorPageWithoutBuilding();
    void failingBuilderShowsTheErrorPage();
    void handsTheExtraValueAndOneClientPerPage();
    void lastRequestedNavigationWins();
    void slowerOlderNavigationIsDropped();
    void popDropsTheNavigationUnderway();
    void builderAskingForAnotherLocationGivesWayToIt();
    void failingRedirectFailsTheNavigationAndKeepsThePage();
    void routerDeletedMidNavigationEndsItsTask();

    void backGesturesReturnToTheKeptPage_data();
    void backGesturesReturnToTheKeptPage();
    void backKeysAPageUsesStayWithIt();
    void enterPressesTheFocusedButtonOfAPageWithoutAForm();
    void backWithoutAPageBelowTakesTheFallback();
    void openingAPlaceInTheStackShowsItAsItWas();
    void aPushedPagesAppBarGoesBack();
    void backGesturesOnTheLastPageDoWhatItsOwnArrowDoes();
    void leavingUnsavedInputAsksFirst_data();
    void leavingUnsavedInputAsksFirst();
};

void RouterTest::readsWholeIntegersOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    // Read only in the rows marked readable; in the others the zero is a filler and is not
    // compared.
    QTest::addColumn<qint64>("value");
    QTest::newRow("digits") << "15" << true << qint64(15);
    QTest::newRow("zero") << "0" << true << qint64(0);
    QTest::newRow("negative") << "-3" << true << qint64(-3);
    QTest::newRow("plus sign") << "+7" << true << qint64(7);
    QTest::newRow("largest") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
    QTest::newRow("lowest") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
    // One more than 2^63 - 1, the largest qint64. It has to come back as no value, not wrap around
    // to a negative number or stop at the limit.
    QTest::newRow("one past largest") << "9223372036854775808" << false << qint64(0);
    QTest::newRow("far too long") << "123456789012345678901234567890" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("sign alone") << "-" << false << qint64(0);
    QTest::newRow("letters") << "abc" << false << qint64(0);
    QTest::newRow("digits then letters") << "12abc" << false << qint64(0);
    // QString's own number conversion skips blanks at both ends, so a reader that relied on it
    // alone would accept this text as 12.
    QTest::newRow("blank around") << " 12 " << false << qint64(0);
    QTest::newRow("decimal") << "1.0" << false << qint64(0);
    // Only base ten counts: a conversion that picks the base from the prefix would read 16 here.
    QTest::newRow("hexadecimal") << "0x10" << false << qint64(0);
    // These are the Arabic-Indic digits one and two. QChar::isDigit says yes to them, so a check
    // built on it would let them pass as a number.
    QTest::newRow("other script digits") << QString::fromUtf8("\u0661\u0662") << false << qint64(0);
}

void RouterTest::readsWholeIntegersOnly()
{
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(qint64, value);
    const std::optional<qint64> got = parseWholeInteger(text);
    // QCOMPARE leaves the function when it fails, so the value below is read only when the
    // optional is known to hold one.
    QCOMPARE(got.has_value(), readable);
    if (readable)
        QCOMPARE(*got, value);
}

void RouterTest::matchesPathsIgnoringTheQuery_data()
{
    QTest::addColumn<QString>("location");
    // An empty pattern stands for "no route matches", and an empty `param` for "no parameter to
    // check".
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("param");
    QTest::addColumn<QString>("paramValue");
    QTest::newRow("root") << "/"
                          << "/"
                          << ""
                          << "";
    // An empty location is treated as home, so a caller may pass "" and get the page of "/".
    QTest::newRow("empty is root") << ""
                                   << "/"
                                   << ""
                                   << "";
    QTest::newRow("literal") << "/items"
                             << "/items"
                             << ""
                             << "";
    QTest::newRow("query takes no part") << "/items?next=/login&page=2"
                                         << "/items"
                                         << ""
                                         << "";
    QTest::newRow("trailing slash") << "/items/"
                                    << "/items"
                                    << ""
                                    << "";
    QTest::newRow("literal before parameter") << "/items/nuevo"
                                              << "/items/nuevo"
                                              << ""
                                              << "";
    QTest::newRow("parameter") << "/items/ver/12"
                               << "/items/ver/:id"
                               << "id"
                               << "12";
    // The path has to be split before it is decoded. "%2F" is a slash: decoded first, "L/7 A"
    // would make two segments out of one, and the path would have four instead of the three in the
    // pattern.
    QTest::newRow("parameter percent-decoded") << "/items/L%2F7%20A/pdf"
                                               << "/items/:code/pdf"
                                               << "code"
                                               << "L/7 A";
    // Table order decides where a non-numeric id could match two patterns.
    QTest::newRow("first pattern wins") << "/items/ver/pdf"
                                        << "/items/ver/:id"
                                        << "id"
                                        << "pdf";
    // A parameter takes exactly one segment, so the four here do not fit the three of
    // "/items/ver/:id".
    QTest::newRow("one segment per parameter") << "/items/ver/1/2"
                                               << ""
                                               << ""
                                               << "";
    QTest::newRow("letter case counts") << "/Items"
                                        << ""
                                        << ""
                                        << "";
    QTest::newRow("unknown") << "/nada"
                             << ""
                             << ""
                             << "";
}

void RouterTest::matchesPathsIgnoringTheQuery()
{
    QFETCH(QString, location);
    QFETCH(QString, pattern);
    QFETCH(QString, param);
    QFETCH(QString, paramValue);
    // Matching works on the table alone, so no session or preferences are needed.
    RouteResolver resolver(nullptr, nullptr);
    resolver.setRoutes(smallTable());
    // Not const, because `match` completes it: besides returning the row's index it writes the
    // pattern and the parameters into the state, which the checks below read.
    RouteState state = RouteResolver::parseLocation(location);
    const int index = resolver.match(state);
    if (pattern.isEmpty()) {
        // No match is reported as -1, so the index must be checked before it is used on the table.
        QCOMPARE(index, -1);
        return;
    }
    QVERIFY(index >= 0);
    QCOMPARE(resolver.routes()[index].pattern, pattern);
    QCOMPARE(state.pattern, pattern);
    if (!param.isEmpty())
        QCOMPARE(state.params.value(param), paramValue);
}

void RouterTest::readsQueryIntegersOrNone_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("present");
    QTest::addColumn<qint64>("value");
    QTest::newRow("number") << "/comisiones?empleado_id=12" << true << qint64(12);
    // Unreadable text, an empty value, a bare key and an absent key all give the same answer, no
    // value; a page cannot tell from `intQuery` which of them it was.
    QTest::newRow("text") << "/comisiones?empleado_id=abc" << false << qint64(0);
    QTest::newRow("empty") << "/comisiones?empleado_id=" << false << qint64(0);
    QTest::newRow("bare key") << "/comisiones?empleado_id" << false << qint64(0);
    QTest::newRow("missing") << "/comisiones?otro=3" << false << qint64(0);
    QTest::newRow("no query") << "/comisiones" << false << qint64(0);
    QTest::newRow("among others") << "/comisiones?page=2&empleado_id=7" << true << qint64(7);
    // "%31%32" is "12" once decoded, so the query value is decoded before it is read as a number.
    QTest::newRow("percent-encoded") << "/comisiones?empleado_id=%31%32" << true << qint64(12);
}

void RouterTest::readsQueryIntegersOrNone()
{
    QFETCH(QString, location);
    QFETCH(bool, present);
    QFETCH(qint64, value);
    // Only parsed, not matched: "/comisiones" is not in the small table and does not need to be.
    const RouteState state = RouteResolver::parseLocation(location);
    // The query has to be cut off the path in every row, also when the key has no value or no
    // equals sign.
    QCOMPARE(state.path, QStringLiteral("/comisiones"));
    const std::optional<qint64> got = state.intQuery("empleado_id");
    QCOMPARE(got.has_value(), present);
    if (present)
        QCOMPARE(*got, value);
}

void RouterTest::guardsDecideWhereALocationLands_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("superTenant");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("landing");

    const QStringList none;
    // Signed out, home leads to the unauthorized login location, while the guarded routes below it
    // lead to plain "/login". The two landings are kept apart on purpose.
    QTest::newRow("signed out at home") << false << "" << none << false << "/" << route_locations::loginUnauthorized;
    QTest::newRow("signed out at a permission route") << false << "" << none << false << "/items"
                                                      << "/login";
    QTest::newRow("signed out at a session route") << false << "" << none << false << "/session"
                                                   << "/login";
    QTest::newRow("signed out at the operator route") << false << "" << none << false << "/op"
                                                      << "/login";
    // Nothing of the location asked for is carried along: the landing is "/login" alone, without
    // "x=1" or a way back to "/items".
    QTest::newRow("signed out with the query kept off") << false << "" << none << false << "/items?x=1"
                                                        << "/login";
    QTest::newRow("signed out at an unguarded route") << false << "" << none << false << "/login"
                                                      << "/login";
    // Takes two redirects: "/items/editar/5" to "/", and from there to the unauthorized login
    // location. It shows that each location on the way passes through its own guard.
    QTest::newRow("signed out at always-home")
        << false << "" << none << false << "/items/editar/5" << route_locations::loginUnauthorized;

    QTest::newRow("permission held") << true << "Cajero" << QStringList { "items.ver" } << false << "/items"
                                     << "/items";
    QTest::newRow("permission lacking") << true << "Cajero" << QStringList { "items.crear" } << false << "/items"
                                        << "/";
    QTest::newRow("letter case counts") << true << "Cajero" << QStringList { "Items.ver" } << false << "/items"
                                        << "/";
    QTest::newRow("any: the second name") << true << "Cajero" << QStringList { "b" } << false << "/any"
                                          << "/any";
    QTest::newRow("any: none held") << true << "Cajero" << QStringList { "c" } << false << "/any"
                                    << "/";
    // The names are held in another order than the route lists them, "c, a, b" against "a, b, c",
    // so only membership may count.
    QTest::newRow("all: every name") << true << "Cajero" << QStringList { "c", "a", "b" } << false << "/all"
                                     << "/all";
    QTest::newRow("all: one lacking") << true << "Cajero" << QStringList { "a", "b" } << false << "/all"
                                      << "/";
    // The operator route needs both the Admin role and the own tenant; this row and the two below
    // hold both, then only the role, then only the tenant.
    QTest::newRow("operator: admin of the own tenant") << true << "Admin" << none << true << "/op"
                                                       << "/op";
    QTest::newRow("operator: admin of another tenant") << true << "Admin" << none << false << "/op"
                                                       << "/";
    QTest::newRow("operator: not admin") << true << "Cajero" << none << true << "/op"
                                         << "/";
    QTest::newRow("session without permissions") << true << "Cajero" << none << false << "/session"
                                                 << "/session";
    QTest::newRow("signed in at login") << true << "Cajero" << none << false << "/login"
                                        << "/login";
    QTest::newRow("signed in at always-home")
        << true << "Cajero" << QStringList { "items.ver" } << false << "/items/editar/5"
        << "/";
    // "abc" is no valid id, yet the landing is "/login" with a page outcome. The guard has to run
    // first; were the id read before it, a signed-out user would get the error outcome instead.
    QTest::newRow("guard before the id is read") << false << "" << none << false << "/items/ver/abc"
                                                 << "/login";
}

void RouterTest::guardsDecideWhereALocationLands()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, role);
    QFETCH(QStringList, permissions);
    QFETCH(bool, superTenant);
    QFETCH(QString, location);
    QFETCH(QString, landing);

    Testbed bed;
    // Turns the tour redirect off. Without it the Admin who is refused at "/op" and sent to "/"
    // would be sent on to the tour, and that row would fail for a reason that has nothing to do
    // with guards.
    bed.prefs->setBool(route_locations::tourViewedKey, true);
    if (signedIn)
        bed.restoreAs(role, permissions, superTenant);
    RouteResolver resolver(bed.session.get(), bed.prefs);
    resolver.setRoutes(smallTable());
    const Resolution r = runTask(resolver.resolve(location));
    QCOMPARE(r.state.location, landing);
    // `visited` runs from the location asked for to the landing. Without a redirect the first and
    // the last name the same location, so both checks hold in those rows too.
    QCOMPARE(r.visited.first(), location);
    QCOMPARE(r.visited.last(), landing);
    QCOMPARE(int(r.outcome), int(Resolution::Outcome::Page));
}

void RouterTest::sendsAnAdministratorToTheTourFromHomeOnly_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QVariant>("flag"); // invalid: absent
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("landing");
    QTest::newRow("admin, flag absent") << "Admin" << QVariant() << "/" << route_locations::tour;
    QTest::newRow("admin, flag false") << "Admin" << QVariant(false) << "/" << route_locations::tour;
    QTest::newRow("admin, flag true") << "Admin" << QVariant(true) << "/"
                                      << "/";
    // The text "true" counts as viewed just as the boolean does.
    QTest::newRow("admin, flag stored as text true") << "Admin" << QVariant("true") << "/"
                                                     << "/";
    // The number 1 does not count as viewed, so the tour still comes. A plain QVariant::toBool
    // would turn 1 into true and fail this row.
    QTest::newRow("admin, flag of another kind") << "Admin" << QVariant(1) << "/" << route_locations::tour;
    QTest::newRow("admin, empty location") << "Admin" << QVariant() << "" << route_locations::tour;
    // Home is recognised by its path, so a query does not keep the tour away.
    QTest::newRow("admin, home with a query") << "Admin" << QVariant() << "/?x=1" << route_locations::tour;
    QTest::newRow("admin, another path") << "Admin" << QVariant() << "/session"
                                         << "/session";
    // The tour rule applies to home reached by redirect as well: "/items/editar/1" goes to "/" and
    // from there to the tour.
    QTest::newRow("admin, redirected home") << "Admin" << QVariant() << "/items/editar/1" << route_locations::tour;
    QTest::newRow("not admin, flag absent") << "Cajero" << QVariant() << "/"
                                            << "/";
    // The role is compared exactly: "admin" is not "Admin" and stays at home.
    QTest::newRow("role name differs in case") << "admin" << QVariant() << "/"
                                               << "/";
}

void RouterTest::sendsAnAdministratorToTheTourFromHomeOnly()
{
    QFETCH(QString, role);
    QFETCH(QVariant, flag);
    QFETCH(QString, location);
    QFETCH(QString, landing);

    Testbed bed;
    // An invalid QVariant leaves the key out of the preferences altogether, which is a different
    // case from storing false.
    if (flag.isValid())
        bed.prefs->setValue(route_locations::tourViewedKey, flag);
    bed.restoreAs(role, { "items.ver" });
    RouteResolver resolver(bed.session.get(), bed.prefs);
    resolver.setRoutes(smallTable());
    const Resolution r = runTask(resolver.resolve(location));
    QCOMPARE(r.state.location, landing);
    QCOMPARE(int(r.outcome), int(Resolution::Outcome::Page));
}

void RouterTest::unreadableIntegerParameterGivesTheErrorOutcome_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("readable");
    QTest::newRow("number") << "/items/ver/12" << true;
    QTest::newRow("letters") << "/items/ver/abc" << false;
    QTest::newRow("mixed") << "/items/ver/12a" << false;
    // Twenty digits, past the range of qint64, so it is refused like text and not cut down to some
    // other id.
    QTest::newRow("too large") << "/items/ver/99999999999999999999" << false;
    // "LOTE-1" is no number either, but the row for ":code" lists no integer parameters, so it
    // goes through as text.
    QTest::newRow("text parameter is not read") << "/items/LOTE-1/pdf" << true;
}

void RouterTest::unreadableIntegerParameterGivesTheErrorOutcome()
{
    QFETCH(QString, location);
    QFETCH(bool, readable);
    Testbed bed;
    bed.restoreAs("Cajero", { "items.ver" });
    RouteResolver resolver(bed.session.get(), bed.prefs);
    resolver.setRoutes(smallTable());
    const Resolution r = runTask(resolver.resolve(location));
    // The location stays the one asked for in both cases: a bad id is no redirect, it only changes
    // the outcome.
    QCOMPARE(r.state.location, location);
    if (readable) {
        QCOMPARE(int(r.outcome), int(Resolution::Outcome::Page));
    } else {
        QCOMPARE(int(r.outcome), int(Resolution::Outcome::BadParameter));
        QVERIFY2(r.error.contains(location), qPrintable(r.error));
    }
}

void RouterTest::stopsAfterFiveRedirectsInARow()
{
    // The chains used here have only `always` and `none` guards and do not pass through home, so
    // the resolver gets by without a session or preferences.
    RouteResolver resolver(nullptr, nullptr);
    resolver.setRoutes(smallTable());

    // From "/c1" the way is c2, c3, c4, c5, "/login": five redirects, the most that is allowed.
    const Resolution five = runTask(resolver.resolve("/c1"));
    QCOMPARE(int(five.outcome), int(Resolution::Outcome::Page));
    QCOMPARE(five.state.location, QStringLiteral("/login"));

    // One more step in front makes six redirects, and the whole navigation ends as not found,
    // although the sixth would have reached "/login".
    const Resolution six = runTask(resolver.resolve("/c0"));
    QCOMPARE(int(six.outcome), int(Resolution::Outcome::NotFound));
    QVERIFY2(six.error.contains("/c0"), qPrintable(six.error));

    const Resolution loop = runTask(resolver.resolve("/loop/a"));
    QCOMPARE(int(loop.outcome), int(Resolution::Outcome::NotFound));
    // The error names the locations gone through, not just the last one, so a loop can be
    // recognised from the message.
    QVERIFY2(loop.error.contains("/loop/a") && loop.error.contains("/loop/b"), qPrintable(loop.error));

    const Resolution unknown = runTask(resolver.resolve("/nada?x=1"));
    QCOMPARE(int(unknown.outcome), int(Resolution::Outcome::NotFound));
    QVERIFY2(unknown.error.contains("/nada"), qPrintable(unknown.error));
}

void RouterTest::pushAndPopKeepTheCoveredPage()
{
    Testbed bed;
    bed.restoreAs("Cajero", { "items.ver", "items.crear" });
    Router router(bed.session.get(), bed.prefs);
    QList<Route> table = smallTable();
    int builds = 0;
    for (Route &r : table) {
        r.builder = [&builds](const RouteState &state, PageContext &) {
            ++builds;
            return editorPage(state);
        };
    }
    router.setRoutes(table);
    QSignalSpy changes(&router, &Router::locationChanged);

    runTask(router.go("/items"));
    QWidget *list = router.currentPage();
    QVERIFY(list);
    // Text that exists only in this widget: if it is still there after the pop, the page was kept
    // and not rebuilt from its location.
    list->findChild<QLineEdit *>("editor")->setText("filtro escrito");
    QVERIFY(!router.canPop());

    runTask(router.push("/items/ver/3"));
    QCOMPARE(router.depth(), 2);
    QVERIFY(router.canPop());
    QCOMPARE(router.currentLocation(), QStringLiteral("/items/ver/3"));
    QCOMPARE(router.currentState()->intParam("id"), std::optional<qint64>(3));
    auto *stack = qobject_cast<QStackedWidget *>(router.view());
    // The router's own idea of the current page and the widget the view shows are checked
    // separately, since they have to change together.
    QCOMPARE(stack->currentWidget(), router.currentPage());

    router.pop();
    QCOMPARE(router.depth(), 1);
    QCOMPARE(router.currentLocation(), QStringLiteral("/items"));
    QCOMPARE(router.currentPage(), list);
    QCOMPARE(stack->currentWidget(), list);
    QCOMPARE(list->findChild<QLineEdit *>("editor")->text(), QStringLiteral("filtro escrito"));
    QCOMPARE(builds, 2); // the page below was not built again

    router.pop(); // the last page stays
    QCOMPARE(router.depth(), 1);
    // One signal each for the go, the push and the first pop. The second pop had nothing to close
    // and must not announce a change.
    QCOMPARE(changes.count(), 3);
    QCOMPARE(changes.last().first().toString(), QStringLiteral("/items"));

    // A push passes through the guards too.
    runTask(router.push("/items/editar/9"));
    // "/items/editar/9" is redirected home, and it is the landing that gets pushed: "/" now lies
    // over "/items", hence a depth of two.
    QCOMPARE(router.currentLocation(), QStringLiteral("/"));
    QCOMPARE(router.depth(), 2);
}

void RouterTest::goReplacesTheWholeStack()
{
    Testbed bed;
    bed.restoreAs("Cajero", { "items.ver" });
    Router router(bed.session.get(), bed.prefs);
    QList<Route> table = smallTable();
    for (Route &r : table)
        r.builder = [](const RouteState &state, PageContext &) { return editorPage(state); };
    router.setRoutes(table);

    runTask(router.go("/items"));
    // A QPointer turns null when its widget is destroyed, which a plain pointer could not show.
    QPointer<QWidget> first = router.currentPage();
    runTask(router.push("/items/ver/1"));
    QPointer<QWidget> second = router.currentPage();
    // Closes both the covered page and the one on top, so afterwards the view holds a single
    // widget and nothing is left to pop to.
    runTask(router.go("/session"));
    flushDeletes();
    QCOMPARE(router.depth(), 1);
    QVERIFY(!router.canPop());
    QVERIFY(first.isNull());
    QVERIFY(second.isNull());
    QCOMPARE(router.currentLocation(), QStringLiteral("/session"));
    QCOMPARE(qobject_cast<QStackedWidget *>(router.view())->count(), 1);
}

void RouterTest::notFoundPageHasNoShellAndGoesHome()
{
    Testbed bed;
    bed.prefs->setBool(route_locations::tourViewedKey, true);
    bed.restoreAs("Cajero", {});
    Router router(bed.session.get(), bed.prefs);
    router.setRoutes(smallTable());
    int framed = 0;
    // The factory receives the screen and returns the widget to be shown in its place. The frame
    // adopts the screen as its child, so both are destroyed together.
    router.setShellFactory([&framed](QWidget *screen, const RouteState &) {
        ++framed;
        auto *frame = new QWidget;
        frame->setObjectName("shell");
        screen->setParent(frame);
        return frame;
    });

    runTask(router.go("/no-existe?a=1"));
    auto *page = qobject_cast<RouteFailurePage *>(router.currentPage());
    QVERIFY(page);
    // A location without a route has no say about a shell, so the failure page is shown bare and
    // is itself the current page.
    QCOMPARE(framed, 0);
    QCOMPARE(page->title(), QStringLiteral("Page Not Found"));
    QVERIFY2(page->message().contains("/no-existe?a=1"), qPrintable(page->message()));
    QCOMPARE(router.currentLocation(), QStringLiteral("/no-existe?a=1"));

    auto *home = page->findChild<QPushButton *>("routeHomeButton");
    QVERIFY(home);
    QCOMPARE(home->text(), QStringLiteral("Home"));
    // Created after the first navigation, so it records only what the click causes.
    QSignalSpy changes(&router, &Router::locationChanged);
    QTest::mouseClick(home, Qt::LeftButton);
    // The click only starts the navigation, which ends later through the event loop; reading the
    // location right after the click would still give the old one.
    QVERIFY(changes.wait(2000));
    QCOMPARE(router.currentLocation(), QStringLiteral("/"));
    QCOMPARE(router.currentPage()->objectName(), QStringLiteral("shell"));
    QCOMPARE(framed, 1);

    // Too many redirects end on the same page.
    runTask(router.go("/loop/a"));
    // Looked up anew: the earlier pointer belongs to a page that was replaced by the navigations
    // in between.
    page = qobject_cast<RouteFailurePage *>(router.currentPage());
    QVERIFY(page);
    QCOMPARE(page->title(), QStringLiteral("Page Not Found"));
}

void RouterTest::unregisteredRouteShowsTheUnavailablePageInTheShell()
{
    Testbed bed;
    bed.restoreAs("Cajero", { "items.ver" });
    Router router(bed.session.get(), bed.prefs);
    router.setRoutes(smallTable());
    QList<QString> framedPatterns;
    router.setShellFactory([&framedPatterns](QWidget *screen, const RouteState &state) {
        framedPatterns << state.pattern;
        auto *frame = new QWidget;
        screen->setParent(frame);
        return frame;
    });
    // Children of a window that is not shown report isVisible() as false. Without this, the check
    // for a hidden back button would pass for nothing and the one for a visible button would fail.
    router.view()->show();

    runTask(router.go("/items/ver/42?tab=2"));
    auto *unavailable = router.currentPage()->findChild<UnavailablePage *>();
    QVERIFY(unavailable);
    const auto texts = [](QWidget *page) {
        QStringList out;
        for (QLabel *l : page->findChildren<QLabel *>())
            out << l->text();
        return out.join('\n');
    };
    // A plain sentence: no pattern, no location, no internal labels.
    QCOMPARE(texts(unavailable), QStringLiteral("Esta pantalla aún no está disponible."));
    QCOMPARE(framedPatterns, QList<QString> { "/items/ver/:id" });

    // Nothing below: home only. Pushed over another page: "Volver" too.
    auto *back = unavailable->findChild<QPushButton *>("unavailableBackButton");
    auto *home = unavailable->findChild<QPushButton *>("unavailableHomeButton");
    QVERIFY(back && home);
    QVERIFY(!back->isVisible());
    QCOMPARE(home->text(), QStringLiteral("Ir al inicio"));
    QWidget *first = router.currentPage();
    runTask(router.push("/items/ver/43"));
    unavailable = router.currentPage()->findChild<UnavailablePage *>();
    back = unavailable->findChild<QPushButton *>("unavailableBackButton");
    QVERIFY(back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    // Going back to a kept page happens within the click, so no wait is needed here. Going home,
    // below, is a navigation and needs one.
    QCOMPARE(router.currentPage(), first);
    QCOMPARE(router.depth(), 1);

    QSignalSpy changes(&router, &Router::locationChanged);
    QTest::mouseClick(first->findChild<QPushButton *>("unavailableHomeButton"), Qt::LeftButton);
    QVERIFY(changes.wait(2000));
    QCOMPARE(router.currentLocation(), QStringLiteral("/"));

    // Pages outside the shell stay outside also as stand-ins.
    runTask(router.go("/login"));
    QVERIFY(qobject_cast<UnavailablePage *>(router.currentPage()));
    QCOMPARE(framedPatterns.size(), 3); // the two stand-ins and the home page

    // Signed out, the way home is the login page itself (home would only
    // send there with a "session ended" reason).
    {
        Testbed signedOut;
        Router outside(signedOut.session.get(), signedOut.prefs);
        outside.setRoutes(smallTable());
        // The query makes the start differ from plain "/login", so the click has a change of
        // location to show.
        runTask(outside.go("/login?desde=registro"));
        home = outside.currentPage()->findChild<QPushButton *>("unavailableHomeButton");
        QCOMPARE(home->text(), QStringLiteral("Ir al inicio de sesión"));
        QSignalSpy moved(&outside, &Router::locationChanged);
        QTest::mouseClick(home, Qt::LeftButton);
        QVERIFY(moved.wait(2000));
        QCOMPARE(outside.currentLocation(), QStringLiteral("/login"));
    }

    // Beside a route with its builder, the stand-in gives way to the real page.
    QList<Route> table = smallTable();
    table[1].builder = [](const RouteState &, PageContext &) {
        auto *w = new QWidget;
        w->setObjectName("login");
        return w;
    };
    // Replaces the table of a router already in use, and the next navigation follows the new one.
    router.setRoutes(table);
    runTask(router.go("/login"));
    QCOMPARE(router.currentPage()->objectName(), QStringLiteral("login"));
    runTask(router.go("/items/ver/42"));
    QVERIFY(router.currentPage()->findChild<UnavailablePage *>());
}

void RouterTest::unreadableIdShowsTheErrorPageWithoutBuilding()
{
    Testbed bed;
    bed.restoreAs("Cajero", { "items.ver" });
    Router router(bed.session.get(), bed.prefs);
    QList<Route> table = smallTable();
    bool built = false;
    // The row with the integer parameter; its pattern is checked just below, since a reordered
    // table would otherwise put the builder on another route and `built` would stay false for the
    // wrong reason.
    table[4].builder = [&built](const RouteState &state, PageContext &) {
        built = true;
        return editorPage(state);
    };
    QCOMPARE(table[4].pattern, QStringLiteral("/items/ver/:id"));
    router.setRoutes(table);
    // Returns the screen unframed, so the current page can be cast directly whether or not the
    // failure page passes through the shell.
    router.setShellFactory([](QWidget *screen, const RouteState &) { return screen; });

    runTask(router.go("/items/ver/abc"));
    auto *page = qobject_cast<RouteFailurePage *>(router.currentPage());
    QVERIFY(page);
    QVERIFY(!built);
    QVERIFY2(page->message().contains("/items/ver/abc"), qPrintable(page->message()));
    // An existing route with a bad id must not claim that the page does not exist, so it has a
    // title of its own.
    QVERIFY(page->title() != QStringLiteral("Page Not Found"));
}

void RouterTest::failingBuilderShowsTheErrorPage()
{
    Testbed bed;
    bed.restoreAs("Cajero", { "items.ver" });
    Router router(bed.session.get(), bed.prefs);
    QList<Route> table = smallTable();
    // The return type is spelled out because a body that only throws would be deduced as returning
    // void, which does not suit a builder.
    table[2].builder = [](const RouteState &, PageContext &) -> QWidget * { throw DataError("sin datos"); };
    // A builder that returns null counts as failed just like one that throws; the router must not
    // try to show it.
    table[3].builder = [](const RouteState &, PageContext &) -> QWidget * { return nullptr; };
    router.setRoutes(table);

    runTask(router.go("/items"));
    auto *page = qobject_cast<RouteFailurePage *>(router.currentPage());
    QVERIFY(page);
    QVERIFY2(page->message().contains("sin datos"), qPrintable(page->message()));

    // Swaps the permissions while the router is alive; the next navigation sees the new ones.
    // Without "items.crear" the guard would send "/items/nuevo" home and the null builder would
    // never run.
    bed.restoreAs("Cajero", { "items.crear" });
    runTask(router.go("/items/nuevo"));
    QVERIFY(qobject_cast<RouteFailurePage *>(router.currentPage()));
}

void RouterTest::handsTheExtraValueAndOneClientPerPage()
{
    Testbed bed;
    bed.restoreAs("Cajero", { "items.ver", "items.crear" });
    Router router(bed.session.get(), bed.prefs);
    auto shared = ApiClient::createPlain();
    router.setSharedClient(shared);
    QList<Route> table = smallTable();
    RouteState seen;
    std::shared_ptr<ApiClient> first, second, sharedSeen;
    AuthService *sessionSeen = nullptr;
    Router *routerSeen = nullptr;
    table[3].builder = [&](const RouteState &state, PageContext &ctx) {
        seen = state;
        first = ctx.client();
        // Asked for twice within one build to see that the context makes its client once and hands
        // out the same one afterwards.
        second = ctx.client();
        sharedSeen = ctx.sharedClient;
        sessionSeen = ctx.session;
        routerSeen = ctx.router;
        return new QWidget;
    };
    router.setRoutes(table);

    QVariantMap extra { { "cliente_id", 5 }, { "items", QVariantList { QVariantMap { { "producto_id", 3 } } } } };
    runTask(router.go("/items/nuevo", extra));
    QCOMPARE(seen.extraMap(), extra);
    QVERIFY(first);
    QCOMPARE(first, second);
    // The page's own client and the shared one are separate objects, reached in different ways:
    // `client()` and `sharedClient`.
    QVERIFY(first != shared);
    QCOMPARE(sharedSeen, shared);
    QCOMPARE(sessionSeen, bed.session.get());
    QCOMPARE(routerSeen, &router);

    // Keeps the first client alive until the comparison. Were it freed, the new one could be
    // created at the same address and look equal although it is another object.
    std::shared_ptr<ApiClient> previous = first;
    runTask(router.go("/items/nuevo"));
    // The extra value belongs to one navigation. Going to the same location without one must not
    // bring the earlier map back.
    QVERIFY(seen.extraMap().isEmpty());
    QVERIFY(first != previous); // every build makes its own
}

void RouterTest::lastRequestedNavigationWins()
{
    Testbed bed;
    bed.restoreAs("Cajero", { "items.ver" });
    Router router(bed.session.get(), bed.prefs);
    QList<Route> table = smallTable();
    QStringList built;
    for (Route &r : table) {
        r.builder = [&built](const RouteState &state, PageContext &) {
            built << state.location;
            return editorPage(state);
        };
    }
    router.setRoutes(table);

    // All three are started before any is waited for, so each newer request overtakes the one
    // before it. The tasks are kept in variables because even an overtaken one has to be run to
    // its end, and it must end without an error.
    QCoro::Task<void> a = router.go("/items");
    QCoro::Task<void> b = router.push("/session");
    QCoro::Task<void> c = router.go("/items/ver/2");
    runTask(std::move(a));
    runTask(std::move(b));
    runTask(std::move(c));
    // The overtaken navigations do not even call their builders.
    QCOMPARE(built, QStringList { "/items/ver/2" });
    QCOMPARE(router.currentLocation(), QStringLiteral("/items/ver/2"));
    // The push in the middle leaves no trace: the last request was a go, so a single page remains.
    QCOMPARE(router.depth(), 1);
}

void RouterTest::slowerOlderNavigationIsDropped()
{
    Testbed bed;
    bed.restoreAs("Cajero", { "items.ver" });
    Router router(bed.session.get(), bed.prefs);
    QList<Route> table = smallTable();
    QStringList built;
    for (Route &r : table) {
        r.builder = [&built](const RouteState &state, PageContext &) {
            built << state.location;
            return editorPage(state);
        };
    }
    router.setRoutes(table);
    // A preference store that answers slowly for one location.
    auto slowWaits = std::make_shared<bool>(false);
    // The redirect is asked for every location. Returning nullopt lets the location stand, so only
    // the time it takes differs between the two navigations.
    router.setGlobalRedirect([slowWaits](const RouteState &state) -> QCoro::Task<std::optional<QString>> {
        if (state.path == "/session") {
            *slowWaits = true;
            // Long enough for the other navigation to start and finish while this one is
            // suspended.
            co_await QCoro::sleepFor(50ms);
        }
        co_return std::nullopt;
    });

    QCoro::Task<void> slow = router.go("/session");
    // Lets the event loop run until the first navigation is really inside its redirect. Starting
    // the second one earlier would only repeat the simpler case, where the older one is overtaken
    // before it gets this far.
    QTRY_VERIFY(*slowWaits); // the slow one is waiting for its redirect now
    QCoro::Task<void> fast = router.go("/items");
    runTask(std::move(fast));
    QCOMPARE(router.currentLocation(), QStringLiteral("/items"));
    // The older navigation wakes up after the newer page is shown. It has to notice that it is out
    // of date and end without building or changing the location.
    runTask(std::move(slow));
    QCOMPARE(router.currentLocation(), QStringLiteral("/items"));
    QCOMPARE(built, QStringList { "/items" });
}

void RouterTest::popDropsTheNavigationUnderway()
{
    Testbed bed;
    bed.restoreAs("Cajero", { "items.ver" });
    Router router(bed.session.get(), bed.prefs);
    QList<Route> table = smallTable();
    QStringList built;
    for (Route &r : table) {
        r.builder = [&built](const RouteState &state, PageContext &) {
            built << state.location;
            return editorPage(state);
        };
    }
    router.setRoutes(table);
    runTask(router.go("/items"));
    runTask(router.push("/items/ver/1"));

    // Started but not waited for, so it is still on its way when the pop closes "/items/ver/1".
    QCoro::Task<void> underway = router.push("/items/ver/2");
    router.pop(); // closing the top page before the new one is shown
    runTask(std::move(underway));
    QCOMPARE(router.currentLocation(), QStringLiteral("/items"));
    QCOMPARE(router.depth(), 1);
    // "/items/ver/2" is not among them: a pop counts as a newer request and drops the push before
    // its builder runs.
    QCOMPARE(built, QStringList({ "/items", "/items/ver/1" }));
}

void RouterTest::builderAskingForAnotherLocationGivesWayToIt()
{
    Testbed bed;
    bed.restoreAs("Cajero", { "items.ver" });
    Router router(bed.session.get(), bed.prefs);
    QList<Route> table = smallTable();
    QPointer<QWidget> leftBehind;
    // Keeps the navigation that the builder starts. A builder is a plain function and cannot wait
    // for it, so the test runs it to its end afterwards.
    std::optional<QCoro::Task<void>> onward;
    table[2].builder = [&](const RouteState &state, PageContext &ctx) {
        // Asks for the new location while the navigation to "/items" is still in the middle of
        // building, so the page returned below is already out of date when the router receives it.
        onward.emplace(ctx.router->go("/session"));
        leftBehind = editorPage(state);
        return leftBehind.data();
    };
    table[10].builder = [](const RouteState &state, PageContext &) { return editorPage(state); };
    QCOMPARE(table[10].pattern, QStringLiteral("/session"));
    router.setRoutes(table);
    QSignalSpy changes(&router, &Router::locationChanged);

    runTask(router.go("/items"));
    QVERIFY(onward);
    runTask(std::move(*onward));
    flushDeletes();
    QCOMPARE(router.currentLocation(), QStringLiteral("/session"));
    QCOMPARE(router.depth(), 1);
    // The page was handed over but not shown, and the router still has to destroy it, or it would
    // leak, having no parent.
    QVERIFY(leftBehind.isNull());
    QCOMPARE(changes.count(), 1); // the page given up on was never shown
}

void RouterTest::failingRedirectFailsTheNavigationAndKeepsThePage()
{
    Testbed bed;
    bed.restoreAs("Cajero", { "items.ver" });
    Router router(bed.session.get(), bed.prefs);
    QList<Route> table = smallTable();
    for (Route &r : table)
        r.builder = [](const RouteState &state, PageContext &) { return editorPage(state); };
    router.setRoutes(table);
    // The exception is thrown inside a coroutine, so it does not leave the call itself; it is
    // stored in the task and appears where the task is waited for.
    router.setGlobalRedirect([](const RouteState &state) -> QCoro::Task<std::optional<QString>> {
        if (state.path == "/session")
            throw DataError("sin preferencias");
        co_return std::nullopt;
    });
    runTask(router.go("/items"));
    QWidget *shown = router.currentPage();

    bool failed = false;
    try {
        // The caller gets the failure with its own type and message. This differs from a failing
        // builder, which is turned into an error page and lets the navigation end normally.
        runTask(router.push("/session"));
    } catch (const DataError &error) {
        failed = error.message() == QStringLiteral("sin preferencias");
    }
    QVERIFY(failed);
    // A redirect that fails leaves everything as it was: same location, same page object, nothing
    // pushed.
    QCOMPARE(router.currentLocation(), QStringLiteral("/items"));
    QCOMPARE(router.currentPage(), shown);
    QCOMPARE(router.depth(), 1);
}

void RouterTest::routerDeletedMidNavigationEndsItsTask()
{
    Testbed bed;
    bed.restoreAs("Cajero", { "items.ver" });
    // Held by a pointer so that the test can destroy it at a chosen moment, while the bed lives
    // on.
    auto router = std::make_unique<Router>(bed.session.get(), bed.prefs);
    QList<Route> table = smallTable();
    bool built = false;
    for (Route &r : table) {
        r.builder = [&built](const RouteState &state, PageContext &) {
            built = true;
            return editorPage(state);
        };
    }
    router->setRoutes(table);
    // The lambda captures nothing and does not read the state after its wait, so its own code
    // depends on nothing that goes away with the router.
    router->setGlobalRedirect([](const RouteState &) -> QCoro::Task<std::optional<QString>> {
        co_await QCoro::sleepFor(20ms);
        co_return std::nullopt;
    });

    QCoro::Task<void> underway = router->go("/items");
    // 5 ms against the redirect's 20 ms: the navigation has had time to start and is still
    // suspended when the router is destroyed.
    QTest::qWait(5); // waiting for its redirect now
    router.reset();
    // The timer fires when the router no longer exists. The task has to end by itself, without
    // touching the router and without an error; otherwise this line crashes, throws or hangs.
    runTask(std::move(underway));
    QVERIFY(!built);
}

void RouterTest::backGesturesReturnToTheKeptPage_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("Alt+Left") << "alt-left";
    QTest::newRow("the keyboard's back key") << "back-key";
    QTest::newRow("the mouse's back button") << "mouse";
    QTest::newRow("Escape on the page itself") << "escape-page";
}

void RouterTest::backGesturesReturnToTheKeptPage()
{
    QFETCH(QString, gesture);
    EditorRouter r;
    runTask(r.router->go("/items"));
    QWidget *list = r.router->currentPage();
    r.editor()->setText("filtro escrito");
    runTask(r.router->push("/items/ver/3"));
    QPointer<QWidget> detail = r.router->currentPage();
    // The input goes to a field inside the page in all rows but the last, because that is where it
    // arrives in use. The router must react although a child widget gets the event first.
    QLineEdit *field = r.editor();
    QSignalSpy changes(r.router.get(), &Router::locationChanged);

    // Reads `field` by reference, so assigning another field further down redirects the same
    // gesture to the page shown then.
    const auto send = [&] {
        if (gesture == "escape")
            QTest::keyClick(field, Qt::Key_Escape);
        else if (gesture == "alt-left")
            QTest::keyClick(field, Qt::Key_Left, Qt::AltModifier);
        else if (gesture == "back-key")
            QTest::keyClick(field, Qt::Key_Back);
        else if (gesture == "mouse")
            QTest::mouseClick(field, Qt::BackButton);
        else
            QTest::keyClick(detail.data(), Qt::Key_Escape);
    };
    send();
    QCOMPARE(r.router->depth(), 1);
    QCOMPARE(r.router->currentPage(), list);
    QCOMPARE(r.editor()->text(), QStringLiteral("filtro escrito"));
    QCOMPARE(r.builds, 2); // shown again, not built again
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().first().toString(), QStringLiteral("/items"));
    flushDeletes();
    // Going back closes the page for good; only the covered one is kept.
    QVERIFY(detail.isNull());

    // On the last page the same gesture changes nothing.
    field = r.editor();
    send();
    QCOMPARE(r.router->currentPage(), list);
    QCOMPARE(changes.count(), 1);
}

void RouterTest::backKeysAPageUsesStayWithIt()
{
    EditorRouter r;
    runTask(r.router->go("/items"));
    runTask(r.router->push("/items/ver/3"));
    auto *taker = new EscapeTaker(r.router->currentPage());
    // A child added to a page that is already visible stays hidden until it is shown itself.
    taker->show();

    QTest::keyClick(taker, Qt::Key_Escape);
    QCOMPARE(taker->taken, 1);
    // The page's widget has the first say: a key it used must not close the page as well.
    QCOMPARE(r.router->depth(), 2);
    // A modified Escape and a plain Left arrow are not back gestures.
    QTest::keyClick(r.editor(), Qt::Key_Escape, Qt::ShiftModifier);
    // Both keys are half of a gesture: Escape counts only without Shift, and Left only together
    // with Alt.
    QTest::keyClick(r.editor(), Qt::Key_Left);
    QCOMPARE(r.router->depth(), 2);
    // Input outside the page stack (another window) leaves it alone.
    QWidget other;
    auto *outside = new QLineEdit(&other);
    other.show();
    QTest::keyClick(outside, Qt::Key_Escape);
    QTest::mouseClick(outside, Qt::BackButton);
    QCOMPARE(r.router->depth(), 2);
}

void RouterTest::enterPressesTheFocusedButtonOfAPageWithoutAForm()
{
    EditorRouter r;
    runTask(r.router->go("/items"));
    auto *nuevo = new QPushButton(QStringLiteral("Nuevo"), r.router->currentPage());
    auto *chip = new QPushButton(QStringLiteral("Activos"), r.router->currentPage());
    // A toggle stands for the case that must not react: pressing it would change a choice, not
    // start an action.
    chip->setCheckable(true);
    for (QPushButton *button : { nuevo, chip })
        r.router->currentPage()->layout()->addWidget(button);
    QSignalSpy pressed(nuevo, &QPushButton::clicked);
    // Keyboard focus is given only in an active window, so without this the waits for hasFocus
    // below could run out.
    QVERIFY(QTest::qWaitForWindowActive(r.router->view()));
    nuevo->setFocus();
    QTRY_VERIFY(nuevo->hasFocus());
    QTest::keyClick(nuevo, Qt::Key_Return);
    // The Enter key of the number pad arrives with KeypadModifier set, so a rule asking for no
    // modifiers at all would miss it.
    QTest::keyClick(nuevo, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(pressed.count(), 2);
    // Held back, it takes no press; a toggle and a field are left alone.
    nuevo->setEnabled(false);
    QTest::keyClick(nuevo, Qt::Key_Return);
    chip->setFocus();
    QTRY_VERIFY(chip->hasFocus());
    QTest::keyClick(chip, Qt::Key_Return);
    QVERIFY(!chip->isChecked());
    QTest::keyClick(r.editor(), Qt::Key_Return);
    // Still the two presses from above: neither the disabled button nor Return in the field adds
    // one.
    QCOMPARE(pressed.count(), 2);
}

void RouterTest::backWithoutAPageBelowTakesTheFallback()
{
    EditorRouter r;
    runTask(r.router->go("/items/ver/3"));
    // The result tells whether anything was done, so a caller can offer something else when it is
    // false.
    QVERIFY(!r.router->back()); // nowhere to go
    QCOMPARE(r.router->currentLocation(), QStringLiteral("/items/ver/3"));
    // Going to the location already shown would be no way back, so it counts as nothing done.
    QVERIFY(!r.router->back("/items/ver/3")); // the fallback is the page shown

    QSignalSpy changes(r.router.get(), &Router::locationChanged);
    QVERIFY(r.router->back("/items"));
    // True was returned as soon as the fallback was chosen; the navigation itself ends later. With
    // a page below, `back` is finished when it returns, so the call further down needs no wait.
    QVERIFY(changes.wait(2000));
    QCOMPARE(r.router->currentLocation(), QStringLiteral("/items"));
    // The fallback replaces the stack and does not pile up on it, so going back again would not
    // return to "/items/ver/3".
    QCOMPARE(r.router->depth(), 1);

    // With a page below, the fallback is not used.
    runTask(r.router->push("/items/ver/4"));
    QVERIFY(r.router->back("/session"));
    QCOMPARE(r.router->currentLocation(), QStringLiteral("/items"));
    QVERIFY(!r.router->hasPageBelow(r.router->currentPage()));
}

void RouterTest::openingAPlaceInTheStackShowsItAsItWas()
{
    EditorRouter r;
    runTask(r.router->go("/items"));
    QWidget *list = r.router->currentPage();
    r.editor()->setText("filtro escrito");
    runTask(r.router->push("/items/ver/3"));
    QWidget *detail = r.router->currentPage();
    runTask(r.router->push("/items/nuevo"));
    // Any widget inside a page can be passed, here its field; the router finds the page it belongs
    // to.
    QVERIFY(r.router->hasPageBelow(r.editor()));
    // Also true for a covered page: the question is about that page's own place in the stack, not
    // about the one on top.
    QVERIFY(r.router->hasPageBelow(detail));
    QVERIFY(!r.router->hasPageBelow(list));
    QCOMPARE(r.builds, 3);

    // The page shown: nothing happens.
    QWidget *form = r.router->currentPage();
    r.router->open("/items/nuevo");
    // `open` returns nothing to wait for, so the event loop gets a turn here; a navigation started
    // by mistake would have a chance to show itself.
    QCoreApplication::processEvents();
    QCOMPARE(r.router->currentPage(), form);
    QCOMPARE(r.router->depth(), 3);

    // A page lower down: every page above it closes, it is shown as it was.
    QSignalSpy changes(r.router.get(), &Router::locationChanged);
    r.router->open("/items");
    QCOMPARE(r.router->depth(), 1);
    QCOMPARE(r.router->currentPage(), list);
    QCOMPARE(r.editor()->text(), QStringLiteral("filtro escrito"));
    // Two pages close, "/items/nuevo" and "/items/ver/3", but it is one move and gives one signal.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(r.builds, 3);

    // A place not in the stack replaces it.
    r.router->open("/session");
    QVERIFY(changes.wait(2000));
    QCOMPARE(r.router->currentLocation(), QStringLiteral("/session"));
    QCOMPARE(r.router->depth(), 1);
    // The three pages from the start plus "/session"; the return to "/items" built nothing.
    QCOMPARE(r.builds, 4);

    // A navigation under way gives way to the page shown when that is chosen.
    QCoro::Task<void> leaving = r.router->go("/items");
    // "/session" is the page shown, so nothing has to be opened, but the choice still cancels the
    // navigation to "/items". Both checks below would fail if that were treated as doing nothing
    // at all.
    r.router->open("/session");
    runTask(std::move(leaving));
    QCOMPARE(r.router->currentLocation(), QStringLiteral("/session"));
    QCOMPARE(r.builds, 4);
}

void RouterTest::aPushedPagesAppBarGoesBack()
{
    Testbed bed;
    bed.restoreAs("Cajero", { "items.ver", "items.crear" });
    Router router(bed.session.get(), bed.prefs);
    int ownBack = 0;
    router.setRoutes(barTable(ownBack));
    router.view()->show();
    // Looks the bar up on every call, because each page brings its own.
    const auto bar = [&router] { return router.currentPage()->findChild<AppBar *>(); };

    runTask(router.go("/items"));
    // The arrow of a page depends on its place in the stack: the same kind of page shows it when
    // pushed and hides it when nothing lies below.
    QVERIFY(!bar()->backAction()->isVisible()); // nothing below

    runTask(router.push("/items/ver/3"));
    QVERIFY(bar()->backAction()->isVisible());
    auto *arrow = bar()->findChild<QToolButton *>("backButton");
    QVERIFY(arrow && arrow->isVisible());
    QTest::mouseClick(arrow, Qt::LeftButton);
    QCOMPARE(router.currentLocation(), QStringLiteral("/items"));
    QCOMPARE(router.depth(), 1);

    // A page that set its own way back keeps it.
    runTask(router.push("/items/nuevo"));
    bar()->backAction()->trigger();
    QCOMPARE(ownBack, 1);
    // The page's own action runs instead of the router's, not in addition to it, so the page stays
    // open.
    QCOMPARE(router.depth(), 2);
}

void RouterTest::backGesturesOnTheLastPageDoWhatItsOwnArrowDoes()
{
    // A module whose rules replace the location leaves a single page whose
    // arrow is its own: the back gestures take that way too.
    Testbed bed;
    bed.restoreAs("Cajero", { "items.ver", "items.crear" });
    Router router(bed.session.get(), bed.prefs);
    int ownBack = 0;
    router.setRoutes(barTable(ownBack));
    router.view()->show();
    const auto editor = [&router] { return router.currentPage()->findChild<QLineEdit *>("editor"); };

    // Opened with go and not push, so nothing lies below and the router has no page of its own to
    // return to.
    runTask(router.go("/items/nuevo"));
    QCOMPARE(router.depth(), 1);
    // The three gestures raise the counter by one each, to 1, 2 and 3; a jump by two would mean
    // that one input was handled twice.
    QTest::keyClick(editor(), Qt::Key_Escape);
    QCOMPARE(ownBack, 1);
    QTest::keyClick(editor(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(ownBack, 2);
    QTest::mouseClick(editor(), Qt::BackButton);
    QCOMPARE(ownBack, 3);
    QTest::keyClick(editor(), Qt::Key_Escape, Qt::ShiftModifier);
    QCOMPARE(ownBack, 3);

    // A last page without an arrow: nothing happens.
    runTask(router.go("/items"));
    QTest::keyClick(editor(), Qt::Key_Escape);
    QCOMPARE(router.currentLocation(), QStringLiteral("/items"));
    QCOMPARE(ownBack, 3);
}

void RouterTest::leavingUnsavedInputAsksFirst_data()
{
    QTest::addColumn<QString>("gesture");
    // The first two gestures return to the page below; the other two name a new location.
    QTest::addColumn<QString>("lands"); // where leaving ends
    QTest::newRow("Escape") << "escape"
                            << "/items";
    QTest::newRow("the back arrow") << "back"
                                    << "/items";
    QTest::newRow("a menu entry") << "menu"
                                  << "/session";
    QTest::newRow("a replacement") << "replace"
                                   << "/session";
}

void RouterTest::leavingUnsavedInputAsksFirst()
{
    QFETCH(QString, gesture);
    QFETCH(QString, lands);
    EditorRouter r;
    runTask(r.router->go("/items"));
    bool changed = false;
    const auto openForm = [&] {
        runTask(r.router->push("/items/nuevo"));
        // The guard asks this function at the moment of leaving, not when the page opens. That is
        // why `changed`, held by reference, can be set after the form is open and still count.
        leave_guard::watch(r.router->currentPage(), [&changed] { return changed; });
        return r.router->currentPage();
    };
    const auto leave = [&] {
        if (gesture == "escape")
            QTest::keyClick(r.editor(), Qt::Key_Escape);
        else if (gesture == "back")
            r.router->requestBack();
        else if (gesture == "menu")
            r.router->open("/session");
        else
            r.router->requestReplace("/session");
    };
    const auto question = [](QWidget *page) { return page->findChild<ConfirmDialog *>(); };

    // With changes: asked; "Seguir editando" stays, with the input.
    QPointer<QWidget> form = openForm();
    changed = true;
    leave();
    // The question comes up through the event loop, not within the call, so it has to be waited
    // for.
    QTRY_VERIFY(question(form));
    QCOMPARE(question(form)->windowTitle(), leave_guard::title);
    QCOMPARE(question(form)->cancelButton()->text(), leave_guard::stayText);
    leave(); // a second gesture while asked asks nothing more
    // A second dialog over the first would leave the user answering the same question twice.
    QCOMPARE(form->findChildren<ConfirmDialog *>().size(), 1);
    question(form)->cancelButton()->click();
    // The router learns of the answer after the click has returned. Until then it still counts as
    // asking, and another gesture would be swallowed.
    QTRY_VERIFY(!r.router->isAskingToLeave());
    QCOMPARE(r.router->currentPage(), form.data());
    QCOMPARE(r.router->depth(), 2);

    // "Descartar" leaves.
    leave();
    // Staying once does not wear the guard out: the next attempt to leave asks again.
    QTRY_VERIFY(question(form));
    question(form)->confirmButton()->click();
    QTRY_COMPARE(r.router->currentLocation(), lands);
    flushDeletes();
    QVERIFY(form.isNull());

    // Without changes: no question at all.
    if (lands != "/items")
        runTask(r.router->go("/items"));
    // By now "/items" is the only page again, either because leaving ended there or through the go
    // above, so each gesture starts from the same stack as in the first round.
    changed = false;
    form = openForm();
    leave();
    QVERIFY(!question(form));
    QTRY_COMPARE(r.router->currentLocation(), lands);
}

#include "runner/test_registry.h"
// The class with Q_OBJECT is declared in a .cpp, so moc's output for it has to be included after
// it; without that its meta-object would be undefined at link time.
MARVA_TEST_MAIN(RouterTest)
#include "test_router.moc"

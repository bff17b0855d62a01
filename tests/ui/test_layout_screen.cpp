/*
 * Drives the application shell against a scripted backend and checks what a user meets there:
 * title bar buttons, drawer entries, unread badge, keyboard focus, theme colours and sign-out. A
 * shell test builds a Shell, which scripts replies before creating the objects that ask for them,
 * then runs the event loop until the answers arrive and reads the widgets. The company record,
 * inbox, theme and router belong to that Shell and are shared by the pages it frames, so a test
 * can tell what belongs to one page from what lasts for the whole run. Request counts on the
 * backend show whether a page asked again or used what was there. The remaining tests call plain
 * functions directly, such as those for logo addresses, outline coverage and glyphs.
 */
#include "core/run_task.h"
#include "core/theme_notifier.h"
#include "core/url_opener.h"
#include "core/web_portal.h"
#include "models/empresa.h"
#include "models/empresa_settings.h"
#include "services/document_logo_loader.h"
#include "services/empresa_service.h"
#include "services/ntfy_notification_service.h"
#include "shell_fixture.h"
#include "support/image_bytes.h"
#include "support/json_text.h"
#include "ui/frames/module_screens.h"
#include "ui/frames/standard_actions.h"
#include "ui/frames/validators.h"
#include "ui/layout_screen.h"
#include "ui/material_icons.h"
#include "ui/navigation_menu.h"
#include "ui/ntfy_notifications_dialog.h"
#include "ui/outline_coverage.h"
#include "ui/router.h"
#include "ui/theme.h"
#include "ui/web_account_portal.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A shell over a blank screen, with the run's shared objects of its own.
struct Shell : ShellFixture {
    // Members go in reverse order of declaration, and the base's session, backend and preferences
    // go last, so what is built on them in the constructor does not outlive them.
    std::unique_ptr<ThemeNotifier> theme;
    std::unique_ptr<NtfyNotificationService> inbox;
    // The test keeps the concrete recorder, to hold, fail or read the openings, while shared()
    // hands the same object to the pages.
    std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
    std::unique_ptr<Router> router;
    std::unique_ptr<EmpresaRecord> company;
    // Turns null when a test deletes the page itself, so the delete in ~Shell then does nothing.
    QPointer<LayoutScreen> shell;

    // Signs in with `held` (unless told not to), answers GET /empresa with
    // `empresa` and builds the shell once the inbox has settled.
    explicit Shell(const QStringList &held, const std::string &empresa = R"({"empresa": {}})", int status = 200)
    {
        // Both replies are in place before the sign-in and before the inbox and the record exist,
        // so the first requests already meet the answers this test wants.
        scriptEmpresa(empresa, status);
        backend.script("GET", "/api/notifications/ntfy/config", jsonReply(200, R"({"enabled": false})"));
        // A list holding "-" leaves the session signed out. An empty list still signs in, with
        // nothing held.
        if (!held.contains(QStringLiteral("-")))
            signIn(held);
        theme = std::make_unique<ThemeNotifier>(prefs);
        inbox = std::make_unique<NtfyNotificationService>(session.get());
        router = std::make_unique<Router>(session.get(), prefs);
        router->setRoutes(routes());
        company = std::make_unique<EmpresaRecord>(session.get(), ApiClient::create(session.get()));
        shell = newShell();
        shell->resize(1000, 700);
    }

    // Builds a new AppShared on each call, but with the same theme, inbox and opener inside, so
    // pages made from separate calls still react to the same objects. Theme and inbox go in as
    // plain pointers: a page must be gone before this Shell is.
    AppShared shared() const
    {
        AppShared objects;
        objects.theme = theme.get();
        objects.inbox = inbox.get();
        objects.urlOpener = opener;
        return objects;
    }

    // Another page's shell over the same run.
    LayoutScreen *newShell()
    {
        // The page has no parent, so the caller owns it. The constructor keeps its page in
        // `shell`, which ~Shell deletes; any further page must be deleted by the test that asked
        // for it.
        return new LayoutScreen(
            session.get(), company.get(), new QLabel(QStringLiteral("pantalla")), router.get(), shared());
    }

    // Counts the GETs of the company among all recorded requests. The whole condition is evaluated
    // first and adds 1 or 0, so a POST to /api/empresa/update leaves the count as it was.
    int empresaRequests() const
    {
        int asked = 0;
        for (const auto &r : backend.requests())
            asked += r.method == "GET" && r.path == "/api/empresa";
        return asked;
    }
    // The page is deleted in the destructor's body, before the members go, because it was given
    // plain pointers to the company, router, theme and inbox.
    ~Shell() { delete shell.data(); }

    // Bare labels that show their own location. With `shell` false the router needs no shell
    // factory, which suits tests that look at the location alone;
    // escapeClosesTheDrawerBeforeGoingBack sets it to true on its copy.
    static QList<Route> routes()
    {
        QList<Route> list;
        for (const char *pattern : { "/", "/login", "/ventas", "/ventas/pos", "/ventas/rapida" }) {
            Route r;
            r.pattern = QString::fromLatin1(pattern);
            r.shell = false;
            r.builder = [](const RouteState &s, PageContext &) { return new QLabel(s.location); };
            list.append(r);
        }
        return list;
    }

    // Waits until the company request has ended, well or badly: a 500 settles too, and then
    // empresa() is empty. The loaded check comes first because a signal sent before the spy exists
    // would be missed, and the wait would run its full 5 seconds and return false.
    bool settle()
    {
        return shell->empresaLoaded() || QSignalSpy(shell.data(), &LayoutScreen::empresaSettled).wait(5000);
    }

    // Finds the first row of the fixture's own page with this label, or null. Rows in a collapsed
    // section are found as well, so a result means that the entry exists, not that it can be seen.
    // Look rows up again after the drawer is rebuilt instead of keeping the pointer.
    MenuRow *row(const QString &label) const
    {
        for (MenuRow *r : shell->findChildren<MenuRow *>()) {
            if (r->label() == label)
                return r;
        }
        return nullptr;
    }
};

}

// Qt Test runs initTestCase once and then the other private slots in the order declared here. A
// slot named like a test with "_data" added fills that test's table, and the test runs once for
// each row. The tests build their own objects, so none relies on what an earlier one left behind.
class TestLayoutScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void findsTheCompanyRecord_data();
    void findsTheCompanyRecord();
    void showsTheSaleShortcuts_data();
    void showsTheSaleShortcuts();
    void keepsTheShippedLookWhenTheCompanyFails();
    void pagesShareTheCompanyAndItsLogo();
    void aSavedCompanyReplacesTheRecord_data();
    void aSavedCompanyReplacesTheRecord();
    void anotherSignInBringsItsOwnCompany();
    void aPageOrRecordGoneBeforeTheReplyIsLeftAlone();
    void buildsTheLogoAddressFromOneSegment_data();
    void buildsTheLogoAddressFromOneSegment();
    void buildsTheLogoAddressUnderTheBaseItself();
    void showsTheUnreadBadge_data();
    void showsTheUnreadBadge();
    void bellClearsTheBadgeBeforeTheCentreOpens();
    void bellFollowsTheConnection();
    void drawerListsTheRestaurantEntriesOnceTheCompanyIsKnown();
    void menuEntryGoesToItsRoute();
    void escapeClosesTheDrawerBeforeGoingBack();
    void tabGoesThroughThePageBeforeTheTitleBar();
    void aPageChosenInTheMenuTakesTheKeyboard_data();
    void aPageChosenInTheMenuTakesTheKeyboard();
    void signOutEndsOnTheLoginPage_data();
    void signOutEndsOnTheLoginPage();
    void themeSwitchTogglesTheTheme();
    void theDrawerTakesTheThemeAtOnce();
    void titleAnimatesOnlyWhileShown();
    void outlineCoverageMatchesTheToolkitsFill_data();
    void outlineCoverageMatchesTheToolkitsFill();
    void portalOpensOnceAtATime();
    void anOpenSectionFitsTheDrawer();
    void portalNeedsAnHttpsAddress_data();
    void portalNeedsAnHttpsAddress();
    void drawsGlyphsByNameAndByLigature();
};

void TestLayoutScreen::initTestCase()
{
    // The session's own warning about a failed sign-out request is expected here.
    QLoggingCategory::setFilterRules(QStringLiteral("marva.session.warning=false"));
    quietOffscreenWarnings();
}

// The rows settle two questions: where the record may sit in a reply, and how the activity is
// compared. The record may be under "empresa", under "data" or the reply itself, and an "empresa"
// that is no object is passed over in favour of "data". The activity is compared without outer
// blanks or case but as a whole, so " Restaurante " counts and "restaurantes" does not.
void TestLayoutScreen::findsTheCompanyRecord_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("restaurant");
    QTest::newRow("empresa") << R"({"empresa": {"actividad_economica": " Restaurante "}})" << true;
    QTest::newRow("data") << R"({"data": {"actividad_economica": "restaurante"}})" << true;
    QTest::newRow("bare") << R"({"actividad_economica": "RESTAURANTE"})" << true;
    QTest::newRow("empresa not an object")
        << R"({"empresa": "x", "data": {"actividad_economica": "restaurante"}})" << true;
    QTest::newRow("plural") << R"({"empresa": {"actividad_economica": "restaurantes"}})" << false;
    QTest::newRow("with more words") << R"({"empresa": {"actividad_economica": "Restaurante y bar"}})" << false;
    QTest::newRow("list") << R"([{"actividad_economica": "restaurante"}])" << false;
    QTest::newRow("null") << "null" << false;
}

// Needs no shell. Even a reply of null or a list has to yield an object, so that code reading the
// record can look up keys without testing its type first.
void TestLayoutScreen::findsTheCompanyRecord()
{
    QFETCH(QString, reply);
    QFETCH(bool, restaurant);
    const Json record = Empresa::recordFromReply(j(reply.toStdString()));
    QVERIFY(record.is_object());
    QCOMPARE(empresa_settings::esRestaurante(record), restaurant);
}

// `ventaRapida` is raw JSON text, not a value: 1 is a number while "1" with its quotes is a
// string, and an empty cell leaves the key out. In the last row the setting is on but the
// permission is lacking, which hides both buttons.
void TestLayoutScreen::showsTheSaleShortcuts_data()
{
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QString>("ventaRapida");
    QTest::addColumn<bool>("pos");
    QTest::addColumn<bool>("quickSale");
    const QStringList seller { "ventas.crear" };
    QTest::newRow("true") << seller << "true" << true << true;
    QTest::newRow("number 1") << seller << "1" << true << true;
    QTest::newRow("text 1") << seller << R"("1")" << true << true;
    QTest::newRow("text True with blanks") << seller << R"("  True ")" << true << true;
    QTest::newRow("false") << seller << "false" << true << false;
    QTest::newRow("number 0") << seller << "0" << true << false;
    QTest::newRow("text 0") << seller << R"("0")" << true << false;
    QTest::newRow("text si") << seller << R"("si")" << true << false;
    QTest::newRow("absent") << seller << "" << true << false;
    QTest::newRow("without ventas.crear") << QStringList { "ventas.ver" } << "true" << false << false;
}

void TestLayoutScreen::showsTheSaleShortcuts()
{
    QFETCH(QStringList, held);
    QFETCH(QString, ventaRapida);
    QFETCH(bool, pos);
    QFETCH(bool, quickSale);
    // The cell is pasted into the reply as it stands. For "number 1" the result is {"empresa":
    // {"id": 1, "venta_rapida": 1}}.
    const std::string empresa = ventaRapida.isEmpty()
        ? std::string(R"({"empresa": {"id": 1}})")
        : R"({"empresa": {"id": 1, "venta_rapida": )" + ventaRapida.toStdString() + "}}";
    Shell s(held, empresa);
    // Needed before any isVisible() check, since a child of a window that is not shown counts as
    // hidden whatever its own state.
    s.shell->show();
    // Nothing from the company before its reply has arrived.
    QVERIFY(!s.shell->quickSaleButton()->isVisible());
    QVERIFY(s.settle());
    QCOMPARE(s.shell->posButton()->isVisible(), pos);
    QCOMPARE(s.shell->quickSaleButton()->isVisible(), quickSale);
    QCOMPARE(s.shell->quickSaleButton()->toolTip(), QStringLiteral("Venta rápida"));
    QCOMPARE(s.shell->posButton()->toolTip(), QStringLiteral("Ir al POS"));

    // When both buttons show, the quick sale is the one clicked; the rows with the setting off
    // cover the other. Navigation ends in a later turn of the event loop, hence the retrying
    // comparison.
    if (quickSale) {
        QTest::mouseClick(s.shell->quickSaleButton(), Qt::LeftButton);
        QTRY_COMPARE(s.router->currentLocation(), QStringLiteral("/ventas/rapida"));
    } else if (pos) {
        QTest::mouseClick(s.shell->posButton(), Qt::LeftButton);
        QTRY_COMPARE(s.router->currentLocation(), QStringLiteral("/ventas/pos"));
    }
}

// A failed company request counts as settled but leaves no record. What rests on permissions alone
// stays, such as the point of sale button, while the quick sale and "Cocina" stay away: holding
// cocina.ver is not enough without a company known to be a restaurant.
void TestLayoutScreen::keepsTheShippedLookWhenTheCompanyFails()
{
    Shell s({ "ventas.crear", "cocina.ver" }, R"({"message": "Error"})", 500);
    s.shell->show();
    QVERIFY(s.settle());
    QVERIFY(!s.shell->empresa());
    QVERIFY(!s.shell->logoUrl());
    QVERIFY(s.shell->posButton()->isVisible());
    QVERIFY(!s.shell->quickSaleButton()->isVisible());
    s.shell->openDrawer();
    QVERIFY(s.row(QStringLiteral("Punto de Venta")));
    QVERIFY(!s.row(QStringLiteral("Cocina")));
    auto *logo = s.shell->drawer()->findChild<QLabel *>(QStringLiteral("drawerLogo"));
    // With no logo address the label still has a picture, so the drawer falls back on one that
    // does not come from the backend.
    QVERIFY(logo && !logo->pixmap().isNull());
    // Asked once, never again by this shell.
    QCOMPARE(s.empresaRequests(), 1);

    // The next page asks again, and a company that answers by then shows.
    s.scriptEmpresa(R"({"empresa": {"venta_rapida": true}})");
    // Building another page is what starts the second request, as the record still has nothing
    // loaded. settle() would not do here, because it watches the fixture's first page.
    QPointer<LayoutScreen> next = s.newShell();
    QVERIFY(QSignalSpy(next.data(), &LayoutScreen::empresaSettled).wait(5000));
    QCOMPARE(s.empresaRequests(), 2);
    QVERIFY(next->empresa());
    // ~Shell knows only its own page, and this one must go before the record and router it points
    // to.
    delete next.data();
}

// Three shells end up over one record: the fixture's own and one for each page visited. The
// company and its logo are still fetched once each.
void TestLayoutScreen::pagesShareTheCompanyAndItsLogo()
{
    Shell s({ "ventas.crear" }, R"({"empresa": {"venta_rapida": true, "logo": "logo.png"}})");
    s.backend.addFile("logo.png", pngBytes(40, 20));
    // Every page in a shell of its own, as the program builds them.
    QList<Route> table;
    for (const char *pattern : { "/ventas", "/ventas/pos" }) {
        Route r;
        r.pattern = QString::fromLatin1(pattern);
        r.builder = [](const RouteState &state, PageContext &) { return new QLabel(state.location); };
        table.append(r);
    }
    // Replaces the bare routes of the constructor. These leave `shell` at its default, so the
    // router passes each built screen through the factory set below.
    s.router->setRoutes(table);
    EmpresaRecord *empresa = s.company.get();
    AuthService *session = s.session.get();
    Router *router = s.router.get();
    const AppShared shared = s.shared();
    // The pointers and the AppShared are copied into the factory. It owns none of the session,
    // record or router, which the fixture keeps alive.
    router->setShellFactory([=](QWidget *screen, const RouteState &) -> QWidget * {
        return new LayoutScreen(session, empresa, screen, router, shared);
    });
    // Both the record and the logo are there before the first navigation, so a later page can show
    // them at once only by taking them from the record.
    QVERIFY(s.settle());
    QTRY_VERIFY(!s.company->logo().isNull());

    runTask(router->go(QStringLiteral("/ventas")));
    auto *first = qobject_cast<LayoutScreen *>(router->currentPage());
    QVERIFY(first);
    runTask(router->go(QStringLiteral("/ventas/pos")));
    auto *second = qobject_cast<LayoutScreen *>(router->currentPage());
    QVERIFY(second && second != first);
    // Each new page has the company and its logo from the start.
    QVERIFY(second->empresaLoaded());
    // The router's view is not shown in this test, so plain isVisible() would be false.
    // isVisibleTo() asks whether the button would show once its page does.
    QVERIFY(second->quickSaleButton()->isVisibleTo(second));
    second->openDrawer();
    auto *logo = second->drawer()->findChild<QLabel *>(QStringLiteral("drawerLogo"));
    QVERIFY(logo);
    // Red is the colour of the test picture, which tells it from the fallback logo. The centre is
    // read because it lies inside the picture however the label scaled it.
    QCOMPARE(
        logo->pixmap().toImage().pixelColor(logo->pixmap().width() / 2, logo->pixmap().height() / 2), QColor(Qt::red));

    // A request made after the pages reaches the backend after anything they sent.
    s.backend.script("GET", "/api/ping", jsonReply(200, "{}"));
    // runTask() keeps the event loop going until the ping is answered, which gives any stray
    // request of the pages time to be recorded before the counting.
    runTask(ApiClient::create(session)->get(QStringLiteral("/ping")));
    QCOMPARE(s.empresaRequests(), 1);
    int logoAsked = 0;
    for (const auto &r : s.backend.requests())
        logoAsked += r.path == "/imagenes/logo.png";
    QCOMPARE(logoAsked, 1);
}

// The accepted reply carries the saved company, with the setting as the text "1". The refused one
// carries errors and no company, so the record has to stay as it was.
void TestLayoutScreen::aSavedCompanyReplacesTheRecord_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("quickSale");
    QTest::newRow("accepted") << 200 << R"({"message": "ok", "empresa": {"venta_rapida": "1"}})" << true;
    QTest::newRow("refused") << 422 << R"({"message": "Datos inválidos", "errors": {"rtn": ["Requerido"]}})" << false;
}

// The form sends venta_rapida=1 in both rows, yet the button appears in just one of them: the
// shell follows the company in the reply, not what was sent.
void TestLayoutScreen::aSavedCompanyReplacesTheRecord()
{
    QFETCH(int, status);
    QFETCH(QString, reply);
    QFETCH(bool, quickSale);
    Shell s({ "ventas.crear" }, R"({"empresa": {"venta_rapida": false}})");
    s.shell->show();
    QVERIFY(s.settle());
    QVERIFY(!s.shell->quickSaleButton()->isVisible());

    s.backend.script("POST", "/api/empresa/update", jsonReply(status, reply.toStdString()));
    MultipartForm form;
    form.addField(QStringLiteral("venta_rapida"), QStringLiteral("1"));
    // The service is given the same record the page watches; that is the whole link between saving
    // and the title bar. A 422 comes back as a status here and does not break off the task.
    const EmpresaUpdate update
        = runTask(EmpresaService(ApiClient::create(s.session.get()), s.company.get()).actualizarEmpresa(form));
    QCOMPARE(update.status, status);
    // The shell follows the saved company at once, without asking the backend again.
    QCOMPARE(s.shell->quickSaleButton()->isVisible(), quickSale);
    QCOMPARE(s.empresaRequests(), 1);
}

// The two companies differ in both settings: the first has the quick sale and is no restaurant,
// the second the reverse. Anything left over from the first would show in one check or the other.
void TestLayoutScreen::anotherSignInBringsItsOwnCompany()
{
    Shell s({ "ventas.crear", "cocina.ver" }, R"({"empresa": {"venta_rapida": true}})");
    s.shell->show();
    QVERIFY(s.settle());
    QVERIFY(s.shell->quickSaleButton()->isVisible());
    QVERIFY(!s.shell->isRestaurant());

    // The record is emptied by the time logout() has finished, so the checks that follow need no
    // waiting.
    runTask(s.session->logout());
    // Nothing of the company that signed out stays on screen.
    QVERIFY(!s.shell->empresa());
    QVERIFY(!s.shell->quickSaleButton()->isVisible());

    // Scripted before the sign-in, because signing in again is what makes the record ask: one
    // request for each sign-in, two in all.
    s.scriptEmpresa(R"({"empresa": {"actividad_economica": "restaurante"}})");
    QVERIFY(s.signIn({ "ventas.crear", "cocina.ver" }));
    QTRY_VERIFY(s.shell->isRestaurant());
    QVERIFY(!s.shell->quickSaleButton()->isVisible());
    QCOMPARE(s.empresaRequests(), 2);
}

// The three requests counted at the end are the one the page's construction started, the reload()
// and the ensureLoaded() of the second record. The test covers both orders of loss: first the page
// goes and the record stays, then a record goes while its own request is under way.
void TestLayoutScreen::aPageOrRecordGoneBeforeTheReplyIsLeftAlone()
{
    FakeBackend::ScriptedReply slow = jsonReply(200, R"({"empresa": {"venta_rapida": true}})");
    slow.delay = std::chrono::milliseconds(300);
    Shell s({ "ventas.crear" });
    s.backend.script("GET", "/api/empresa", slow);
    s.company->reload();
    // The fixture's QPointer becomes null here, so ~Shell has nothing left to delete.
    delete s.shell.data();
    // The record outlives the page and still takes its reply.
    QVERIFY(QSignalSpy(s.company.get(), &EmpresaRecord::settled).wait(5000));
    QVERIFY(s.company->record());

    // A record gone with its request in flight: the reply finds nothing.
    auto gone = std::make_unique<EmpresaRecord>(s.session.get(), ApiClient::create(s.session.get()));
    gone->ensureLoaded();
    gone.reset();
    FakeBackend::ScriptedReply later = jsonReply(200, "{}");
    // Longer than the 300 ms scripted for the company, so the event loop is still running when the
    // reply for the deleted record comes in.
    later.delay = std::chrono::milliseconds(500);
    s.backend.script("GET", "/api/ping", later);
    runTask(ApiClient::create(s.session.get())->get(QStringLiteral("/ping")));
    QCOMPARE(s.empresaRequests(), 3);
}

// The logo's value, trimmed, becomes exactly one percent-encoded segment after /imagenes/. A slash
// turns into %2F, so "../../admin" or a full address stays a name under that folder and leads
// nowhere else. A number is written as text. A blank, "..", null or absent value gives no address,
// which the table writes as an empty cell.
void TestLayoutScreen::buildsTheLogoAddressFromOneSegment_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("url");
    QTest::newRow("file name") << R"({"logo": "logo.png"})"
                               << "https://api.test/imagenes/logo.png";
    QTest::newRow("trimmed") << R"({"logo": "  logo.png "})"
                             << "https://api.test/imagenes/logo.png";
    QTest::newRow("blank inside") << R"({"logo": "mi logo.png"})"
                                  << "https://api.test/imagenes/mi%20logo.png";
    QTest::newRow("climbs up") << R"({"logo": "../../admin"})"
                               << "https://api.test/imagenes/..%2F..%2Fadmin";
    QTest::newRow("query and fragment") << R"({"logo": "a.png?x=1#y"})"
                                        << "https://api.test/imagenes/a.png%3Fx%3D1%23y";
    QTest::newRow("storage path") << R"({"logo": "storage/logos/a.png"})"
                                  << "https://api.test/imagenes/storage%2Flogos%2Fa.png";
    QTest::newRow("absolute address") << R"({"logo": "https://otro.test/a.png"})"
                                      << "https://api.test/imagenes/https%3A%2F%2Fotro.test%2Fa.png";
    QTest::newRow("accent") << R"({"logo": "logó.png"})"
                            << "https://api.test/imagenes/log%C3%B3.png";
    QTest::newRow("number") << R"({"logo": 5})"
                            << "https://api.test/imagenes/5";
    QTest::newRow("blank") << R"({"logo": "   "})"
                           << "";
    QTest::newRow("dot dot") << R"({"logo": ".."})"
                             << "";
    QTest::newRow("null") << R"({"logo": null})"
                          << "";
    QTest::newRow("absent") << R"({})"
                            << "";
}

void TestLayoutScreen::buildsTheLogoAddressUnderTheBaseItself()
{
    // Unlike the documents' logo, the drawer's stays under the base's own path.
    const auto built
        = DocumentLogoLoader::shellLogoUrl(QStringLiteral("https://api.test/backend/"), j(R"({"logo": "logo.png"})"));
    QCOMPARE(built ? built->toString(QUrl::FullyEncoded) : QString(),
        QStringLiteral("https://api.test/backend/imagenes/logo.png"));
    QVERIFY(!DocumentLogoLoader::shellLogoUrl(QString(), j(R"({"logo": "logo.png"})")));
}

// A missing address is compared as an empty string. FullyEncoded is needed because toString() by
// default decodes some escapes for reading, and "mi%20logo.png" would come back with a blank in
// it.
void TestLayoutScreen::buildsTheLogoAddressFromOneSegment()
{
    QFETCH(QString, record);
    QFETCH(QString, url);
    const auto built = DocumentLogoLoader::shellLogoUrl(QStringLiteral("https://api.test"), j(record.toStdString()));
    QCOMPARE(built ? built->toString(QUrl::FullyEncoded) : QString(), url);
}

// 99 is the last count written out; 100 and 250 both read "99+". Zero hides the badge, shown here
// as an empty cell.
void TestLayoutScreen::showsTheUnreadBadge_data()
{
    QTest::addColumn<int>("unread");
    QTest::addColumn<QString>("badge");
    QTest::newRow("0") << 0 << "";
    QTest::newRow("1") << 1 << "1";
    QTest::newRow("99") << 99 << "99";
    QTest::newRow("100") << 100 << "99+";
    QTest::newRow("250") << 250 << "99+";
}

void TestLayoutScreen::showsTheUnreadBadge()
{
    QFETCH(int, unread);
    QFETCH(QString, badge);
    Shell s({ "ventas.ver" });
    s.shell->show();
    // Each message has an id of its own: m0, m1 and so on. The badge follows every insertion
    // directly, so the checks below read it without waiting.
    for (int i = 0; i < unread; ++i)
        s.inbox->insertNotification(inboxMessage(QStringLiteral("m%1").arg(i)));
    QLabel *label = s.shell->bell()->badge();
    QCOMPARE(label->isVisible(), !badge.isEmpty());
    if (badge.isEmpty())
        return;
    QCOMPARE(label->text(), badge);
    // Over the bell's top-right corner, 2 px beyond its edges, never cut by the bar.
    const QRect bell = s.shell->bell()->button()->geometry();
    QCOMPARE(label->geometry().top(), bell.top() - 2);
    QCOMPARE(label->geometry().right(), bell.right() + 2);
    QVERIFY(label->width() >= 18);
    // A child widget is clipped to its parent, so the bell has to be large enough to hold the
    // overhang as well as its button.
    QVERIFY(s.shell->bell()->rect().contains(label->geometry()));
}

void TestLayoutScreen::bellClearsTheBadgeBeforeTheCentreOpens()
{
    Shell s({ "ventas.ver" });
    s.shell->show();
    s.inbox->insertNotification(inboxMessage(QStringLiteral("a")));
    QVERIFY(s.shell->bell()->badge()->isVisible());

    // -1 means that the timer found no dialog, -2 that the dialog existed but was hidden;
    // otherwise this is the unread count at that moment.
    int unreadWhenShown = -1;
    // Queued before the click, so it runs in the first turn of the event loop after it. By then
    // the count must already be 0; clearing it later would show the open centre next to a stale
    // badge.
    QTimer::singleShot(0, [&] {
        if (auto *d = s.shell->findChild<NtfyNotificationsDialog *>())
            unreadWhenShown = d->isVisible() ? s.inbox->unreadCount() : -2;
    });
    QTest::mouseClick(s.shell->bell()->button(), Qt::LeftButton);
    // The lookup works straight after the click because the dialog, though modal, does not run an
    // event loop of its own. With a nested loop the click would not return until the dialog
    // closed.
    auto *dialog = s.shell->findChild<NtfyNotificationsDialog *>();
    QVERIFY(dialog && dialog->isVisible() && dialog->isModal());
    QVERIFY(!s.shell->bell()->badge()->isVisible());
    QTRY_COMPARE(unreadWhenShown, 0);
    // Opening the centre resets the count but keeps the message itself.
    QCOMPARE(dialog->cards().size(), 1);

    // A message arriving while the centre is open brings the badge back.
    s.inbox->insertNotification(inboxMessage(QStringLiteral("b"), QStringLiteral("Stock bajo")));
    // The count starts again from 1, since the first message was read. The open dialog takes in
    // the new card as well, and puts it first.
    QCOMPARE(s.shell->bell()->badge()->text(), QStringLiteral("1"));
    QCOMPARE(dialog->cards().size(), 2);
    QCOMPARE(dialog->cards().first()->findChild<QLabel *>(QStringLiteral("ntfyCardTitle"))->text(),
        QStringLiteral("Stock bajo"));
    dialog->close();
    // Closing also destroys the dialog, which happens in a later turn of the event loop.
    QTRY_VERIFY(!s.shell->findChild<NtfyNotificationsDialog *>());
}

// The fixture's configuration says disabled, so the bell starts with the default name and the
// crossed-out glyph. A refresh that finds it enabled changes both on the same button, with no new
// page.
void TestLayoutScreen::bellFollowsTheConnection()
{
    Shell s({ "ventas.ver" });
    QToolButton *bell = s.shell->bell()->button();
    QCOMPARE(bell->toolTip(), QStringLiteral("Velto Notifica"));
    QCOMPARE(bell->property("glyph").toString(), QStringLiteral("notifications_off_outlined"));

    s.backend.script("GET", "/api/notifications/ntfy/config",
        jsonReply(
            200, R"({"enabled": true, "server_url": "https://n.test", "topics": ["a"], "brand_name": "Avisos"})"));
    runTask(s.inbox->refresh());
    QCOMPARE(bell->toolTip(), QStringLiteral("Avisos"));
    QCOMPARE(bell->property("glyph").toString(), QStringLiteral("notifications_none"));

    // An empty inbox says so in the centre.
    QTest::mouseClick(bell, Qt::LeftButton);
    // No message was inserted, so the centre shows its empty text. Its title uses the brand name
    // of the refreshed configuration, as the tooltip does.
    auto *dialog = s.shell->findChild<NtfyNotificationsDialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->emptyLabel()->isVisible());
    QCOMPARE(dialog->emptyLabel()->text(), QStringLiteral("Todavía no hay notificaciones recibidas en esta sesión."));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Avisos"));
    dialog->close();
}

// The kitchen entry needs two things: the permission, held from the start, and a company known to
// be a restaurant. The drawer is opened between the two, so the entry has to appear in a drawer
// already on screen.
void TestLayoutScreen::drawerListsTheRestaurantEntriesOnceTheCompanyIsKnown()
{
    Shell s({ "cocina.ver", "reportes.ver" }, R"({"data": {"actividad_economica": "Restaurante", "logo": ""}})");
    s.shell->show();
    s.shell->openDrawer();
    QVERIFY(s.shell->isDrawerOpen());
    QVERIFY(!s.row(QStringLiteral("Cocina")));
    QVERIFY(s.settle());
    // The open drawer follows the company reply.
    QVERIFY(s.row(QStringLiteral("Cocina")));
    QVERIFY(s.row(QStringLiteral("Balance ingredientes")));
    // The company is there, but its logo is an empty text, which counts as no logo.
    QVERIFY(!s.shell->logoUrl());
    auto *user = s.shell->drawer()->findChild<QLabel *>(QStringLiteral("drawerUser"));
    QVERIFY(user);
    QCOMPARE(user->text(), QStringLiteral("Usuario: Luisa Pineda"));

    // Sections start collapsed and open on a click.
    MenuRow *cocina = s.row(QStringLiteral("Cocina"));
    // The row exists as soon as the drawer lists it; its section decides whether it shows.
    QVERIFY(!cocina->isVisible());
    QTest::mouseClick(s.row(QStringLiteral("Punto de Venta")), Qt::LeftButton);
    QVERIFY(cocina->isVisible());
    s.shell->closeDrawer();
    s.shell->openDrawer();
    // Opening the drawer again folds the sections. The row is looked up anew because the earlier
    // pointer may belong to a drawer since rebuilt.
    QVERIFY(!s.row(QStringLiteral("Cocina"))->isVisible());
}

void TestLayoutScreen::menuEntryGoesToItsRoute()
{
    Shell s({ "ventas.ver" });
    s.shell->show();
    // Starts from a known location, so reaching /ventas later can only come from the menu.
    runTask(s.router->go(QStringLiteral("/")));
    s.shell->openDrawer();
    // The section has to be opened first, as its entries are hidden until then. The drawer closes
    // within the click on the entry, while the location changes a little later.
    QTest::mouseClick(s.row(QStringLiteral("Punto de Venta")), Qt::LeftButton);
    QTest::mouseClick(s.row(QStringLiteral("Ventas")), Qt::LeftButton);
    QVERIFY(!s.shell->isDrawerOpen());
    QTRY_COMPARE(s.router->currentLocation(), QStringLiteral("/ventas"));
}

// A field the page makes at once and controls made once a load has
// answered, after the shell framed the page; Qt's own chain puts the bar's
// icons first. Tab goes through all of the page's before the bar's icons,
// and round again.
void TestLayoutScreen::tabGoesThroughThePageBeforeTheTitleBar()
{
    // The fixture's own page stays hidden. The shell under test is a second one, built below
    // around a page with real controls.
    Shell s({ QStringLiteral("ventas.crear") });
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *saldo = new QLineEdit;
    saldo->setObjectName(QStringLiteral("saldo"));
    column->addWidget(saldo);
    auto *shell = new LayoutScreen(s.session.get(), s.company.get(), page, s.router.get(), s.shared());
    // Declared after the fixture, so it is destroyed first, while the record and router it points
    // to still exist.
    std::unique_ptr<LayoutScreen> owned(shell);
    shell->resize(1000, 700);
    // These two are added after the shell has taken the page, as controls built from a reply would
    // be. By order of creation alone they would come after the bar's icons.
    for (const char *name : { "notas", "abrir" }) {
        QWidget *control = QByteArray(name) == "abrir"
            ? static_cast<QWidget *>(new QPushButton(QStringLiteral("Abrir")))
            : new QLineEdit;
        control->setObjectName(QString::fromLatin1(name));
        column->addWidget(control);
    }
    shell->show();
    shell->activateWindow();
    // Without an active window there is no focus widget, and the key presses below would have no
    // target.
    QVERIFY(QTest::qWaitForWindowActive(shell));
    saldo->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(saldo->hasFocus());

    // Presses the key on whatever has the focus and notes where the focus lands each time. The
    // starting control is therefore not in the list: from "saldo", one Tab gives "notas".
    const auto walk = [](Qt::Key key, int steps) {
        QStringList order;
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QWidget *focus = QApplication::focusWidget();
            order << (focus ? focus->objectName() : QStringLiteral("(nothing)"));
        }
        return order;
    };
    QStringList bar;
    for (QWidget *icon : { static_cast<QWidget *>(shell->menuButton()), static_cast<QWidget *>(shell->posButton()),
             static_cast<QWidget *>(shell->themeButton()) }) {
        QVERIFY(icon->isVisible());
        bar << icon->objectName();
    }
    // Twelve steps have to cover the rest of the page, the bar and the page again. With four stops
    // in the bar, for instance, "notas" and "abrir" are at 0 and 1, the bar at 2 to 5 and "saldo"
    // at 6, followed by the page's other two.
    const QStringList forward = walk(Qt::Key_Tab, 12);
    // The page's own first, then the bar's (the bell among them), then the page again.
    QCOMPARE(forward.mid(0, 2), QStringList({ "notas", "abrir" }));
    // The place where the round starts again. Above 2 means that at least one stop of the bar came
    // between, and it also rules out the -1 of a name not found.
    const qsizetype back = forward.indexOf(QStringLiteral("saldo"));
    QVERIFY2(back > 2, qPrintable(forward.join(' ')));
    for (const QString &icon : std::as_const(bar))
        QVERIFY2(forward.indexOf(icon) > 1 && forward.indexOf(icon) < back, qPrintable(forward.join(' ')));
    QCOMPARE(forward.mid(back, 3), QStringList({ "saldo", "notas", "abrir" }));
    // The shell handed the focus, as for a page opened from the menu,
    // passes it on to the page's first control.
    shell->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(saldo->hasFocus());
    // Until the page has a control to take it, the shell keeps it: Tab then
    // starts on the page's first control, Shift+Tab on the bar's last.
    const QList<QWidget *> controls = page->findChildren<QWidget *>();
    // Creates the moment when nothing in the page can take the focus: the controls are disabled,
    // the shell is focused, and pending events run so that a hand-over would have happened. The
    // controls are enabled again before returning, so the next key press starts from the shell
    // with the page ready.
    const auto shellAlone = [&controls, shell] {
        for (QWidget *control : controls)
            control->setEnabled(false);
        shell->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        const bool kept = shell->hasFocus();
        for (QWidget *control : controls)
            control->setEnabled(true);
        return kept;
    };
    QVERIFY(shellAlone());
    QCOMPARE(walk(Qt::Key_Tab, 1), QStringList({ "saldo" }));
    QVERIFY(shellAlone());
    // The bar's last stop is taken from the forward round, so the test does not depend on which
    // icon that is.
    QCOMPARE(walk(Qt::Key_Backtab, 1), QStringList({ forward.at(back - 1) }));
    // Shift+Tab from the page's first goes to the bar's last, and back.
    saldo->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(saldo->hasFocus());
    const QStringList backward = walk(Qt::Key_Backtab, 1);
    QCOMPARE(backward.first(), forward.at(back - 1));
    QCOMPARE(walk(Qt::Key_Tab, 1), QStringList({ "saldo" }));
}

namespace {

QCoro::Task<Json> replyBody(QCoro::Task<ApiResponse> request)
{
    // The request is held by value and moved into the await, so the coroutine owns it while
    // suspended; a reference to the caller's temporary would be dangling by then. Anything the
    // request throws passes on to whoever awaits this task.
    const ApiResponse response = co_await std::move(request);
    co_return response.body;
}

// A plain module: its list at `list`, its create form at `list` + "/nuevo".
ModuleDescription plainModule(const QString &list, std::shared_ptr<ApiClient> client)
{
    ModuleDescription m;
    // Drops the leading slash: "/productos" gives "productos".
    m.name = list.mid(1);
    m.paths = { list, list + QStringLiteral("/nuevo"), list + QStringLiteral("/editar/"), QString() };
    m.texts.listTitle = QStringLiteral("Registros");
    m.texts.searchHint = QStringLiteral("Buscar...");
    m.texts.addText = QStringLiteral("Nuevo registro");
    m.texts.createTitle = QStringLiteral("Nuevo registro");
    m.texts.created = QStringLiteral("Registro creado");
    m.texts.createFailure = QStringLiteral("Error al crear registro: ");
    m.columns = { { QStringLiteral("Nombre"), json_columns::text("nombre") } };
    // Only "nombre" has a check. Saving the form while it is empty therefore puts a message under
    // that field, which the "form, Guardar" row waits for.
    m.fields = { { .key = QStringLiteral("nombre"),
                     .label = QStringLiteral("Nombre"),
                     .checks = { validators::required(QStringLiteral("Requerido")) } },
        { .key = QStringLiteral("notas"), .label = QStringLiteral("Notas") } };
    // The calls below run long after this function has returned, so they hold copies of the path
    // and of the shared client.
    const QString api = list;
    m.calls.list = [client, api](ListRequest r) { return replyBody(client->get(api, r.query(QStringLiteral("q")))); };
    m.calls.read = [client, api](qint64 id) { return replyBody(client->get(api + '/' + QString::number(id))); };
    m.calls.create = [client, api](ModuleValues v) {
        return replyBody(client->post(api + QStringLiteral("/store"), Json { { "nombre", toStd(v.text("nombre")) } }));
    };
    return m;
}

// As the point of sale does: shown with the focus outside it, the screen
// gives it to its search field itself.
class FocusingScreen : public QWidget {
protected:
    // The check is put off to the next turn of the event loop, when the page is on screen and the
    // shell has had its chance to place the focus. Focus already inside the page is left alone.
    // With `this` as the timer's context, a page deleted in the meantime cancels it.
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        QTimer::singleShot(0, this, [this] {
            QWidget *focus = QApplication::focusWidget();
            if (!focus || !isAncestorOf(focus))
                findChild<QLineEdit *>()->setFocus(Qt::OtherFocusReason);
        });
    }
};

// A screen of its own: a button before its search field, "Buscar" and
// "Actualizar" as every page has them.
QWidget *customScreen(QWidget *page = new QWidget)
{
    // The layout is set on the page passed in, so the same content can fill a plain widget or a
    // FocusingScreen, which relies on the line edit made here.
    auto *column = new QVBoxLayout(page);
    // Made and laid out before the search field, so it comes first in Qt's own Tab order. A shell
    // that simply focused the first control would land here and not on the search.
    auto *probar = new QPushButton(QStringLiteral("Probar impresora"), page);
    probar->setObjectName(QStringLiteral("probarButton"));
    auto *search = new QLineEdit(page);
    search->setObjectName(QStringLiteral("buscarImpresora"));
    auto *note = new QLabel(page);
    note->setObjectName(QStringLiteral("estadoImpresora"));
    column->addWidget(probar);
    column->addWidget(search);
    column->addWidget(note);
    column->addStretch(1);
    QAction *find = standard_actions::make(StandardCommand::Buscar, page);
    QObject::connect(find, &QAction::triggered, search, [search] { search->setFocus(Qt::ShortcutFocusReason); });
    QAction *refresh = standard_actions::make(StandardCommand::Actualizar, page);
    // The note starts out empty. Text in it is the sign that this page's own command answered the
    // key.
    QObject::connect(refresh, &QAction::triggered, note, [note] { note->setText(QStringLiteral("Impresora lista")); });
    return page;
}

} // namespace

// The program's way: each page framed by a shell of its own. Chosen by keys
// in the drawer of the page shown, the new page has the keyboard at once:
// its first control is focused and its own shortcuts answer.
void TestLayoutScreen::aPageChosenInTheMenuTakesTheKeyboard_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("opensOn");
    QTest::addColumn<QKeySequence>("keys");
    // A location the keys lead to, or the control they focus.
    QTest::addColumn<QString>("then");
    // Takes UTF-8 text and fills the columns in the order they were added above. The accents in
    // "Configuración" rely on the fromUtf8() calls.
    const auto row = [](const char *name, const char *section, const char *entry, const char *location,
                         const char *opensOn, QKeySequence keys, const char *then) {
        QTest::newRow(name) << QString::fromUtf8(section) << QString::fromUtf8(entry) << QString::fromUtf8(location)
                            << QString::fromUtf8(opensOn) << keys << QString::fromUtf8(then);
    };
    // The last cell tells by its form what to wait for: a leading "/" is a location, a leading
    // "GET " is a request to the backend, and anything else is the object name of a control to be
    // focused or a label to be filled.
    row("module list, Nuevo", "Punto de Venta", "Productos", "/productos", "searchField",
        QKeySequence(Qt::CTRL | Qt::Key_N), "/productos/nuevo");
    row("module list, Actualizar", "Punto de Venta", "Productos", "/productos", "searchField", QKeySequence(Qt::Key_F5),
        "GET /api/productos");
    row("form, Guardar", "Configuración", "Empresa", "/empresa", "field:nombre", QKeySequence(Qt::CTRL | Qt::Key_S),
        "error:nombre");
    // A page without a form opens on its first field, not on the button before it.
    row("own screen, Buscar", "Configuración", "Impresoras", "/configuracion/impresoras", "buscarImpresora",
        QKeySequence(Qt::CTRL | Qt::Key_F), "buscarImpresora");
    row("own screen, Actualizar", "Configuración", "Impresoras", "/configuracion/impresoras", "buscarImpresora",
        QKeySequence(Qt::Key_F5), "estadoImpresora");
    row("own opening rule", "Configuración", "Colores del sistema", "/configuracion/tema", "buscarImpresora",
        QKeySequence(Qt::Key_F5), "estadoImpresora");
}

void TestLayoutScreen::aPageChosenInTheMenuTakesTheKeyboard()
{
    QFETCH(QString, section);
    QFETCH(QString, entry);
    QFETCH(QString, location);
    QFETCH(QString, opensOn);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, then);

    // The permissions that put the entries of the table into the drawer; without them the menu
    // would have no such row to choose.
    Shell s({ "productos.ver", "productos.crear", "empresa.editar" });
    s.backend.script("GET", "/api/productos", jsonReply(200, R"({"data": [{"id": 1, "nombre": "Café"}]})"));
    const std::shared_ptr<ApiClient> client = ApiClient::create(s.session.get());
    QList<Route> routes;
    // Wraps a builder that needs only the page context into a full route. The builder is copied
    // into the route, since this helper is gone before the router finally drops its table.
    const auto add = [&routes](const QString &pattern, std::function<QWidget *(PageContext &)> build) {
        Route r;
        r.pattern = pattern;
        r.builder = [build](const RouteState &, PageContext &context) { return build(context); };
        routes.append(r);
    };
    add(QStringLiteral("/"), [](PageContext &) { return new QLabel(QStringLiteral("Inicio")); });
    add(QStringLiteral("/productos"), [&s, client](PageContext &context) {
        return new ModuleListScreen(
            plainModule(QStringLiteral("/productos"), client), s.session.get(), Navigator(context.router));
    });
    add(QStringLiteral("/productos/nuevo"), [client](PageContext &context) {
        return new ModuleFormScreen(
            plainModule(QStringLiteral("/productos"), client), std::nullopt, Navigator(context.router));
    });
    add(QStringLiteral("/empresa"), [client](PageContext &context) {
        return new ModuleFormScreen(
            plainModule(QStringLiteral("/empresa"), client), std::nullopt, Navigator(context.router));
    });
    add(QStringLiteral("/configuracion/impresoras"), [](PageContext &) { return customScreen(); });
    add(QStringLiteral("/configuracion/tema"), [](PageContext &) { return customScreen(new FocusingScreen); });
    s.router->setRoutes(routes);
    // Each navigation gets a new shell from here, so the page that opens is not the one whose
    // drawer was used, and the focus has to cross from one to the other.
    s.router->setShellFactory([&s](QWidget *screen, const RouteState &) {
        return new LayoutScreen(s.session.get(), s.company.get(), screen, s.router.get(), s.shared());
    });
    // The pages live inside the router's view, so this is the window that must be active for any
    // of them to have the focus.
    QWidget *window = s.router->view();
    window->resize(1000, 700);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    runTask(s.router->go(QStringLiteral("/")));

    // The menu button, the section and the entry, each reached as Tab would.
    auto *home = qobject_cast<LayoutScreen *>(s.router->currentPage());
    QVERIFY(home);
    home->menuButton()->setFocus(Qt::TabFocusReason);
    // Space presses a focused button in Qt, so the drawer opens without the mouse.
    QTest::keyClick(home->menuButton(), Qt::Key_Space);
    QVERIFY(home->isDrawerOpen());
    // Considers only rows that can be seen, as someone using the keys would: an entry in a folded
    // section is not found until its section was chosen. It returns right after the key press,
    // because that may already lead away from this page.
    const auto choose = [home](const QString &label) {
        for (MenuRow *r : home->drawer()->findChildren<MenuRow *>()) {
            if (r->label() == label && r->isVisible()) {
                r->setFocus(Qt::TabFocusReason);
                QTest::keyClick(r, Qt::Key_Return);
                return true;
            }
        }
        return false;
    };
    QVERIFY(choose(section));
    QVERIFY(choose(entry));
    QTRY_COMPARE(s.router->currentLocation(), location);
    auto *page = qobject_cast<LayoutScreen *>(s.router->currentPage());
    QVERIFY(page && page != home);
    // The old page may be gone before the new one has the focus. The next line reads the focus
    // widget's name, so there must be one first.
    QTRY_VERIFY(QApplication::focusWidget());
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), opensOn);
    QVERIFY(page->screen()->isAncestorOf(QApplication::focusWidget()));

    // The page's command for the keys, ready once what it loads has come.
    QAction *command = nullptr;
    for (QAction *action : page->findChildren<QAction *>()) {
        if (action->shortcut() == keys)
            command = action;
    }
    QVERIFY(command);
    // A disabled action ignores its shortcut, so pressing the keys before the page has loaded
    // would prove nothing.
    QTRY_VERIFY(command->isEnabled());
    // Keys that focus the control the page opened on are pressed from the next one.
    if (QApplication::focusWidget()->objectName() == then) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // In the "own screen, Buscar" row the page opens on the very field the keys focus. Without
        // moving off it, the last check would pass even if the shortcut did nothing.
        QVERIFY(QApplication::focusWidget()->objectName() != then);
    }
    // The list had already been fetched once when the page opened, so only a request beyond this
    // number can come from the keys.
    const size_t asked = s.backend.requests().size();
    QTest::keySequence(QApplication::focusWidget(), keys);
    if (then.startsWith('/')) {
        QTRY_COMPARE(s.router->currentLocation(), then);
        // The create form opens on its first field.
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("field:nombre"));
    } else if (then.startsWith(QStringLiteral("GET "))) {
        QTRY_VERIFY(s.backend.requests().size() > asked);
        QCOMPARE(
            QString::fromStdString(s.backend.requests().back().method + " " + s.backend.requests().back().path), then);
    } else {
        // A control the keys focus, or a line they fill: the message under
        // the form's field, a screen's own note.
        QWidget *target = page->findChild<QWidget *>(then);
        QVERIFY(target);
        // A label does not take the focus here; it is done once it has text and shows. Any other
        // target has to end up with the focus.
        if (auto *line = qobject_cast<QLabel *>(target))
            QTRY_VERIFY(!line->text().isEmpty() && line->isVisible());
        else
            QTRY_VERIFY(target->hasFocus());
    }
}

// Escape has two possible meanings on a pushed page: close the drawer or go back. The depth tells
// them apart, since going back would bring it from 2 to 1.
void TestLayoutScreen::escapeClosesTheDrawerBeforeGoingBack()
{
    Shell s({ "ventas.ver" });
    // A changed copy of the fixture's routes, so that every page comes framed and has a drawer of
    // its own.
    QList<Route> routes = Shell::routes();
    for (Route &r : routes)
        r.shell = true;
    s.router->setRoutes(routes);
    s.router->setShellFactory([&s](QWidget *screen, const RouteState &) {
        return new LayoutScreen(s.session.get(), s.company.get(), screen, s.router.get(), s.shared());
    });
    s.router->view()->resize(900, 600);
    s.router->view()->show();
    runTask(s.router->go(QStringLiteral("/ventas")));
    // Kept to be compared at the end: the entry must return to this very page, with its state, and
    // not build another one for the same location.
    QWidget *list = s.router->currentPage();
    runTask(s.router->push(QStringLiteral("/ventas/pos")));
    auto *pushed = qobject_cast<LayoutScreen *>(s.router->currentPage());
    QVERIFY(pushed);

    pushed->openDrawer();
    QTest::keyClick(pushed->drawer(), Qt::Key_Escape);
    QVERIFY(!pushed->isDrawerOpen());
    QCOMPARE(s.router->depth(), 2);

    // The drawer's entry of a page lower in the stack shows it again, as it was.
    pushed->openDrawer();
    MenuRow *ventas = nullptr;
    // Opens the section. The entry is looked up in a second pass, after the click has taken
    // effect.
    for (MenuRow *r : pushed->drawer()->findChildren<MenuRow *>()) {
        if (r->label() == QStringLiteral("Punto de Venta"))
            QTest::mouseClick(r, Qt::LeftButton);
    }
    for (MenuRow *r : pushed->drawer()->findChildren<MenuRow *>()) {
        if (r->label() == QStringLiteral("Ventas"))
            ventas = r;
    }
    QVERIFY(ventas);
    QTest::mouseClick(ventas, Qt::LeftButton);
    QTRY_COMPARE(s.router->depth(), 1);
    QCOMPARE(s.router->currentPage(), list);
}

// Status 0 marks the row without any answer. In the silent row the reply takes 4000 ms while the
// test allows 3000 ms for the login page, so a sign-out that waited for the backend would fail.
void TestLayoutScreen::signOutEndsOnTheLoginPage_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<int>("delay"); // ms before the backend answers
    QTest::newRow("backend agrees") << 200 << false << 0;
    QTest::newRow("backend fails") << 500 << false << 0;
    QTest::newRow("connection dropped") << 0 << true << 0;
    QTest::newRow("backend silent") << 200 << false << 4000;
}

void TestLayoutScreen::signOutEndsOnTheLoginPage()
{
    QFETCH(int, status);
    QFETCH(bool, drop);
    QFETCH(int, delay);
    Shell s({ "ventas.ver" });
    // The row where the backend agrees scripts nothing and takes the fixture's usual answer. For
    // the dropped connection the status is set to 200 merely as a filler, because no reply gets
    // through.
    if (status != 200 || delay > 0) {
        FakeBackend::ScriptedReply r;
        r.status = status ? status : 200;
        r.body = R"({"message": "Error"})";
        r.dropConnection = drop;
        r.delay = std::chrono::milliseconds(delay);
        s.backend.script("POST", "/api/logout", r);
    }
    s.shell->show();
    runTask(s.router->go(QStringLiteral("/")));
    s.shell->openDrawer();
    MenuRow *signOut = s.row(QStringLiteral("Cerrar sesión"));
    QVERIFY(signOut);
    QTest::mouseClick(signOut, Qt::LeftButton);
    // The login page comes at once, whatever the backend does with the sign-out.
    QTRY_COMPARE_WITH_TIMEOUT(s.router->currentLocation(), QStringLiteral("/login"), 3000);
    QVERIFY(!s.session->isSignedIn());
    // The backend is told all the same, afterwards.
    const auto asked = [&s] {
        // Looks through all recorded requests and not just the last one, as the login page may
        // have followed with others.
        for (const auto &r : s.backend.requests()) {
            if (r.method == "POST" && r.path == "/api/logout")
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(asked(), 5000);
}

// The glyph names the mode a click leads to, not the present one: dark_mode while the theme is
// light, light_mode once it is dark.
void TestLayoutScreen::themeSwitchTogglesTheTheme()
{
    Shell s({});
    s.shell->show();
    QToolButton *button = s.shell->themeButton();
    QCOMPARE(button->toolTip(), QStringLiteral("Cambiar tema"));
    QCOMPARE(button->property("glyph").toString(), QStringLiteral("dark_mode"));
    QCOMPARE(s.shell->titleBar()->palette().color(QPalette::Window), QColor::fromRgba(theme_defaults::primary));
    QCOMPARE(s.shell->titleBar()->height(), 40);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(s.theme->isDark());
    QCOMPARE(button->property("glyph").toString(), QStringLiteral("light_mode"));
    // The colour is ARGB with the opaque alpha in its first byte, which fromRgba() keeps. The bar
    // takes it directly, so no waiting is needed before the comparison.
    s.theme->setPrimaryColor(0xFF00695C);
    QCOMPARE(s.shell->titleBar()->palette().color(QPalette::Window), QColor::fromRgba(0xFF00695C));
}

void TestLayoutScreen::theDrawerTakesTheThemeAtOnce()
{
    Shell s({});
    // Applies the notifier's theme to the application. Declared after the fixture, so it goes
    // before the notifier it follows.
    ThemeController controller(s.theme.get(), qApp);
    s.shell->show();
    // Opened once before, so that the drawer's frame already exists.
    s.shell->openDrawer();
    s.shell->closeDrawer();
    // Gives two answers: whether the background is dark and whether the text is light. The
    // background is read from a picture of the drawer, in the middle and 4 pixels above the bottom
    // edge; the text colour comes from the palette of a row's label. Both are judged against 128,
    // the middle of the lightness scale.
    const auto drawerIsDark = [&s] {
        const QImage shot = s.shell->drawer()->grab().toImage();
        const QColor background = shot.pixelColor(shot.width() / 2, shot.height() - 4);
        const QWidget *label = s.row(QStringLiteral("Cerrar sesión"))->findChild<QLabel *>();
        return std::pair(background.lightness() < 128, label->palette().color(QPalette::WindowText).lightness() > 128);
    };
    // Opened in the same turn of the event loop as the switch, before the
    // new colours reached the window on their own.
    for (bool dark : { true, false }) {
        // The first pass goes from light to dark, the second back again. Both answers must equal
        // `dark`: a pair such as (true, false) would mean dark text on a dark drawer.
        QTest::mouseClick(s.shell->themeButton(), Qt::LeftButton);
        QCOMPARE(s.theme->isDark(), dark);
        s.shell->openDrawer();
        QCOMPARE(drawerIsDark(), std::pair(dark, dark));
        s.shell->closeDrawer();
    }
}

// The title is followed through each way of being out of sight: not yet shown, hidden and
// minimised. In all of them the animation has to stop, so that it costs nothing while nobody sees
// it.
void TestLayoutScreen::titleAnimatesOnlyWhileShown()
{
    Shell s({});
    AnimatedGradientTitle *title = s.shell->title();
    QCOMPARE(title->text(), QStringLiteral("OXA"));
    QVERIFY(!title->isAnimating());
    s.shell->show();
    QVERIFY(title->isAnimating());
    const qreal before = title->value();
    QTRY_VERIFY(title->value() != before);
    s.shell->hide();
    QVERIFY(!title->isAnimating());
    s.shell->show();
    QVERIFY(title->isAnimating());
    // Minimising is reported through the window system and may take a moment, unlike hide(), so
    // this check retries.
    s.shell->showMinimized();
    QTRY_VERIFY(!title->isAnimating());

    // Shown again, it repaints only when the gradient moved a visible step:
    // about a dozen times a second, not at the screen's rate.
    s.shell->showNormal();
    QTRY_VERIFY(title->isAnimating());
    // Counts paint events as they pass by. Returning false lets them go on to the title, which
    // then paints as usual.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    title->installEventFilter(&counter);
    QTest::qWait(1000);
    title->removeEventFilter(&counter);
    // A limit of 20 leaves room above the dozen or so expected in that second, while repainting at
    // 60 frames a second would go far beyond it.
    QVERIFY2(counter.paints <= 20, qPrintable(QString::number(counter.paints)));
}

// The shapes cover curves, holes, both fill rules, an open path, a shifted area and a path that
// leaves the picture. Pixel ratios of 1.5 and 2 and alphas below 255 check the scaling and the
// strength.
void TestLayoutScreen::outlineCoverageMatchesTheToolkitsFill_data()
{
    QTest::addColumn<QPainterPath>("path");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<int>("alpha");

    QPainterPath title;
    title.addText(0.5, 24.3, theme::appFont(20, QFont::Bold), QStringLiteral("OXA"));
    // Two units are added on every side: the stroke below is 2 wide and so reaches 1 beyond the
    // letters, and antialiased edges need a little more.
    const QRect titleArea = title.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2);
    QPainterPathStroker stroker;
    stroker.setWidth(2.0);
    QPainterPath ring; // a square with a square hole, by the odd-even rule
    ring.addRect(2, 2, 20, 20);
    ring.addRect(7.5, 7.5, 9, 9);
    ring.setFillRule(Qt::OddEvenFill);
    QPainterPath wound = ring; // the same, by winding: no hole, both drawn clockwise
    wound.setFillRule(Qt::WindingFill);
    QPainterPath open; // a triangle left open: its fill closes it
    open.moveTo(3.2, 3.7);
    open.lineTo(21.6, 9.1);
    open.lineTo(6.4, 21.3);
    QPainterPath disc;
    disc.addEllipse(QPointF(12.3, 11.8), 9.6, 7.2);
    QPainterPath clipped; // reaching outside the picture on every side
    clipped.addEllipse(QPointF(12, 12), 16, 16);

    QTest::newRow("title") << title << titleArea << 1.0 << 255;
    QTest::newRow("title, twice the pixels") << title << titleArea << 2.0 << 255;
    QTest::newRow("title's edge, faint") << stroker.createStroke(title) << titleArea << 1.0 << 90;
    QTest::newRow("square with a hole") << ring << QRect(0, 0, 24, 24) << 1.0 << 255;
    QTest::newRow("squares wound alike") << wound << QRect(0, 0, 24, 24) << 1.0 << 255;
    QTest::newRow("open triangle, one and a half") << open << QRect(0, 0, 24, 24) << 1.5 << 255;
    // The area starts at (-3, 2), so forgetting to subtract its corner would shift the disc and
    // show up at once.
    QTest::newRow("disc, offset") << disc << QRect(-3, 2, 24, 24) << 1.0 << 200;
    QTest::newRow("beyond the picture") << clipped << QRect(0, 0, 24, 24) << 1.0 << 255;
}

// Paints the same path with QPainter as the reference and compares the two pictures by their alpha
// alone, which is where the coverage is held.
void TestLayoutScreen::outlineCoverageMatchesTheToolkitsFill()
{
    QFETCH(QPainterPath, path);
    QFETCH(QRect, area);
    QFETCH(qreal, dpr);
    QFETCH(int, alpha);
    const QImage worked = outlineCoverage(path, area, dpr, alpha);
    // The picture is measured in device pixels: an area of 24 by 24 at a ratio of 1.5 gives 36 by
    // 36. With the ratio set on the image, the painter below still works in the path's own units.
    QImage filled(area.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    filled.setDevicePixelRatio(dpr);
    filled.fill(Qt::transparent);
    {
        // The inner block ends the painting before any pixel is read.
        QPainter p(&filled);
        p.setRenderHint(QPainter::Antialiasing);
        // Moves the area's corner to the picture's origin, as the area need not start at 0, 0.
        p.translate(-area.topLeft());
        p.fillPath(path, QColor(255, 255, 255, alpha));
    }
    // The loops below run over the reference's size and read both pictures, so a different size
    // has to stop the test here.
    QCOMPARE(worked.size(), filled.size());
    QCOMPARE(worked.devicePixelRatio(), dpr);
    // Edge pixels differ somewhat (the toolkit flattens curves a little more
    // coarsely, and works out areas where this samples lines), by a few
    // hundredths of the whole; a misplaced, unfilled or wrongly wound part
    // differs by far more.
    int worst = 0;
    qint64 total = 0, difference = 0;
    for (int y = 0; y < filled.height(); ++y) {
        for (int x = 0; x < filled.width(); ++x) {
            const QRgb a = worked.pixel(x, y), b = filled.pixel(x, y);
            QCOMPARE(qRed(a), qAlpha(a)); // white, premultiplied
            worst = std::max(worst, std::abs(qAlpha(a) - qAlpha(b)));
            total += qAlpha(b);
            difference += std::abs(qAlpha(a) - qAlpha(b));
        }
    }
    // An empty reference would make the relative limit below meaningless, as 0 is within 3 percent
    // of 0.
    QVERIFY(total > 0);
    // Two limits, for two kinds of error: no single pixel may be off by more than 96 of 255, and
    // the sum of all differences may be at most 3 percent of the total coverage. A total of 10,000
    // allows 300, so a small error spread everywhere fails too.
    QVERIFY2(worst <= 96, qPrintable(QStringLiteral("worst pixel %1").arg(worst)));
    QVERIFY2(difference * 100 <= 3 * total, qPrintable(QStringLiteral("%1 of %2").arg(difference).arg(total)));
}

void TestLayoutScreen::anOpenSectionFitsTheDrawer()
{
    // "Configuración" holds the portal row, whose sentence is wider than the
    // drawer: it wraps, and nothing of the menu (the sections' arrows at the
    // right end included) moves out of sight.
    Shell s({});
    s.shell->resize(1366, 768);
    s.shell->show();
    // The drawer is made again once the company is known: opened after that.
    QTRY_VERIFY(s.shell->empresaLoaded());
    s.shell->openDrawer();
    QWidget *configuracion = nullptr;
    // Sections share one object name, so the wanted one is picked by its title property.
    for (QWidget *section : s.shell->drawer()->findChildren<QWidget *>(QStringLiteral("menuSection"))) {
        if (section->property("title").toString() == QStringLiteral("Configuración"))
            configuracion = section;
    }
    QVERIFY(configuracion);
    QTest::mouseClick(configuracion->findChild<QWidget *>(QStringLiteral("menuSectionHeader")), Qt::LeftButton);
    auto *scroll = s.shell->drawer()->findChild<QScrollArea *>();
    QVERIFY(scroll);
    QTRY_VERIFY(s.shell->drawer()->findChild<QWidget *>(QStringLiteral("webAccountPortalTile"))->isVisible());
    QCoreApplication::processEvents();
    // Content wider than the viewport would have to be scrolled sideways, and the arrows at the
    // right end would be the first to go. Layouts settle over several events, hence the retry.
    QTRY_VERIFY2(scroll->widget()->width() <= scroll->viewport()->width(),
        qPrintable(QStringLiteral("%1 > %2").arg(scroll->widget()->width()).arg(scroll->viewport()->width())));
    auto *subtitle = s.shell->drawer()->findChild<QLabel *>(QStringLiteral("portalSubtitle"));
    // heightForWidth() is the height the wrapped sentence needs at its present width. A lower
    // label would cut off its last line.
    QTRY_VERIFY2(subtitle->height() >= subtitle->heightForWidth(subtitle->width()),
        qPrintable(QStringLiteral("%1 < %2").arg(subtitle->height()).arg(subtitle->heightForWidth(subtitle->width()))));
}

// While an opening is under way, the row shows progress and ignores further clicks. The opener is
// made to hold its answer so that this state lasts long enough to be checked.
void TestLayoutScreen::portalOpensOnceAtATime()
{
    Shell s({});
    s.prefs->setString(web_portal::preferenceKey, QStringLiteral("https://portal.test/cuenta"));
    s.opener->setHolding(true);
    s.shell->show();
    s.shell->openDrawer();
    auto *tile = s.shell->drawer()->findChild<WebAccountPortalListTile *>();
    QVERIFY(tile);
    // The row sits in a folded section, which has to be opened before the row can be seen.
    QTest::mouseClick(s.row(QStringLiteral("Configuración")), Qt::LeftButton);
    QTest::mouseClick(tile, Qt::LeftButton);
    QVERIFY(tile->isOpening());
    QVERIFY(tile->findChild<QWidget *>(QStringLiteral("portalProgress"))->isVisible());
    // The second click comes while the first is still held; the recorder must still list one
    // address.
    QTest::mouseClick(tile, Qt::LeftButton);
    QCOMPARE(s.opener->opened(), QList<QUrl>({ QUrl(QStringLiteral("https://portal.test/cuenta")) }));
    // The drawer stays open; closed and opened again, the row is ready.
    QVERIFY(s.shell->isDrawerOpen());
    s.shell->closeDrawer();
    s.shell->openDrawer();
    // Looked up again after reopening. This row is ready although the first opening has not been
    // answered yet.
    auto *fresh = s.shell->drawer()->findChild<WebAccountPortalListTile *>();
    QVERIFY(fresh && !fresh->isOpening());
    s.opener->release();

    // A refused or failing platform leaves the row usable at once.
    s.opener->setFailure(true);
    // Set up before the click, because a failure is reported within it; a spy made afterwards
    // would count nothing.
    QSignalSpy finished(fresh, &WebAccountPortalListTile::openFinished);
    QTest::mouseClick(s.row(QStringLiteral("Configuración")), Qt::LeftButton);
    // Has to be announced before the warning comes. It also makes the test fail if the warning
    // never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Portal Web:")));
    QTest::mouseClick(fresh, Qt::LeftButton);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!fresh->isOpening());
    // A failed attempt is recorded too, so the two are the held opening and this one; the ignored
    // click is not among them.
    QCOMPARE(s.opener->opened().size(), 2);
}

// An https address is opened just as it was written, query included. Plain http, a file address
// and an empty setting are refused, which an empty cell stands for.
void TestLayoutScreen::portalNeedsAnHttpsAddress_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("opened");
    QTest::newRow("https") << "https://portal.test/"
                           << "https://portal.test/";
    QTest::newRow("kept unchanged") << "https://portal.test/a?b=1"
                                    << "https://portal.test/a?b=1";
    QTest::newRow("plain http") << "http://portal.test/"
                                << "";
    QTest::newRow("a local file") << "file:///etc/passwd"
                                  << "";
    QTest::newRow("nothing") << ""
                             << "";
}

void TestLayoutScreen::portalNeedsAnHttpsAddress()
{
    QFETCH(QString, setting);
    QFETCH(QString, opened);
    MemoryPreferences prefs;
    prefs.setString(web_portal::preferenceKey, setting);
    // Removes any value the environment may hold, so that the result depends on the row's setting
    // and not on the machine running the test.
    qunsetenv("MARVA_WEB_PORTAL_URL");
    RecordingUrlOpener opener;
    const bool accepted = runTask(openVeltoOxaWebPortal(opener, web_portal::address(&prefs)));
    // The returned value and the recorder must agree: a refused address gives false and also never
    // reaches the opener.
    QCOMPARE(accepted, !opened.isEmpty());
    QCOMPARE(opener.opened().isEmpty() ? QString() : opener.opened().first().toString(), opened);
}

namespace {
// Draws the text in the icon font on a clear 32 by 32 picture, so that two ways of writing the
// same icon can be compared pixel by pixel. The fill matters, as a new QImage starts with
// undefined contents.
QImage drawn(const QString &text)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setFont(material_icons::font(24));
    p.setPen(Qt::black);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}
}

// Checks the font first, since without it the later failures would say little about their cause.
// Then every name in the table must map to a character the font really has, and a failure reports
// the name.
void TestLayoutScreen::drawsGlyphsByNameAndByLigature()
{
    QVERIFY2(!material_icons::family().isEmpty(), "the Material Icons font is not installed");
    const QFontMetrics metrics(material_icons::font(24));
    for (const QString &name : material_icons::knownNames())
        QVERIFY2(metrics.inFontUcs4(material_icons::glyph(name).at(0).unicode()), qPrintable(name));
    // A name outside the table reaches the same glyph through the font's ligature.
    QCOMPARE(drawn(QStringLiteral("dashboard")), drawn(material_icons::glyph(QStringLiteral("dashboard"))));
    QVERIFY(!material_icons::icon(QStringLiteral("business"), Qt::black).isNull());
    // A name that neither the table nor the font knows gives a null icon, not the letters of the
    // name drawn as text.
    QVERIFY(material_icons::icon(QStringLiteral("no_such_glyph_anywhere"), Qt::black).isNull());
}

#include "runner/test_registry.h"
// The class with Q_OBJECT is defined in a .cpp file, so its generated meta-object code is included
// below it. Without that, Qt could not find the test slots by name and the program would not link.
MARVA_TEST_MAIN(TestLayoutScreen)
#include "test_layout_screen.moc"

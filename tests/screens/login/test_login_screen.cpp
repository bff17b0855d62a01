/*
 * Drives the sign-in page against a fake backend: the tests type and click as a user would, then
 * look at the page, the stored values, the router's location and the requests that arrived. Each
 * test builds its own small program, which starts the backend and preferences, then the theme and
 * router, then the window, and lands on the login page. Replies are seeded or scripted before the
 * click that needs them, and what depends on a reply is awaited. Delayed replies play the late
 * answers and the screens closed half way.
 */
#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/client_settings.h"
#include "core/run_task.h"
#include "core/theme_notifier.h"
#include "screens/login/login_screen.h"
#include "support/testbed.h"
#include "ui/focus_frame.h"
#include "ui/layout_screen.h"
#include "ui/router.h"
#include "ui/style_roles.h"
#include "ui/theme.h"
#include "ui/toast_service.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;

namespace {

const QString welcome = QStringLiteral("Bienvenido a la Velto OXA de Velto Technologies 🚀");
// Compared word for word, and one test waits for it as the sign that the sign-in's time limit has
// run out.
const QString timeoutText = QStringLiteral(
    "Tiempo de espera agotado al intentar iniciar sesión. Si tu ISP es IPv6 y el dominio no responde por IPv6, "
    "el cliente puede tardar y fallar.");

// One user for both ways of signing in: registered with the backend through addUser, or placed in
// a scripted reply by signInReply.
Json cashierRecord()
{
    return j(R"({"id": 3, "nombre": "Luis", "roles": [{"nombre": "Cajero", "permisos": [{"nombre": "ventas.ver"}]}]})");
}

// With the default delay the reply is due at once; a longer one keeps the request open while the
// test lets a limit pass or changes the page.
FakeBackend::ScriptedReply reply(int status, std::string body, std::chrono::milliseconds delay = 0ms)
{
    FakeBackend::ScriptedReply r;
    r.status = status;
    r.body = std::move(body);
    r.delay = delay;
    return r;
}

// A complete answer has both token and user; the failure table shows that either one alone is
// reported as an invalid response.
std::string signInReply(const std::string &token)
{
    return Json { { "token", token }, { "user", cashierRecord() } }.dump();
}

// The program in small: the fake backend, a session on its configured
// client, the theme, the router with the login page and a home page, and the
// main window that holds the messages.
struct App : Testbed {
    // A second name for the base's pointer itself, not for the session it holds, so it follows
    // whatever that pointer is given later.
    std::unique_ptr<AuthService> &auth = session;
    std::unique_ptr<ThemeNotifier> theme;
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> window;
    // Read each time the login page is built. A test that changes it goes to /login again for a
    // page with the new limit, or calls setSignInLimit on the page it already has.
    std::chrono::milliseconds signInLimit = LoginScreen::defaultSignInLimit;

    // Without a tenant the key is never written, which is not the same as storing an empty one:
    // tests check with contains that it stays absent.
    explicit App(const std::optional<QString> &tenant = QStringLiteral("acme"))
    {
        // Comes first because the lines below already use the preferences and the session.
        start(Data::None);
        if (tenant)
            prefs->setString(session_keys::tenantId, *tenant);
        theme = std::make_unique<ThemeNotifier>(prefs);
        router = std::make_unique<Router>(auth.get(), prefs);

        QList<Route> routes;
        Route login;
        login.pattern = QStringLiteral("/login");
        login.guard = RouteGuard::none();
        login.shell = false;
        // The theme is looked up when a page is built, not when the route is made, so a test may
        // replace the notifier and then go to /login to get a page that uses it.
        login.builder = [this](const RouteState &, PageContext &ctx) {
            auto *screen = new LoginScreen(ctx.session, ctx.router, theme.get(), ctx.prefs);
            screen->setSignInLimit(signInLimit);
            return screen;
        };
        routes.append(login);
        // Plain labels are enough for the two places the login page leads to. The builder copies
        // the pattern because it runs after the loop variable is gone.
        for (const QString &pattern : { QStringLiteral("/"), QStringLiteral("/registro-empresa") }) {
            Route r;
            r.pattern = pattern;
            r.guard = RouteGuard::none();
            r.shell = false;
            r.builder = [pattern](const RouteState &, PageContext &) {
                auto *page = new QLabel(pattern);
                page->setObjectName(QStringLiteral("page ") + pattern);
                return page;
            };
            routes.append(r);
        }
        router->setRoutes(routes);

        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window->resize(800, 700);
        // The host of the messages is shared by the whole program, so it is set before the login
        // page can raise one and cleared again in the destructor.
        ToastService::setMessengerHost(window.get());
        window->show();
        // Tests ask for screen() right after the constructor, so the login page must be in place
        // when this line returns.
        runTask(router->go(QStringLiteral("/login")));
    }

    // The message host is let go before the window it points to is destroyed. The window then
    // takes the router's view with it, and the router follows while the theme and the base's
    // session and preferences, which it and its pages were given, still exist.
    ~App()
    {
        ToastService::setMessengerHost(nullptr);
        window.reset();
        router.reset();
    }

    // Null as soon as another page is current, so a test that leaves the login page takes a
    // QPointer to it beforehand.
    LoginScreen *screen() const { return qobject_cast<LoginScreen *>(router->currentPage()); }
    // Searches the current login page and goes through screen() unchecked: usable only while that
    // page is shown.
    template<typename T> T *child(const char *name) const
    {
        return screen()->findChild<T *>(QString::fromLatin1(name));
    }

    void typeCredentials(const QString &user, const QString &password)
    {
        child<QLineEdit>("usuarioField")->setText(user);
        child<QLineEdit>("passwordField")->setText(password);
    }

    void clickEntrar() { QTest::mouseClick(child<QPushButton>("entrarButton"), Qt::LeftButton); }

    // The window as the user has it, taking the keys.
    bool activate() const
    {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    // Adds one for each request whose method and path both match exactly, so a test can also show
    // that nothing was sent.
    size_t count(const std::string &method, const std::string &path) const
    {
        size_t n = 0;
        for (const auto &r : backend.requests())
            n += r.method == method && r.path == path;
        return n;
    }

    // With no message on show the text is empty and the kind below is nullopt, so both can be
    // compared without a check first.
    QString toastText() const
    {
        const auto shown = ToastService::current();
        return shown ? shown->text : QString();
    }
    std::optional<ToastKind> toastKind() const
    {
        const auto shown = ToastService::current();
        return shown ? std::optional<ToastKind>(shown->kind) : std::nullopt;
    }
};

} // namespace

// QTest runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row, each time with a new App.
class TestLoginScreen : public QObject {
    Q_OBJECT

private slots:
    void showsTheForm();
    void opensOnTheFirstFieldWithItsRing();
    void tabGoesRoundTheCardsControlsOnly();
    void withoutATenantAsksForOneBeforeSigningIn();
    void showsTheTenantAsStored();
    void checksTheFieldsOnlyForEmptiness_data();
    void checksTheFieldsOnlyForEmptiness();
    void savesTheTenant_data();
    void savesTheTenant();
    void theDialogClosesWithoutSaving_data();
    void theDialogClosesWithoutSaving();
    void signsInSynchronisesTheColoursAndGoesHome();
    void goesHomeEvenWhenTheColoursCannotBeLoaded();
    void reportsAFailedSignIn_data();
    void reportsAFailedSignIn();
    void aLateSignInDoesNotSignTheUserIn();
    void aRetryAfterATimeOutIsNotUndoneByTheLateAnswer();
    void aSignInOutlivesItsScreen();
    void aScreenClosedWhileTheColoursLoadIsLeftAlone();
    void leadsToTheRegistration();
    void aFrameOfTheTitleRepaintsOnlyTheTitle();
    void fitsASmallWindow_data();
    void fitsASmallWindow();
    void keepsItsLightTextsThroughAChangeOfTheme();
};

void TestLoginScreen::showsTheForm()
{
    App app;
    LoginScreen *screen = app.screen();
    QVERIFY(screen);
    QStringList texts;
    for (const QLabel *label : screen->findChildren<QLabel *>())
        texts << label->text();
    // The last text shows that the page has read the tenant App stored before building it.
    for (const QString &text :
        { QStringLiteral("Iniciar Sesión"), QStringLiteral("Usuario, correo o nombre"), QStringLiteral("Contraseña"),
            QStringLiteral("Desarrollado por Velto Technologies"), QStringLiteral("Tenant: acme") })
        QVERIFY2(texts.contains(text), qPrintable(text));
    const auto *title = screen->findChild<AnimatedGradientTitle *>();
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("OXA"));
    QCOMPARE(app.child<QPushButton>("entrarButton")->text(), QStringLiteral("Entrar"));
    QCOMPARE(app.child<QPushButton>("registrarButton")->text(), QStringLiteral("Registrar nueva empresa"));
    QCOMPARE(app.child<QPushButton>("tenantButton")->text(), QStringLiteral("Configurar ID Empresarial"));
    QCOMPARE(app.child<QLineEdit>("passwordField")->echoMode(), QLineEdit::Password);
    // Nothing is checked before the first submission.
    QVERIFY(app.child<QLabel>("usuarioError")->isHidden());
    QVERIFY(app.child<QLabel>("passwordError")->isHidden());
    // There is no dialog object until it is asked for, and after closing the accessor gives null
    // again.
    QVERIFY(!screen->tenantDialog());
}

// The keyboard is on the first field as soon as the page shows, and its
// ring is on the screen at once, over the field's own lighter border.
void TestLoginScreen::opensOnTheFirstFieldWithItsRing()
{
    // Installed before the page exists, so that the very first focus already gets its ring.
    focus_frame::install();
    App app;
    QVERIFY(app.activate());
    auto *first = app.child<QLineEdit>("usuarioField");
    QVERIFY(first);
    QTRY_VERIFY(first->hasFocus());
    QTRY_VERIFY(focus_frame::ringOver(first));
    QWidget *ring = focus_frame::ringOver(first);
    // The ring's place is given in the field's own coordinates, hence rect(), which starts at 0,0,
    // and not the field's geometry in its parent.
    QCOMPARE(ring->geometry(), first->rect());

    // What the window shows with the ring and without it: a band of
    // changed pixels all round the field.
    QWidget *window = app.window.get();
    // The field's rectangle in window coordinates. Grabbing from the window, not from the field,
    // takes in what is really painted there with all layers on top of each other.
    const QRect place(first->mapTo(window, QPoint(0, 0)), first->size());
    const QImage with = window->grab(place).toImage();
    ring->hide();
    const QImage without = window->grab(place).toImage();
    ring->show();
    int changed = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x)
            changed += with.pixel(x, y) != without.pixel(x, y);
    }
    // A field of 300 by 40 pixels asks for 2 * (300 + 40) = 680 changed pixels. An outline one
    // pixel thick has 676, as its corners are shared, so at a scale of 1 the ring must be thicker
    // than that.
    const int perimeter = 2 * (first->width() + first->height());
    QVERIFY2(changed >= perimeter, qPrintable(QStringLiteral("%1 of %2").arg(changed).arg(perimeter)));
}

// Tab and Shift+Tab go round the card's fields and buttons: the page
// around them is no stop of its own.
void TestLoginScreen::tabGoesRoundTheCardsControlsOnly()
{
    App app;
    QVERIFY(app.activate());
    auto *first = app.child<QLineEdit>("usuarioField");
    QTRY_VERIFY(first->hasFocus());
    // QWidget treats Key_Tab with Shift as a step back, so the same loop covers both directions,
    // each starting from the first field.
    for (const Qt::KeyboardModifiers modifiers :
        { Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier) }) {
        first->setFocus();
        // Eight presses are more than the two fields and three buttons these tests use, to carry
        // the focus past the last control and round again.
        for (int press = 0; press < 8; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            // Qt's scroll areas accept the Tab focus by default, so the one holding the card would
            // become a stop unless its policy is changed.
            QVERIFY2(!qobject_cast<QAbstractScrollArea *>(focus), qPrintable(focus->metaObject()->className()));
            QVERIFY2(focus->window() == app.window.get() && app.screen()->isAncestorOf(focus),
                qPrintable(focus->objectName()));
        }
    }
}

void TestLoginScreen::withoutATenantAsksForOneBeforeSigningIn()
{
    App app(std::nullopt);
    QCOMPARE(app.child<QLabel>("tenantLine")->text(), QStringLiteral("Tenant: No configurado"));
    app.typeCredentials(QStringLiteral("luis"), QStringLiteral("secreto"));
    app.clickEntrar();

    // Read without waiting: the missing tenant is noticed within the click itself, before loading
    // starts or a request is made.
    QCOMPARE(app.toastText(), QStringLiteral("Debe ingresar el identificador de su empresa antes de iniciar sesión"));
    QCOMPARE(app.toastKind(), std::optional<ToastKind>(ToastKind::Plain));
    QVERIFY(app.screen()->tenantDialog());
    QVERIFY(app.screen()->tenantDialog()->isVisible());
    QVERIFY(!app.screen()->isLoading());
    QCOMPARE(app.count("POST", "/api/login"), size_t(0));
}

// The page and the dialog show the stored value untouched, blanks and prefix included. Those are
// dropped only when the dialog saves, as savesTheTenant checks.
void TestLoginScreen::showsTheTenantAsStored()
{
    App app(QStringLiteral(" Tenant_Acme "));
    QCOMPARE(app.child<QLabel>("tenantLine")->text(), QStringLiteral("Tenant:  Tenant_Acme "));
    app.screen()->openTenantDialog();
    QCOMPARE(app.screen()->tenantDialog()->findChild<QLineEdit *>(QStringLiteral("tenantField"))->text(),
        QStringLiteral(" Tenant_Acme "));
}

void TestLoginScreen::checksTheFieldsOnlyForEmptiness_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("userError");
    QTest::addColumn<QString>("passwordError");
    const QString noUser = QStringLiteral("Ingrese su usuario, correo o nombre");
    const QString noPassword = QStringLiteral("Ingrese su contraseña");
    QTest::newRow("both empty") << QString() << QString() << noUser << noPassword;
    QTest::newRow("no password") << QStringLiteral("luis") << QString() << QString() << noPassword;
    QTest::newRow("no user") << QString() << QStringLiteral("secreto") << noUser << QString();
    // Nothing is trimmed before the check: one blank is a password, and two blanks in the next row
    // are a user. Only a truly empty field is refused.
    QTest::newRow("a blank is a password") << QStringLiteral("luis") << QStringLiteral(" ") << QString() << QString();
    QTest::newRow("blanks are a user") << QStringLiteral("  ") << QStringLiteral("secreto") << QString() << QString();
}

void TestLoginScreen::checksTheFieldsOnlyForEmptiness()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, userError);
    QFETCH(QString, passwordError);
    App app;
    // The refusal keeps the page on /login in the rows that do send a request, so screen() is
    // still valid for the checks after the wait.
    app.backend.script("POST", "/api/login", reply(422, R"({"message": "Credenciales incorrectas."})"));
    app.typeCredentials(user, password);
    // Return in the password field has to submit just as the button does.
    QTest::keyClick(app.child<QLineEdit>("passwordField"), Qt::Key_Return);

    const auto *userLabel = app.child<QLabel>("usuarioError");
    const auto *passwordLabel = app.child<QLabel>("passwordError");
    // A hidden label counts as no message, whatever text it may still hold.
    QCOMPARE(userLabel->isHidden() ? QString() : userLabel->text(), userError);
    QCOMPARE(passwordLabel->isHidden() ? QString() : passwordLabel->text(), passwordError);

    // A row that expects no message is one that must reach the backend. For the others the test
    // ends here, having shown that no request went out.
    const bool valid = userError.isEmpty() && passwordError.isEmpty();
    if (!valid) {
        QVERIFY(!app.screen()->isLoading());
        QCOMPARE(app.count("POST", "/api/login"), size_t(0));
        return;
    }
    QTRY_VERIFY(!app.screen()->isLoading());
    const auto sent = app.backend.lastRequest();
    QVERIFY(sent);
    QCOMPARE(QString::fromStdString(sent->path), QStringLiteral("/api/login"));
    // The credentials arrive exactly as typed, blanks included.
    QCOMPARE(QString::fromStdString(sent->json()->at("login").get<std::string>()), user);
    QCOMPARE(QString::fromStdString(sent->json()->at("password").get<std::string>()), password);
}

// An empty stored column means the dialog must refuse the input. byEnter picks between Return in
// the field and the save button, which have to do the same.
void TestLoginScreen::savesTheTenant_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("byEnter");
    // The blanks go first, then the prefix in either case of its letter: " Tenant_acme " becomes
    // "Tenant_acme" and then "acme".
    QTest::newRow("blanks and prefix dropped") << QStringLiteral(" Tenant_acme ") << QStringLiteral("acme") << false;
    QTest::newRow("plain name") << QStringLiteral("norte") << QStringLiteral("norte") << false;
    QTest::newRow("plain name, Enter") << QStringLiteral("norte") << QStringLiteral("norte") << true;
    QTest::newRow("blanks only") << QStringLiteral("   ") << QString() << false;
    // Once the prefix is dropped nothing is left, so the check for emptiness has to come after the
    // cleaning, not before.
    QTest::newRow("prefix only") << QStringLiteral("tenant_") << QString() << false;
    QTest::newRow("prefix only, Enter") << QStringLiteral("tenant_") << QString() << true;
}

void TestLoginScreen::savesTheTenant()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, byEnter);
    App app(std::nullopt);
    QVERIFY(app.activate());
    app.child<QPushButton>("tenantButton")->click();
    QWidget *dialog = app.screen()->tenantDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("tenantDialogTitle"))->text(),
        QStringLiteral("Configurar Tenant (dominio)"));
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("tenantField"));
    QCOMPARE(field->placeholderText(), QStringLiteral("Ingrese el dominio del tenant"));
    QTest::keyClicks(field, typed);
    if (byEnter)
        QTest::keyClick(field, Qt::Key_Return);
    else
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("guardarButton")), Qt::LeftButton);

    // A refused value leaves the dialog open for another try and writes nothing, so the line on
    // the page still says that no tenant is set.
    if (stored.isEmpty()) {
        QCOMPARE(app.toastText(), QStringLiteral("Debe ingresar el dominio del tenant"));
        QCOMPARE(app.toastKind(), std::optional<ToastKind>(ToastKind::Plain));
        QVERIFY(app.screen()->tenantDialog());
        QVERIFY(!app.prefs->contains(session_keys::tenantId));
        QCOMPARE(app.child<QLabel>("tenantLine")->text(), QStringLiteral("Tenant: No configurado"));
        return;
    }
    // The cleaned value must show in three places: the preferences, the page's tenant line at
    // once, and the dialog when it is opened again.
    QCOMPARE(app.prefs->getString(session_keys::tenantId), std::optional<QString>(stored));
    QCOMPARE(app.child<QLabel>("tenantLine")->text(), QStringLiteral("Tenant: ") + stored);
    QVERIFY(!app.screen()->tenantDialog());
    // The keyboard is back on the first field, ready for the user.
    QTRY_VERIFY(app.child<QLineEdit>("usuarioField")->hasFocus());
    QCOMPARE(app.toastText(), QStringLiteral("Tenant configurado correctamente ✅"));
    QCOMPARE(app.toastKind(), std::optional<ToastKind>(ToastKind::Success));
    // Opened again, the dialog shows the saved value.
    app.screen()->openTenantDialog();
    QCOMPARE(app.screen()->tenantDialog()->findChild<QLineEdit *>(QStringLiteral("tenantField"))->text(), stored);
}

void TestLoginScreen::theDialogClosesWithoutSaving_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("click outside") << QStringLiteral("outside");
    QTest::newRow("Cancelar") << QStringLiteral("cancel");
    QTest::newRow("Escape") << QStringLiteral("escape");
}

// Something is typed before each way of closing, so that a value exists which could be saved by
// mistake.
void TestLoginScreen::theDialogClosesWithoutSaving()
{
    QFETCH(QString, how);
    App app(std::nullopt);
    QVERIFY(app.activate());
    app.screen()->openTenantDialog();
    QWidget *dialog = app.screen()->tenantDialog();
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("tenantField"));
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("acme"));
    if (how == QLatin1String("outside"))
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    else if (how == QLatin1String("cancel"))
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancelarButton")), Qt::LeftButton);
    else
        QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!app.screen()->tenantDialog());
    QTRY_VERIFY(app.child<QLineEdit>("usuarioField")->hasFocus());
    QVERIFY(!app.prefs->contains(session_keys::tenantId));
    QCOMPARE(app.child<QLabel>("tenantLine")->text(), QStringLiteral("Tenant: No configurado"));
    // Closing without saving is silent: neither the message of success nor the one about a missing
    // tenant appears.
    QVERIFY(!ToastService::current());
}

void TestLoginScreen::signsInSynchronisesTheColoursAndGoesHome()
{
    App app;
    // Registered under the same tenant that App stores by default.
    app.backend.addUser("luis", "secreto", cashierRecord(), "acme");
    app.backend.seedResource("colores", j(R"([{"id": 4, "tema_color": "dark", "color_primario": "#00897B",
        "color_secundario": "#FF9800", "color_terciario": "#795548"}])"));
    QSignalSpy sessionChanged(app.auth.get(), &AuthService::sessionChanged);
    // The page is destroyed after the move to the home page; the QPointer turns null then and lets
    // the test wait for it.
    QPointer<LoginScreen> screen = app.screen();

    app.typeCredentials(QStringLiteral("luis"), QStringLiteral("secreto"));
    app.clickEntrar();
    // Loading starts inside the click, and the disabled button keeps a second click from starting
    // another sign-in.
    QVERIFY(screen->isLoading());
    QVERIFY(!app.child<QPushButton>("entrarButton")->isEnabled());

    QTRY_COMPARE(app.router->currentLocation(), QStringLiteral("/"));
    QVERIFY(app.auth->isSignedIn());
    // One sign-in gives one signal, so listeners do not refresh twice.
    QCOMPARE(sessionChanged.count(), 1);
    QCOMPARE(app.theme->isDark(), true);
    // The six digits of "#00897B" are stored with full opacity in front: 0xFF00897B.
    QCOMPARE(app.theme->primaryColor(), Argb(0xFF00897B));
    QCOMPARE(app.theme->coloresId(), std::optional<qint64>(4));
    // The greeting stays on screen over the home page.
    QCOMPARE(app.toastText(), welcome);
    QCOMPARE(app.toastKind(), std::optional<ToastKind>(ToastKind::Success));
    // The message belongs to the window and not to the page, so it must survive the page's
    // destruction; hence the same check before and after.
    QTRY_VERIFY(!screen);
    QCOMPARE(app.toastText(), welcome);
}

void TestLoginScreen::goesHomeEvenWhenTheColoursCannotBeLoaded()
{
    App app;
    // A colour saved earlier has to be there before the notifier is made anew from the
    // preferences. The page is then built again so that it works with this notifier.
    app.prefs->setInt(theme_keys::primaryColor, qint64(0xFF3F51B5));
    app.theme = std::make_unique<ThemeNotifier>(app.prefs);
    runTask(app.router->go(QStringLiteral("/login")));
    app.backend.addUser("luis", "secreto", cashierRecord(), "acme");
    // Only the colours fail: the user is already signed in by then, so the move home and the
    // greeting go ahead.
    app.backend.script("GET", "/api/colores", reply(503, R"({"message": "Mantenimiento"})"));

    app.typeCredentials(QStringLiteral("luis"), QStringLiteral("secreto"));
    app.clickEntrar();
    QTRY_COMPARE(app.router->currentLocation(), QStringLiteral("/"));
    QCOMPARE(app.toastText(), welcome);
    QCOMPARE(app.theme->primaryColor(), Argb(0xFF3F51B5));
    // A single request: the failed read is not repeated, and the saved colour above stays in use.
    QCOMPARE(app.count("GET", "/api/colores"), size_t(1));
}

// A refusal is shown as a fixed opening, the HTTP status and the backend's own words. A reply with
// status 200 but without token or user is a failure too, with its own text and no status.
void TestLoginScreen::reportsAFailedSignIn_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("toast");
    QTest::newRow("wrong password") << 401 << R"({"message": "Credenciales incorrectas"})"
                                    << QStringLiteral(
                                           "Error al iniciar sesión: Login falló (HTTP 401). Credenciales incorrectas");
    // Without a message, the first text of the first field in errors is used, trimmed; the "x" for
    // the password is not shown.
    QTest::newRow("first of the errors")
        << 422 << R"({"errors": {"login": ["  El usuario no existe. "], "password": ["x"]}})"
        << QStringLiteral("Error al iniciar sesión: Login falló (HTTP 422). El usuario no existe.");
    QTest::newRow("no token") << 200 << R"({"user": {"id": 3, "nombre": "Luis"}})"
                              << QStringLiteral("Error al iniciar sesión: Respuesta inválida del servidor.");
    QTest::newRow("no user") << 200 << R"({"token": "t-1"})"
                             << QStringLiteral("Error al iniciar sesión: Respuesta inválida del servidor.");
}

void TestLoginScreen::reportsAFailedSignIn()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, toast);
    App app;
    app.backend.script("POST", "/api/login", reply(status, body.toStdString()));
    app.typeCredentials(QStringLiteral("luis"), QStringLiteral("mala"));
    app.clickEntrar();

    QTRY_VERIFY(!app.screen()->isLoading());
    QCOMPARE(app.toastText(), toast);
    QCOMPARE(app.toastKind(), std::optional<ToastKind>(ToastKind::Error));
    // The button has its text back and can be pressed again, so the user can retry from the same
    // page.
    QVERIFY(app.child<QPushButton>("entrarButton")->isEnabled());
    QCOMPARE(app.child<QPushButton>("entrarButton")->text(), QStringLiteral("Entrar"));
    QVERIFY(!app.auth->isSignedIn());
    QCOMPARE(app.router->currentLocation(), QStringLiteral("/login"));
    // A failed sign-in must leave no token behind in the secure store either, where a later start
    // could find it.
    QVERIFY(!app.secure->peek(session_keys::token));
}

void TestLoginScreen::aLateSignInDoesNotSignTheUserIn()
{
    App app;
    app.signInLimit = 300ms;
    // The page App opened was built with the default limit, so a new one is needed for the 300 ms
    // to count.
    runTask(app.router->go(QStringLiteral("/login")));
    // The page gives up after 300 ms while the answer takes 1200, which leaves about 900 ms in
    // which the failure is on screen and the request still open.
    app.backend.script("POST", "/api/login", reply(200, signInReply("tok-late"), 1200ms));
    app.backend.script("POST", "/api/logout", reply(200, R"({"message": "Sesión cerrada"})"));
    QSignalSpy sessionChanged(app.auth.get(), &AuthService::sessionChanged);

    app.typeCredentials(QStringLiteral("luis"), QStringLiteral("secreto"));
    app.clickEntrar();
    QVERIFY(app.screen()->isLoading());
    // The button loses its text while the sign-in runs and gets it back afterwards.
    QVERIFY(app.child<QPushButton>("entrarButton")->text().isEmpty());

    QTRY_VERIFY(!app.screen()->isLoading());
    QCOMPARE(app.toastText(), timeoutText);
    QCOMPARE(app.toastKind(), std::optional<ToastKind>(ToastKind::Error));
    QVERIFY(app.child<QPushButton>("entrarButton")->isEnabled());

    // The answer arrives after all: nothing of it is kept, and its token is
    // revoked.
    QTRY_COMPARE_WITH_TIMEOUT(app.count("POST", "/api/logout"), size_t(1), 10000);
    // Waiting for the logout request alone is not enough: the local state may still be on its way
    // to being cleared, so this is awaited as well.
    QTRY_VERIFY(!app.auth->isSignedIn());
    QVERIFY(!app.auth->user());
    QVERIFY(!app.secure->peek(session_keys::token));
    // The user's record is dropped from the preferences along with the token, so nothing there
    // speaks of a session.
    QVERIFY(!app.prefs->contains(session_keys::user));
    QCOMPARE(app.router->currentLocation(), QStringLiteral("/login"));
    QVERIFY(!app.auth->isSignedIn());
}

void TestLoginScreen::aRetryAfterATimeOutIsNotUndoneByTheLateAnswer()
{
    App app;
    app.signInLimit = 300ms;
    runTask(app.router->go(QStringLiteral("/login")));
    // Replies scripted once are used in order: the first click gets the late one, the retry gets
    // tok-2 without delay.
    app.backend.scriptOnce("POST", "/api/login", reply(200, signInReply("tok-late"), 1200ms));
    app.backend.scriptOnce("POST", "/api/login", reply(200, signInReply("tok-2")));
    app.backend.script("POST", "/api/logout", reply(200, R"({"message": "Sesión cerrada"})"));

    app.typeCredentials(QStringLiteral("luis"), QStringLiteral("secreto"));
    app.clickEntrar();
    QTRY_COMPARE(app.toastText(), timeoutText);

    // The second try waits for the first to be settled and undone.
    app.screen()->setSignInLimit(10s);
    // Clicked about 900 ms before the first answer is due, 1200 less 300, so with the old limit
    // the retry would time out as well; hence the 10 s set just above.
    app.clickEntrar();
    QTRY_COMPARE_WITH_TIMEOUT(app.router->currentLocation(), QStringLiteral("/"), 12000);
    QVERIFY(app.auth->isSignedIn());
    // The session and the secure store must agree on the second token. If the late answer were
    // undone after the retry had signed in, both could lose it.
    QCOMPARE(app.auth->token(), std::optional<QString>(QStringLiteral("tok-2")));
    QCOMPARE(app.secure->peek(session_keys::token), std::optional<QString>(QStringLiteral("tok-2")));
    QCOMPARE(app.count("POST", "/api/login"), size_t(2));
    // The late answer's token is revoked, and only that one.
    QTRY_COMPARE_WITH_TIMEOUT(app.count("POST", "/api/logout"), size_t(1), 5000);
    // Checked once more after the logout request, as revoking the first token must not end the
    // session of the second.
    QVERIFY(app.auth->isSignedIn());
}

void TestLoginScreen::aSignInOutlivesItsScreen()
{
    App app;
    // The 400 ms leave time to change the page while the request is open.
    app.backend.script("POST", "/api/login", reply(200, signInReply("tok-1"), 400ms));
    app.typeCredentials(QStringLiteral("luis"), QStringLiteral("secreto"));
    app.clickEntrar();
    QPointer<LoginScreen> screen = app.screen();

    // The user leaves for the registration while the sign-in runs.
    runTask(app.router->go(QStringLiteral("/registro-empresa")));
    QTRY_VERIFY(!screen);
    QTRY_VERIFY_WITH_TIMEOUT(app.auth->isSignedIn(), 5000);
    // The sign-in ends with the theme's colours, read for the closed screen too.
    QVERIFY(app.waitForRequests("GET", "/api/colores"));
    // The session is signed in, but the user stays where they went: the finished sign-in must not
    // pull them to the home page or show a greeting.
    QCOMPARE(app.router->currentLocation(), QStringLiteral("/registro-empresa"));
    QVERIFY(!ToastService::current());
}

void TestLoginScreen::aScreenClosedWhileTheColoursLoadIsLeftAlone()
{
    App app;
    app.backend.addUser("luis", "secreto", cashierRecord(), "acme");
    // The list comes inside a page envelope whose last page is the first, so one request is enough
    // and the delay falls on the only read.
    app.backend.script("GET", "/api/colores",
        reply(200,
            R"({"data": [{"id": 4, "tema_color": "dark", "color_primario": "#00897B"}], "current_page": 1,
                "last_page": 1, "total": 1})",
            400ms));
    app.typeCredentials(QStringLiteral("luis"), QStringLiteral("secreto"));
    app.clickEntrar();
    QPointer<LoginScreen> screen = app.screen();

    // Signed in; the colours are still on their way when the user leaves.
    QTRY_COMPARE(app.count("GET", "/api/colores"), size_t(1));
    // The session counts as signed in before the colours are there, which is why leaving at this
    // moment cannot cost the user the sign-in.
    QVERIFY(app.auth->isSignedIn());
    runTask(app.router->go(QStringLiteral("/registro-empresa")));
    QTRY_VERIFY(!screen);

    // The colours still reach the theme; the closed screen neither greets
    // nor goes home (under AddressSanitizer, touching it fails here).
    QTRY_COMPARE(app.theme->primaryColor(), Argb(0xFF00897B));
    QCOMPARE(app.router->currentLocation(), QStringLiteral("/registro-empresa"));
    QVERIFY(!ToastService::current());
}

void TestLoginScreen::leadsToTheRegistration()
{
    App app;
    // Clicked with both fields empty: the way to the registration does not go through the checks
    // of the sign-in.
    app.child<QPushButton>("registrarButton")->click();
    QTRY_COMPARE(app.router->currentLocation(), QStringLiteral("/registro-empresa"));
}

void TestLoginScreen::aFrameOfTheTitleRepaintsOnlyTheTitle()
{
    // The title animates all the time the screen is shown: a frame of it must
    // not render the card around it (and its shadow) again, nor the window
    // under the screen.
    App app;
    auto *title = app.screen()->findChild<AnimatedGradientTitle *>();
    auto *card = app.child<QWidget>("loginCard");
    QVERIFY(title && card);
    QVERIFY(QTest::qWaitForWindowExposed(app.window.get()));
    QVERIFY(title->isAnimating());
    // Sums up every region a widget is asked to paint. It returns false so the events go on to the
    // widget, which paints as usual while being watched.
    struct PaintedArea : QObject {
        QRegion painted;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    } cardPaints, windowPaints;
    // Gives the first full paint of the window time to pass, since that one covers everything and
    // would spoil both regions.
    QTest::qWait(50);
    card->installEventFilter(&cardPaints);
    app.window->installEventFilter(&windowPaints);
    QTRY_VERIFY(!cardPaints.painted.isEmpty());
    app.window->removeEventFilter(&windowPaints);
    // The screen's gradient covers the window: nothing behind it is painted.
    QVERIFY(windowPaints.painted.isEmpty());
    // A paint event gives its region in the coordinates of the widget that receives it, so the
    // title's place is mapped into the card before comparing.
    const QRect titleArea(title->mapTo(card, QPoint(0, 0)), title->size());
    QVERIFY2(titleArea.contains(cardPaints.painted.boundingRect()),
        qPrintable(QStringLiteral("painted %1,%2 %3x%4")
                       .arg(cardPaints.painted.boundingRect().x())
                       .arg(cardPaints.painted.boundingRect().y())
                       .arg(cardPaints.painted.boundingRect().width())
                       .arg(cardPaints.painted.boundingRect().height())));
    card->removeEventFilter(&cardPaints);
}

// The sizes go below the 800 by 700 App starts with: 420 for the width, 520 for a height that
// makes the content scroll. The last row tries the tenant line with an id of sixty characters.
void TestLoginScreen::fitsASmallWindow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("tenant");
    QTest::newRow("laptop") << QSize(1366, 768) << QStringLiteral("acme");
    QTest::newRow("narrow") << QSize(420, 700) << QStringLiteral("acme");
    QTest::newRow("narrow and short") << QSize(420, 520) << QStringLiteral("acme");
    QTest::newRow("long company id") << QSize(420, 700)
                                     << QStringLiteral("distribuidora-de-productos-alimenticios-del-valle-de-sula-sa");
}

void TestLoginScreen::fitsASmallWindow()
{
    QFETCH(QSize, size);
    QFETCH(QString, tenant);
    App app(tenant);
    app.window->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(app.window.get()));
    // The layout around the router's view has no margins, so the page must end up exactly as large
    // as the window; the measurements below wait for that.
    QTRY_COMPARE(app.screen()->size(), size);
    auto *title = app.screen()->findChild<AnimatedGradientTitle *>();
    auto *card = app.child<QWidget>("loginCard");
    auto *scroll = app.screen()->findChild<QScrollArea *>();
    auto *button = app.child<QPushButton>("tenantButton");
    auto *line = app.child<QLabel>("tenantLine");

    // The title keeps its whole height, however short the window.
    QVERIFY(title->height() >= title->sizeHint().height());
    // The card lies inside the window's width, its tenant line inside the card.
    QVERIFY(card->mapTo(app.screen(), QPoint(0, 0)).x() >= 0);
    // The card's right edge is mapped as the point at its full width, so a card that is too wide
    // fails here even when its left edge is in place.
    QVERIFY(card->mapTo(app.screen(), QPoint(card->width(), 0)).x() <= size.width());
    // geometry() is in the parent's coordinates, which match the card's contentsRect() for a line
    // laid directly in the card.
    QVERIFY(line->geometry().right() <= card->contentsRect().right());
    QCOMPARE(line->text(), QStringLiteral("Tenant: ") + tenant);
    // Whatever scrolls (the footer included) stays above the floating button.
    QVERIFY(button->isVisible());
    QVERIFY(scroll->geometry().bottom() < button->geometry().top());
    QVERIFY(app.screen()->rect().contains(button->geometry()));
}

void TestLoginScreen::keepsItsLightTextsThroughAChangeOfTheme()
{
    // The card is dark in either theme: its texts stay light and its fields
    // dark after the application's palette changes under it, both ways.
    const QPalette before = QApplication::palette();
    // In place before the page is built and before the first change of palette, so that both
    // changes below reach its texts.
    style_roles::followThemeChanges();
    App app;
    theme::Colors colors { QColor::fromRgba(theme_defaults::primary), QColor::fromRgba(theme_defaults::secondary),
        QColor::fromRgba(theme_defaults::tertiary), false };
    // Dark first, then light again, so a text that is right only in one theme or only after the
    // first change is caught.
    for (const bool dark : { true, false }) {
        colors.dark = dark;
        QApplication::setPalette(theme::paletteFor(colors));
        // Lets the events set off by the new palette be handled before the colours are read.
        QCoreApplication::processEvents();
        const auto *heading = app.screen()->findChild<QLabel *>(QStringLiteral("heading"));
        QVERIFY(heading);
        QCOMPARE(heading->palette().color(QPalette::WindowText), QColor(Qt::white));
        // Compared without the alpha, as this line may be a translucent white; the heading must be
        // fully opaque.
        QCOMPARE(app.child<QLabel>("tenantLine")->palette().color(QPalette::WindowText).rgb(), QColor(Qt::white).rgb());
        QCOMPARE(app.child<QLineEdit>("usuarioField")->palette().color(QPalette::Text), QColor(Qt::white));
        // The field's own background is fully transparent, so it is the dark card that shows
        // behind the white text.
        QCOMPARE(app.child<QLineEdit>("usuarioField")->palette().color(QPalette::Base).alpha(), 0);
    }
    // The palette belongs to the whole application and would otherwise carry over into the tests
    // that run afterwards.
    QApplication::setPalette(before);
}

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestLoginScreen)
#include "test_login_screen.moc"

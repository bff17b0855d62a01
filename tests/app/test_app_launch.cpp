// The program from its first window to the shell: the fake backend with the
// demo company's session and scripted replies, the login screen, the
// administrator's home location and the menu.
#include "app/app_launch.h"
#include "app/my_app.h"
#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/client_settings.h"
#include "core/module_loader.h"
#include "core/run_task.h"
#include "core/theme_notifier.h"
#include "core/trusted_root.h"
#include "core/url_opener.h"
#include "screens/inicio/inicio_screen.h"
#include "screens/ventas/carta_pdf_screen.h"
#include "screens/ventas/factura_screen.h"
#include "support/json_text.h"
#include "support/testbed.h"
#include "support/tests_dir.h"
#include "ui/key_rules.h"
#include "ui/layout_screen.h"
#include "ui/navigation_menu.h"
#include "ui/pdf_preview_widget.h"
#include "ui/router.h"
#include "ui/toast_service.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QToolButton>

namespace {

// What the shell, the home screen and the invoice of sale 1 read past the
// sign-in, as the backend answers it (launch_replies.json, by path): the
// registers, the open cash flows, the dashboard summary and the invoice.
// The sign-in, its context, the company and the colours are the backend's
// own session endpoints and seeded records.
void scriptLaunch(Testbed &bed)
{
    QFile file(testsupport::testsDir() + QStringLiteral("/app/launch_replies.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("launch_replies.json is missing");
    const Json recorded = j(file.readAll().toStdString());
    for (const auto &[path, body] : recorded.items())
        bed.reply("GET", path, 200, body);
}

struct Program : Testbed {
    QStringList console;
    std::unique_ptr<LaunchedApplication> launched;

    explicit Program(bool tourSeen, const QString &openWhenSignedIn = QString())
    {
        start();
        scriptLaunch(*this);
        prefs->setString(QStringLiteral("tenant_id"), QStringLiteral("demo"));
        if (tourSeen)
            prefs->setBool(QStringLiteral("tour_marva_viewed"), true);
        LaunchOptions options;
        options.urlOpener = urls;
        options.console = [this](const QString &line) { console << line; };
        options.openWhenSignedIn = openWhenSignedIn;
        launched = buildApplication(*qApp, session.get(), prefs, options);
    }

    Router *router() const { return launched->myApp()->router(); }

    bool signIn(const QString &user, const QString &password)
    {
        QWidget *page = router()->currentPage();
        if (!page || page->objectName() != QLatin1String("loginScreen"))
            return false;
        auto *userField = page->findChild<QLineEdit *>(QStringLiteral("usuarioField"));
        auto *passwordField = page->findChild<QLineEdit *>(QStringLiteral("passwordField"));
        auto *submit = page->findChild<QPushButton *>(QStringLiteral("entrarButton"));
        if (!userField || !passwordField || !submit)
            return false;
        QTest::keyClicks(userField, user);
        QTest::keyClicks(passwordField, password);
        QTest::mouseClick(submit, Qt::LeftButton);
        return true;
    }

    LayoutScreen *shell() const { return qobject_cast<LayoutScreen *>(router()->currentPage()); }
};

QStringList sectionTitles(QWidget *drawer)
{
    QStringList titles;
    for (QWidget *section : drawer->findChildren<QWidget *>(QStringLiteral("menuSection")))
        titles << section->property("title").toString();
    return titles;
}

// Whether this process has mapped a file whose path holds `part`.
bool mapped(const char *part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(part);
}

}

class TestAppLaunch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void administratorSignsInToTheShell();
    void signingInAsksForEachThingOnce();
    void administratorMeetsTheTourFirst();
    void opensTheAskedPageOnceSignedIn();
    void lettersPushedFromTheInvoiceGoBackToItAsItWas();
    void registrationLeadsBackToTheLogin();
    void loadsTheTrustedRootsOnceTheSignInIsTyped();
};

void TestAppLaunch::initTestCase()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (text.contains(QLatin1String("does not support propagateSizeHints")))
            return;
        qt_message_output(type, context, text);
    });
}

void TestAppLaunch::administratorSignsInToTheShell()
{
    Program program(true);
    QMainWindow *window = program.launched->window();
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Velto OXA - Velto Technologies"));
    QCOMPARE(window->centralWidget(), program.router()->view());
    QCOMPARE(ToastService::messengerHost(), window);
    QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    // The program's keys: Tab leaves every list and table, Enter presses a focused button in any dialog.
    QVERIFY(key_rules::isInstalled());
    QVERIFY(program.console.isEmpty());

    // Signed out, the home location ends on the login page, outside the shell.
    QTRY_COMPARE(program.router()->currentLocation(), QStringLiteral("/login?reason=unauthorized"));
    QVERIFY(!program.shell());
    // What only some screens need is not loaded to show the login.
    QVERIFY(!module_loader::isOpen(QStringLiteral("marva_pdf")));
    QVERIFY(!module_loader::isOpen(QStringLiteral("marva_charts")));
    // Nor the TLS backend (its plugin, and through it libssl and libcrypto):
    // no secure connection is made before the sign-in; nor the spreadsheet
    // writer, which only an export needs.
    QVERIFY(!mapped("/tls/libq"));
    QVERIFY(!module_loader::isOpen(QStringLiteral("marva_xlsx")));
    QVERIFY(!mapped("libxlsxwriter"));
    QVERIFY(program.signIn(QStringLiteral("admin"), QStringLiteral("admin123")));
    QTRY_COMPARE_WITH_TIMEOUT(program.router()->currentLocation(), QStringLiteral("/"), 10000);
    QVERIFY(program.session->isSignedIn());

    LayoutScreen *shell = program.shell();
    QVERIFY(shell);
    QVERIFY(shell->isVisible());
    QCOMPARE(shell->title()->text(), QStringLiteral("OXA"));
    QTRY_VERIFY(shell->empresaLoaded());
    // The demo company is a restaurant with the quick sale switched on.
    QVERIFY(shell->isRestaurant());
    QVERIFY(shell->posButton()->isVisible());
    QVERIFY(shell->quickSaleButton()->isVisible());

    shell->openDrawer();
    QCOMPARE(sectionTitles(shell->drawer()),
        QStringList({ "Punto de Venta", "Reportes", "Negocio Inteligente", "RRHH", "Contabilidad", "Configuración" }));
    QStringList labels;
    for (MenuRow *row : shell->drawer()->findChildren<MenuRow *>())
        labels << row->label();
    QVERIFY(labels.contains(QStringLiteral("Dashboard")));
    QVERIFY(labels.contains(QStringLiteral("Cocina")));
    QVERIFY(labels.contains(QStringLiteral("Cerrar sesión")));
    QVERIFY(!labels.contains(QStringLiteral("Administrar Tenants (Master)")));
    auto *user = shell->drawer()->findChild<QLabel *>(QStringLiteral("drawerUser"));
    QVERIFY(user && user->text().startsWith(QStringLiteral("Usuario: ")) && user->text().size() > 9);
    shell->closeDrawer();

    // A theme change restyles the window and keeps the page that is shown.
    const QColor lightWindow = QApplication::palette().color(QPalette::Window);
    QTest::mouseClick(shell->themeButton(), Qt::LeftButton);
    QVERIFY(program.launched->theme()->isDark());
    QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < lightWindow.lightness());
    QCOMPARE(program.shell(), shell);
    QCOMPARE(program.router()->currentLocation(), QStringLiteral("/"));
}

void TestAppLaunch::signingInAsksForEachThingOnce()
{
    // From "Entrar" to the filled home screen: the sign-in, its context and
    // the colours, then the home's register, flows and summary and the
    // company the shell and the home both show, each asked for once.
    Program program(true);
    QTRY_COMPARE(program.router()->currentLocation(), QStringLiteral("/login?reason=unauthorized"));
    program.backend.clearRequests();
    QVERIFY(program.signIn(QStringLiteral("admin"), QStringLiteral("admin123")));
    QTRY_COMPARE_WITH_TIMEOUT(program.router()->currentLocation(), QStringLiteral("/"), 10000);
    const auto home = [&program]() -> InicioScreen * {
        LayoutScreen *shell = program.shell();
        return shell ? qobject_cast<InicioScreen *>(shell->screen()) : nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(home() && home()->resumen() && !home()->resumenLoading() && !home()->cajaLoading()
            && !home()->actividad().isEmpty() && program.shell()->empresaLoaded(),
        10000);
    // The demo company is a restaurant: the activity came from the shell's record.
    QCOMPARE(home()->actividad().toLower(), QStringLiteral("restaurante"));
    const std::vector<std::pair<std::string, std::string>> once = { { "POST", "/api/login" },
        { "GET", "/api/auth/context" }, { "GET", "/api/colores" }, { "GET", "/api/empresa" }, { "GET", "/api/cajas" },
        { "GET", "/api/flujo-caja" }, { "GET", "/api/dashboard/resumen" } };
    for (const auto &[method, path] : once)
        QVERIFY2(program.requestsTo(method, path) == 1,
            qPrintable(QStringLiteral("%1 %2: %3 requests")
                           .arg(QString::fromStdString(method), QString::fromStdString(path))
                           .arg(program.requestsTo(method, path))));
}

void TestAppLaunch::administratorMeetsTheTourFirst()
{
    Program program(false);
    QTRY_COMPARE(program.router()->currentLocation(), QStringLiteral("/login?reason=unauthorized"));
    QVERIFY(program.signIn(QStringLiteral("admin"), QStringLiteral("admin123")));
    QTRY_COMPARE_WITH_TIMEOUT(program.router()->currentLocation(), QStringLiteral("/configuracion/tour-marva"), 10000);
    QVERIFY(program.shell());
}

void TestAppLaunch::opensTheAskedPageOnceSignedIn()
{
    Program program(true, QStringLiteral("/ventas/factura/1"));
    // Signed out, the page waits behind the login.
    QTRY_COMPARE(program.router()->currentLocation(), QStringLiteral("/login?reason=unauthorized"));
    QVERIFY(program.signIn(QStringLiteral("admin"), QStringLiteral("admin123")));
    QTRY_COMPARE_WITH_TIMEOUT(program.router()->currentLocation(), QStringLiteral("/ventas/factura/1"), 10000);
    QVERIFY(program.shell());

    // Only once: going home afterwards stays home.
    // A second redirect would start inside the change to "/", before the
    // home shell's company request comes back.
    QSignalSpy changes(program.router(), &Router::locationChanged);
    runTask(program.router()->go(QStringLiteral("/")));
    QTRY_VERIFY(program.shell() && program.shell()->empresaLoaded());
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().toString(), QStringLiteral("/"));
    QCOMPARE(program.router()->currentLocation(), QStringLiteral("/"));
}

void TestAppLaunch::lettersPushedFromTheInvoiceGoBackToItAsItWas()
{
    Program program(true, QStringLiteral("/ventas/factura/1"));
    QTRY_COMPARE(program.router()->currentLocation(), QStringLiteral("/login?reason=unauthorized"));
    QVERIFY(program.signIn(QStringLiteral("admin"), QStringLiteral("admin123")));
    QTRY_COMPARE_WITH_TIMEOUT(program.router()->currentLocation(), QStringLiteral("/ventas/factura/1"), 10000);
    QWidget *invoicePage = program.router()->currentPage();
    auto *factura = qobject_cast<FacturaScreen *>(program.shell()->screen());
    QVERIFY(factura);
    QTRY_VERIFY_WITH_TIMEOUT(factura->isLoaded(), 10000);
    QTRY_VERIFY(!factura->pdfPreview()->pdf().isEmpty());
    // The letter documents read the sale themselves; the view itself loads
    // and redraws only when it is built or told to reload.
    QSignalSpy redrawn(factura, &FacturaScreen::previewsUpdated);

    const auto runAction = [factura](const QString &label) {
        for (const FacturaActionItem &item : factura->actionItems()) {
            if (item.label == label) {
                item.run();
                return true;
            }
        }
        return false;
    };
    const auto letterOnTop = [&program]() -> CartaPdfScreen * {
        LayoutScreen *shell = program.shell();
        return shell ? qobject_cast<CartaPdfScreen *>(shell->screen()) : nullptr;
    };

    struct Case {
        QString action;
        QString location;
        bool byArrow; // the app bar's arrow, else Escape
    };
    const QList<Case> cases {
        { QStringLiteral("Cotización (PDF carta)"), QStringLiteral("/ventas/cotizacion/pdf/1"), false },
        { QStringLiteral("Imprimir carta (PDF carta)"), QStringLiteral("/ventas/factura/carta/1"), true },
    };
    for (const Case &c : cases) {
        QVERIFY2(runAction(c.action), qPrintable(c.action));
        QTRY_COMPARE(program.router()->currentLocation(), c.location);
        QCOMPARE(program.router()->depth(), 2);
        CartaPdfScreen *letter = letterOnTop();
        QVERIFY(letter);
        QVERIFY(letter->backButton()->isVisible());
        if (c.byArrow)
            QTest::mouseClick(letter->backButton(), Qt::LeftButton);
        else
            QTest::keyClick(letter, Qt::Key_Escape);
        QCOMPARE(program.router()->currentLocation(), QStringLiteral("/ventas/factura/1"));
        QCOMPARE(program.router()->currentPage(), invoicePage);
        QCOMPARE(program.shell()->screen(), factura);
        QVERIFY(factura->isVisible());
        QVERIFY(factura->isLoaded());
    }
    // Shown again, never loaded again.
    QTest::qWait(50);
    QCOMPARE(redrawn.count(), 0);
}

void TestAppLaunch::registrationLeadsBackToTheLogin()
{
    Program program(true);
    QTRY_COMPARE(program.router()->currentLocation(), QStringLiteral("/login?reason=unauthorized"));
    QWidget *login = program.router()->currentPage();
    auto *user = login->findChild<QLineEdit *>(QStringLiteral("usuarioField"));
    QTest::keyClicks(user, QStringLiteral("maria"));
    login->findChild<QPushButton *>(QStringLiteral("registrarButton"))->click();
    QTRY_COMPARE(program.router()->currentLocation(), QStringLiteral("/registro-empresa"));

    QWidget *registration = program.router()->currentPage();
    QCOMPARE(registration->metaObject()->className(), "SelfRegistrationScreen");
    auto *cancel = registration->findChild<QPushButton *>(QStringLiteral("cancelButton"));
    QVERIFY(cancel && cancel->isVisible());
    // The introduction has no way back of its own: Escape returns to the login as it was.
    QTest::keyClick(registration, Qt::Key_Escape);
    QCOMPARE(program.router()->currentPage(), login);
    QCOMPARE(user->text(), QStringLiteral("maria"));
}

void TestAppLaunch::loadsTheTrustedRootsOnceTheSignInIsTyped()
{
    resetBundledRootCaForTests();
    runTask(initBundledRootCa());
    Program program(true);
    QTRY_VERIFY(program.router()->currentPage() && program.router()->currentPage()->objectName() == "loginScreen");
    QWidget *login = program.router()->currentPage();
    QVERIFY(QTest::qWaitForWindowExposed(login->window()));
    QCoreApplication::processEvents();
    QVERIFY(!bundledRootLoadStarted()); // painted, and nothing asked for them

    QTest::keyClicks(login->findChild<QLineEdit *>(QStringLiteral("usuarioField")), QStringLiteral("a"));
    QVERIFY(bundledRootLoadStarted());
    QVERIFY(runTask(bundledRootContext()));
    program.launched.reset();
    resetBundledRootCaForTests();
}

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestAppLaunch)
#include "test_app_launch.moc"

// The self-registration wizard: its rules by tables, then the screen driven
// as a user would over scripted replies of the fake backend and a scripted
// verification window, and once from the login button to the new
// company's first sign-in.
#include "core/auth_service.h"
#include "core/clock.h"
#include "core/run_task.h"
#include "core/theme_notifier.h"
#include "data/api_error.h"
#include "screens/login/login_screen.h"
#include "screens/registro/self_registration_screen.h"
#include "services/desktop_sms_bridge_service.h"
#include "services/sms_attempt_limiter_service.h"
#include "support/fake_web_view.h"
#include "support/testbed.h"
#include "ui/busy_indicator.h"
#include "ui/frames/app_bar.h"
#include "ui/router.h"
#include "ui/style_roles.h"
#include "ui/theme.h"
#include "ui/toast_service.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// Two suites: one feeds table rows straight to the rule functions, the other drives the real
// screen. Each screen test builds its own Wizard, presses and types as a user, lets the fake
// backend answer and posts messages from the fake verification page. It then reads the outcome
// from the step, the message shown, the requests sent and the prefs. The helpers toEmail, toPhone,
// toWindow and toCaptcha each start from the introduction, and they rely on replies scripted
// beforehand. The metatype declaration lets an exception_ptr be a column of a test table.
Q_DECLARE_METATYPE(std::exception_ptr)

using namespace std::chrono_literals;
using namespace self_registration;

namespace {

// Builds the error of a request that was answered with a failing status. A null body gives a null
// Json, as when a gateway answers with nothing readable. The status is put both in the response
// data and in the sentence, so a 500 reads "… el estado HTTP 500.", the text that
// wordsAFailedRequest expects when the body offers nothing better.
std::exception_ptr httpFailure(int status, const char *body)
{
    HttpResponseData data;
    data.status = status;
    data.body = body ? Json::parse(body) : Json();
    return std::make_exception_ptr(HttpError(HttpErrorKind::BadResponse, QStringLiteral("POST"),
        QStringLiteral("http://x/api/public/self-register"),
        QStringLiteral("El servidor respondió con el estado HTTP %1.").arg(status), data));
}

// Given to every wizard as the address of the verification page; walksTheWholeRoad reads the phone
// number back from the query added to it.
const QString pageUrl = QStringLiteral("https://verificar.example.hn/firebase_sms_bridge.html");

// The program in small: the fake backend, the login and the wizard behind a
// router in a window that shows the messages, and a verification window
// platform that the test scripts.
struct Wizard : Testbed {
    // The login's builder hands out a raw pointer to this notifier, so it has to outlive the
    // router and the pages the router builds.
    std::unique_ptr<ThemeNotifier> theme;
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<FakeWebViewPlatform> platform = std::make_shared<FakeWebViewPlatform>();
    // One hand-driven timer behind every timer the bridge asks for. No polling happens as time
    // passes: a test calls poll->fire() to make the bridge look at the page once.
    std::shared_ptr<ManualRepeatingTimer> poll = std::make_shared<ManualRepeatingTimer>();
    // Uses platform and poll in its initializer, so both must stay declared above it. The factory
    // copies the shared pointer, which keeps the timer alive as long as the bridge may ask for it.
    std::shared_ptr<DesktopSmsBridgeService> bridge = std::make_shared<DesktopSmsBridgeService>(
        platform, [poll = poll] { return std::make_unique<SharedManualTimer>(poll); });
    // Time stands still at noon, local time, until a test calls set. That makes the hour of the
    // SMS allowance and the form's opening time exact values instead of near ones.
    std::shared_ptr<FixedClock> clock
        = std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::LocalTime).toUTC());

    // With openWizard false the program stays on the login, for the test that enters through its
    // button. The time-out test passes a short receiveTimeout, so that it need not wait the usual
    // five seconds.
    explicit Wizard(Data data = Data::None, std::chrono::milliseconds receiveTimeout = 5s, bool openWizard = true)
    {
        start(data, receiveTimeout);
        theme = std::make_unique<ThemeNotifier>(prefs);
        router = std::make_unique<Router>(session.get(), prefs);
        QList<Route> routes;
        Route login;
        login.pattern = QStringLiteral("/login");
        login.guard = RouteGuard::none();
        login.shell = false;
        login.builder = [this](const RouteState &, PageContext &ctx) {
            return new LoginScreen(ctx.session, ctx.router, theme.get(), ctx.prefs);
        };
        // A copy of the login route, so it keeps the open guard and the missing shell; the pattern
        // and the builder are what change. The home route below is made the same way.
        Route wizard = login;
        wizard.pattern = QStringLiteral("/registro-empresa");
        // The screen gets the same bridge and clock that the test holds. That is how a test can
        // ask the bridge for its active session or move the time under a screen already open.
        wizard.builder = [this](const RouteState &, PageContext &ctx) {
            SelfRegistrationDeps deps;
            deps.router = ctx.router;
            deps.prefs = ctx.prefs;
            deps.bridge = bridge;
            deps.sms.pageUrl = pageUrl;
            deps.clock = clock;
            return new SelfRegistrationScreen(std::move(deps));
        };
        Route home = login;
        home.pattern = QStringLiteral("/");
        // A plain label gives "/" a page without building the real one.
        home.builder = [](const RouteState &, PageContext &) { return new QLabel(QStringLiteral("Inicio")); };
        router->setRoutes({ login, wizard, home });

        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window->resize(800, 600);
        // The host is held by the toast service, outside this object, so the destructor has to
        // take it back before the window dies.
        ToastService::setMessengerHost(window.get());
        // Visibility and focus checks need a shown window: isVisible() is false for any widget
        // whose ancestors are not shown.
        window->show();
        // The login goes to the bottom of the stack and the wizard is pushed on top. "Cancelar"
        // can then return to that login with a depth of 1.
        runTask(router->go(QStringLiteral("/login")));
        if (openWizard)
            runTask(router->push(QStringLiteral("/registro-empresa")));
    }

    // The order matters: first the toast service lets go of the window, then the window goes with
    // the router's view inside it, and last the router. The theme, the bridge and the testbed are
    // still alive while the pages are destroyed.
    ~Wizard()
    {
        ToastService::setMessengerHost(nullptr);
        window.reset();
        router.reset();
    }

    // Null when the current page is not the wizard, which tests use to see that it has opened.
    SelfRegistrationScreen *screen() const { return qobject_cast<SelfRegistrationScreen *>(router->currentPage()); }
    // Searches the current page alone, by object name and type, and gives null when there is no
    // match. The name "passwordField" exists on both the login and the wizard, so what it finds
    // depends on where the router stands.
    template<typename T> T *child(const char *name) const
    {
        QWidget *page = router->currentPage();
        return page ? page->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    // Sends a real mouse click, so a disabled button ignores it; sendsOneRequestPerPress depends
    // on that. A missing button fails the test, but QVERIFY2 returns from this helper only and the
    // caller goes on.
    void click(const char *name) const
    {
        auto *button = child<QPushButton>(name);
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Replaces what the field held. An empty text therefore leaves it empty, as the first address
    // in checksTheInputBeforeAnyRequest needs.
    void type(const char *name, const QString &text) const
    {
        auto *field = child<QLineEdit>(name);
        QVERIFY2(field, name);
        field->clear();
        // As typed, one key at a time (accented letters included).
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Empty when no message is shown, so a comparison with a text fails plainly instead of reading
    // a missing value.
    QString toast() const
    {
        const auto shown = ToastService::current();
        return shown ? shown->text : QString();
    }
    // The body of the latest POST to the path. With no such request, or a body that is not JSON,
    // it is a null Json, and the comparison fails without a crash.
    Json body(const std::string &path) const
    {
        const auto sent = backend.requestsTo("POST", path);
        return sent.empty() ? Json() : sent.back().json().value_or(Json());
    }

    // --- the road, over scripted replies -------------------------------------
    void scriptTheRoad()
    {
        // The good answer of each step. A test that needs another one scripts the same path after
        // this call, and the later script takes its place. The tokens ev-1 and pv-1 and the domain
        // acme-hn are found again at the end of the road, in the registration request and in the
        // prefs.
        reply("POST", "/api/public/email-verify/send", 200, j(R"({"message": "Código enviado."})"));
        reply("POST", "/api/public/email-verify/confirm", 200, j(R"({"verified": true, "verified_token": "ev-1"})"));
        reply("POST", "/api/public/phone-verify/check", 200, j(R"({"available": true})"));
        reply("POST", "/api/public/phone-verify/firebase", 200, j(R"({"phone_verified_token": "pv-1"})"));
        reply("POST", "/api/public/self-register", 201,
            j(R"({"message": "Empresa registrada correctamente.", "tenant": {"domain": "acme-hn"}})"));
    }
    void toEmail() const { click("skipButton"); }
    void toPhone() const
    {
        toEmail();
        type("emailField", QStringLiteral(" Ana@Correo.HN "));
        click("sendEmailButton");
        // The reply arrives through the event loop, so the step has to be waited for; a plain
        // QCOMPARE right after the click would still see the old step.
        QTRY_COMPARE(screen()->step(), WizardStep::emailCode);
        type("emailCodeField", QStringLiteral("123456"));
        click("verifyEmailButton");
        QTRY_COMPARE(screen()->step(), WizardStep::phoneInput);
    }
    // Returns the page opened last, so that the test can speak for it. The number must fit the
    // country selected, Honduras at the start, or no window opens.
    FakeWebPage *toWindow(const QString &number = QStringLiteral("9999-8888")) const
    {
        toPhone();
        type("phoneField", number);
        click("sendSmsButton");
        // On failure QTRY_COMPARE runs a bare return, which does not compile in a function that
        // returns a pointer. The lambda returns nothing and so can hold it; after a failure the
        // helper still goes on to its own return.
        [&] { QTRY_COMPARE(screen()->step(), WizardStep::phoneCode); }();
        return platform->last();
    }
    // Posts "code_sent" before the token, so this road uses up one of the three SMS of the hour.
    // Tests that open more windows afterwards must count it.
    void toCaptcha() const
    {
        FakeWebPage *page = toWindow();
        QVERIFY(page);
        page->post(QStringLiteral(R"({"type": "firebase_sms_status", "status": "code_sent"})"));
        page->post(QStringLiteral(R"({"type": "firebase_sms_token", "token": "id-token-1"})"));
        QTRY_COMPARE(screen()->step(), WizardStep::captcha);
    }
    // The sum is checked on the spot, with no request, so the step can be compared without
    // waiting.
    void answerCaptcha() const
    {
        type("captchaField", QString::number(screen()->captchaA() + screen()->captchaB()));
        click("captchaButton");
        QCOMPARE(screen()->step(), WizardStep::form);
    }
    // The names carry blanks at their ends, which must be gone from the request. The password
    // starts with a blank, which must stay, since it is part of what the user chose.
    void fillForm() const
    {
        type("companyField", QStringLiteral("  Acme Honduras "));
        type("adminField", QStringLiteral(" Ana Cruz "));
        type("passwordField", QStringLiteral(" Secreta#2024"));
    }
};

} // namespace

// Calls the rule functions directly, with no window and no backend. Qt Test pairs each slot with
// the one of the same name ending in _data and runs it once for each row, so the two names must
// change together.
class TestSelfRegistrationRules : public QObject {
    Q_OBJECT

private slots:
    void checksTheAntiBotAnswer_data();
    void checksTheAntiBotAnswer();
    void drawsBothNumbersFromOneToTwenty();
    void checksTheFormFields_data();
    void checksTheFormFields();
    void buildsTheE164Number_data();
    void buildsTheE164Number();
    void readsTheAvailability_data();
    void readsTheAvailability();
    void wordsTheWaitForTheNextSms_data();
    void wordsTheWaitForTheNextSms();
    void wordsAFailedRequest_data();
    void wordsAFailedRequest();
    void tellsWhichFailuresLeaveTheOutcomeUnknown_data();
    void tellsWhichFailuresLeaveTheOutcomeUnknown();
    void sendsNoneForAnEmptyToken();
};

void TestSelfRegistrationRules::checksTheAntiBotAnswer_data()
{
    QTest::addColumn<QString>("answer");
    // The verdict travels as an int, which Qt Test can store and print without the enum being made
    // known to the meta-type system. All rows are judged against 3 + 4, so 7 is the right answer.
    QTest::addColumn<int>("verdict");
    QTest::newRow("right") << "7" << int(CaptchaVerdict::right);
    QTest::newRow("with a leading zero") << "07" << int(CaptchaVerdict::right);
    QTest::newRow("with blanks") << " 7 " << int(CaptchaVerdict::right);
    QTest::newRow("wrong") << "8" << int(CaptchaVerdict::wrong);
    // The whole text has to be a number; reading just its leading digits would accept this one.
    QTest::newRow("not a number") << "7a" << int(CaptchaVerdict::wrong);
    // Empty is a verdict apart from wrong because the screen answers it differently: it asks for
    // an answer instead of saying that the one given is incorrect.
    QTest::newRow("empty") << "" << int(CaptchaVerdict::empty);
    QTest::newRow("blank") << "   " << int(CaptchaVerdict::empty);
}

void TestSelfRegistrationRules::checksTheAntiBotAnswer()
{
    QFETCH(QString, answer);
    QFETCH(int, verdict);
    QCOMPARE(int(checkCaptcha(answer, 3, 4)), verdict);
}

void TestSelfRegistrationRules::drawsBothNumbersFromOneToTwenty()
{
    // Collects the distinct numbers drawn. With even chances, the odds that 2000 draws miss one of
    // the twenty are far below one in a billion, so a failure here points to the range and not to
    // bad luck.
    QSet<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int n = captchaNumber();
        QVERIFY2(n >= 1 && n <= 20, qPrintable(QString::number(n)));
        seen.insert(n);
    }
    // The loop proves that nothing falls outside 1 to 20; this proves that every number in it,
    // both ends included, can come up.
    QCOMPARE(seen.size(), 20);
}

void TestSelfRegistrationRules::checksTheFormFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nameError");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("passwordError");
    const QString badName = QStringLiteral("Ingresa un nombre válido");
    const QString shortPassword = QStringLiteral("Mínimo 10 caracteres");
    // Each row sits at an edge of both rules. Here the name has six characters but two once
    // trimmed, one short of the three needed, and the password has nine of the ten.
    QTest::newRow("two letters among blanks; nine characters") << "  ab  " << badName << "123456789" << shortPassword;
    QTest::newRow("three letters; exactly ten characters") << "abc"
                                                           << ""
                                                           << "abcdefghij"
                                                           << "";
    // Six blanks and four letters make ten characters, so the password passes: unlike a name, it
    // is not trimmed before it is counted.
    QTest::newRow("empty; blanks count in a password") << "" << badName << "      abcd"
                                                       << "";
    // Guards against counting bytes. In UTF-8 each ñ takes two, so a byte count would take this
    // short password for one of more than ten.
    QTest::newRow("accented letters count once") << "Añé"
                                                 << ""
                                                 << "ñññññññññ" << shortPassword;
}

void TestSelfRegistrationRules::checksTheFormFields()
{
    QFETCH(QString, name);
    QFETCH(QString, nameError);
    QFETCH(QString, password);
    QFETCH(QString, passwordError);
    // The namespace has to be written out, because the local variable nameError hides the function
    // of the same name. No error becomes an empty text, so an empty column means that the value is
    // accepted.
    QCOMPARE(self_registration::nameError(name).value_or(QString()), nameError);
    QCOMPARE(self_registration::passwordError(password).value_or(QString()), passwordError);
}

void TestSelfRegistrationRules::buildsTheE164Number_data()
{
    QTest::addColumn<QString>("iso");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("e164"); // empty: none
    // The result is the dial code followed by the digits alone: +504 and 99998888. The next two
    // rows show that a hyphen and blanks, between the digits or around them, change nothing.
    QTest::newRow("Honduras, plain") << "HN"
                                     << "99998888"
                                     << "+50499998888";
    QTest::newRow("Honduras, with a hyphen") << "HN"
                                             << "9999-8888"
                                             << "+50499998888";
    QTest::newRow("Honduras, with a blank") << "HN"
                                            << " 9999 8888 "
                                            << "+50499998888";
    // One digit too few, and in the next row one too many: the length must match the country's
    // exactly, and punctuation does not count towards it.
    QTest::newRow("Honduras, seven digits") << "HN"
                                            << "9999-888"
                                            << "";
    QTest::newRow("Honduras, nine digits") << "HN"
                                           << "9999-88881"
                                           << "";
    QTest::newRow("United States, ten digits") << "US"
                                               << "201-555-0123"
                                               << "+12015550123";
    // The same digits that make a Honduran number are refused here, so the length is judged by the
    // country chosen and not by one common rule.
    QTest::newRow("United States, eight digits") << "US"
                                                 << "9999 8888"
                                                 << "";
    QTest::newRow("Belize, seven digits") << "BZ"
                                          << "622 1234"
                                          << "+5016221234";
    QTest::newRow("Panama") << "PA"
                            << "6123-4567"
                            << "+50761234567";
    QTest::newRow("nothing typed") << "GT"
                                   << ""
                                   << "";
}

void TestSelfRegistrationRules::buildsTheE164Number()
{
    QFETCH(QString, iso);
    QFETCH(QString, typed);
    QFETCH(QString, e164);
    // The search takes its start from one call and its end from another, which works only because
    // phoneCountries() gives the same list each time.
    const auto country = std::find_if(phoneCountries().begin(), phoneCountries().end(),
        [&](const PhoneCountryOption &c) { return c.isoCode == iso; });
    // Has to come before the iterator is read: a code missing from the list would otherwise be
    // read past the end.
    QVERIFY(country != phoneCountries().end());
    QCOMPARE(buildPhoneE164(*country, typed).value_or(QString()), e164);
    // The sentence names the country and its count of digits, so it is compared for the refused
    // Honduran rows alone, those of seven and nine digits.
    if (e164.isEmpty() && iso == QLatin1String("HN"))
        QCOMPARE(phoneFormatError(*country), QStringLiteral("Ingresa 8 dígitos para Honduras."));
}

void TestSelfRegistrationRules::readsTheAvailability_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("refusal"); // empty: available
    const QString taken = QStringLiteral(
        "Este número de teléfono ya está registrado con una empresa. Puedes solicitar apoyo a nuestro equipo técnico.");
    QTest::newRow("available") << R"({"available": true})"
                               << "";
    // Only the JSON value true means available. The text "true" and the number 1 are refusals, so
    // a reply of an unexpected shape stops the registration instead of letting a taken number
    // through.
    QTest::newRow("the text true") << R"({"available": "true"})" << taken;
    QTest::newRow("the number 1") << R"({"available": 1})" << taken;
    QTest::newRow("taken, in the backend's words") << R"({"available": false, "message": "Ya existe"})"
                                                   << "Ya existe";
    // A reply that says nothing counts as a refusal too, with the wizard's own sentence because
    // the backend gave none.
    QTest::newRow("no answer") << R"({})" << taken;
}

void TestSelfRegistrationRules::readsTheAvailability()
{
    QFETCH(QString, reply);
    QFETCH(QString, refusal);
    QCOMPARE(availabilityRefusal(Json::parse(reply.toStdString())).value_or(QString()), refusal);
}

void TestSelfRegistrationRules::wordsTheWaitForTheNextSms_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("middle");
    // Less than a minute is told as 1 min, so the user does not read a wait of zero.
    QTest::newRow("under a minute") << 40 << "Intenta de nuevo en 1 min";
    // 30 × 60 + 59 is 1859 seconds and reads as 30 min: from a minute up, the seconds left over
    // are dropped and not rounded up.
    QTest::newRow("minutes") << 30 * 60 + 59 << "Intenta de nuevo en 30 min";
    // A full hour drops the part with the minutes; 3900 seconds, in the next row, have five to
    // tell and read "1 h 5 min".
    QTest::newRow("an hour") << 3600 << "Intenta de nuevo en 1 h";
    QTest::newRow("an hour and minutes") << 3600 + 5 * 60 << "Intenta de nuevo en 1 h 5 min";
}

void TestSelfRegistrationRules::wordsTheWaitForTheNextSms()
{
    QFETCH(int, seconds);
    QFETCH(QString, middle);
    QCOMPARE(supportWaitMessage(std::chrono::seconds(seconds)),
        QStringLiteral("Por seguridad solo permitimos 3 SMS por hora durante el registro. ") + middle
            + QStringLiteral(" o contacta al equipo de soporte de Velto OXA."));
}

void TestSelfRegistrationRules::wordsAFailedRequest_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("text");
    // The message wins over the list of errors by field when the body has both.
    QTest::newRow("the backend's message")
        << httpFailure(422, R"({"message": "El correo ya está registrado.", "errors": {"email": ["x"]}})")
        << "El correo ya está registrado.";
    // A message that is not a text is still shown, turned into one, instead of being passed over
    // for the fallback.
    QTest::newRow("a message that is a number") << httpFailure(429, R"({"message": 42})") << "42";
    // An object without a message gives the caller's fallback. A body that is no object, in the
    // next row, gives the error's own sentence with the status instead.
    QTest::newRow("an object without a message") << httpFailure(422, R"({"errors": {"email": ["x"]}})") << "Respaldo.";
    QTest::newRow("a body that is no object")
        << httpFailure(500, R"("Internal Server Error")") << "El servidor respondió con el estado HTTP 500.";
    // The technical text of the failure is not shown to the user; the common sentence for
    // connection failures takes its place.
    QTest::newRow("a failed connection") << std::make_exception_ptr(HttpError(HttpErrorKind::ConnectionError,
        QStringLiteral("POST"), QString(), QStringLiteral("SocketException: Connection refused"), std::nullopt,
        QStringLiteral("refused"))) << api_error_text::connection;
    QTest::newRow("a failure of ours") << std::make_exception_ptr(PlainError(QStringLiteral("Sin ventana")))
                                       << "Sin ventana";
    // The prefix "Exception: " is taken off the start once. What remains contains the same
    // characters inside "FormatException: ", and they must stay.
    QTest::newRow("only the first Exception: goes")
        << std::make_exception_ptr(std::runtime_error("Exception: FormatException: x")) << "FormatException: x";
    // An error with no words would show an empty message, so the fallback is used here as well.
    QTest::newRow("nothing left") << std::make_exception_ptr(PlainError(QString())) << "Respaldo.";
}

void TestSelfRegistrationRules::wordsAFailedRequest()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, text);
    QCOMPARE(requestErrorText(error, QStringLiteral("Respaldo.")), text);
}

void TestSelfRegistrationRules::tellsWhichFailuresLeaveTheOutcomeUnknown_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<bool>("unknown");
    // Makes an error with no response at all, so the verdict has to come from the kind, the detail
    // and the mark of what was never sent.
    const auto kind = [](HttpErrorKind k, const QString &detail = QString()) {
        return std::make_exception_ptr(
            HttpError(k, QStringLiteral("POST"), QString(), QStringLiteral("x"), std::nullopt, detail));
    };
    QTest::newRow("no answer in time") << kind(HttpErrorKind::ReceiveTimeout) << true;
    QTest::newRow("sending stalled") << kind(HttpErrorKind::SendTimeout) << true;
    // The limit may pass as the request leaves: it may have arrived.
    QTest::newRow("connecting took too long") << kind(HttpErrorKind::ConnectionTimeout) << true;
    // The same kind as the dropped connection in the next row, with the opposite verdict. This one
    // is marked as never sent, so the backend cannot have acted on it and trying again is
    // harmless.
    QTest::newRow("connection refused") << std::make_exception_ptr(HttpError(HttpErrorKind::ConnectionError,
        QStringLiteral("POST"), QString(), QStringLiteral("x"), std::nullopt, QStringLiteral("Connection refused"))
                                                                       .markNeverSent())
                                        << false;
    QTest::newRow("connection dropped") << kind(HttpErrorKind::ConnectionError, QStringLiteral("Remote host closed"))
                                        << true;
    QTest::newRow("a gateway's 504") << httpFailure(504, nullptr) << true;
    // A 422 is a definite answer: the backend read the request and declined it. The 500 in the
    // next row is not one, since the server may have failed after doing part of the work.
    QTest::newRow("a refusal") << httpFailure(422, R"({"message": "No"})") << false;
    QTest::newRow("a server error") << httpFailure(500, nullptr) << true;
    // Raised on the way, reading the answer among others.
    QTest::newRow("a failure after sending") << std::make_exception_ptr(PlainError(QStringLiteral("x"))) << true;
}

void TestSelfRegistrationRules::tellsWhichFailuresLeaveTheOutcomeUnknown()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(bool, unknown);
    QCOMPARE(isUnknownOutcome(error), unknown);
}

void TestSelfRegistrationRules::sendsNoneForAnEmptyToken()
{
    // The phone token is left empty on purpose. It has to become a missing value and not an empty
    // text, while the e-mail token, which is set, goes through as it is.
    RegistrationInput input;
    input.companyName = QStringLiteral(" Acme ");
    input.adminName = QStringLiteral(" Ana ");
    input.password = QStringLiteral(" clave con blancos ");
    input.emailToken = QStringLiteral("ev-1");
    const RegisterCompanyRequest request = registrationRequest(input);
    QCOMPARE(request.companyName, QStringLiteral("Acme"));
    QCOMPARE(request.adminName, QStringLiteral("Ana"));
    // Compared with the input itself, blanks at both ends included; the names above are trimmed,
    // the password is not.
    QCOMPARE(request.adminPassword, input.password);
    QCOMPARE(request.emailVerifiedToken.value_or(QStringLiteral("<none>")), QStringLiteral("ev-1"));
    QVERIFY(!request.phoneVerifiedToken);
}

// Every test builds a fresh Wizard, so the step, the prefs, the scripts and the clock do not carry
// over. The toast service and the application's palette are shared by the whole process, and the
// tests that touch them have to leave them as they were.
class TestSelfRegistrationScreen : public QObject {
    Q_OBJECT

private slots:
    // The current message outlives a test. Without this, one left by an earlier test could satisfy
    // a comparison in the next before the screen has said anything.
    void init() { ToastService::dismiss(); }

    void opensOnTheIntroduction();
    void readsInEitherTheme();
    void walksTheWholeRoad();
    void checksTheInputBeforeAnyRequest();
    void sendsOneRequestPerPress();
    void tellsAnUnknownOutcomeAfterATimeOut();
    void goesBackByTheRules();
    void refusesAFourthSmsWithinTheHour();
    void waitsWhenTheWindowIsClosedByHand();
    void tellsARefusedWindowToken();
    void keepsTheFormWhenTheRegistrationIsRefused();
    void goesToTheLoginWithoutATenantInTheReply();
    void closesTheWindowWhenTheWizardCloses();
    void registersFromTheLoginAndSignsInToTheNewCompany();
};

void TestSelfRegistrationScreen::opensOnTheIntroduction()
{
    Wizard w;
    SelfRegistrationScreen *screen = w.screen();
    QVERIFY(screen);
    QCOMPARE(screen->step(), WizardStep::onboarding);
    QVERIFY(screen->appBar()->isHidden());
    QCOMPARE(w.child<QLabel>("slideCounter")->text(), QStringLiteral("1 / 4"));
    QVERIFY(w.child<QPushButton>("skipButton")->isVisible());
    // The keyboard starts on the way forward, not on "Cancelar" or the slides.
    QTRY_COMPARE(QApplication::focusWidget(), w.child<QPushButton>("nextButton"));
    w.click("skipButton");
    QCOMPARE(screen->step(), WizardStep::emailInput);
    QVERIFY(screen->appBar()->isVisible());
    QCOMPARE(screen->appBar()->title(), QStringLiteral("Verificar correo"));

    // A second wizard, because the first has already left the introduction by "skipButton"; this
    // one reads all four slides with "nextButton".
    Wizard again;
    for (const QString &next : { QStringLiteral("2 / 4"), QStringLiteral("3 / 4"), QStringLiteral("4 / 4") }) {
        QCOMPARE(again.child<QPushButton>("nextButton")->text(), QStringLiteral("Siguiente"));
        again.click("nextButton");
        QCOMPARE(again.child<QLabel>("slideCounter")->text(), next);
    }
    // On the last slide skipping and going on would lead to the same place, so one button is left,
    // with a text that says what comes next.
    QVERIFY(again.child<QPushButton>("skipButton")->isHidden());
    QCOMPARE(again.child<QPushButton>("nextButton")->text(), QStringLiteral("Comenzar registro"));
    again.click("nextButton");
    QCOMPARE(again.screen()->step(), WizardStep::emailInput);

    // "Cancelar" leads back to the login as it was left.
    Wizard third;
    third.click("cancelButton");
    QTRY_COMPARE(third.router->currentLocation(), QStringLiteral("/login"));
    // A depth of 1 shows that the wizard was taken off the stack and that no second login was put
    // on top of the first.
    QCOMPARE(third.router->depth(), 1);
}

void TestSelfRegistrationScreen::readsInEitherTheme()
{
    // The introduction and the steps take the theme's page and inks: dark in
    // the dark theme (it was a white page with dark texts there), and a
    // change of theme reaches the texts drawn by role.
    const QPalette before = QApplication::palette();
    style_roles::followThemeChanges();
    theme::Colors colors { QColor::fromRgba(theme_defaults::primary), QColor::fromRgba(theme_defaults::secondary),
        QColor::fromRgba(theme_defaults::tertiary), true };
    const QPalette dark = theme::paletteFor(colors);
    // Set before the wizard is built, so the first half checks a screen born in the dark theme and
    // the second half one that changes while it is open.
    QApplication::setPalette(dark);
    {
        Wizard w;
        auto *view = w.child<QWidget>("onboardingView");
        QVERIFY(view);
        QTRY_VERIFY(view->isVisible());
        // A pixel near the corner, clear of the texts, shows the page's real background. Lightness
        // runs from 0 to 255, so less than 128 is the dark half.
        QVERIFY(view->grab().toImage().pixelColor(4, 4).lightness() < 128);
        // The title is found by its text, that of the first slide, and not by an object name.
        QLabel *title = nullptr;
        for (QLabel *label : view->findChildren<QLabel *>())
            if (label->text() == onboardingSlides().first().title)
                title = label;
        QVERIFY(title);
        QVERIFY(theme::contrast(title->palette().color(QPalette::WindowText), dark.color(QPalette::Window)) >= 4.5);
        auto *counter = w.child<QLabel>("slideCounter");
        // This colour is written as text into the style sheet and so does not follow the palette
        // by itself. Something has to write it again when the theme changes, which the wait below
        // checks with the light theme's value.
        QVERIFY(counter->styleSheet().contains(style_roles::color(style_roles::Tone::Muted, dark).name()));

        colors.dark = false;
        const QPalette light = theme::paletteFor(colors);
        QApplication::setPalette(light);
        QTRY_VERIFY(counter->styleSheet().contains(style_roles::color(style_roles::Tone::Muted, light).name()));
        w.click("skipButton");
        auto *card = w.screen()->findChild<QWidget *>(QStringLiteral("registrationCard"));
        QVERIFY(card);
        QCOMPARE(card->property("styleRole").toString(), QStringLiteral("card"));
        auto *send = w.child<QPushButton>("sendEmailButton");
        QVERIFY(send->styleSheet().contains(style_roles::color(style_roles::Tone::Accent, light).name()));
    }
    // The palette belongs to the application, so it is put back for the tests that follow, after
    // the block has destroyed the wizard that used it.
    QApplication::setPalette(before);
}

void TestSelfRegistrationScreen::walksTheWholeRoad()
{
    Wizard w;
    w.scriptTheRoad();
    // Kept from the very start, to be compared at the end with the form_started_at of the request:
    // the time told is when the wizard opened, not when the form step was reached.
    const qint64 openedAt = w.screen()->formStartedAt();
    QCOMPARE(openedAt, w.clock->now().toSecsSinceEpoch());

    w.toEmail();
    w.type("emailField", QStringLiteral(" Ana@Correo.HN "));
    w.click("sendEmailButton");
    QTRY_COMPARE(w.screen()->step(), WizardStep::emailCode);
    QCOMPARE(compact(w.body("/api/public/email-verify/send")), QStringLiteral(R"({"email":"ana@correo.hn"})"));
    QCOMPARE(w.toast(), QStringLiteral("Código enviado a ana@correo.hn. Revisa tu bandeja."));
    // Shown as typed, sent and kept in lower case.
    QCOMPARE(w.child<QLabel>("codeAddress")->text(), QStringLiteral("Correo: Ana@Correo.HN"));
    w.type("emailCodeField", QStringLiteral("123456"));
    // Return in the field does the same as the button, which the other tests press.
    QTest::keyClick(w.child<QLineEdit>("emailCodeField"), Qt::Key_Return);
    QTRY_COMPARE(w.screen()->step(), WizardStep::phoneInput);
    QCOMPARE(compact(w.body("/api/public/email-verify/confirm")),
        QStringLiteral(R"({"email":"ana@correo.hn","code":"123456"})"));
    QCOMPARE(w.screen()->verifiedEmail(), QStringLiteral("ana@correo.hn"));
    QCOMPARE(w.toast(), QStringLiteral("Correo verificado."));

    QCOMPARE(w.child<QLabel>("dialPrefix")->text(), QStringLiteral("+504 "));
    // The example is the field's hint, never a number typed for the user.
    QCOMPARE(w.child<QLineEdit>("phoneField")->text(), QString());
    QCOMPARE(w.child<QLineEdit>("phoneField")->placeholderText(), QStringLiteral("9999 8888"));
    QCOMPARE(w.child<QLabel>("sendToLine")->text(), QStringLiteral("Se enviará a +504 9999 8888"));
    QCOMPARE(w.child<QLabel>("allowanceLine")->text(),
        QStringLiteral("Te quedan 3 intentos de SMS durante la próxima hora para evitar cargos innecesarios."));
    w.type("phoneField", QStringLiteral("9999-8888"));
    w.click("sendSmsButton");
    QTRY_COMPARE(w.screen()->step(), WizardStep::phoneCode);
    QCOMPARE(compact(w.body("/api/public/phone-verify/check")), QStringLiteral(R"({"phone":"+50499998888"})"));
    FakeWebPage *page = w.platform->last();
    QVERIFY(page);
    // The plus sign must travel as %2B. A bare + in a query is commonly read as a blank, and the
    // page would get a number without its prefix.
    QCOMPARE(page->loads.constFirst().query(QUrl::FullyEncoded).section(QLatin1Char('&'), 0, 0),
        QStringLiteral("phone=%2B50499998888"));
    QCOMPARE(w.child<QLabel>("phoneLine")->text(), QStringLiteral("Teléfono: +50499998888"));
    QVERIFY(w.child<BusyRing>("waitRing")->isRunning());
    QCOMPARE(w.toast(),
        QStringLiteral("Completa la verificación en la ventana segura. Cuando finalice, la app "
                       "continuará automáticamente."));

    // The page sent the SMS: it counts against the allowance.
    page->post(QStringLiteral(R"({"type": "firebase_sms_status", "status": "code_sent"})"));
    // A new limiter over the same prefs and clock sees the attempt, so the count is kept in the
    // prefs and not in the screen: 3 allowed less 1 sent leaves 2.
    QCOMPARE(SmsAttemptLimiterService(w.prefs, w.clock).getStatus().remaining, 2);
    page->post(QStringLiteral(R"({"type": "firebase_sms_token", "token": "id-token-1"})"));
    QTRY_COMPARE(w.screen()->step(), WizardStep::captcha);
    QCOMPARE(compact(w.body("/api/public/phone-verify/firebase")),
        QStringLiteral(R"({"phone":"+50499998888","firebase_id_token":"id-token-1"})"));
    // Exactly one request to close: the wizard closes the window itself once the token has served,
    // and does not ask again.
    QCOMPARE(page->closeRequests, 1);
    QVERIFY(!w.screen()->isWaitingForWindow());
    QCOMPARE(w.toast(), QStringLiteral("Teléfono verificado."));

    QCOMPARE(w.child<QLabel>("captchaQuestion")->text(),
        QStringLiteral("%1 + %2 = ?").arg(w.screen()->captchaA()).arg(w.screen()->captchaB()));
    // A zero goes in front of the sum, so 9 + 8 is typed as 017 and must still be right, as in the
    // table of rules.
    w.type("captchaField", QStringLiteral("0") + QString::number(w.screen()->captchaA() + w.screen()->captchaB()));
    QTest::keyClick(w.child<QLineEdit>("captchaField"), Qt::Key_Return);
    QCOMPARE(w.screen()->step(), WizardStep::form);
    QCOMPARE(w.child<QLabel>("verifiedEmailBox")->text(), QStringLiteral("ana@correo.hn"));
    QCOMPARE(w.child<QLabel>("verifiedPhoneBox")->text(), QStringLiteral("+50499998888"));

    w.fillForm();
    w.click("submitButton");
    QTRY_COMPARE(w.router->currentLocation(), QStringLiteral("/login"));
    // The whole body is compared, so a field added, dropped or moved shows up here. It brings
    // together what the steps gathered: the address in lower case, the number with its prefix,
    // both tokens, trimmed names and the password with its leading blank.
    QCOMPARE(compact(w.body("/api/public/self-register")),
        QStringLiteral(R"({"company_name":"Acme Honduras","admin_name":"Ana Cruz","admin_email":"ana@correo.hn",)"
                       R"("admin_phone":"+50499998888","admin_password":" Secreta#2024","honeypot":"",)"
                       R"("form_started_at":%1,"captcha_token":null,"email_verified_token":"ev-1",)"
                       R"("phone_verified_token":"pv-1","terms_accepted":true})")
            .arg(openedAt));
    QCOMPARE(w.prefs->getString(session_keys::tenantId).value_or(QString()), QStringLiteral("acme-hn"));
    QCOMPARE(w.toast(), QStringLiteral("Empresa registrada correctamente."));
    // The login is made afresh and shows the new company.
    QCOMPARE(w.router->depth(), 1);
    // The line comes from the tenant just stored, which a login built before the registration
    // could not have shown.
    QCOMPARE(w.child<QLabel>("tenantLine")->text(), QStringLiteral("Tenant: acme-hn"));
}

void TestSelfRegistrationScreen::checksTheInputBeforeAnyRequest()
{
    Wizard w;
    w.scriptTheRoad();
    w.toEmail();
    // Nothing, blanks alone and an address without an @ are all stopped on the screen; the counts
    // further down show that none of them reached the backend.
    for (const QString &address : { QString(), QStringLiteral("   "), QStringLiteral("ana.correo.hn") }) {
        w.type("emailField", address);
        w.click("sendEmailButton");
        QCOMPARE(w.toast(), QStringLiteral("Ingresa un correo válido."));
    }
    w.type("emailField", QStringLiteral("ana@correo.hn"));
    w.click("sendEmailButton");
    QTRY_COMPARE(w.screen()->step(), WizardStep::emailCode);
    w.type("emailCodeField", QStringLiteral("12345"));
    w.click("verifyEmailButton");
    QCOMPARE(w.toast(), QStringLiteral("El código tiene 6 dígitos."));
    // The five-digit code was refused without a request. The next line counts a single sending for
    // four presses, since the three bad addresses sent none.
    QCOMPARE(w.requestsTo("POST", "/api/public/email-verify/confirm"), 0);
    QCOMPARE(w.requestsTo("POST", "/api/public/email-verify/send"), 1);

    w.type("emailCodeField", QStringLiteral("123456"));
    w.click("verifyEmailButton");
    QTRY_COMPARE(w.screen()->step(), WizardStep::phoneInput);
    // Ten digits do not make a Honduran number; the same digits make one of the United States.
    w.type("phoneField", QStringLiteral("201 555 0123"));
    w.click("sendSmsButton");
    QCOMPARE(w.toast(), QStringLiteral("Ingresa 8 dígitos para Honduras."));
    QCOMPARE(w.requestsTo("POST", "/api/public/phone-verify/check"), 0);
    // The second country of the list is the United States, as the prefix below shows. Changing the
    // country keeps the digits typed, so the user need not write them again.
    w.child<QComboBox>("countryField")->setCurrentIndex(1);
    QCOMPARE(w.child<QLineEdit>("phoneField")->text(), QStringLiteral("201 555 0123"));
    QCOMPARE(w.child<QLabel>("dialPrefix")->text(), QStringLiteral("+1 "));
    // A number that is taken opens no window.
    w.reply("POST", "/api/public/phone-verify/check", 200, j(R"({"available": "true"})"));
    // The backend answers with the text "true", which counts as a refusal; the wizard must stay on
    // the number, with its button ready for another try.
    w.click("sendSmsButton");
    QTRY_COMPARE(w.requestsTo("POST", "/api/public/phone-verify/check"), 1);
    QTRY_COMPARE(w.toast(),
        QStringLiteral("Este número de teléfono ya está registrado con una empresa. Puedes solicitar apoyo a nuestro "
                       "equipo técnico."));
    QCOMPARE(compact(w.body("/api/public/phone-verify/check")), QStringLiteral(R"({"phone":"+12015550123"})"));
    QVERIFY(w.platform->pages.empty());
    QCOMPARE(w.screen()->step(), WizardStep::phoneInput);
    QVERIFY(w.child<QPushButton>("sendSmsButton")->isEnabled());
}

void TestSelfRegistrationScreen::sendsOneRequestPerPress()
{
    Wizard w;
    w.scriptTheRoad();
    FakeBackend::ScriptedReply slow = FakeBackend::json(200, j(R"({"message": "ok"})"));
    // Long enough for the second and third press to fall while the first request is still on its
    // way.
    slow.delay = 300ms;
    w.backend.script("POST", "/api/public/email-verify/send", slow);
    w.toEmail();
    w.type("emailField", QStringLiteral("ana@correo.hn"));
    w.click("sendEmailButton");
    // Checked with no wait in between: the button has to be off before the event loop runs again,
    // or a quick second press would get through.
    QVERIFY(!w.child<QPushButton>("sendEmailButton")->isEnabled());
    // Return reaches the sending by another way than the button, so a disabled button alone would
    // not stop it. The count of one below covers both ways.
    QTest::keyClick(w.child<QLineEdit>("emailField"), Qt::Key_Return);
    w.click("sendEmailButton");
    QTRY_COMPARE(w.screen()->step(), WizardStep::emailCode);
    QCOMPARE(w.requestsTo("POST", "/api/public/email-verify/send"), 1);

    w.type("emailCodeField", QStringLiteral("123456"));
    w.click("verifyEmailButton");
    QTRY_COMPARE(w.screen()->step(), WizardStep::phoneInput);
    slow.body = R"({"available": true})";
    w.backend.script("POST", "/api/public/phone-verify/check", slow);
    w.type("phoneField", QStringLiteral("99998888"));
    w.click("sendSmsButton");
    // Busy from the availability check on: a second press opens no second window.
    QVERIFY(!w.child<QPushButton>("sendSmsButton")->isEnabled());
    QTest::keyClick(w.child<QLineEdit>("phoneField"), Qt::Key_Return);
    QTRY_COMPARE(w.screen()->step(), WizardStep::phoneCode);
    QCOMPARE(w.requestsTo("POST", "/api/public/phone-verify/check"), 1);
    QCOMPARE(w.platform->pages.size(), size_t(1));
}

void TestSelfRegistrationScreen::tellsAnUnknownOutcomeAfterATimeOut()
{
    Wizard w(Testbed::Data::None, 400ms);
    w.scriptTheRoad();
    FakeBackend::ScriptedReply late = FakeBackend::json(200, j(R"({"message": "ok"})"));
    // The answer comes after three seconds and the client gives up after 400 ms, so the request
    // has reached the backend but its outcome is not known here.
    late.delay = 3s;
    w.backend.script("POST", "/api/public/email-verify/send", late);
    w.toEmail();
    w.type("emailField", QStringLiteral("ana@correo.hn"));
    w.click("sendEmailButton");
    QTRY_COMPARE_WITH_TIMEOUT(w.toast(), unknown_text::emailSent, 10000);
    QCOMPARE(w.screen()->step(), WizardStep::emailInput);
    QCOMPARE(w.child<QLineEdit>("emailField")->text(), QStringLiteral("ana@correo.hn"));
    QVERIFY(w.child<QPushButton>("sendEmailButton")->isEnabled());
    // After the time-out nothing is sent again by itself: the first request may have worked, and a
    // repeat is left to the user.
    QCOMPARE(w.requestsTo("POST", "/api/public/email-verify/send"), 1);

    // The registration that timed out keeps the form as typed.
    w.backend.clearScripts();
    w.scriptTheRoad();
    // The wizard stands on the e-mail step, but toCaptcha begins with the introduction's button,
    // so it has to go one step back first.
    w.screen()->goBack();
    w.toCaptcha();
    w.answerCaptcha();
    late.body = R"({"message": "ok", "tenant": {"domain": "tarde"}})";
    w.backend.script("POST", "/api/public/self-register", late);
    w.fillForm();
    w.click("submitButton");
    QTRY_COMPARE_WITH_TIMEOUT(w.toast(), unknown_text::registered, 10000);
    QCOMPARE(w.screen()->step(), WizardStep::form);
    QCOMPARE(w.child<QLineEdit>("passwordField")->text(), QStringLiteral(" Secreta#2024"));
    // No tenant is stored, because the wizard does not know whether the company exists; the login
    // must not point to it on a guess.
    QVERIFY(!w.prefs->getString(session_keys::tenantId));
    QCOMPARE(w.requestsTo("POST", "/api/public/self-register"), 1);
}

void TestSelfRegistrationScreen::goesBackByTheRules()
{
    Wizard w;
    w.scriptTheRoad();
    w.toCaptcha();
    // From the question to the phone number, not to the code step, with new numbers.
    bool renewed = false;
    // New numbers may equal the old ones by chance, one time in 400 with even draws. One round
    // that differs is enough, and six equal ones in a row would mean that they are not renewed.
    for (int round = 0; round < 6 && !renewed; ++round) {
        const std::pair<int, int> before { w.screen()->captchaA(), w.screen()->captchaB() };
        // Typed just to leave something in the field, so that finding it empty after going back
        // proves that it was cleared.
        w.type("captchaField", QStringLiteral("99"));
        w.screen()->goBack();
        QCOMPARE(w.screen()->step(), WizardStep::phoneInput);
        QVERIFY(w.child<QLineEdit>("captchaField")->text().isEmpty());
        renewed = before != std::pair<int, int> { w.screen()->captchaA(), w.screen()->captchaB() };
        // Forward again only by the step's own action.
        w.click("sendSmsButton");
        QTRY_COMPARE(w.screen()->step(), WizardStep::phoneCode);
        // The token comes without a "code_sent", so these rounds do not count as SMS. Otherwise
        // they could use up the allowance, of which toCaptcha has already taken one.
        w.platform->last()->post(QStringLiteral(R"({"type": "firebase_sms_token", "token": "id-x"})"));
        QTRY_COMPARE(w.screen()->step(), WizardStep::captcha);
    }
    QVERIFY(renewed);
    // From the form to the question with the same numbers and answer.
    w.answerCaptcha();
    const int a = w.screen()->captchaA();
    const QString answer = w.child<QLineEdit>("captchaField")->text();
    // Escape goes back by the same rules as goBack and the app bar's arrow.
    QTest::keyClick(w.screen(), Qt::Key_Escape);
    QCOMPARE(w.screen()->step(), WizardStep::captcha);
    QCOMPARE(w.screen()->captchaA(), a);
    QCOMPARE(w.child<QLineEdit>("captchaField")->text(), answer);
    // A wrong answer gives new numbers and an empty field.
    w.type("captchaField", QStringLiteral("99"));
    w.click("captchaButton");
    QCOMPARE(w.toast(), QStringLiteral("Respuesta incorrecta. Intenta de nuevo."));
    QVERIFY(w.child<QLineEdit>("captchaField")->text().isEmpty());
    w.click("captchaButton");
    QCOMPARE(w.toast(), QStringLiteral("Ingresa la respuesta."));

    // Back from the code step closes the window; nothing verified is lost.
    w.screen()->goBack();
    w.click("sendSmsButton");
    QTRY_COMPARE(w.screen()->step(), WizardStep::phoneCode);
    FakeWebPage *page = w.platform->last();
    w.screen()->appBar()->backAction()->trigger();
    QCOMPARE(w.screen()->step(), WizardStep::phoneInput);
    QCOMPARE(page->closeRequests, 1);
    QVERIFY(!w.screen()->isWaitingForWindow());
    // The number verified earlier stays, though a new window was opened for it and given up.
    QCOMPARE(w.screen()->verifiedPhone(), QStringLiteral("+50499998888"));
    w.screen()->goBack();
    QCOMPARE(w.screen()->step(), WizardStep::emailCode);
    // Two steps, from the code to the address and from there to the introduction. The address
    // verified is still known at the far end.
    w.screen()->goBack();
    w.screen()->goBack();
    QCOMPARE(w.screen()->step(), WizardStep::onboarding);
    QCOMPARE(w.screen()->verifiedEmail(), QStringLiteral("ana@correo.hn"));
}

void TestSelfRegistrationScreen::refusesAFourthSmsWithinTheHour()
{
    Wizard w;
    w.scriptTheRoad();
    // Reads the same prefs and clock as the screen's own limiter, so it sees every attempt the
    // screen records.
    const SmsAttemptLimiterService limiter(w.prefs, w.clock);
    w.toPhone();
    // Three windows that sent an SMS in the last hour.
    for (int i = 0; i < 3; ++i) {
        w.type("phoneField", QStringLiteral("9999-8888"));
        w.click("sendSmsButton");
        QTRY_COMPARE(w.screen()->step(), WizardStep::phoneCode);
        w.platform->last()->post(QStringLiteral(R"({"type": "firebase_sms_status", "status": "code_sent"})"));
        // A minute passes after each SMS. The three are spread over time, yet the clock ends three
        // minutes past the first, well within the hour.
        w.clock->set(w.clock->now().addSecs(60));
        w.click("cancelVerificationButton");
        QCOMPARE(w.screen()->step(), WizardStep::phoneInput);
    }
    QVERIFY(limiter.getStatus().blocked);
    QVERIFY(w.child<QLabel>("allowanceLine")->property("blocked").toBool());
    // The wait is taken from the limiter and not written out, so the test holds the screen to the
    // limiter's time whatever the clock reads.
    const QString wait = supportWaitMessage(limiter.getStatus().wait);
    QCOMPARE(w.child<QLabel>("allowanceLine")->text(), wait);
    w.click("sendSmsButton");
    QTRY_COMPARE(w.toast(), wait);
    // Still the three windows from the loop: the fourth press was stopped before a page was
    // opened.
    QCOMPARE(w.platform->pages.size(), size_t(3));
    QCOMPARE(w.screen()->step(), WizardStep::phoneInput);

    // A window in which no SMS was sent does not count.
    Wizard other;
    other.scriptTheRoad();
    other.toWindow();
    other.click("cancelVerificationButton");
    // What uses up an attempt is the page's report that the SMS went out, not the opening of the
    // window, so all three remain.
    QCOMPARE(SmsAttemptLimiterService(other.prefs, other.clock).getStatus().remaining, 3);
}

void TestSelfRegistrationScreen::waitsWhenTheWindowIsClosedByHand()
{
    Wizard w;
    w.scriptTheRoad();
    FakeWebPage *page = w.toWindow();
    // Closing by hand ends the bridge's session but not the wait: the step and the ring stay, and
    // the user may open the window again or cancel.
    page->userCloses();
    QCOMPARE(w.screen()->step(), WizardStep::phoneCode);
    QVERIFY(w.child<BusyRing>("waitRing")->isRunning());
    QVERIFY(!w.bridge->hasActiveSession());
    w.click("openWindowButton");
    // The same page is shown again, not a new one, so whatever the user had done in it is not
    // lost.
    QCOMPARE(page->shows, 1);
    w.click("cancelVerificationButton");
    QCOMPARE(w.screen()->step(), WizardStep::phoneInput);
    QVERIFY(!w.child<BusyRing>("waitRing")->isRunning());

    // A page that fails before sending the SMS: the window closes and its words are shown.
    w.click("sendSmsButton");
    QTRY_COMPARE(w.screen()->step(), WizardStep::phoneCode);
    // Here it is the page that gives up, so the wizard asks for the window to be closed. It stays
    // on the code step, where the user can read the reason and choose what to do.
    w.platform->last()->post(QStringLiteral(R"({"type": "firebase_sms_error", "message": "reCAPTCHA no válido"})"));
    QCOMPARE(w.platform->last()->closeRequests, 1);
    QCOMPARE(w.toast(), QStringLiteral("reCAPTCHA no válido"));
    QCOMPARE(w.screen()->step(), WizardStep::phoneCode);
}

void TestSelfRegistrationScreen::tellsARefusedWindowToken()
{
    Wizard w;
    w.scriptTheRoad();
    w.reply("POST", "/api/public/phone-verify/firebase", 422, j(R"({"message": "El token no es válido."})"));
    FakeWebPage *page = w.toWindow();
    // This token is not posted by the page but found when the bridge asks it; the timer fired on
    // the next line makes it ask once.
    page->answer = QStringLiteral(R"({"token": "id-token-1", "status": "Estado: token generado"})");
    w.poll->fire();
    QTRY_COMPARE(w.toast(), QStringLiteral("El token no es válido."));
    QCOMPARE(page->closeRequests, 1);
    QCOMPARE(w.screen()->step(), WizardStep::phoneCode);
    // The window is closed and its token was refused, so there is nothing left to wait for and the
    // ring must stop, though the step stays.
    QVERIFY(!w.child<BusyRing>("waitRing")->isRunning());
    QCOMPARE(w.requestsTo("POST", "/api/public/phone-verify/firebase"), 1);
    // The number counts as verified when the backend accepts the token, not when the page hands
    // one over.
    QVERIFY(w.screen()->verifiedPhone().isEmpty());
}

void TestSelfRegistrationScreen::keepsTheFormWhenTheRegistrationIsRefused()
{
    Wizard w;
    w.scriptTheRoad();
    w.toCaptcha();
    w.answerCaptcha();
    // Two letters once trimmed, and five characters in the password below: two errors at once,
    // each under its own field, while the good name between them shows none.
    w.type("companyField", QStringLiteral(" ab "));
    w.type("adminField", QStringLiteral("Ana Cruz"));
    w.type("passwordField", QStringLiteral("corta"));
    w.click("submitButton");
    QCOMPARE(w.child<QLabel>("companyFieldError")->text(), QStringLiteral("Ingresa un nombre válido"));
    QVERIFY(w.child<QLabel>("adminFieldError")->isHidden());
    QCOMPARE(w.child<QLabel>("passwordFieldError")->text(), QStringLiteral("Mínimo 10 caracteres"));
    QCOMPARE(w.requestsTo("POST", "/api/public/self-register"), 0);

    w.reply("POST", "/api/public/self-register", 422,
        j(R"({"message": "La contraseña es débil.", "errors": {"admin_password": ["Usa símbolos."]}})"));
    w.fillForm();
    // Ten plain letters pass the wizard's own rule, so this refusal can only come from the
    // backend.
    w.type("passwordField", QStringLiteral("abcdefghij"));
    w.click("submitButton");
    QTRY_COMPARE(w.toast(), QStringLiteral("La contraseña es débil."));
    // The backend calls the field admin_password; its complaint must appear under the matching
    // field of the form, besides the general message.
    QCOMPARE(w.child<QLabel>("passwordFieldError")->text(), QStringLiteral("Usa símbolos."));
    // The keyboard is back on the field the backend named, not on the button after the busy one.
    QTRY_COMPARE(QApplication::focusWidget(), w.child<QLineEdit>("passwordField"));
    // The blanks are still there: trimming applies to the request and leaves the user's own text
    // alone.
    QCOMPARE(w.child<QLineEdit>("companyField")->text(), QStringLiteral("  Acme Honduras "));
    QCOMPARE(w.child<QLineEdit>("passwordField")->text(), QStringLiteral("abcdefghij"));
    QCOMPARE(w.screen()->step(), WizardStep::form);
    QVERIFY(w.child<QPushButton>("submitButton")->isEnabled());
    QVERIFY(!w.prefs->getString(session_keys::tenantId));

    // The next submission tells the same opening time.
    const Json first = w.body("/api/public/self-register");
    // Ten minutes go by between the two submissions. Without this a time taken afresh at each
    // press would look the same and the check would prove nothing.
    w.clock->set(w.clock->now().addSecs(600));
    w.click("submitButton");
    QTRY_COMPARE(w.requestsTo("POST", "/api/public/self-register"), 2);
    QCOMPARE(compact(w.body("/api/public/self-register")["form_started_at"]), compact(first["form_started_at"]));
}

void TestSelfRegistrationScreen::goesToTheLoginWithoutATenantInTheReply()
{
    Wizard w;
    w.scriptTheRoad();
    // The tenant is a text and not an object with a domain, and there is no message. The
    // registration still worked, so the wizard must end at the login with its own words.
    w.reply("POST", "/api/public/self-register", 200, j(R"({"tenant": "acme"})"));
    w.reply("POST", "/api/public/email-verify/confirm", 200, j(R"({"verified": true})"));
    // A tenant stored earlier has to survive a reply that names none, instead of being emptied.
    w.prefs->setString(session_keys::tenantId, QStringLiteral("anterior"));
    w.toCaptcha();
    w.answerCaptcha();
    w.fillForm();
    w.click("submitButton");
    QTRY_COMPARE(w.router->currentLocation(), QStringLiteral("/login"));
    QCOMPARE(w.prefs->getString(session_keys::tenantId).value_or(QString()), QStringLiteral("anterior"));
    QCOMPARE(w.toast(), QStringLiteral("Empresa registrada. Ya puedes iniciar sesión."));
    // An e-mail token that came back empty is sent as null.
    QVERIFY(w.body("/api/public/self-register")["email_verified_token"].is_null());
}

void TestSelfRegistrationScreen::closesTheWindowWhenTheWizardCloses()
{
    Wizard w;
    w.scriptTheRoad();
    FakeWebPage *page = w.toWindow();
    // Turns null when the screen is destroyed. The wait below needs that, since a plain pointer
    // would go on looking valid.
    const QPointer<SelfRegistrationScreen> screen = w.screen();
    runTask(w.router->go(QStringLiteral("/login")));
    QTRY_VERIFY(!screen);
    QCOMPARE(page->closeRequests, 1);
    QVERIFY(!w.bridge->hasActiveSession());
    // A token the page still produces reaches nobody.
    page->post(QStringLiteral(R"({"type": "firebase_sms_token", "token": "tarde"})"));
    // The page can still post after the screen is gone; a handler left attached would send this
    // token or touch a destroyed screen.
    QCOMPARE(w.requestsTo("POST", "/api/public/phone-verify/firebase"), 0);
}

void TestSelfRegistrationScreen::registersFromTheLoginAndSignsInToTheNewCompany()
{
    // Starts on the login, so that the way in is its own registration button and not a push by the
    // test.
    Wizard w(Testbed::Data::None, 5s, false);
    w.scriptTheRoad();
    w.reply("POST", "/api/public/self-register", 201,
        j(R"({"message": "Empresa registrada correctamente.", "tenant": {"domain": "cafe-copan"}})"));
    w.child<QPushButton>("registrarButton")->click();
    QTRY_VERIFY(w.screen());
    w.toEmail();
    // The steps are written out because the helpers type a fixed address, and this one must be the
    // same that signs in at the end.
    w.type("emailField", QStringLiteral("gerencia@cafe-copan.hn"));
    w.click("sendEmailButton");
    QTRY_COMPARE(w.screen()->step(), WizardStep::emailCode);
    w.type("emailCodeField", QStringLiteral("123456"));
    w.click("verifyEmailButton");
    QTRY_COMPARE(w.screen()->step(), WizardStep::phoneInput);
    w.type("phoneField", QStringLiteral("3312-4455"));
    w.click("sendSmsButton");
    QTRY_COMPARE(w.screen()->step(), WizardStep::phoneCode);
    w.platform->last()->post(QStringLiteral(R"({"type": "firebase_sms_status", "status": "code_sent"})"));
    w.platform->last()->post(QStringLiteral(R"({"type": "firebase_sms_token", "token": "id-token-2"})"));
    QTRY_COMPARE(w.screen()->step(), WizardStep::captcha);
    w.answerCaptcha();
    w.type("companyField", QStringLiteral("Café Copán"));
    w.type("adminField", QStringLiteral("Lucía Reyes"));
    w.type("passwordField", QStringLiteral("Copan#2024!"));
    w.click("submitButton");
    QTRY_COMPARE(w.router->currentLocation(), QStringLiteral("/login"));
    QCOMPARE(w.prefs->getString(session_keys::tenantId).value_or(QString()), QStringLiteral("cafe-copan"));

    // The login knows the company: its administrator signs in to it.
    QCOMPARE(w.child<QLabel>("tenantLine")->text(), QStringLiteral("Tenant: cafe-copan"));
    // The same user is given by both replies below, so that the sign-in and the context read after
    // it agree on who has entered.
    const Json admin = Testbed::userHolding({ "ventas.ver" }, QStringLiteral("Admin"), 1, "Lucía Reyes");
    w.reply("POST", "/api/login", 200, Json { { "token", "1|nuevo" }, { "user", admin } });
    w.reply("GET", "/api/auth/context", 200,
        Json { { "user", admin }, { "tenant", { { "id", "cafe-copan" }, { "super_tenant", false } } } });
    // The router now stands on the login, so these names find its fields and not the wizard's.
    w.type("usuarioField", QStringLiteral("gerencia@cafe-copan.hn"));
    w.type("passwordField", QStringLiteral("Copan#2024!"));
    w.click("entrarButton");
    QTRY_VERIFY_WITH_TIMEOUT(w.session->isSignedIn(), 10000);
    const auto signIn = w.lastTo("POST", "/api/login");
    // The header shows that the stored tenant is really used: the sign-in goes to the new company
    // without the user having named it.
    QCOMPARE(QString::fromStdString(signIn.header("X-Tenant").value_or("")), QStringLiteral("cafe-copan"));
    // dump() gives the value as JSON, quotes included, hence the quotes within the expected text.
    QCOMPARE(QString::fromStdString(signIn.json().value_or(Json())["login"].dump()),
        QStringLiteral(R"("gerencia@cafe-copan.hn")"));
}

#include "runner/test_registry.h"
// Both classes carry Q_OBJECT inside a .cpp, so the output of moc has to be included at the end of
// this same file; without it their meta-objects would be missing when linking.
MARVA_TEST_MAIN(TestSelfRegistrationRules)
MARVA_TEST_MAIN(TestSelfRegistrationScreen)

#include "test_self_registration.moc"

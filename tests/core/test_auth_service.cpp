/*
 * Drives AuthService through sign-in, restore, sign-out and permission checks, against a scripted
 * HTTP backend and in-memory stores. Tests of a session build a Harness, which starts a backend,
 * points the configured client at it and joins service and client. They then seed the stores and
 * script replies, run login, init or logout to the end with runTask, and check three places: the
 * service's state, what the stores hold, and which requests with which headers arrived. The order
 * matters: replies and stored values must be in place before the call that uses them. The last
 * test needs no backend, since it feeds hand-built HTTP errors to a static function that words
 * them for the user.
 */
#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/client_settings.h"
#include "core/run_task.h"
#include "data/app_error.h"
#include "support/fake_backend.h"
#include "support/json_text.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

namespace {

// Runs the task to its end and turns a thrown exception into a value, so a test can look at the
// failure's type and text afterwards. A null pointer means the task finished without throwing.
std::exception_ptr failureOf(QCoro::Task<void> task)
{
    try {
        runTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Empty when the call succeeded, else the failure as printed.
QString failureText(QCoro::Task<void> task)
{
    return printedText(failureOf(std::move(task)));
}

// The failure's type and message, or nothing when the call succeeded.
template<typename E> std::optional<QString> messageOf(const std::exception_ptr &failure)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so success has to leave before the
    // rethrow below.
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const E &e) {
        // Catching by reference also accepts types derived from E and reads the message without
        // copying the exception.
        return e.message();
    } catch (...) {
    }
    // Reached when the failure is not an E. The marker never equals an expected message, so the
    // comparison fails and prints what was really thrown. A caller that checks only the type looks
    // for the marker's opening "<another", so the two must stay in step.
    return QStringLiteral("<another failure: %1>").arg(printedText(failure));
}

// The permissions are spread over two roles, so a lookup that stops at the first role is caught.
// The raw string keeps the backslashes, which makes \" a JSON escape: the name read back holds
// plain quotes. The tests rely on ids 9 and 4 for the employee and its branch.
const char *const userRecordText = R"({"id": 1, "nombre": "Ana, la cajera \"principal\"",
    "roles": [
        {"nombre": "Admin", "permisos": [{"nombre": "ventas.ver"}, {"nombre": "clientes.crear"}]},
        {"nombre": "Cajero", "permisos": [{"nombre": "cajas.flujo.abrir"}]}
    ],
    "empleado": {"id": 9, "sucursal": {"id": 4}}})";

Json userRecord()
{
    return j(userRecordText);
}

// Builds the body of a successful sign-in. Many checks compare against the default "tok-1"; a test
// that has to tell two sign-ins apart passes its own token.
std::string signInReply(const std::string &token = "tok-1")
{
    Json body = Json::object();
    body["token"] = token;
    body["user"] = userRecord();
    return body.dump();
}

// With drop set, the connection is cut instead of answered, so status and body do not matter to
// the outcome.
FakeBackend::ScriptedReply scriptedReply(int status, std::string body, bool drop = false)
{
    FakeBackend::ScriptedReply r;
    r.status = status;
    r.body = std::move(body);
    r.dropConnection = drop;
    return r;
}

// Returns a copy of the first recorded request whose method and path both match exactly. With
// several matching requests the later ones are not seen, and no match gives nullopt, which tests
// also use to prove that a request was never sent.
std::optional<FakeBackend::RecordedRequest> findRequest(
    const FakeBackend &backend, const std::string &method, const std::string &path)
{
    for (const FakeBackend::RecordedRequest &r : backend.requests()) {
        if (r.method == method && r.path == path)
            return r;
    }
    return std::nullopt;
}

// An absent header becomes an invalid QVariant, which differs from a header that is present but
// empty. That lets one QCOMPARE cover both "has this value" and "was not sent".
QVariant headerValue(const FakeBackend::RecordedRequest &request, const char *name)
{
    const std::optional<std::string> v = request.header(name);
    return v ? QVariant(QString::fromStdString(*v)) : QVariant();
}

// Same convention as headerValue: an invalid QVariant stands for no value, so both can be compared
// with the same data column.
QVariant optionalText(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// A secure store that counts what it is asked: asking the platform's one
// wakes its keyring.
class CountingSecureStore : public MemorySecureStore {
public:
    // Not a coroutine itself: it counts and then hands on the base class's task. The count
    // therefore goes up at the call, not when the task is awaited.
    QCoro::Task<std::optional<QString>> read(const QString &key) override
    {
        ++reads;
        return MemorySecureStore::read(key);
    }
    int reads = 0;
};

// A session talking to its own fake backend through the configured client,
// with the in-memory stores the tests look into.
struct Harness {
    // Declared first and so destroyed last: the backend outlives the service that talks to it.
    FakeBackend backend;
    // Kept as a flag because a QVERIFY in the constructor would only leave the constructor and let
    // the test run on. Each test that builds a Harness checks it first.
    bool started = false;
    std::shared_ptr<Preferences> prefs;
    std::shared_ptr<MemorySecureStore> secure;
    std::unique_ptr<AuthService> auth;

    // Both stores can be passed in, so a test can supply a counting store, a settings file, or the
    // secure store of an earlier Harness to play a second run.
    explicit Harness(std::shared_ptr<Preferences> preferences = std::make_shared<MemoryPreferences>(),
        std::shared_ptr<MemorySecureStore> secureStore = std::make_shared<MemorySecureStore>())
        : prefs(std::move(preferences))
        , secure(std::move(secureStore))
    {
        // The steps depend on each other: the base address is read from the started backend, and
        // it must be in the settings before the client is created. Each Harness overwrites the
        // configured address with that of its own backend.
        started = backend.start();
        ClientSettings::configured().baseUrl = QString::fromStdString(backend.baseUrl());
        auth = std::make_unique<AuthService>(nullptr, prefs, secure);
        // Service and client need each other, so the service is made first without a client, and
        // the client built from it is then handed back.
        auth->setClient(ApiClient::create(auth.get()));
    }

    // A stored session as a previous run left it.
    void storeSession(const QString &userJson, bool superTenant = false)
    {
        // The token goes to the secure store and the rest to the preferences, the same split a
        // sign-in makes. runTask waits for the write, so the token is there before the test calls
        // init. The user text is stored unchecked, which lets tests plant a record that cannot be
        // read.
        runTask(secure->write(session_keys::token, QStringLiteral("tok-stored")));
        prefs->setString(session_keys::user, userJson);
        prefs->setBool(session_keys::isSuperTenant, superTenant);
    }

    // Signs in with a well-formed reply and a false operator flag, and returns true only when
    // login did not fail. The replies are scripted for one use, so a test can script others for
    // what follows. The tenant has to be stored beforehand if the test depends on it.
    bool signIn()
    {
        backend.scriptOnce("POST", "/api/login", scriptedReply(200, signInReply()));
        backend.scriptOnce("GET", "/api/auth/context", scriptedReply(200, R"({"tenant": {"super_tenant": false}})"));
        return failureText(auth->login(QStringLiteral("ana"), QStringLiteral("secreto"))).isEmpty();
    }
};

// Expected text with %1 in place of the host, filled in by the rows that use it. It is compared
// whole, so a change of wording or line breaks in the service's message has to be repeated here.
const QString certText = QStringLiteral(
    "No se pudo validar el certificado de seguridad de %1. Posibles causas y soluciones:\n"
    "1) Verifique que la fecha y hora de su PC sean correctas.\n"
    "2) Si usa antivirus (Kaspersky, ESET, Avast, Bitdefender, etc.), desactive el \"escaneo HTTPS/SSL\" o la "
    "\"inspección de protocolos seguros\".\n"
    "3) Actualice Windows para refrescar los certificados raíz de confianza.\n"
    "4) Si está en una red corporativa, consulte con TI si hay un proxy/firewall que intercepte el tráfico HTTPS.");

} // namespace

// Qt Test runs each private slot as a test, apart from initTestCase, which runs once before them,
// and the slots ending in _data, which fill the rows for the slot of the same name. That slot then
// runs once per row. Sessions are not shared between tests or rows: each run that needs one builds
// a new Harness.
class TestAuthService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void sendsTheSignInExactlyAsTyped();
    void sendsTheTenantHeaderOnlyWhenThereIsOne_data();
    void sendsTheTenantHeaderOnlyWhenThereIsOne();
    void setsTheOperatorFlagOnlyForBooleanTrue_data();
    void setsTheOperatorFlagOnlyForBooleanTrue();
    void rejectsASignInReplyWithoutTokenOrUser_data();
    void rejectsASignInReplyWithoutTokenOrUser();
    void turnsARefusedSignInIntoItsText_data();
    void turnsARefusedSignInIntoItsText();
    void namesTheHostWhenTheSignInGetsNoAnswer();
    void dropsASignInThatEndsAfterItsLimit_data();
    void dropsASignInThatEndsAfterItsLimit();

    void restoresTheStoredSessionWithoutNotifying();
    void keepsTheStoredOperatorFlagWhenTheContextFails_data();
    void keepsTheStoredOperatorFlagWhenTheContextFails();
    void asksForNoContextWithoutATenant();
    void movesAPlainTokenIntoTheSecureStore();
    void asksTheSecureStoreOnlyForAKeptSession_data();
    void asksTheSecureStoreOnlyForAKeptSession();
    void startsSignedOutWhenTheStoredUserCannotBeRead_data();
    void startsSignedOutWhenTheStoredUserCannotBeRead();
    void keepsASessionAcrossRunsInASettingsFile();
    void dropsTheStoredUserWhenNoTokenIsLeft();
    void refusesStoredValuesThatWouldSplitAHeader_data();
    void refusesStoredValuesThatWouldSplitAHeader();

    void signsOutWhateverTheBackendAnswers_data();
    void signsOutWhateverTheBackendAnswers();
    void signsOutAtOnceWhenTheBackendIsSilent();

    void answersPermissionAndRoleQuestions_data();
    void answersPermissionAndRoleQuestions();
    void answersFalseWithoutUserOrRoles();
    void treatsOnlyAnAdminOfThePlatformTenantAsOperator_data();
    void treatsOnlyAnAdminOfThePlatformTenantAsOperator();

    void explainsAFailedSignIn_data();
    void explainsAFailedSignIn();
};

// The rule silences only the warning level of this one category, for the whole test process.
void TestAuthService::initTestCase()
{
    // The session reports unreadable stores and failed sign-outs on purpose.
    QLoggingCategory::setFilterRules(QStringLiteral("marva.session.warning=false"));
}

void TestAuthService::sendsTheSignInExactlyAsTyped()
{
    Harness h;
    QVERIFY(h.started);
    // Blanks and capitals check the clean-up of the tenant: " Tenant_Acme " is trimmed, loses its
    // prefix whatever the letter case, and gives "Acme" with its own capitals kept.
    h.prefs->setString(session_keys::tenantId, QStringLiteral(" Tenant_Acme "));
    h.backend.scriptOnce("POST", "/api/login", scriptedReply(200, signInReply()));
    h.backend.scriptOnce("GET", "/api/auth/context", scriptedReply(200, R"({"tenant": {"super_tenant": false}})"));
    QSignalSpy changed(h.auth.get(), &AuthService::sessionChanged);

    // The blanks around the name and a password of one blank are part of the input. Trimming
    // either, or taking a blank password for a missing one, would change the body checked below.
    QCOMPARE(failureText(h.auth->login(QStringLiteral("  ana "), QStringLiteral(" "))), QString());

    const auto login = findRequest(h.backend, "POST", "/api/login");
    QVERIFY(login);
    const Json expectedBody = j(R"({"login": "  ana ", "password": " ", "device_name": "macOS"})");
    QVERIFY(login->json());
    QCOMPARE(QString::fromStdString(login->json()->dump()), QString::fromStdString(expectedBody.dump()));
    QCOMPARE(headerValue(*login, "X-Tenant"), QVariant(QStringLiteral("Acme")));
    QCOMPARE(headerValue(*login, "X-Device-Name"), QVariant(QStringLiteral("macOS")));
    // No token exists yet at this point, so the sign-in request must go out without the header.
    QCOMPARE(headerValue(*login, "Authorization"), QVariant());

    const auto context = findRequest(h.backend, "GET", "/api/auth/context");
    QVERIFY(context);
    // The context request is part of the same login call, yet it already carries the token from
    // the reply just received.
    QCOMPARE(headerValue(*context, "Authorization"), QVariant(QStringLiteral("Bearer tok-1")));
    QCOMPARE(headerValue(*context, "X-Tenant"), QVariant(QStringLiteral("Acme")));

    // The token may be kept in the secure store only; the next check makes sure that no copy lands
    // in the preferences.
    QCOMPARE(h.secure->peek(session_keys::token), std::optional<QString>(QStringLiteral("tok-1")));
    QVERIFY(!h.prefs->contains(session_keys::token));
    const std::optional<QString> storedUser = h.prefs->getString(session_keys::user);
    QVERIFY(storedUser);
    // Both sides are compared as parsed JSON, so the spacing of the stored text does not matter,
    // only its content.
    QCOMPARE(parseJson(storedUser->toUtf8()), std::optional<Json>(userRecord()));

    QVERIFY(h.auth->isSignedIn());
    QCOMPARE(optionalText(h.auth->token()), QVariant(QStringLiteral("tok-1")));
    QVERIFY(h.auth->user());
    QCOMPARE(h.auth->user()->name, QStringLiteral("Ana, la cajera \"principal\""));
    QCOMPARE(h.auth->user()->empleadoId, std::optional<qint64>(9));
    QCOMPARE(h.auth->user()->sucursalId, std::optional<qint64>(4));
    QCOMPARE(optionalText(h.auth->tenantId()), QVariant(QStringLiteral("Acme")));
    // Sign-in takes two requests but is announced once.
    QCOMPARE(changed.count(), 1);
}

void TestAuthService::sendsTheTenantHeaderOnlyWhenThereIsOne_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("header");

    QTest::newRow("prefix in capitals, blanks around") << QVariant(QStringLiteral(" Tenant_Acme ")) << QVariant("Acme");
    // Shows that trimming is needed on both sides of dropping the prefix: "TENANT_ acme " becomes
    // "TENANT_ acme", then " acme", then "acme".
    QTest::newRow("blank after the prefix") << QVariant(QStringLiteral("TENANT_ acme ")) << QVariant("acme");
    QTest::newRow("no prefix") << QVariant(QStringLiteral("acme")) << QVariant("acme");
    // Removing the prefix repeatedly would turn this into "b" and address another tenant.
    QTest::newRow("prefix is dropped once") << QVariant(QStringLiteral("tenant_tenant_b")) << QVariant("tenant_b");
    // Nothing is left after the prefix, which counts as no tenant, so no header is sent rather
    // than an empty one.
    QTest::newRow("prefix alone") << QVariant(QStringLiteral("tenant_")) << QVariant();
    QTest::newRow("blanks only") << QVariant(QStringLiteral("   ")) << QVariant();
    QTest::newRow("nothing stored") << QVariant() << QVariant();
}

void TestAuthService::sendsTheTenantHeaderOnlyWhenThereIsOne()
{
    QFETCH(QVariant, stored);
    QFETCH(QVariant, header);
    Harness h;
    QVERIFY(h.started);
    if (stored.isValid())
        h.prefs->setString(session_keys::tenantId, stored.toString());
    // For the row with nothing stored, toString gives a null string, so this also covers
    // normalizing empty input.
    QCOMPARE(optionalText(normalizeTenantId(stored.toString())), header);

    QVERIFY(h.signIn());

    const auto login = findRequest(h.backend, "POST", "/api/login");
    QVERIFY(login);
    QCOMPARE(headerValue(*login, "X-Tenant"), header);
    QCOMPARE(optionalText(runTask(h.auth->getTenant())), header);
    // The tenant as typed stays stored: the login screen shows it.
    QCOMPARE(h.prefs->value(session_keys::tenantId).value_or(QVariant()), stored);
}

void TestAuthService::setsTheOperatorFlagOnlyForBooleanTrue_data()
{
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<bool>("superTenant");

    QTest::newRow("boolean true") << QByteArray(R"({"tenant": {"super_tenant": true}})") << true;
    QTest::newRow("boolean false") << QByteArray(R"({"tenant": {"super_tenant": false}})") << false;
    // JSON values that many languages take as true, such as 1 or "true", must not grant the flag.
    // Only a boolean true inside the tenant object does; the rows below put it in the wrong place
    // or shape.
    QTest::newRow("number 1") << QByteArray(R"({"tenant": {"super_tenant": 1}})") << false;
    QTest::newRow("text true") << QByteArray(R"({"tenant": {"super_tenant": "true"}})") << false;
    QTest::newRow("flag missing") << QByteArray(R"({"tenant": {"id": "acme"}})") << false;
    QTest::newRow("tenant not an object") << QByteArray(R"({"tenant": true})") << false;
    QTest::newRow("flag outside the tenant") << QByteArray(R"({"super_tenant": true})") << false;
    QTest::newRow("body is a list") << QByteArray(R"([{"tenant": {"super_tenant": true}}])") << false;
}

void TestAuthService::setsTheOperatorFlagOnlyForBooleanTrue()
{
    QFETCH(QByteArray, context);
    QFETCH(bool, superTenant);
    Harness h;
    QVERIFY(h.started);
    h.prefs->setString(session_keys::tenantId, QStringLiteral("acme"));
    h.backend.scriptOnce("POST", "/api/login", scriptedReply(200, signInReply()));
    h.backend.scriptOnce("GET", "/api/auth/context", scriptedReply(200, context.toStdString()));
    // Listeners must hear of the sign-in with the final flag already set.
    std::optional<bool> flagSeenByListener;
    QObject::connect(h.auth.get(), &AuthService::sessionChanged, h.auth.get(),
        [&] { flagSeenByListener = h.auth->isSuperTenant(); });

    // An odd context body must not fail the sign-in: it only leaves the flag false.
    QCOMPARE(failureText(h.auth->login(QStringLiteral("ana"), QStringLiteral("secreto"))), QString());

    QCOMPARE(h.auth->isSuperTenant(), superTenant);
    QCOMPARE(h.prefs->getBool(session_keys::isSuperTenant), std::optional<bool>(superTenant));
    QCOMPARE(flagSeenByListener, std::optional<bool>(superTenant));
    // The user record holds the Admin role, so here the answer depends on the operator flag alone.
    QCOMPARE(h.auth->isMasterTenantAdmin(), superTenant);
}

void TestAuthService::rejectsASignInReplyWithoutTokenOrUser_data()
{
    QTest::addColumn<QByteArray>("body");
    // Empty: a data error; else the text of the refused sign-in.
    QTest::addColumn<QString>("refusal");

    const std::string user = userRecord().dump();
    QTest::newRow("no token") << QByteArray::fromStdString(R"({"user": )" + user + "}") << QString();
    QTest::newRow("null token") << QByteArray::fromStdString(R"({"token": null, "user": )" + user + "}") << QString();
    QTest::newRow("token a number") << QByteArray::fromStdString(R"({"token": 5, "user": )" + user + "}") << QString();
    QTest::newRow("empty token") << QByteArray::fromStdString(R"({"token": "", "user": )" + user + "}") << QString();
    // In a raw string the \r\n stays a JSON escape, which parsing turns into a real line break.
    // Sent in the Authorization header, such a token would start a second header line.
    QTest::newRow("token with a line break")
        << QByteArray::fromStdString(R"({"token": "tok\r\nX-Injected: yes", "user": )" + user + "}") << QString();
    QTest::newRow("no user") << QByteArray(R"({"token": "tok-1"})") << QString();
    QTest::newRow("null user") << QByteArray(R"({"token": "tok-1", "user": null})") << QString();
    QTest::newRow("user a text") << QByteArray(R"({"token": "tok-1", "user": "ana"})") << QString();
    QTest::newRow("user a list") << QByteArray::fromStdString(R"({"token": "tok-1", "user": [)" + user + "]}")
                                 << QString();
    // The user is an object, but its roles are a text instead of a list, so the record as a whole
    // is refused.
    QTest::newRow("user with unreadable roles")
        << QByteArray(R"({"token": "tok-1", "user": {"roles": "Admin"}})") << QString();
    QTest::newRow("body a list") << QByteArray(R"([])") << QString();
    // A body that does not parse never reaches the reader: the client refuses it.
    QTest::newRow("body not JSON") << QByteArray("ok") << QStringLiteral("Respuesta inválida del servidor.");
}

void TestAuthService::rejectsASignInReplyWithoutTokenOrUser()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, refusal);
    Harness h;
    QVERIFY(h.started);
    h.prefs->setString(session_keys::tenantId, QStringLiteral("acme"));
    h.backend.scriptOnce("POST", "/api/login", scriptedReply(200, body.toStdString()));
    // Set up before the call, so that a notification sent during the failing sign-in would be
    // counted too.
    QSignalSpy changed(h.auth.get(), &AuthService::sessionChanged);

    const std::exception_ptr failure = failureOf(h.auth->login(QStringLiteral("ana"), QStringLiteral("secreto")));
    QVERIFY(failure);
    if (!refusal.isEmpty()) {
        QCOMPARE(messageOf<PlainError>(failure), refusal);
    } else {
        // The wording of a data error is left open; only its type is checked, by making sure
        // messageOf did not return its marker for another failure.
        const std::optional<QString> message = messageOf<DataError>(failure);
        QVERIFY2(message && !message->startsWith(QLatin1String("<another")), qPrintable(message.value_or(QString())));
    }

    // The reply is checked before anything is written, so a refused one leaves no token, user or
    // flag in the stores. Had it been stored first, the next init would find half a session.
    QVERIFY(!h.secure->peek(session_keys::token));
    QVERIFY(!h.prefs->contains(session_keys::user));
    QVERIFY(!h.prefs->contains(session_keys::isSuperTenant));
    QVERIFY(!h.auth->isSignedIn());
    QVERIFY(!h.auth->user());
    QVERIFY(!findRequest(h.backend, "GET", "/api/auth/context"));
    QCOMPARE(changed.count(), 0);
}

void TestAuthService::turnsARefusedSignInIntoItsText_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");

    QTest::newRow("wrong password") << 401 << QByteArray(R"({"message": "Credenciales inválidas"})")
                                    << QStringLiteral("Login falló (HTTP 401). Credenciales inválidas");
    // Only the first message of the first field is shown, with its blanks trimmed; the entry for
    // the password is ignored.
    QTest::newRow("first field error")
        << 422 << QByteArray(R"({"errors": {"login": ["  El usuario es obligatorio. "], "password": ["x"]}})")
        << QStringLiteral("Login falló (HTTP 422). El usuario es obligatorio.");
    // A body that is not JSON is not shown to the user. A general text that repeats the status
    // takes its place.
    QTest::newRow("server page") << 500 << QByteArray("<html>Internal Server Error</html>")
                                 << QStringLiteral(
                                        "Login falló (HTTP 500). Respuesta inválida del servidor (HTTP 500).");
}

void TestAuthService::turnsARefusedSignInIntoItsText()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    Harness h;
    QVERIFY(h.started);
    h.prefs->setString(session_keys::tenantId, QStringLiteral("acme"));
    h.backend.scriptOnce("POST", "/api/login", scriptedReply(status, body.toStdString()));
    QSignalSpy changed(h.auth.get(), &AuthService::sessionChanged);

    const std::exception_ptr failure = failureOf(h.auth->login(QStringLiteral("ana"), QStringLiteral("malo")));
    // The type matters as much as the text: messageOf gives its marker if anything but a
    // PlainError was thrown.
    QCOMPARE(messageOf<PlainError>(failure), std::optional<QString>(message));
    // The login screen strips "Exception:" from the printed text.
    QCOMPARE(printedText(failure), QStringLiteral("Exception: ") + message);
    QVERIFY(!h.auth->isSignedIn());
    QVERIFY(!h.secure->peek(session_keys::token));
    QVERIFY(!h.prefs->contains(session_keys::user));
    QCOMPARE(changed.count(), 0);
}

void TestAuthService::namesTheHostWhenTheSignInGetsNoAnswer()
{
    Harness h;
    QVERIFY(h.started);
    // Kept for every attempt: the network layer may send a dropped request again.
    h.backend.script("POST", "/api/login", scriptedReply(200, signInReply(), true));

    const std::optional<QString> message
        = messageOf<PlainError>(failureOf(h.auth->login(QStringLiteral("ana"), QStringLiteral("secreto"))));
    QVERIFY(message);
    // Only the start is compared, since a detail from the network layer may follow. The host is
    // named without its port.
    QVERIFY2(message->startsWith(QStringLiteral("Error de conexión con 127.0.0.1. (connectionError)")),
        qPrintable(*message));
    QVERIFY(!h.auth->isSignedIn());
}

void TestAuthService::restoresTheStoredSessionWithoutNotifying()
{
    Harness h;
    QVERIFY(h.started);
    // The stored flag is false while the context scripted below says true, so the checks show that
    // the fresh answer replaces the stored one, both in memory and in the preferences.
    h.storeSession(QString::fromStdString(userRecord().dump()), false);
    h.prefs->setString(session_keys::tenantId, QStringLiteral(" Tenant_Acme "));
    h.backend.scriptOnce("GET", "/api/auth/context", scriptedReply(200, R"({"tenant": {"super_tenant": true}})"));
    QSignalSpy changed(h.auth.get(), &AuthService::sessionChanged);

    // Restoring at start-up is not a change of session: init sets token, user and flag without
    // emitting sessionChanged, which the zero count at the end holds it to.
    QCOMPARE(failureText(h.auth->init()), QString());

    QCOMPARE(optionalText(h.auth->token()), QVariant(QStringLiteral("tok-stored")));
    QVERIFY(h.auth->user());
    QCOMPARE(h.auth->user()->roles.size(), 2);
    QCOMPARE(optionalText(h.auth->tenantId()), QVariant(QStringLiteral("Acme")));
    QVERIFY(h.auth->isSuperTenant());
    QCOMPARE(h.prefs->getBool(session_keys::isSuperTenant), std::optional<bool>(true));
    const auto context = findRequest(h.backend, "GET", "/api/auth/context");
    QVERIFY(context);
    QCOMPARE(headerValue(*context, "Authorization"), QVariant(QStringLiteral("Bearer tok-stored")));
    QCOMPARE(headerValue(*context, "X-Tenant"), QVariant(QStringLiteral("Acme")));
    QCOMPARE(changed.count(), 0);
}

void TestAuthService::keepsTheStoredOperatorFlagWhenTheContextFails_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("drop");

    QTest::newRow("server error") << 500 << false;
    // Even a 401 for the stored token does not end the session during init; like the other
    // failures, it only means that there is no new flag.
    QTest::newRow("token refused") << 401 << false;
    QTest::newRow("connection dropped") << 200 << true;
}

void TestAuthService::keepsTheStoredOperatorFlagWhenTheContextFails()
{
    QFETCH(int, status);
    QFETCH(bool, drop);
    Harness h;
    QVERIFY(h.started);
    // The stored flag is true, so a failure wrongly read as false would show up, in the service
    // and in the preferences.
    h.storeSession(QString::fromStdString(userRecord().dump()), true);
    h.prefs->setString(session_keys::tenantId, QStringLiteral("acme"));
    // Kept for every attempt: the network layer may send a dropped request again.
    h.backend.script("GET", "/api/auth/context", scriptedReply(status, R"({"message": "no"})", drop));
    QSignalSpy changed(h.auth.get(), &AuthService::sessionChanged);

    // init must swallow the failed context request; otherwise starting without a connection would
    // fail although a usable session is stored.
    QCOMPARE(failureText(h.auth->init()), QString());

    QVERIFY(h.auth->isSuperTenant());
    QCOMPARE(h.prefs->getBool(session_keys::isSuperTenant), std::optional<bool>(true));
    QVERIFY(h.auth->isSignedIn());
    QCOMPARE(changed.count(), 0);
}

void TestAuthService::asksForNoContextWithoutATenant()
{
    Harness h;
    QVERIFY(h.started);
    h.storeSession(QString::fromStdString(userRecord().dump()), true);
    // A prefix alone normalizes to no tenant. init then has nobody to ask about, sends no request
    // at all and keeps the operator flag as stored.
    h.prefs->setString(session_keys::tenantId, QStringLiteral("tenant_"));

    QCOMPARE(failureText(h.auth->init()), QString());

    QVERIFY(h.backend.requests().empty());
    QVERIFY(h.auth->isSignedIn());
    QVERIFY(h.auth->isSuperTenant());
    QVERIFY(!h.auth->tenantId());
}

void TestAuthService::movesAPlainTokenIntoTheSecureStore()
{
    Harness h;
    QVERIFY(h.started);
    // Puts the token where only the preferences see it. init must use it, write it to the secure
    // store and delete the plain copy, so that it does not stay readable in the settings.
    h.prefs->setString(session_keys::token, QStringLiteral("tok-legacy"));

    QCOMPARE(failureText(h.auth->init()), QString());

    QCOMPARE(optionalText(h.auth->token()), QVariant(QStringLiteral("tok-legacy")));
    QCOMPARE(h.secure->peek(session_keys::token), std::optional<QString>(QStringLiteral("tok-legacy")));
    QVERIFY(!h.prefs->contains(session_keys::token));
    // No stored user: the session holds the token alone.
    QVERIFY(!h.auth->user());
}

void TestAuthService::asksTheSecureStoreOnlyForAKeptSession_data()
{
    QTest::addColumn<bool>("tokenStored");
    QTest::addColumn<bool>("userKept");
    QTest::addColumn<bool>("plainToken");
    QTest::addColumn<int>("reads");
    QTest::addColumn<bool>("signedIn");

    // The sign-in keeps the user's record beside every token it stores.
    QTest::newRow("nothing kept") << false << false << false << 0 << false;
    QTest::newRow("a kept session") << true << true << false << 1 << true;
    // A user record is taken as the sign of a kept session, so the store is asked, but without a
    // token the result is signed out.
    QTest::newRow("a user record whose token is gone") << false << true << false << 1 << false;
    // The secure store is still asked once here, although the token comes from the preferences.
    QTest::newRow("an older version's plain token") << false << false << true << 1 << true;
    // Only a hand-edited configuration leaves one: no session was kept.
    QTest::newRow("a token without its user record") << true << false << false << 0 << false;
}

void TestAuthService::asksTheSecureStoreOnlyForAKeptSession()
{
    QFETCH(bool, tokenStored);
    QFETCH(bool, userKept);
    QFETCH(bool, plainToken);
    QFETCH(int, reads);
    QFETCH(bool, signedIn);
    // The Harness sees only the base type, so the test keeps its own pointer to reach the counter.
    auto secure = std::make_shared<CountingSecureStore>();
    Harness h(std::make_shared<MemoryPreferences>(), secure);
    QVERIFY(h.started);
    if (tokenStored)
        runTask(secure->write(session_keys::token, QStringLiteral("tok-stored")));
    if (userKept)
        h.prefs->setString(session_keys::user, QString::fromStdString(userRecord().dump()));
    if (plainToken)
        h.prefs->setString(session_keys::token, QStringLiteral("tok-legacy"));

    QCOMPARE(failureText(h.auth->init()), QString());

    // The exact count matters in both directions: zero for a user who never signed in, and no
    // second read for one who did.
    QCOMPARE(secure->reads, reads);
    QCOMPARE(h.auth->isSignedIn(), signedIn);
    // The plain-token row is signed in without a user, so both conditions are needed: a token and
    // a stored record.
    QCOMPARE(h.auth->user().has_value(), signedIn && userKept);
}

void TestAuthService::startsSignedOutWhenTheStoredUserCannotBeRead_data()
{
    QTest::addColumn<QString>("storedUser");

    // The closing brace is left out on purpose, to give text that breaks off early.
    QTest::newRow("not JSON") << QStringLiteral("{\"nombre\": \"Ana\"");
    QTest::newRow("empty text") << QString();
    QTest::newRow("a list") << QStringLiteral("[1, 2]");
    QTest::newRow("a text") << QStringLiteral("\"Ana\"");
    QTest::newRow("roles not a list") << QStringLiteral(R"({"nombre": "Ana", "roles": "Admin"})");
    QTest::newRow("name not a text") << QStringLiteral(R"({"nombre": 5})");
    // A role must list its permissions, even if the list is empty. This is stricter than for the
    // roles themselves: a user without that key is accepted and simply has none.
    QTest::newRow("role without permissions") << QStringLiteral(R"({"roles": [{"nombre": "Admin"}]})");
}

void TestAuthService::startsSignedOutWhenTheStoredUserCannotBeRead()
{
    QFETCH(QString, storedUser);
    Harness h;
    QVERIFY(h.started);
    // Token and flag are fine here; only the user record is not. init must still drop all three,
    // since a token without a readable user would leave a session with unknown rights.
    h.storeSession(storedUser, true);
    h.prefs->setString(session_keys::tenantId, QStringLiteral("acme"));
    QSignalSpy changed(h.auth.get(), &AuthService::sessionChanged);

    QCOMPARE(failureText(h.auth->init()), QString());

    QVERIFY(!h.auth->isSignedIn());
    QVERIFY(!h.auth->token());
    QVERIFY(!h.auth->user());
    QVERIFY(!h.auth->isSuperTenant());
    QVERIFY(!h.secure->peek(session_keys::token));
    QVERIFY(!h.prefs->contains(session_keys::user));
    QVERIFY(!h.prefs->contains(session_keys::isSuperTenant));
    // The tenant is not part of the session and survives, so the user need not type it again.
    QCOMPARE(h.prefs->getString(session_keys::tenantId), std::optional<QString>(QStringLiteral("acme")));
    // Clearing comes before any traffic: the stored token is not sent, though a tenant is set that
    // would otherwise lead to a context request.
    QVERIFY(h.backend.requests().empty());
    QCOMPARE(changed.count(), 0);
}

void TestAuthService::keepsASessionAcrossRunsInASettingsFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("marva.ini"));
    // Declared outside the block, so the secure store outlives the first run as the platform's
    // would.
    std::shared_ptr<MemorySecureStore> secure;
    {
        // The block stands for one run of the program. Its service and preferences are gone before
        // the file is read, so the second run can rely only on the file and the secure store.
        Harness first(std::make_shared<SettingsPreferences>(file));
        QVERIFY(first.started);
        first.prefs->setString(session_keys::tenantId, QStringLiteral("acme"));
        QVERIFY(first.signIn());
        secure = first.secure;
    }
    QFile written(file);
    // Opening must succeed first: a file that was never written would otherwise pass the search
    // for the token below.
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(!written.readAll().contains("tok-1"));

    // A new Harness with a new backend but the same file and secure store. Everything checked
    // below must have come through these two or from the scripted context.
    Harness second(std::make_shared<SettingsPreferences>(file), secure);
    QVERIFY(second.started);
    second.backend.scriptOnce("GET", "/api/auth/context", scriptedReply(200, R"({"tenant": {"super_tenant": false}})"));

    QCOMPARE(failureText(second.auth->init()), QString());

    QVERIFY(second.auth->isSignedIn());
    QVERIFY(second.auth->user());
    QCOMPARE(second.auth->user()->name, QStringLiteral("Ana, la cajera \"principal\""));
    QCOMPARE(second.auth->user()->roles.size(), 2);
    QVERIFY(second.auth->hasPermission(QStringLiteral("cajas.flujo.abrir")));
    QCOMPARE(optionalText(second.auth->tenantId()), QVariant(QStringLiteral("acme")));
    QCOMPARE(second.prefs->getBool(session_keys::isSuperTenant), std::optional<bool>(false));
}

void TestAuthService::dropsASignInThatEndsAfterItsLimit_data()
{
    QTest::addColumn<int>("loginDelay");
    QTest::addColumn<int>("contextDelay");
    QTest::addColumn<bool>("signedInBefore");
    QTest::newRow("late sign-in reply") << 600 << 0 << false;
    // The token arrives in time and the limit runs out while the flag is awaited, so the limit
    // covers the whole sign-in and not just its first request.
    QTest::newRow("late operator flag") << 0 << 600 << false;
    QTest::newRow("late over another session") << 600 << 0 << true;
}

void TestAuthService::dropsASignInThatEndsAfterItsLimit()
{
    QFETCH(int, loginDelay);
    QFETCH(int, contextDelay);
    QFETCH(bool, signedInBefore);
    Harness h;
    QVERIFY(h.started);
    h.prefs->setString(session_keys::tenantId, QStringLiteral("acme"));
    if (signedInBefore)
        QVERIFY(h.signIn());
    // Taken before the late attempt, so the same checks serve every row: without an earlier
    // sign-in both are nullopt and must stay so.
    const std::optional<QString> tokenBefore = h.secure->peek(session_keys::token);
    const std::optional<QString> userBefore = h.prefs->getString(session_keys::user);

    FakeBackend::ScriptedReply late = scriptedReply(200, signInReply("tok-late"));
    late.delay = std::chrono::milliseconds(loginDelay);
    h.backend.scriptOnce("POST", "/api/login", late);
    // Says true on purpose: if anything of the late sign-in were taken over, the operator flag
    // would give it away at the end.
    FakeBackend::ScriptedReply context = scriptedReply(200, R"({"tenant": {"super_tenant": true}})");
    context.delay = std::chrono::milliseconds(contextDelay);
    h.backend.scriptOnce("GET", "/api/auth/context", context);
    // Scripted before the login because the revoking request comes by itself, after login has
    // already failed.
    h.backend.script("POST", "/api/logout", scriptedReply(200, "{}"));
    QSignalSpy changed(h.auth.get(), &AuthService::sessionChanged);

    QElapsedTimer t;
    t.start();
    const std::exception_ptr failure
        = failureOf(h.auth->login(QStringLiteral("ana"), QStringLiteral("secreto"), std::chrono::milliseconds(200)));
    // The limit is 200 ms and the slow reply takes 600 ms. Returning before 500 ms proves that
    // login stopped at its limit instead of waiting for the answer; the gap leaves room for a slow
    // machine.
    QVERIFY2(t.elapsed() < 500, "the sign-in must give up at its limit");
    QCOMPARE(messageOf<SignInTimeout>(failure),
        std::optional<QString>(QStringLiteral("Tiempo de espera agotado al intentar iniciar sesión. Si tu ISP es IPv6 "
                                              "y el dominio no responde por IPv6, el cliente puede tardar y fallar.")));

    // The late answer's token is revoked with that token itself...
    QTRY_VERIFY_WITH_TIMEOUT(findRequest(h.backend, "POST", "/api/logout"), 5000);
    const auto revoke = findRequest(h.backend, "POST", "/api/logout");
    // In the row with an earlier session the service holds "tok-1" at this moment. Sending that
    // one would end the session that must survive.
    QCOMPARE(headerValue(*revoke, "Authorization"), QVariant(QStringLiteral("Bearer tok-late")));
    QCOMPARE(headerValue(*revoke, "X-Tenant"), QVariant(QStringLiteral("acme")));
    // ...and nothing of it was ever stored or announced: the session is as it was.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(h.auth->isSignedIn(), signedInBefore);
    QCOMPARE(h.auth->token(), signedInBefore ? std::optional<QString>(QStringLiteral("tok-1")) : std::nullopt);
    QCOMPARE(h.secure->peek(session_keys::token), tokenBefore);
    QCOMPARE(h.prefs->getString(session_keys::user), userBefore);
    QVERIFY(!h.auth->isSuperTenant());
}

void TestAuthService::dropsTheStoredUserWhenNoTokenIsLeft()
{
    // A keychain that lost the token (or was never there): the user's
    // record must not stay behind in the settings on its own.
    Harness h;
    QVERIFY(h.started);
    h.prefs->setString(session_keys::user, QString::fromStdString(userRecord().dump()));
    // Stored as true, so the false answer below proves that the flag was cleared along with the
    // user.
    h.prefs->setBool(session_keys::isSuperTenant, true);
    QCOMPARE(failureText(h.auth->init()), QString());
    QVERIFY(!h.auth->isSignedIn());
    QVERIFY(!h.auth->user());
    QVERIFY(!h.auth->isSuperTenant());
    QVERIFY(!h.prefs->contains(session_keys::user));
    QVERIFY(!h.prefs->contains(session_keys::isSuperTenant));
}

void TestAuthService::refusesStoredValuesThatWouldSplitAHeader_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("tenant");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("tenantKept");
    // A bad token costs the whole session, while a bad tenant in the rows below costs only the
    // tenant and leaves the user signed in.
    QTest::newRow("token with CR LF") << QStringLiteral("tok\r\nX-Injected: yes") << QStringLiteral("acme") << false
                                      << true;
    QTest::newRow("tenant with LF") << QStringLiteral("tok-1") << QStringLiteral("acme\nX-Injected: yes") << true
                                    << false;
    // U+0085 is the next-line control character. It lies outside ASCII, so a check for CR and LF
    // alone would let it through.
    QTest::newRow("tenant with a C1 control")
        << QStringLiteral("tok-1") << QStringLiteral("acme\u0085x") << true << false;
    // The counterpart to the refused rows: ordinary blanks around a tenant are trimmed for use and
    // do not count as a reason to drop it.
    QTest::newRow("clean") << QStringLiteral("tok-1") << QStringLiteral(" acme ") << true << true;
}

void TestAuthService::refusesStoredValuesThatWouldSplitAHeader()
{
    QFETCH(QString, token);
    QFETCH(QString, tenant);
    QFETCH(bool, signedIn);
    QFETCH(bool, tenantKept);
    Harness h;
    QVERIFY(h.started);
    runTask(h.secure->write(session_keys::token, token));
    h.prefs->setString(session_keys::user, QString::fromStdString(userRecord().dump()));
    h.prefs->setString(session_keys::tenantId, tenant);
    h.backend.script("GET", "/api/auth/context", scriptedReply(200, R"({"tenant": {"super_tenant": false}})"));
    QCOMPARE(failureText(h.auth->init()), QString());

    QCOMPARE(h.auth->isSignedIn(), signedIn);
    // A refused value is deleted from its store and not just ignored, so the next start does not
    // meet it again. The same goes for the tenant key below.
    QCOMPARE(h.secure->peek(session_keys::token).has_value(), signedIn);
    QCOMPARE(h.prefs->contains(session_keys::tenantId), tenantKept);
    QCOMPARE(runTask(h.auth->getTenant()).has_value(), tenantKept);
    // Covers what was really sent: had a line break passed through, the backend would have parsed
    // the rest as a header of its own. When no request went out, the loop has nothing to check.
    for (const FakeBackend::RecordedRequest &r : h.backend.requests()) {
        for (const auto &header : r.headers)
            QVERIFY(header.first != "X-Injected");
    }
}

void TestAuthService::signsOutWhateverTheBackendAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("drop");

    QTest::newRow("accepted") << 200 << false;
    QTest::newRow("server error") << 500 << false;
    QTest::newRow("token already expired") << 401 << false;
    QTest::newRow("connection dropped") << 200 << true;
}

void TestAuthService::signsOutWhateverTheBackendAnswers()
{
    QFETCH(int, status);
    QFETCH(bool, drop);
    Harness h;
    QVERIFY(h.started);
    h.prefs->setString(session_keys::tenantId, QStringLiteral(" Tenant_Acme "));
    QVERIFY(h.signIn());
    QVERIFY(h.auth->isSignedIn());
    h.backend.script("POST", "/api/logout", scriptedReply(status, "{}", drop));
    QSignalSpy changed(h.auth.get(), &AuthService::sessionChanged);

    // Whatever the backend answers, logout itself must not fail: the local session ends in any
    // case.
    QCOMPARE(failureText(h.auth->logout()), QString());

    // The backend is told after the session ended, not before.
    QTRY_VERIFY_WITH_TIMEOUT(findRequest(h.backend, "POST", "/api/logout"), 5000);
    const auto logout = findRequest(h.backend, "POST", "/api/logout");
    // The session is already cleared when this request goes out, so the ended token must have been
    // kept aside for it.
    QCOMPARE(headerValue(*logout, "Authorization"), QVariant(QStringLiteral("Bearer tok-1")));
    QVERIFY(logout->body.empty());
    QVERIFY(!h.auth->isSignedIn());
    QVERIFY(!h.auth->token());
    QVERIFY(!h.auth->user());
    QVERIFY(!h.auth->isSuperTenant());
    QVERIFY(!h.secure->peek(session_keys::token));
    QVERIFY(!h.prefs->contains(session_keys::user));
    QVERIFY(!h.prefs->contains(session_keys::isSuperTenant));
    // Signing out removes token, user and flag but leaves the tenant exactly as it was typed.
    QCOMPARE(h.prefs->getString(session_keys::tenantId), std::optional<QString>(QStringLiteral(" Tenant_Acme ")));
    QCOMPARE(changed.count(), 1);
}

void TestAuthService::signsOutAtOnceWhenTheBackendIsSilent()
{
    Harness h;
    QVERIFY(h.started);
    QVERIFY(h.signIn());
    FakeBackend::ScriptedReply silent = scriptedReply(200, "{}");
    // The reply takes 3000 ms, while logout has to return within 1000 ms, so waiting for the
    // answer cannot pass unnoticed.
    silent.delay = std::chrono::milliseconds(3000);
    h.backend.script("POST", "/api/logout", silent);
    QSignalSpy changed(h.auth.get(), &AuthService::sessionChanged);

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(failureText(h.auth->logout()), QString());
    QVERIFY2(clock.elapsed() < 1000, "signing out waited for the backend");
    QCOMPARE(changed.count(), 1);
    QVERIFY(!h.auth->isSignedIn());
    QVERIFY(!h.auth->user());
    QVERIFY(!h.secure->peek(session_keys::token));
    QVERIFY(!h.prefs->contains(session_keys::user));
    // The backend still hears of it, with the token that ended.
    QTRY_VERIFY_WITH_TIMEOUT(findRequest(h.backend, "POST", "/api/logout"), 5000);
    QCOMPARE(headerValue(*findRequest(h.backend, "POST", "/api/logout"), "Authorization"),
        QVariant(QStringLiteral("Bearer tok-1")));
}

void TestAuthService::answersPermissionAndRoleQuestions_data()
{
    QTest::addColumn<QString>("permission");
    QTest::addColumn<bool>("held");

    QTest::newRow("first role") << QStringLiteral("ventas.ver") << true;
    QTest::newRow("second role") << QStringLiteral("cajas.flujo.abrir") << true;
    // Keys are compared exactly. A different letter case, a trailing blank or just the first part
    // of a key must not match, and a role name is not a permission.
    QTest::newRow("other letter case") << QStringLiteral("Ventas.ver") << false;
    QTest::newRow("trailing blank") << QStringLiteral("ventas.ver ") << false;
    QTest::newRow("prefix of a key") << QStringLiteral("ventas") << false;
    QTest::newRow("a role name") << QStringLiteral("Admin") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestAuthService::answersPermissionAndRoleQuestions()
{
    QFETCH(QString, permission);
    QFETCH(bool, held);
    Harness h;
    QVERIFY(h.started);
    // The flag defaults to false and no tenant is stored, so init restores the user without any
    // request.
    h.storeSession(QString::fromStdString(userRecord().dump()));
    QCOMPARE(failureText(h.auth->init()), QString());
    QVERIFY(h.auth->user());

    QCOMPARE(h.auth->hasPermission(permission), held);
    QVERIFY(h.auth->hasRole(QStringLiteral("Admin")));
    QVERIFY(h.auth->hasRole(QStringLiteral("Cajero")));
    QVERIFY(!h.auth->hasRole(QStringLiteral("admin")));
    QVERIFY(!h.auth->hasRole(QStringLiteral("ventas.ver")));
}

void TestAuthService::answersFalseWithoutUserOrRoles()
{
    Harness h;
    QVERIFY(h.started);
    // Asked before init, when there is no user at all: each question must answer false rather than
    // read a missing user.
    QVERIFY(!h.auth->hasPermission(QStringLiteral("ventas.ver")));
    QVERIFY(!h.auth->hasRole(QStringLiteral("Admin")));
    QVERIFY(!h.auth->isMasterTenantAdmin());

    // The record has no roles key, which reads as an empty list. The operator flag is true, so the
    // last check shows that the flag alone does not make an operator.
    h.storeSession(QStringLiteral(R"({"id": 2, "nombre": "Luis"})"), true);
    QCOMPARE(failureText(h.auth->init()), QString());
    QVERIFY(h.auth->user());
    QVERIFY(h.auth->user()->roles.isEmpty());
    QVERIFY(!h.auth->hasPermission(QStringLiteral("ventas.ver")));
    QVERIFY(!h.auth->hasRole(QStringLiteral("Admin")));
    QVERIFY(!h.auth->isMasterTenantAdmin());
}

void TestAuthService::treatsOnlyAnAdminOfThePlatformTenantAsOperator_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("superTenant");
    QTest::addColumn<bool>("operatorAdmin");

    QTest::newRow("admin of the platform tenant") << QStringLiteral("Admin") << true << true;
    QTest::newRow("admin of a customer tenant") << QStringLiteral("Admin") << false << false;
    QTest::newRow("cashier of the platform tenant") << QStringLiteral("Cajero") << true << false;
    QTest::newRow("role in other letter case") << QStringLiteral("ADMIN") << true << false;
}

void TestAuthService::treatsOnlyAnAdminOfThePlatformTenantAsOperator()
{
    QFETCH(QString, role);
    QFETCH(bool, superTenant);
    QFETCH(bool, operatorAdmin);
    Harness h;
    QVERIFY(h.started);
    Json user = j(R"({"id": 3, "nombre": "Op", "roles": [{"nombre": "", "permisos": []}]})");
    // The row's role name is put in before the record is stored. Permissions stay empty, since
    // only the name counts for this question.
    user["roles"][0]["nombre"] = role.toStdString();
    // With no tenant stored, init asks for no context, so the flag from the row stays as written
    // here. A scripted context would be needed if a tenant were set.
    h.storeSession(QString::fromStdString(user.dump()), superTenant);
    QCOMPARE(failureText(h.auth->init()), QString());

    QCOMPARE(h.auth->isMasterTenantAdmin(), operatorAdmin);
}

void TestAuthService::explainsAFailedSignIn_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("status"); // 0: no reply
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("expected");

    const QString url = QStringLiteral("https://api.oxa.example/api/login");
    const QString host = QStringLiteral("api.oxa.example");
    // The kinds travel through an int column and are cast back in the test.
    const int badResponse = int(HttpErrorKind::BadResponse);
    const int connectionError = int(HttpErrorKind::ConnectionError);
    const int unknown = int(HttpErrorKind::Unknown);
    const QString longDetail(800, QLatin1Char('d'));

    // The message wins over the field errors when both are present, and its blanks are trimmed.
    QTest::newRow("status with message") << badResponse << url << 401
                                         << QByteArray(
                                                R"({"message": "  Credenciales inválidas  ", "errors": {"a": ["b"]}})")
                                         << QString()
                                         << QStringLiteral("Login falló (HTTP 401). Credenciales inválidas");
    QTest::newRow("message and output") << badResponse << url << 403
                                        << QByteArray(R"({"message": "Usuario inactivo", "output": "x"})") << QString()
                                        << QStringLiteral("Login falló (HTTP 403). Usuario inactivo");
    // The first key is the first in the body, not in the alphabet: "password" comes before "login"
    // here. The parsed JSON has to keep its key order for this to hold.
    QTest::newRow("first key of errors")
        << badResponse << url << 422
        << QByteArray(R"({"errors": {"password": [" La contraseña es obligatoria "], "login": ["El usuario..."]}})")
        << QString() << QStringLiteral("Login falló (HTTP 422). La contraseña es obligatoria");
    // A message that is empty after trimming counts as absent, so the field errors get their turn.
    QTest::newRow("blank message, errors used")
        << badResponse << url << 422 << QByteArray(R"({"message": "   ", "errors": {"login": ["Requerido"]}})")
        << QString() << QStringLiteral("Login falló (HTTP 422). Requerido");
    QTest::newRow("message not a text, errors used")
        << badResponse << url << 422 << QByteArray(R"({"message": 5, "errors": {"login": ["Requerido"]}})") << QString()
        << QStringLiteral("Login falló (HTTP 422). Requerido");
    // The search does not go on to the next field: an empty list under the first key leads
    // straight to the general text.
    QTest::newRow("first error list empty, later keys ignored")
        << badResponse << url << 422 << QByteArray(R"({"errors": {"login": [], "password": ["Requerido"]}})")
        << QString() << QStringLiteral("Login falló (HTTP 422). Respuesta inválida del servidor (HTTP 422).");
    // Nor does it go on within the list: only the first entry is looked at, although the second
    // one could be shown.
    QTest::newRow("first error blank") << badResponse << url << 422
                                       << QByteArray(R"({"errors": {"login": ["  ", "Requerido"]}})") << QString()
                                       << QStringLiteral(
                                              "Login falló (HTTP 422). Respuesta inválida del servidor (HTTP 422).");
    QTest::newRow("first error not a text")
        << badResponse << url << 422 << QByteArray(R"({"errors": {"login": [{"msg": "x"}]}})") << QString()
        << QStringLiteral("Login falló (HTTP 422). Respuesta inválida del servidor (HTTP 422).");
    QTest::newRow("errors a list") << badResponse << url << 422 << QByteArray(R"({"errors": ["Requerido"]})")
                                   << QString()
                                   << QStringLiteral(
                                          "Login falló (HTTP 422). Respuesta inválida del servidor (HTTP 422).");
    QTest::newRow("body not JSON") << badResponse << url << 500 << QByteArray("<html>Server Error</html>") << QString()
                                   << QStringLiteral(
                                          "Login falló (HTTP 500). Respuesta inválida del servidor (HTTP 500).");
    QTest::newRow("empty body") << badResponse << url << 502 << QByteArray() << QString()
                                << QStringLiteral(
                                       "Login falló (HTTP 502). Respuesta inválida del servidor (HTTP 502).");
    QTest::newRow("connect time-out")
        << int(HttpErrorKind::ConnectionTimeout) << url << 0 << QByteArray() << QString()
        << QStringLiteral("Tiempo de espera agotado conectando a %1. (connectionTimeout)").arg(host);
    QTest::newRow("send time-out")
        << int(HttpErrorKind::SendTimeout) << url << 0 << QByteArray() << QString()
        << QStringLiteral("Tiempo de espera agotado enviando datos a %1. (sendTimeout)").arg(host);
    QTest::newRow("receive time-out")
        << int(HttpErrorKind::ReceiveTimeout) << url << 0 << QByteArray() << QString()
        << QStringLiteral("Tiempo de espera agotado esperando respuesta de %1. (receiveTimeout)").arg(host);
    // This kind alone selects the certificate text, and the detail is not added to it.
    QTest::newRow("certificate rejected") << int(HttpErrorKind::BadCertificate) << url << 0 << QByteArray()
                                          << QStringLiteral("self signed") << certText.arg(host);
    QTest::newRow("bad reply without status")
        << badResponse << url << 0 << QByteArray() << QString() << QStringLiteral("Respuesta inválida del servidor.");
    QTest::newRow("cancelled") << int(HttpErrorKind::Cancel) << url << 0 << QByteArray() << QString()
                               << QStringLiteral("Solicitud cancelada.");
    QTest::newRow("connection failed") << connectionError << url << 0 << QByteArray() << QString()
                                       << QStringLiteral("Error de conexión con %1. (connectionError)").arg(host);
    QTest::newRow("connection failed with detail")
        << connectionError << url << 0 << QByteArray() << QStringLiteral("Connection refused")
        << QStringLiteral("Error de conexión con %1. (connectionError) Detalle: Connection refused").arg(host);
    // Here the kind is a plain connection error, and the wording of the detail is what leads to
    // the certificate text. The rows below do the same with other wordings, and with an unknown
    // kind.
    QTest::newRow("handshake failure") << connectionError << url << 0 << QByteArray()
                                       << QStringLiteral("HandshakeException: Handshake error in client")
                                       << certText.arg(host);
    QTest::newRow("verification failed") << connectionError << url << 0 << QByteArray()
                                         << QStringLiteral("CERTIFICATE_VERIFY_FAILED: self signed certificate")
                                         << certText.arg(host);
    // The limit itself: 800 characters are shown whole, without an ellipsis.
    QTest::newRow("detail of 800 characters")
        << connectionError << url << 0 << QByteArray() << longDetail
        << QStringLiteral("Error de conexión con %1. (connectionError) Detalle: ").arg(host) + longDetail;
    // One character over the limit: the final X is cut off and a single ellipsis character takes
    // its place, so the first 800 remain.
    QTest::newRow("detail of 801 characters")
        << connectionError << url << 0 << QByteArray() << longDetail + QLatin1Char('X')
        << QStringLiteral("Error de conexión con %1. (connectionError) Detalle: ").arg(host) + longDetail
            + QChar(0x2026);
    QTest::newRow("unknown") << unknown << url << 0 << QByteArray() << QString()
                             << QStringLiteral("Error desconocido conectando a %1.").arg(host);
    QTest::newRow("unknown with detail")
        << unknown << url << 0 << QByteArray() << QStringLiteral("boom")
        << QStringLiteral("Error desconocido conectando a %1. Detalle: boom").arg(host);
    QTest::newRow("unknown issuer") << unknown << url << 0 << QByteArray()
                                    << QStringLiteral("Unable to get local issuer certificate") << certText.arg(host);
    // The address has no host to name, so the base address given by the caller is shown instead,
    // whole and with its scheme.
    QTest::newRow("no host in the address")
        << int(HttpErrorKind::ConnectionTimeout) << QStringLiteral("/api/login") << 0 << QByteArray() << QString()
        << QStringLiteral("Tiempo de espera agotado conectando a https://base.oxa.example. (connectionTimeout)");
    QTest::newRow("certificate text for the base address")
        << connectionError << QString() << 0 << QByteArray() << QStringLiteral("handshake")
        << certText.arg(QStringLiteral("https://base.oxa.example"));
}

void TestAuthService::explainsAFailedSignIn()
{
    QFETCH(int, kind);
    QFETCH(QString, url);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, detail);
    QFETCH(QString, expected);

    std::optional<HttpResponseData> response;
    // Status 0 leaves the response empty, as for a request that got no answer.
    if (status != 0) {
        HttpResponseData data;
        data.status = status;
        data.raw = body;
        // Gives the body the form the rows expect: null JSON for no bytes, the parsed value if it
        // parses, and otherwise the raw text as a JSON string, so an HTML page does not pass for
        // an object.
        if (body.isEmpty())
            data.body = Json();
        else
            data.body = parseJson(body).value_or(Json(body.toStdString()));
        response = data;
    }
    const HttpError error(HttpErrorKind(kind), QStringLiteral("POST"), url, QStringLiteral("failed"), response, detail);

    // Called on the class, without a service or backend. The last argument is the base address
    // used when the error's own address names no host.
    QCOMPARE(AuthService::httpErrorToUserMessage(error, QStringLiteral("https://base.oxa.example")), expected);
}

#include "runner/test_registry.h"
// The Q_OBJECT class is declared in this source file and not in a header, so the moc output has to
// be included after it, as done below.
MARVA_TEST_GUILESS_MAIN(TestAuthService)
#include "test_auth_service.moc"

/*
 * Checks two service classes against replies queued in a Testbed, looking at both the HTTP request
 * each call sends and the value or failure it hands back. The self-registration tests go through a
 * public client and read the last request with one shared helper, which also checks that no
 * session header is attached. The operator tests use the signed-in client, and most of them come
 * from a table of expected requests that a data-driven test walks by index. Each test queues its
 * reply before running the task that will consume it.
 */
#include "services/master_tenants_service.h"
#include "services/self_registration_service.h"
#include "support/json_text.h"
#include "support/request_shape.h"
#include "support/testbed.h"

#include <QTest>

namespace {

// Binds a lambda to MasterTenantsService, so that table rows hold only the call itself and not the
// service type.
template<typename F> auto master(F f)
{
    return sends<MasterTenantsService>(f);
}

// The table is a function-local static, built on the first call and returned by reference. The
// data function and the test function therefore see the same rows in the same order, which is what
// makes a plain index enough to link them.
const std::vector<RequestCase> &masterCases()
{
    using M = MasterTenantsService;
    // Each row gives a name, the call, then the expected method, path, query and body, with
    // std::nullopt where no body is expected. Empty filters must vanish from the query, but a
    // search text goes out as typed: " acme" keeps its leading space, unlike the contact fields of
    // crearTenant, which are trimmed.
    static const std::vector<RequestCase> cases {
        { "tenants: first page and the size only", master([](M &s) { return s.obtenerTenants(100); }), "GET",
            "/api/master/tenants", { { "page", "1" }, { "per_page", "100" } }, std::nullopt },
        { "tenants: empty filters are left out",
            master([](M &s) { return s.obtenerTenants(200, QString(), QString()); }), "GET", "/api/master/tenants",
            { { "page", "1" }, { "per_page", "200" } }, std::nullopt },
        { "tenants: state and plain search",
            master([](M &s) { return s.obtenerTenants(100, QStringLiteral("Activo"), QStringLiteral(" acme")); }),
            "GET", "/api/master/tenants",
            { { "page", "1" }, { "per_page", "100" }, { "estado", "Activo" }, { "busqueda", " acme" } }, std::nullopt },
        { "tenant created without a blank e-mail", master([](M &s) {
             // The e-mail is three spaces, so it trims to nothing and its key is left out of the
             // body instead of being sent empty. The phone " 9999-0000 " goes out as "9999-0000".
             return s.crearTenant(QStringLiteral("Acme S. de R.L."), QStringLiteral("acme"), 2, QStringLiteral("   "),
                 QStringLiteral(" 9999-0000 "));
         }),
            "POST", "/api/master/tenants/store", {},
            j(R"({"name": "Acme S. de R.L.", "domain": "acme", "plan_id": 2, "phone": "9999-0000"})") },
        { "tenant created with both contacts trimmed", master([](M &s) {
             // No phone is passed here, and the expected body has no "phone" key at all.
             return s.crearTenant(QStringLiteral("Acme"), QStringLiteral("acme"), 1, QStringLiteral(" ops@acme.hn "));
         }),
            "POST", "/api/master/tenants/store", {},
            j(R"({"name": "Acme", "domain": "acme", "plan_id": 1, "email": "ops@acme.hn"})") },
        { "tenant state by domain",
            master([](M &s) { return s.actualizarEstadoTenant(QStringLiteral("Suspendido"), QStringLiteral("acme")); }),
            "POST", "/api/master/tenants/acme/estado", {}, j(R"({"estado": "Suspendido"})") },
        { "tenant state keeps a text id in one segment",
            master([](M &s) { return s.actualizarEstadoTenant(QStringLiteral("Inactivo"), QStringLiteral("a?b#c")); }),
            "POST", "/api/master/tenants/a?b#c/estado", {}, j(R"({"estado": "Inactivo"})") },
        { "tenant state by id",
            master([](M &s) { return s.actualizarEstadoTenant(QStringLiteral("Activo"), qint64(5)); }), "POST",
            "/api/master/tenants/5/estado", {}, j(R"({"estado": "Activo"})") },
        { "notification settings", master([](M &s) { return s.obtenerConfiguracionNtfyMaster(); }), "GET",
            "/api/master/notifications/ntfy/config", {}, std::nullopt },
        { "notification sent", master([](M &s) {
             // The payload is expected to arrive unchanged, including the explicit false of
             // "markdown".
             return s.enviarNotificacionNtfyATenantAdmin(
                 j(R"({"tenant_id": "acme", "message": "Hola", "priority": 3, "markdown": false})"));
         }),
            "POST", "/api/master/notifications/ntfy/send", {},
            j(R"({"tenant_id": "acme", "message": "Hola", "priority": 3, "markdown": false})") },
    };
    return cases;
}

} // namespace

class TestTenancyServices : public QObject {
    Q_OBJECT

    Testbed h;
    // Created once in initTestCase and shared by the self-registration tests, each of which builds
    // its own service around it.
    std::shared_ptr<ApiClient> publicClient;

    // The request of a public call: its path, "X-Tenant: public", no session.
    std::optional<Json> sentPublicly(const std::string &path)
    {
        // Looks only at the latest request, so it has to be called before the test runs another
        // task.
        const auto r = h.last();
        // On failure QCOMPARE and QVERIFY execute a bare return, which would not compile in a
        // function returning std::optional, so they sit in a void lambda. A failed check leaves
        // only the lambda: the body is still returned and the caller carries on.
        [&] {
            QCOMPARE(QString::fromStdString(r.method), QStringLiteral("POST"));
            QCOMPARE(QString::fromStdString(r.path), QString::fromStdString(path));
            QCOMPARE(QString::fromStdString(r.header("X-Tenant").value_or("")), QStringLiteral("public"));
            QCOMPARE(QString::fromStdString(r.header("Accept").value_or("")), QStringLiteral("application/json"));
            QVERIFY(!r.header("Authorization"));
        }();
        return r.json();
    }

private slots:
    void initTestCase()
    {
        // The operator tests depend on this session. If the check fails, Qt Test runs none of the
        // test functions.
        QVERIFY(h.signInAs("admin", QStringLiteral("demo")));
        publicClient = ApiClient::createPublic();
    }

    void sendsTheEmailTrimmedAndLowerCased();
    void confirmsTheEmailCode_data();
    void confirmsTheEmailCode();
    void checksThePhone();
    void confirmsTheVerifiedPhone();
    void registersTheCompany();
    void letsPublicFailuresThrough();
    void sendsEachOperatorRequest_data();
    void sendsEachOperatorRequest();
    void wrapsOperatorRepliesThatAreNoObject();
};

void TestTenancyServices::sendsTheEmailTrimmedAndLowerCased()
{
    h.reset();
    h.reply("POST", "/api/public/email-verify/send", 200, j(R"({"message": "Código enviado"})"));
    SelfRegistrationService service(publicClient);
    runTask(service.sendEmailOtp(QStringLiteral("  Ana.Cruz@Correo.HN ")));
    // A request without a body becomes a default Json, so the test fails on a text mismatch
    // instead of reading an empty optional.
    QCOMPARE(show(sentPublicly("/api/public/email-verify/send").value_or(Json())),
        QStringLiteral(R"({"email":"ana.cruz@correo.hn"})"));
}

void TestTenancyServices::confirmsTheEmailCode_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("token");
    QTest::newRow("token") << R"({"verified_token": "ev-123"})"
                           << "ev-123";
    QTest::newRow("no token") << R"({"verified": true})"
                              << "";
    // A token inside a list does not count: only a top-level object is read, so the result is an
    // empty string. In the next row the number 55 is accepted and comes back as the text "55".
    QTest::newRow("list") << R"([{"verified_token": "ev-123"}])"
                          << "";
    QTest::newRow("number token") << R"({"verified_token": 55})"
                                  << "55";
}

void TestTenancyServices::confirmsTheEmailCode()
{
    QFETCH(QString, reply);
    QFETCH(QString, token);
    h.reset();
    h.replyText("POST", "/api/public/email-verify/confirm", 200, reply.toStdString());
    SelfRegistrationService service(publicClient);
    // The code is passed first and the e-mail second. Both are trimmed, and the e-mail is also
    // lower-cased.
    QCOMPARE(runTask(service.confirmEmailOtp(QStringLiteral(" 123456 "), QStringLiteral(" Ana@Correo.hn"))), token);
    QCOMPARE(show(sentPublicly("/api/public/email-verify/confirm").value_or(Json())),
        QStringLiteral(R"({"email":"ana@correo.hn","code":"123456"})"));
}

void TestTenancyServices::checksThePhone()
{
    SelfRegistrationService service(publicClient);
    h.reset();
    h.reply("POST", "/api/public/phone-verify/check", 200, j(R"({"available": true})"));
    QCOMPARE(show(runTask(service.checkPhoneAvailability(QStringLiteral(" +504 9999-0000 ")))),
        QStringLiteral(R"({"available":true})"));
    QCOMPARE(show(sentPublicly("/api/public/phone-verify/check").value_or(Json())),
        QStringLiteral(R"({"phone":"+504 9999-0000"})"));
    // A successful status with a list instead of an object must not read as available: the service
    // answers with available false and its own message.
    h.reply("POST", "/api/public/phone-verify/check", 200, j(R"([true])"));
    QCOMPARE(show(runTask(service.checkPhoneAvailability(QStringLiteral("9999")))),
        QStringLiteral(R"({"available":false,"message":"No se pudo validar el teléfono."})"));
}

void TestTenancyServices::confirmsTheVerifiedPhone()
{
    SelfRegistrationService service(publicClient);
    h.reset();
    h.reply("POST", "/api/public/phone-verify/firebase", 200, j(R"({"phone_verified_token": "pv-9"})"));
    QCOMPARE(runTask(service.confirmFirebasePhone(QStringLiteral("id-token"), QStringLiteral(" +50499990000 "))),
        QStringLiteral("pv-9"));
    QCOMPARE(show(sentPublicly("/api/public/phone-verify/firebase").value_or(Json())),
        QStringLiteral(R"({"phone":"+50499990000","firebase_id_token":"id-token"})"));
    // A bare JSON string has no token field, so the result is an empty string, not a failure.
    h.reply("POST", "/api/public/phone-verify/firebase", 200, j(R"("ok")"));
    QCOMPARE(runTask(service.confirmFirebasePhone(QStringLiteral("id-token"), QStringLiteral("1"))), QString());
}

void TestTenancyServices::registersTheCompany()
{
    SelfRegistrationService service(publicClient);
    RegisterCompanyRequest request;
    request.adminEmail = QStringLiteral("ana@acme.hn");
    request.adminName = QStringLiteral("Ana Cruz");
    request.adminPassword = QStringLiteral("s3creta!");
    request.adminPhone = QStringLiteral("+50499990000");
    request.companyName = QStringLiteral("Acme");
    request.emailVerifiedToken = QStringLiteral("ev-1");
    request.formStartedAt = 1709650000;
    h.reset();
    h.reply("POST", "/api/public/self-register", 201,
        j(R"({"message": "Empresa registrada", "tenant": {"domain": "acme"}})"));
    QCOMPARE(show(runTask(service.registerCompany(request))),
        QStringLiteral(R"({"message":"Empresa registrada","tenant":{"domain":"acme"}})"));
    // The comparison is on text, so key order matters too. Fields the test never set still appear:
    // the honeypot as an empty string, the captcha and phone tokens as null, and terms_accepted as
    // true.
    QCOMPARE(show(sentPublicly("/api/public/self-register").value_or(Json())),
        QStringLiteral(R"({"company_name":"Acme","admin_name":"Ana Cruz","admin_email":"ana@acme.hn",)"
                       R"("admin_phone":"+50499990000","admin_password":"s3creta!","honeypot":"",)"
                       R"("form_started_at":1709650000,"captcha_token":null,"email_verified_token":"ev-1",)"
                       R"("phone_verified_token":null,"terms_accepted":true})"));
    // A list reply is wrapped under "data", so callers still receive an object.
    h.reply("POST", "/api/public/self-register", 200, j(R"([1, 2])"));
    QCOMPARE(show(runTask(service.registerCompany(request))), QStringLiteral(R"({"data":[1,2]})"));
}

void TestTenancyServices::letsPublicFailuresThrough()
{
    SelfRegistrationService service(publicClient);
    h.reset();
    h.reply("POST", "/api/public/email-verify/confirm", 422, j(R"({"message": "Código incorrecto"})"));
    // The description is built from the status code; the server's own "Código incorrecto" does not
    // appear in it.
    QCOMPARE(describe(failureIn(service.confirmEmailOtp(QStringLiteral("1"), QStringLiteral("a@b.hn")))),
        QStringLiteral("HttpError 422: El servidor respondió con el estado HTTP 422."));
    h.reply("POST", "/api/public/email-verify/send", 429, j(R"({"message": "Espere"})"));
    QVERIFY(failureIn(service.sendEmailOtp(QStringLiteral("a@b.hn"))));
}

void TestTenancyServices::sendsEachOperatorRequest_data()
{
    // Only the position travels through the Qt data table; the row itself, with its callable, is
    // fetched again from masterCases().
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < masterCases().size(); ++i)
        QTest::newRow(masterCases()[i].name) << int(i);
}

void TestTenancyServices::sendsEachOperatorRequest()
{
    QFETCH(int, index);
    checkRequestCase(h, masterCases()[size_t(index)]);
}

void TestTenancyServices::wrapsOperatorRepliesThatAreNoObject()
{
    MasterTenantsService service(h.client);
    h.reset();
    h.reply("GET", "/api/master/tenants", 200, j(R"([{"id": "acme"}])"));
    QCOMPARE(show(runTask(service.obtenerTenants(100))), QStringLiteral(R"({"data":[{"id":"acme"}]})"));
    // An empty body with status 200 is not an error: it turns into an object whose "data" is null.
    h.replyText("POST", "/api/master/tenants/acme/estado", 200, "");
    QCOMPARE(show(runTask(service.actualizarEstadoTenant(QStringLiteral("Activo"), QStringLiteral("acme")))),
        QStringLiteral(R"({"data":null})"));
    // Wrapping applies to successful replies only; a 403 surfaces as an HttpError even though its
    // body is a valid object.
    h.reply("GET", "/api/master/notifications/ntfy/config", 403, j(R"({"message": "No"})"));
    QCOMPARE(describe(failureIn(service.obtenerConfiguracionNtfyMaster())),
        QStringLiteral("HttpError 403: El servidor respondió con el estado HTTP 403."));
}

#include "runner/test_registry.h"
// The class with Q_OBJECT is defined in a .cpp file, so the .moc include that follows is needed to
// bring in its meta-object code.
MARVA_TEST_GUILESS_MAIN(TestTenancyServices)
#include "test_tenancy_services.moc"

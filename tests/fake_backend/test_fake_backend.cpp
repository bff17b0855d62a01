// The fake backend is the ground every request test stands on: these checks
// keep its conventions (sign-in, paging, the store, scripted failures and what
// it records) from drifting.
#include "core/run_task.h"
#include "data/app_error.h"
#include "demo_backend_path.h"
#include "demo_http.h"
#include "services/update_service.h"
#include "support/demo_data_purchases.h"
#include "support/demo_data_sales.h"
#include "support/demo_data_updates.h"
#include "support/fake_backend.h"
#include "support/fake_demo.h"
#include "support/fake_routes.h"
#include "support/json_text.h"
#include "support/testbed.h"

#include <httplib.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <map>
#include <thread>

namespace {

// The reply must be there before this is called, since the body is read through the result. With
// exceptions off, a body that is not JSON comes back as a discarded value instead of throwing
// here; the test then stops at the first field it asks that value for.
Json bodyOf(const httplib::Result &result)
{
    return Json::parse(result->body, nullptr, false);
}

// An amount as the backend writes it, a text with two places ("387.50");
// anything else (a JSON number, "387.5") reads as NaN, which no comparison meets.
bool isDecimalText(const Json &value)
{
    // The optional minus lets a combo's discount line ("-10.00") pass, and at least one digit must
    // stand before the point. The pattern is anchored at both ends, so a text with a currency sign
    // or a thousands comma does not count as an amount. It is static so that it is compiled once,
    // on the first call.
    static const QRegularExpression shape(QStringLiteral("^-?\\d+\\.\\d\\d$"));
    return value.is_string() && shape.match(QString::fromStdString(value.get<std::string>())).hasMatch();
}

// Reads an amount only when it has the backend's form, so one comparison checks both the value and
// how it was written. If the backend answered the number 45.0 instead of "45.00", this gives NaN
// and a QCOMPARE with 45.0 fails, as does a "> 0" check.
double decimalOf(const Json &value)
{
    return isDecimalText(value) ? std::stod(value.get<std::string>()) : std::nan("");
}

// Signs in to the demo tenant and returns the token. An empty string stands for a request that got
// no response, a status other than 200 and a reply without a token alike, so callers only have to
// check for emptiness.
std::string signIn(httplib::Client &client, const std::string &login, const std::string &password)
{
    const auto result = client.Post("/api/login", { { "X-Tenant", "demo" } },
        Json { { "login", login }, { "password", password }, { "device_name", "macOS" } }.dump(), "application/json");
    if (!result || result->status != 200)
        return {};
    return bodyOf(result).value("token", "");
}

// Permissions hang on the roles, not on the user, so both levels are walked until the first match.
// A user with no roles holds nothing and gives false. A user object without "roles", or a role
// without "permisos", throws from at() instead of quietly counting as a missing permission.
bool holdsPermission(const Json &user, const std::string &name)
{
    for (const auto &role : user.at("roles")) {
        for (const auto &permiso : role.at("permisos")) {
            if (permiso.at("nombre") == name)
                return true;
        }
    }
    return false;
}

} // namespace

// The tests use the backend, client and admin token that the Demo base sets up. QtTest calls
// init() before and cleanup() after every test function and every data row, so a row starts from a
// freshly started demo. The exact ids, stocks and invoice numbers expected below count on that: a
// test that reseeds a resource or sells something is not meant to be seen by the next one.
class TestFakeBackend : public QObject, private demohttp::Demo {
    Q_OBJECT

private slots:
    // The fake's own rules are what these tests look at.
    void init() { QVERIFY(startDemo()); }

    // QtTest runs this after a failed test as well: QVERIFY and QCOMPARE only return from the test
    // function, so nothing placed at the end of a test could be relied on to stop the backend.
    void cleanup() { stopDemo(); }

    // Each row gets one thing wrong and expects the same refusal. The last row sends no tenant
    // header, which is accepted while the demo is the only tenant (a cashier signs in that way
    // further down), so what it trips over is the password belonging to somebody else.
    void rejectsBadSignIns_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("tenant");
        QTest::newRow("wrong password") << "admin"
                                        << "admin124"
                                        << "demo";
        QTest::newRow("unknown user") << "nadie"
                                      << "admin123"
                                      << "demo";
        QTest::newRow("another tenant") << "admin"
                                        << "admin123"
                                        << "otra";
        QTest::newRow("password of another user") << "admin"
                                                  << "cajero123"
                                                  << "";
    }

    void rejectsBadSignIns()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, tenant);
        httplib::Headers headers;
        // An empty column means the header is left out altogether, which is not the same request
        // as one carrying an empty X-Tenant.
        if (!tenant.isEmpty())
            headers.emplace("X-Tenant", tenant.toStdString());
        const Json body { { "login", login.toStdString() }, { "password", password.toStdString() },
            { "device_name", "macOS" } };
        const auto result = client->Post("/api/login", headers, body.dump(), "application/json");
        QVERIFY(result);
        QCOMPARE(result->status, 422);
        // The body is compared as text, so key order, spacing and the unescaped Spanish wording
        // count too. An unknown user, a wrong password and a wrong tenant read alike: the reply
        // does not tell which of them was at fault.
        QCOMPARE(result->body,
            std::string(R"({"message":"Credenciales incorrectas.","errors":{"login":["Credenciales incorrectas."]}})"));
    }

    void signsInReadsTheContextAndSignsOut_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<QString>("role");
        // One flag gives the expected answer for two permissions, "empresa.editar" and
        // "negocio_inteligente.metas.eliminar": the administrator holds both, the cashier neither.
        // The sales permissions are expected of both users and so need no column.
        QTest::addColumn<bool>("mayOpenTheRoutes");
        QTest::newRow("admin") << "admin"
                               << "admin123"
                               << "demo"
                               << "Admin" << true;
        QTest::newRow("cajero without tenant header") << "cajero"
                                                      << "cajero123"
                                                      << ""
                                                      << "Cajero" << false;
    }

    // Follows one token through its life: the sign-in issues it, the context accepts it, the
    // logout ends it and the same context request is then refused. The order matters, since the
    // last step only means something after the first context request has succeeded with that
    // token.
    void signsInReadsTheContextAndSignsOut()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, tenant);
        QFETCH(QString, role);
        QFETCH(bool, mayOpenTheRoutes);

        httplib::Headers headers;
        if (!tenant.isEmpty())
            headers.emplace("X-Tenant", tenant.toStdString());
        const Json body { { "login", login.toStdString() }, { "password", password.toStdString() },
            { "device_name", "macOS" } };
        const auto signedIn = client->Post("/api/login", headers, body.dump(), "application/json");
        QVERIFY(signedIn);
        QCOMPARE(signedIn->status, 200);
        const Json reply = bodyOf(signedIn);
        const std::string userToken = reply.at("token").get<std::string>();
        QVERIFY(!userToken.empty());
        QCOMPARE(reply.at("user").at("roles").at(0).at("nombre").get<std::string>(), role.toStdString());
        // A cashier rings up, charges and invoices his own sales.
        for (const char *name : { "ventas.crear", "ventas.editar", "ventas.abonar", "cajas.flujo.abrir" })
            QVERIFY2(holdsPermission(reply.at("user"), name), name);
        // Compared with the flag rather than merely verified, so the cashier's row fails if he is
        // ever given the permission, just as the administrator's fails if he loses it.
        QCOMPARE(holdsPermission(reply.at("user"), "empresa.editar"), mayOpenTheRoutes);
        QCOMPARE(holdsPermission(reply.at("user"), "negocio_inteligente.metas.eliminar"), mayOpenTheRoutes);
        QCOMPARE(reply.at("user").at("sucursal_id").get<int>(), 1);

        const auto context = client->Get("/api/auth/context", demohttp::bearer(userToken));
        QVERIFY(context);
        QCOMPARE(context->status, 200);
        // The whole user object is compared, roles and permissions included. A program that
        // restores its session from the context must end up with the same user as one that has
        // just signed in.
        QCOMPARE(bodyOf(context).at("user"), reply.at("user"));
        QCOMPARE(bodyOf(context).at("tenant"), Json({ { "id", "demo" }, { "super_tenant", false } }));

        const auto loggedOut = client->Post("/api/logout", demohttp::bearer(userToken), "", "application/json");
        QVERIFY(loggedOut);
        QCOMPARE(loggedOut->status, 200);
        QCOMPARE(bodyOf(loggedOut), Json({ { "message", "Sesión cerrada" } }));

        // The same request as before the logout, with the same token: the 401 shows that the
        // logout revoked it on the server and did not merely answer politely.
        const auto afterwards = client->Get("/api/auth/context", demohttp::bearer(userToken));
        QVERIFY(afterwards);
        QCOMPARE(afterwards->status, 401);
        QCOMPARE(bodyOf(afterwards), Json({ { "message", "Unauthenticated." } }));
    }

    void tellsTenantsApart()
    {
        // Adding a user under another tenant name is what gives the backend its second tenant. The
        // closing true comes back in the context as "super_tenant", which is false for the demo's
        // own users.
        backend->addUser("root", "raiz-1", Json { { "id", 90 }, { "name", "Operador" }, { "roles", Json::array() } },
            "plataforma", true);
        httplib::Headers platform { { "X-Tenant", "plataforma" } };
        const auto signedIn
            = client->Post("/api/login", platform, R"({"login":"root","password":"raiz-1"})", "application/json");
        QVERIFY(signedIn);
        QCOMPARE(signedIn->status, 200);
        const auto context
            = client->Get("/api/auth/context", demohttp::bearer(bodyOf(signedIn).at("token").get<std::string>()));
        QVERIFY(context);
        QCOMPARE(bodyOf(context).at("tenant"), Json({ { "id", "plataforma" }, { "super_tenant", true } }));

        // With two tenants a sign-in without the tenant header names nobody.
        const auto withoutTenant
            = client->Post("/api/login", R"({"login":"cajero","password":"cajero123"})", "application/json");
        // The cashier's password is right, and the same sign-in without a header works while there
        // is one tenant (see the cashier's row of the sign-in test). Only the second tenant added
        // above turns it into a 422.
        QVERIFY(withoutTenant);
        QCOMPARE(withoutTenant->status, 422);
        // A missing field is a validation error under that field's name, unlike wrong credentials,
        // which are reported under "login". The first key of "errors" therefore has to be
        // "password".
        const auto missingPassword = client->Post("/api/login", platform, R"({"login":"root"})", "application/json");
        QVERIFY(missingPassword);
        QCOMPARE(missingPassword->status, 422);
        QCOMPARE(bodyOf(missingPassword).at("errors").begin().key(), std::string("password"));
    }

    void guardsTheApiWithTheToken_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("authorization");
        QTest::addColumn<int>("status");
        QTest::newRow("no header") << "/api/clientes"
                                   << "" << 401;
        QTest::newRow("unknown token") << "/api/clientes"
                                       << "Bearer 1|nada" << 401;
        QTest::newRow("not a bearer") << "/api/clientes"
                                      << "Basic YWRtaW46YWRtaW4xMjM=" << 401;
        // "TOKEN" is a marker, not a header value. QtTest builds the rows before init() has
        // started the demo, so no real token exists yet; the test function swaps the marker for
        // one.
        QTest::newRow("valid token") << "/api/clientes"
                                     << "TOKEN" << 200;
        // The 404 is the point of this row and the next: the request went past the token check and
        // found nothing there. Had the guard applied to these paths, the answer would be 401.
        QTest::newRow("public path needs none") << "/api/public/planes"
                                                << "" << 404;
        QTest::newRow("stored files need none") << "/storage/nada.png"
                                                << "" << 404;
    }

    void guardsTheApiWithTheToken()
    {
        QFETCH(QString, path);
        QFETCH(QString, authorization);
        QFETCH(int, status);
        httplib::Headers headers;
        // An empty column sends no Authorization header, the marker sends the admin's bearer
        // header, and any other text goes out exactly as the row wrote it.
        if (authorization == "TOKEN")
            headers = demohttp::bearer(token);
        else if (!authorization.isEmpty())
            headers.emplace("Authorization", authorization.toStdString());
        const auto result = client->Get(path.toStdString(), headers);
        QVERIFY(result);
        QCOMPARE(result->status, status);
    }

    // The rows expect the pages of 23 contacts. With the default 15 to a page there are two pages
    // (15 + 8); with ten there are three (10 + 10 + 3), so page 2 holds ids 11 to 20 and page 3
    // only 21 to 23.
    void pagesAndSearchesLists_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("currentPage");
        QTest::addColumn<int>("lastPage");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("total");
        QList<int> first15, second10, third;
        for (int i = 1; i <= 15; ++i)
            first15 << i;
        for (int i = 11; i <= 20; ++i)
            second10 << i;
        third << 21 << 22 << 23;
        QTest::newRow("defaults") << "" << first15 << 1 << 2 << 15 << 23;
        QTest::newRow("second page of ten") << "?page=2&per_page=10" << second10 << 2 << 3 << 10 << 23;
        QTest::newRow("last page partly filled") << "?page=3&per_page=10" << third << 3 << 3 << 10 << 23;
        // A page beyond the end is not an error and is not pulled back to the last one: the reply
        // keeps current_page 9, says last_page 3 and carries no records, while the total stays 23.
        QTest::newRow("past the last page") << "?page=9&per_page=10" << QList<int>() << 9 << 3 << 10 << 23;
        // Ids 4 and 17 are the two records the test names "... Cruz". The total is that of the
        // matches, 2, and not of the whole list, so the paging shrinks with the search.
        QTest::newRow("q ignores letter case") << "?q=CRUZ" << QList<int> { 4, 17 } << 1 << 1 << 15 << 2;
        // The query is "ángel" in lower case while the record starts with a capital "Á", so the
        // search must fold accented letters as well as plain ones. Folding ASCII only would miss
        // it.
        QTest::newRow("busqueda with accents") << "?busqueda=%C3%A1ngel" << QList<int> { 4 } << 1 << 1 << 15 << 1;
        // Three encoded blanks must behave like no search at all. The expected list is put
        // together from the parts above: 1 to 15, then 16 to 20 (the second ten from its sixth
        // entry), then 21 to 23.
        QTest::newRow("blank search is no filter")
            << "?busqueda=%20%20%20&per_page=50" << (first15 + second10.mid(5) + third) << 1 << 1 << 50 << 23;
        // With nothing found the last page is still 1, not 0, so the reply describes one empty
        // page.
        QTest::newRow("no match") << "?q=zzz" << QList<int>() << 1 << 1 << 15 << 0;
    }

    void pagesAndSearchesLists()
    {
        QFETCH(QString, query);
        QFETCH(QList<int>, ids);
        QFETCH(int, currentPage);
        QFETCH(int, lastPage);
        QFETCH(int, perPage);
        QFETCH(int, total);
        Json clientes = Json::array();
        for (int id = 1; id <= 23; ++id) {
            std::string nombre = "Cliente " + std::to_string(id);
            if (id == 4)
                nombre = "Ángela Cruz";
            if (id == 17)
                nombre = "Pedro Cruz";
            clientes.push_back({ { "id", id }, { "nombre", nombre }, { "puntos", 17 } });
        }
        // A resource without endpoints of its own: the customers have theirs.
        backend->seedResource("contactos", clientes);

        const auto result = client->Get("/api/contactos" + query.toStdString(), demohttp::bearer(token));
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        const Json page = bodyOf(result);
        QList<int> got;
        for (const auto &record : page.at("data"))
            got << record.at("id").get<int>();
        QCOMPARE(got, ids);
        const Json &meta = page.at("meta");
        QCOMPARE(meta.at("current_page").get<int>(), currentPage);
        QCOMPARE(meta.at("last_page").get<int>(), lastPage);
        QCOMPARE(meta.at("per_page").get<int>(), perPage);
        QCOMPARE(meta.at("total").get<int>(), total);
        // On page 9 of 3 there is no next link, hence "at or past the last page" and not just "on
        // the last page". The previous link depends on the page number alone, so page 9 still has
        // one.
        QCOMPARE(page.at("links").at("next").is_null(), currentPage >= lastPage);
        QCOMPARE(page.at("links").at("prev").is_null(), currentPage == 1);
    }

    // Takes one record through storing, reading, updating and deleting, with the reply and the
    // backend's own store checked side by side. The later steps use id 4, which the store step has
    // to hand out first.
    void storesUpdatesAndDeletesRecords()
    {
        // The seeded record has id 3, so the next one is expected to get 4. It also stays behind
        // after the delete, which shows that only the record asked for was removed.
        backend->seedResource("bancos", Json::array({ { { "id", 3 }, { "caja_id", 2 }, { "estado", "Cerrada" } } }));

        const auto stored = client->Post("/api/bancos/store", demohttp::bearer(token),
            R"({"id": 99, "caja_id": 1, "saldo_inicial": "100", "estado": "Abierta"})", "application/json");
        QVERIFY(stored);
        QCOMPARE(stored->status, 201);
        const Json created = bodyOf(stored);
        QCOMPARE(created.at("message").get<std::string>(), std::string("Registro creado"));
        QCOMPARE(created.at("data").at("id").get<int>(), 4); // the server's id, not the one sent
        QCOMPARE(created.at("data").at("saldo_inicial").get<std::string>(), std::string("100"));
        QVERIFY(!created.at("data").at("created_at").get<std::string>().empty());
        // Looks into the backend's store directly, since a 201 reply alone would not prove that
        // the record was kept.
        QCOMPARE(backend->records("bancos").size(), size_t(2));

        const auto shown = client->Get("/api/bancos/4", demohttp::bearer(token));
        QVERIFY(shown);
        QCOMPARE(shown->status, 200);
        QCOMPARE(bodyOf(shown).at("data"), created.at("data"));

        // Only "estado" is sent. The checks on "caja_id" below show that an update merges into the
        // record: fields left out of the body keep their stored values.
        const auto updated = client->Post(
            "/api/bancos/update/4", demohttp::bearer(token), R"({"estado": "Cerrada"})", "application/json");
        QVERIFY(updated);
        QCOMPARE(updated->status, 200);
        const Json changed = bodyOf(updated);
        QCOMPARE(changed.at("message").get<std::string>(), std::string("Registro actualizado"));
        QCOMPARE(changed.at("data").at("estado").get<std::string>(), std::string("Cerrada"));
        QCOMPARE(changed.at("data").at("caja_id").get<int>(), 1);
        // Index 1 is the new record, stored after the seeded one. This checks that the update
        // reached the store and not only the reply.
        QCOMPARE(backend->records("bancos").at(1).at("estado").get<std::string>(), std::string("Cerrada"));

        const auto deleted = client->Delete("/api/bancos/4", demohttp::bearer(token));
        QVERIFY(deleted);
        QCOMPARE(deleted->status, 200);
        QCOMPARE(bodyOf(deleted), Json({ { "message", "Registro eliminado" } }));
        QCOMPARE(backend->records("bancos").size(), size_t(1));

        // Once deleted, the record is gone for reading, deleting and updating alike, with one and
        // the same 404 body. A second delete does not count as a success.
        for (const auto &[method, path] : std::vector<std::pair<std::string, std::string>> {
                 { "GET", "/api/bancos/4" }, { "DELETE", "/api/bancos/4" }, { "POST", "/api/bancos/update/4" } }) {
            const auto missing = method == "GET" ? client->Get(path, demohttp::bearer(token))
                : method == "DELETE"             ? client->Delete(path, demohttp::bearer(token))
                                     : client->Post(path, demohttp::bearer(token), "{}", "application/json");
            QVERIFY(missing);
            QCOMPARE(missing->status, 404);
            QCOMPARE(bodyOf(missing), Json({ { "message", "No encontrado." } }));
        }

        // Valid JSON that is not an object has no fields to store, so it is refused with 422
        // instead of becoming a record.
        const auto notAnObject
            = client->Post("/api/bancos/store", demohttp::bearer(token), "[1,2]", "application/json");
        QVERIFY(notAnObject);
        QCOMPARE(notAnObject->status, 422);
    }

    void writesItsUpdateAsTheProgramWritesItsVersion()
    {
        addDemoUpdateChannel(*backend);
        // Asked for without a token: the version file lies outside the API paths that the sign-in
        // guards.
        const auto result = client->Get("/velto_oxa/windows/version.json");
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        const QString version = QString::fromStdString(bodyOf(result).at("version").get<std::string>());
        // The updates screen shows both: one form, and the demo's the newer.
        const QRegularExpression dotted(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
        QVERIFY(dotted.match(update_version::builtIn).hasMatch());
        QVERIFY2(dotted.match(version).hasMatch(), qPrintable(version));
        // The order of the arguments matters: 1 means that the first version, the demo's, is the
        // newer. Raising the program's own version beyond the demo's breaks this check until the
        // demo's is raised too.
        QCOMPARE(update_version::compare(version, update_version::builtIn), 1);
    }

    void servesTheDemoCompany()
    {
        const auto result = client->Get("/api/empresa", demohttp::bearer(token));
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        const Json empresa = bodyOf(result).at("empresa");
        QCOMPARE(empresa.at("actividad_economica").get<std::string>(), std::string("restaurante"));
        QCOMPARE(empresa.at("modo_isv").get<std::string>(), std::string("inclusivo"));
        // Both switches have to be JSON booleans. Compared as Json values, a text "1" or the
        // number 1 would fail, whereas the logo below has to be an empty text, since reading a
        // null as a string throws.
        QCOMPARE(empresa.at("venta_rapida"), Json(true));
        QCOMPARE(empresa.at("propinas_habilitadas"), Json(true));
        QCOMPARE(empresa.at("logo").get<std::string>(), std::string());

        // Every product's price is a decimal column, however loosely a seed wrote it.
        const Json productos = backend->records("productos");
        QVERIFY(std::all_of(
            productos.begin(), productos.end(), [](const Json &p) { return demohttp::twoPlaces(p.at("precio")); }));
    }

    // --- the sales' own rules, as the demo needs them ---------------------

    void worksOutASaleAsTheBackendDoes_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<double>("propina");
        QTest::addColumn<double>("envio");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("isv");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("saldo");
        // Two coffees at 25.00 (15 %) and a water at 15.00 (exempt).
        QTest::newRow("tax in the prices") << "inclusivo"
                                           << "Factura" << 0.0 << 0.0 << 58.48 << 6.52 << 65.0 << 65.0;
        // Here the tax comes on top of the prices: 50.00 x 0.15 = 7.50, so the subtotal is the
        // full 65.00 and the total 72.50. The water adds nothing to the tax.
        QTest::newRow("tax on top") << "exclusivo"
                                    << "Factura" << 0.0 << 0.0 << 65.0 << 7.5 << 72.5 << 72.5;
        // The same goods and the same inclusive prices as in the first row, but a receipt splits
        // no tax out: the subtotal equals the total.
        QTest::newRow("a receipt carries no tax") << "inclusivo"
                                                  << "Recibo" << 0.0 << 0.0 << 65.0 << 0.0 << 65.0 << 65.0;
        // Shipping joins the subtotal (65 + 20 = 85) without raising the tax, which stays at 7.50,
        // for a total of 92.50. The 10.00 tip is left out of the total but has to be collected, so
        // only the balance carries it: 102.50.
        QTest::newRow("shipping untaxed, tip collected apart")
            << "exclusivo"
            << "Factura" << 10.0 << 20.0 << 85.0 << 7.5 << 92.5 << 102.5;
    }
    void worksOutASaleAsTheBackendDoes()
    {
        QFETCH(QString, modo);
        QFETCH(QString, tipo);
        QFETCH(double, propina);
        QFETCH(double, envio);
        // This is a copy, so changing the tax mode in it does nothing until it is seeded back
        // below. That has to come before the sale is stored, because the amounts are worked out
        // when the sale is stored.
        Json empresa = backend->records("empresa");
        empresa[0]["modo_isv"] = modo.toStdString();
        backend->seedResource("empresa", empresa);
        const Json sale { { "tipo_documento", tipo.toStdString() }, { "propina", propina }, { "costo_envio", envio },
            { "items",
                Json::array({ { { "producto_id", 1 }, { "cantidad", 2 }, { "precio", 25.0 } },
                    { { "producto_id", 4 }, { "cantidad", 1 }, { "precio", 15.0 } } }) } };
        const auto stored = client->Post("/api/ventas/store", demohttp::bearer(token), sale.dump(), "application/json");
        QVERIFY(stored);
        QCOMPARE(stored->status, 201);
        const Json venta = bodyOf(stored).at("venta");
        // QTEST compares with the column of that name in the current row. Reading through
        // decimalOf means that an amount with the right value but written as a JSON number fails
        // as well.
        QTEST(decimalOf(venta.at("subtotal")), "subtotal");
        QTEST(decimalOf(venta.at("isv")), "isv");
        QTEST(decimalOf(venta.at("total")), "total");
        QTEST(decimalOf(venta.at("saldo_pendiente")), "saldo");
        // Each line carries its product as the catalogue has it, tax and code included.
        const Json &cafe = venta.at("detalles").at(0);
        QCOMPARE(cafe.at("cantidad"), Json(2));
        QCOMPARE(cafe.at("producto").at("codigo_barra"), Json("7501000000011"));
        QCOMPARE(cafe.at("producto").at("precio"), Json("25.00"));
        QCOMPARE(cafe.at("producto").at("impuestos").at("porcentaje"), Json("15.00"));
        QCOMPARE(venta.at("detalles").at(1).at("producto").at("impuestos").at("nombre"), Json("Exento"));
        const Json &last = venta.at("detalles").back();
        // Shipping becomes a line of the sale, the last one, flagged "es_envio". Lines without the
        // flag read as false, so the rows without shipping also prove that no such line was added.
        QCOMPARE(last.value("es_envio", false), envio > 0);
        // What the sale is answered with later is what was stored.
        const auto shown
            = client->Get("/api/ventas/" + std::to_string(venta.at("id").get<long long>()), demohttp::bearer(token));
        QVERIFY(shown);
        // A single sale is answered bare, without the "venta" wrapper of the store reply, so the
        // whole body is compared with the object inside that wrapper.
        QCOMPARE(bodyOf(shown), venta);
    }

    // Every amount the screens print is answered as the backend's decimal
    // columns write it, whether seeded, worked out by the demo or stored
    // from a form; a JSON float would be printed "387.5".
    void writesAmountsAsDecimalTexts_data()
    {
        // The keys are JSON pointers into the reply, so one column can name a field inside lists
        // and objects. The paths may hold marks such as {demo}, {stored} or {compra} for ids that
        // are known only once the test has stored its records.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("keys");
        const QStringList sale { "/subtotal", "/isv", "/total", "/saldo_pendiente", "/propina", "/costo_envio",
            "/detalles/0/precio", "/detalles/0/subtotal" };
        QTest::newRow("seeded sale") << "/api/ventas/1" << sale;
        QTest::newRow("sale of the demo's history") << "/api/ventas/{demo}" << sale;
        QTest::newRow("sale stored from the point of sale")
            << "/api/ventas/{stored}"
            << (sale + QStringList { "/detalles/2/precio", "/detalles/2/subtotal", "/detalles/3/precio" });
        QTest::newRow("sales list") << "/api/ventas" << QStringList { "/data/0/total", "/data/0/saldo_pendiente" };
        QTest::newRow("home") << "/api/dashboard/resumen?{month}"
                              << QStringList { "/ventas/total", "/ventas/series/0/total", "/finanzas/ingresos",
                                     "/finanzas/egresos", "/top_productos/0/total", "/top_clientes/0/total" };
        const QStringList purchase { "/total", "/detalle/0/precio", "/detalle/0/subtotal" };
        QTest::newRow("seeded purchase") << "/api/compras/1" << purchase;
        QTest::newRow("purchase stored from its form") << "/api/compras/{compra}" << purchase;
        QTest::newRow("purchases list") << "/api/compras" << QStringList { "/data/0/total" };
        QTest::newRow("product") << "/api/productos/1"
                                 << QStringList { "/producto/precio", "/producto/precio_mayorista",
                                        "/producto/precio_compra" };
        QTest::newRow("products list") << "/api/productos"
                                       << QStringList { "/data/0/precio", "/data/0/precio_mayorista",
                                              "/data/0/precio_compra" };
        QTest::newRow("point of sale's catalogue")
            << "/api/productos/productosPOS" << QStringList { "/productos/0/precio" };
    }
    void writesAmountsAsDecimalTexts()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, keys);
        addDemoSales(*backend);
        addDemoPurchases(*backend);
        addDemoMonth(*backend);
        // Read before the sale below is stored, because the last record at this point belongs to
        // the demo's history. Afterwards it would be the sale from the form, and two rows would
        // check the same one.
        const Json demoId = backend->records("ventas").back().at("id");
        // A tip, shipping and a completed combo: amounts the demo works out itself.
        const Json sale { { "tipo_documento", "Factura" }, { "propina", 12.5 }, { "costo_envio", 20 },
            { "items",
                Json::array({ { { "producto_id", 5 }, { "cantidad", 1 }, { "precio", 30.0 } },
                    { { "producto_id", 1 }, { "cantidad", 1 }, { "precio", 25.0 } } }) } };
        const auto stored = client->Post("/api/ventas/store", demohttp::bearer(token), sale.dump(), "application/json");
        QVERIFY(stored && stored->status == 201);
        // The form sends its lines as JSON text inside the JSON body, hence the inner dump(). The
        // total goes in with one decimal place, "37.5", so the check fails unless the backend
        // rewrites it as "37.50".
        const Json purchase { { "proveedor_id", 1 }, { "sucursal_id", 1 }, { "fecha", "2024-03-10" },
            { "total", "37.5" },
            { "detalles", Json::array({ { { "producto_id", 2 }, { "cantidad", 3 }, { "precio", 12.5 } } }).dump() } };
        const auto bought
            = client->Post("/api/compras/store", demohttp::bearer(token), purchase.dump(), "application/json");
        QVERIFY(bought && bought->status == 201);
        std::string url = path.toStdString();
        // Does nothing when the path lacks the mark, so all three replacements can run for every
        // row without asking which kind of row it is. Only the first occurrence is replaced.
        const auto put = [&url](const std::string &mark, const Json &id) {
            if (const auto at = url.find(mark); at != std::string::npos)
                url.replace(at, mark.size(), std::to_string(id.get<long long>()));
        };
        put("{stored}", bodyOf(stored).at("venta").at("id"));
        put("{demo}", demoId);
        put("{compra}", bodyOf(bought).at("data").at("id"));
        // Takes the Honduras day by moving the UTC clock back six hours. The machine's own zone
        // plays no part, so the range matches the month the demo data were made for, even in the
        // hours when UTC is already on the next day.
        const QDate today = QDateTime::currentDateTimeUtc().addSecs(-6 * 3600).date();
        const std::string month
            = "fecha_desde=" + QDate(today.year(), today.month(), 1).toString(Qt::ISODate).toStdString()
            + "&fecha_hasta=" + today.toString(Qt::ISODate).toStdString();
        // The 7 is the length of "{month}"; a mark of another length would need another number
        // here.
        if (const auto at = url.find("{month}"); at != std::string::npos)
            url.replace(at, 7, month);
        const auto reply = client->Get(url, demohttp::bearer(token));
        QVERIFY(reply);
        QCOMPARE(reply->status, 200);
        const Json body = bodyOf(reply);
        for (const QString &key : keys) {
            const Json::json_pointer pointer(key.toStdString());
            // Checked first because at() throws for a path that does not exist. This way the
            // failure names the missing key, and the check below prints the value that came
            // instead of a decimal text.
            QVERIFY2(body.contains(pointer), qPrintable(key));
            QVERIFY2(isDecimalText(body.at(pointer)),
                qPrintable(key + QStringLiteral(": ") + QString::fromStdString(body.at(pointer).dump())));
        }
    }

    // A payment is read only with its amounts as numbers: a subscription's
    // charge keeps them so, whatever form the cash handed over came in.
    void chargesARenewalWithItsPaymentInNumbers()
    {
        // The cash handed over is sent as the text "1000.00" on purpose: the stored payment must
        // still hold the number 1000.0, as the last check of this test asks.
        const auto renewed = client->Post("/api/suscripciones-clientes/1/renovar-facturar", demohttp::bearer(token),
            Json { { "tipo_documento", "Recibo" }, { "metodo_pago", "Efectivo" }, { "registrar_mora", "0" },
                { "monto_entregado", "1000.00" } }
                .dump(),
            "application/json");
        QVERIFY(renewed);
        QCOMPARE(renewed->status, 200);
        const auto sale
            = client->Get("/api/ventas/" + std::to_string(bodyOf(renewed).at("venta").at("id").get<long long>()),
                demohttp::bearer(token));
        QVERIFY(sale && sale->status == 200);
        const Json venta = bodyOf(sale);
        // Has to come before the comparison of the payment with the total. It makes sure that the
        // total is a decimal text, so that decimalOf yields an amount and not NaN.
        QVERIFY(isDecimalText(venta.at("total")));
        const Json &pago = venta.at("pagos").at(0);
        QVERIFY(pago.at("monto").is_number());
        QCOMPARE(pago.at("monto").get<double>(), decimalOf(venta.at("total")));
        QCOMPARE(pago.at("monto_entregado"), Json(1000.0));
    }

    // The request lists only the two products and says nothing of a combo: the backend has to find
    // it. It appends the discount as a line of its own, 30.00 + 25.00 - 10.00 = 45.00, rather than
    // lowering the prices of the products.
    void appliesTheCombosAnItemListCompletes()
    {
        // A baleada and a coffee make the breakfast combo, L. 10.00 off.
        const Json sale { { "tipo_documento", "Factura" },
            { "items",
                Json::array({ { { "producto_id", 5 }, { "cantidad", 1 }, { "precio", 30.0 } },
                    { { "producto_id", 1 }, { "cantidad", 1 }, { "precio", 25.0 } } }) } };
        const auto stored = client->Post("/api/ventas/store", demohttp::bearer(token), sale.dump(), "application/json");
        QVERIFY(stored);
        const Json venta = bodyOf(stored).at("venta");
        QCOMPARE(decimalOf(venta.at("total")), 45.0);
        // The combo's line comes after the lines that were sent, and its negative price is what
        // takes the discount off the total.
        const Json &combo = venta.at("detalles").back();
        QCOMPARE(combo.at("is_combo_line"), Json(true));
        QCOMPARE(decimalOf(combo.at("precio")), -10.0);
        // The tax stays that of the products' own prices (inclusive: 55 x 15 / 115).
        QCOMPARE(decimalOf(venta.at("isv")), 7.17);
    }

    // Carries one sale from layaway to invoice. The state has to stay "Apartado" through storing
    // and continuing, and changes to "Facturada" only when the sale is invoiced.
    void keepsALayawayAsOneUntilItIsInvoiced()
    {
        const Json layaway { { "tipo_documento", "Recibo" }, { "tipo_registro", "Apartado" },
            { "condicion_pago", "Credito" }, { "cliente_id", 2 },
            { "items", Json::array({ { { "producto_id", 10 }, { "cantidad", 3 }, { "precio", 22.0 } } }) },
            { "pagos", Json::array({ { { "metodo", "Efectivo" }, { "monto", 20 } } }) } };
        const auto stored
            = client->Post("/api/ventas/store", demohttp::bearer(token), layaway.dump(), "application/json");
        QVERIFY(stored);
        QCOMPARE(stored->status, 201);
        const Json venta = bodyOf(stored).at("venta");
        QCOMPARE(venta.at("estado"), Json("Apartado"));
        // Three at 22.00 make 66.00; the 20.00 deposit leaves 46.00 to pay.
        QCOMPARE(decimalOf(venta.at("saldo_pendiente")), 46.0);
        const std::string id = std::to_string(venta.at("id").get<long long>());
        // It can be continued: more lines, still a layaway.
        const auto continued = client->Post("/api/ventas/update/" + id, demohttp::bearer(token),
            R"({"tipo_registro": "Apartado", "items": [{"producto_id": 10, "cantidad": 5, "precio": 22}]})",
            "application/json");
        QVERIFY(continued);
        QCOMPARE(continued->status, 200);
        QCOMPARE(bodyOf(continued).at("venta").at("estado"), Json("Apartado"));
        // The items sent replace the stored ones and are not added to them: 5 x 22.00 = 110.00,
        // where adding to the earlier three would give 176.00.
        QCOMPARE(decimalOf(bodyOf(continued).at("venta").at("total")), 110.0);
        // The empty body brings no further payment, and the deposit is far below the 110.00 total.
        // The layaway was opened with the condition "Credito", so what is still owed does not
        // stand in the way of the invoice.
        const auto invoiced
            = client->Post("/api/ventas/facturar/" + id, demohttp::bearer(token), "{}", "application/json");
        QVERIFY(invoiced);
        QCOMPARE(invoiced->status, 200);
        QCOMPARE(bodyOf(invoiced).at("venta").at("estado"), Json("Facturada"));
    }

    void numbersInvoicesByTheirAuthorisationOnly()
    {
        // Stores a sale paid in full and invoices it at once, then returns its id with the
        // invoicing reply. Both steps are needed, since the number is given out by the second. The
        // 50 handed over for a price of 25 does not count as an overpayment: only "monto" does.
        const auto sell = [&](const char *tipo) {
            const Json sale { { "tipo_documento", tipo },
                { "items", Json::array({ { { "producto_id", 1 }, { "cantidad", 1 }, { "precio", 25.0 } } }) },
                { "pagos",
                    Json::array({ { { "metodo", "Efectivo" }, { "monto", 25 }, { "monto_entregado", 50 } } }) } };
            const auto stored
                = client->Post("/api/ventas/store", demohttp::bearer(token), sale.dump(), "application/json");
            const std::string id = std::to_string(bodyOf(stored).at("venta").at("id").get<long long>());
            const auto invoiced
                = client->Post("/api/ventas/facturar/" + id, demohttp::bearer(token), "{}", "application/json");
            return std::make_pair(id, bodyOf(invoiced));
        };
        // A receipt stays a receipt, without a fiscal number.
        const auto [reciboId, recibo] = sell("Recibo");
        QCOMPARE(recibo.at("venta").at("tipo_documento"), Json("Recibo"));
        QCOMPARE(recibo.at("venta").at("numero_factura"), Json(""));

        const auto [facturaId, factura] = sell("Factura");
        // The exact number matters because the receipt above was invoiced first. If a receipt used
        // up a number of the authorisation, this invoice would come out one higher.
        QCOMPARE(factura.at("venta").at("numero_factura"), Json("000-001-01-00000043"));
        // Reads the printable invoice: next to the sale's own fields it carries the authorisation
        // it was numbered under, as an object.
        const auto shown = client->Get("/api/ventas/factura/" + facturaId, demohttp::bearer(token));
        QCOMPARE(bodyOf(shown).at("venta").at("cai").at("cai"), Json("A1B2C3-D4E5F6-7890AB-CDEF12-345678-90"));

        // An invoice deleted for good gives back the supplies handed out with
        // it and leaves its number used: the next is not given it again.
        const auto handed = client->Post("/api/insumos/registrar-uso", demohttp::bearer(token),
            Json { { "id_venta", std::stoll(facturaId) }, { "insumos", { { { "id_insumo", 1 }, { "cantidad", 3 } } } } }
                .dump(),
            "application/json");
        QVERIFY(handed);
        QCOMPARE(handed->status, 200);
        // 500.00 less the 3 handed out. The value is compared as text, so the stock too has to be
        // written with two places.
        QCOMPARE(backend->records("insumos").at(0).at("stock_actual"), Json("497.00"));
        const auto deleted = client->Delete("/api/ventas/" + facturaId, demohttp::bearer(token));
        QVERIFY(deleted);
        QCOMPARE(deleted->status, 200);
        QCOMPARE(backend->records("insumos").at(0).at("stock_actual"), Json("500.00"));
        // The record of the hand-out goes together with the invoice, so the supplies cannot be
        // given back a second time from it.
        QVERIFY(backend->records("insumos_uso").empty());
        // The deleted invoice had 43. Getting 44 and not 43 again shows that the counter only
        // moves forward, whatever becomes of the sale that took the number.
        QCOMPARE(sell("Factura").second.at("venta").at("numero_factura"), Json("000-001-01-00000044"));

        // A sale never invoiced can go.
        const Json pending { { "items", Json::array({ { { "producto_id", 1 }, { "cantidad", 1 } } }) } };
        const auto stored
            = client->Post("/api/ventas/store", demohttp::bearer(token), pending.dump(), "application/json");
        // Only stored, never sent to "facturar", so it holds neither a number nor handed-out
        // supplies that the delete would have to settle.
        const auto gone
            = client->Delete("/api/ventas/" + std::to_string(bodyOf(stored).at("venta").at("id").get<long long>()),
                demohttp::bearer(token));
        QVERIFY(gone);
        QCOMPARE(gone->status, 200);
    }

    // Each row replaces the authorisation by one with a single defect and gives the message the
    // screen will show. The last row takes the expired one again with a receipt, which needs no
    // fiscal number and so goes through.
    void refusesInvoicesTheAuthorisationDoesNotCover_data()
    {
        QTest::addColumn<QString>("cai");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("expired") << R"({"id": 1, "sucursal_id": 1, "cai": "X", "fecha_limite": "2025-12-31",
            "prefijo": "000-001-01", "numero_inicial": 1, "numero_final": 5000, "numero_actual": 42, "estado": "Activo"})"
                                 << "Factura" << 422
                                 << "La autorización de facturación (CAI) venció el 31/12/2025. Registre una nueva "
                                    "para seguir facturando.";
        // "numero_actual" is the last number used. At 42 of 42 the next would be 43, beyond the
        // range, so the invoice is refused although the date limit is still far away.
        QTest::newRow("range used up") << R"({"id": 1, "sucursal_id": 1, "cai": "X", "fecha_limite": "2099-12-31",
            "prefijo": "000-001-01", "numero_inicial": 1, "numero_final": 42, "numero_actual": 42, "estado": "Activo"})"
                                       << "Factura" << 422
                                       << "Se agotó el rango de facturas autorizado por el CAI. Registre una nueva "
                                          "autorización.";
        // Date and range are both in order here; only the state "Inactivo" rules the authorisation
        // out, and the message speaks of none being active rather than of an expired one.
        QTest::newRow("none in force") << R"({"id": 1, "sucursal_id": 1, "cai": "X", "fecha_limite": "2099-12-31",
            "prefijo": "000-001-01", "numero_inicial": 1, "numero_final": 5000, "numero_actual": 2, "estado": "Inactivo"})"
                                       << "Factura" << 422
                                       << "La sucursal no tiene una autorización de facturación (CAI) activa.";
        QTest::newRow("a receipt needs none")
            << R"({"id": 1, "sucursal_id": 1, "cai": "X", "fecha_limite": "2025-12-31",
            "prefijo": "000-001-01", "numero_inicial": 1, "numero_final": 5000, "numero_actual": 42, "estado": "Activo"})"
            << "Recibo" << 200 << "Factura generada";
    }
    void refusesInvoicesTheAuthorisationDoesNotCover()
    {
        QFETCH(QString, cai);
        QFETCH(QString, tipo);
        // Seeding replaces the whole list, so the row's authorisation is the only one the branch
        // has. Otherwise a valid one from the demo data could serve in its place.
        backend->seedResource("cai", Json::array({ Json::parse(cai.toStdString()) }));
        const Json sale { { "tipo_documento", tipo.toStdString() },
            { "items", Json::array({ { { "producto_id", 1 }, { "cantidad", 1 }, { "precio", 25.0 } } }) },
            { "pagos", Json::array({ { { "metodo", "Efectivo" }, { "monto", 25 } } }) } };
        const auto stored = client->Post("/api/ventas/store", demohttp::bearer(token), sale.dump(), "application/json");
        // Storing the sale works in every row, since the authorisation is looked at only when the
        // sale is invoiced. A refused sale therefore already exists and has an id.
        const std::string id = std::to_string(bodyOf(stored).at("venta").at("id").get<long long>());
        const auto invoiced
            = client->Post("/api/ventas/facturar/" + id, demohttp::bearer(token), "{}", "application/json");
        QVERIFY(invoiced);
        QTEST(invoiced->status, "status");
        QTEST(QString::fromStdString(bodyOf(invoiced).at("message").get<std::string>()), "message");
        const bool refused = invoiced->status != 200;
        // A refusal leaves the sale "Pendiente", so it can still be invoiced once a valid
        // authorisation is registered. A sale marked as invoiced without a number would be lost to
        // that.
        QCOMPARE(backend->records("ventas").back().at("estado"), Json(refused ? "Pendiente" : "Facturada"));
    }

    // The sale in question is 65.00 of goods plus a 5.00 tip, so 70.00 is to be collected. The
    // rows stand on either side of that: 65 is short, 70 is exact and 70.01 is a cent too much.
    void refusesPaymentsThatDoNotSettleACashSale_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("short of the tip") << R"({"pagos": [{"metodo": "Efectivo", "monto": 65}]})" << 422
                                          << "Los pagos no cubren el total de la venta.";
        QTest::newRow("total and tip") << R"({"pagos": [{"metodo": "Efectivo", "monto": 70}]})" << 200
                                       << "Factura generada";
        // Credit allows paying less than what is owed, but not more. The limit includes the tip;
        // measured against the total alone, even the 70 of the row above would be too much.
        QTest::newRow("more than total and tip on credit")
            << R"({"condicion_pago": "Credito", "cliente_id": 2, "pagos": [{"metodo": "Efectivo", "monto": 70.01}]})"
            << 422 << "El total de pagos no puede exceder el total a cobrar de la venta.";
        // No payment is sent, so the refusal can only come from the missing customer: a debt needs
        // somebody to owe it.
        QTest::newRow("credit without a customer") << R"({"condicion_pago": "Credito", "cliente_id": null})" << 422
                                                   << "El cliente es requerido para ventas al crédito.";
    }
    void refusesPaymentsThatDoNotSettleACashSale()
    {
        QFETCH(QString, body);
        // 65.00 of goods in a tax-inclusive company and a 5.00 tip.
        const Json sale { { "tipo_documento", "Factura" }, { "propina", 5 },
            { "items",
                Json::array({ { { "producto_id", 1 }, { "cantidad", 2 }, { "precio", 25.0 } },
                    { { "producto_id", 4 }, { "cantidad", 1 }, { "precio", 15.0 } } }) } };
        const auto stored = client->Post("/api/ventas/store", demohttp::bearer(token), sale.dump(), "application/json");
        const std::string id = std::to_string(bodyOf(stored).at("venta").at("id").get<long long>());
        const auto invoiced = client->Post(
            "/api/ventas/facturar/" + id, demohttp::bearer(token), body.toStdString(), "application/json");
        QVERIFY(invoiced);
        // The payments travel with the invoicing request and not with the stored sale, so each
        // row's body is judged at this step.
        QTEST(invoiced->status, "status");
        QTEST(QString::fromStdString(bodyOf(invoiced).at("message").get<std::string>()), "message");
    }

    // The demo's products use entry 1 of each of these lists. The messages differ only in the
    // noun, so a row also makes sure that the right resource answers.
    void keepsCatalogEntriesThatProductsUse_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("message");
        QTest::newRow("category") << "categorias"
                                  << "No se puede eliminar la categoría porque tiene productos asociados.";
        QTest::newRow("brand") << "marcas"
                               << "No se puede eliminar la marca porque tiene productos asociados.";
        QTest::newRow("unit") << "unidad"
                              << "No se puede eliminar la unidad porque tiene productos asociados.";
    }
    void keepsCatalogEntriesThatProductsUse()
    {
        QFETCH(QString, resource);
        const std::string path = "/api/" + resource.toStdString();
        const auto used = client->Delete(path + "/1", demohttp::bearer(token));
        QVERIFY(used);
        QCOMPARE(used->status, 422);
        QTEST(QString::fromStdString(bodyOf(used).at("message").get<std::string>()), "message");
        // A fresh entry that no product can be using yet. Deleting it shows that the refusal above
        // depends on the products and not on the resource as such.
        const auto created = client->Post(
            path + "/store", demohttp::bearer(token), R"({"nombre": "Sin productos"})", "application/json");
        const long long id = bodyOf(created).at("data").at("id").get<long long>();
        const auto unused = client->Delete(path + "/" + std::to_string(id), demohttp::bearer(token));
        QVERIFY(unused);
        QCOMPARE(unused->status, 200);
    }

    void listsANewBrandOnTheFirstPage()
    {
        // Thirty brands are more than a page of 25 holds, so a new one added at the end of an
        // oldest-first list would land on page 2, out of sight of the person who has just typed it
        // in.
        Json marcas = Json::array();
        for (int id = 1; id <= 30; ++id)
            marcas.push_back(Json { { "id", id }, { "nombre", "Marca " + std::to_string(id) } });
        backend->seedResource("marcas", marcas);
        const auto created
            = client->Post("/api/marcas/store", demohttp::bearer(token), R"({"nombre": "Nueva"})", "application/json");
        QVERIFY(created);
        const auto first = client->Get("/api/marcas?page=1&per_page=25", demohttp::bearer(token));
        QVERIFY(first);
        const Json body = bodyOf(first);
        // Newest first: the new brand heads page 1. The total of 31 at 25 to a page makes the two
        // pages checked below.
        QCOMPARE(body.at("data").at(0).at("nombre"), Json("Nueva"));
        QCOMPARE(body.at("meta").at("total"), Json(31));
        QCOMPARE(body.at("meta").at("last_page"), Json(2));
        // The encoded blank makes the search "marca 30", which only "Marca 30" contains. Neither
        // "Marca 3" nor the new brand matches, so exactly one record is left.
        const auto searched
            = client->Get("/api/marcas?busqueda=marca%2030&page=1&per_page=25", demohttp::bearer(token));
        QVERIFY(searched);
        QCOMPARE(bodyOf(searched).at("data").size(), size_t(1));
    }

    // The rows are moments at which the Honduras month is easy to get wrong. The first is 00:10 on
    // 1 March there, so only ten minutes of the month have passed for the demo to put its sales
    // in.
    void theDemoMonthFillsTheDashboardOfItsMonth_data()
    {
        QTest::addColumn<QDateTime>("nowUtc");
        // Honduras is six hours behind UTC all year.
        QTest::newRow("first day, just after midnight") << QDateTime(QDate(2026, 3, 1), QTime(6, 10), Qt::UTC);
        QTest::newRow("middle of the month") << QDateTime(QDate(2026, 3, 16), QTime(20, 0), Qt::UTC);
        // 05:50 UTC on 1 April is 23:50 on 31 March in Honduras. The data must fill March; a month
        // taken from the UTC date would give April.
        QTest::newRow("last day, late evening (next day in UTC)")
            << QDateTime(QDate(2026, 4, 1), QTime(5, 50), Qt::UTC);
        // 2028 is a leap year, so the month's last day is the 29th.
        QTest::newRow("end of February") << QDateTime(QDate(2028, 2, 29), QTime(15, 0), Qt::UTC);
    }

    void theDemoMonthFillsTheDashboardOfItsMonth()
    {
        QFETCH(QDateTime, nowUtc);
        // A backend of its own instead of the fixture's, because the demo month has to be laid out
        // around the row's moment. It is seeded before it starts to serve.
        FakeBackend demo;
        demo.serveDomainEndpoints(true);
        demo.seedDemo();
        // The moment is handed over as a time point, so the generated records follow the row and
        // not the clock of the machine the test runs on.
        addDemoMonth(
            demo, std::chrono::system_clock::time_point(std::chrono::milliseconds(nowUtc.toMSecsSinceEpoch())));
        QVERIFY(demo.start());
        httplib::Client http("127.0.0.1", demo.port());
        const std::string bearerToken = demo.issueToken("admin");

        const QDateTime nowLocal = nowUtc.addSecs(-6 * 3600);
        const QDate today = nowLocal.date();
        const QDate first(today.year(), today.month(), 1);
        // Every sale and expense of the month lies between its first day and now.
        int ofTheMonth = 0;
        for (const char *resource : { "ventas", "gastos" }) {
            for (const Json &record : demo.records(resource)) {
                const QDateTime at = QDateTime::fromString(
                    QString::fromStdString(record.at("fecha").get<std::string>()), Qt::ISODateWithMs);
                // Records of earlier months are allowed and skipped. The day is compared in
                // Honduras time, as the UTC date alone would put a late evening sale of the
                // previous month into this one.
                if (at.toUTC().addSecs(-6 * 3600).date() < first)
                    continue;
                ++ofTheMonth;
                // Nothing may lie in the future: a sale later than "now" would look made up on the
                // home screen.
                QVERIFY2(at <= nowUtc, record.at("fecha").get<std::string>().c_str());
            }
        }
        // Keeps the loop from passing without having looked at anything, as it would if every
        // record belonged to an earlier month.
        QVERIFY(ofTheMonth > 0);

        const std::string range = "fecha_desde=" + first.toString(Qt::ISODate).toStdString()
            + "&fecha_hasta=" + today.toString(Qt::ISODate).toStdString();
        const auto summary = http.Get("/api/dashboard/resumen?" + range, demohttp::bearer(bearerToken));
        QVERIFY(summary && summary->status == 200);
        const Json body = bodyOf(summary);
        QVERIFY(decimalOf(body.at("finanzas").at("ingresos")) > 0);
        QVERIFY(decimalOf(body.at("finanzas").at("egresos")) > 0);
        const Json &series = body.at("ventas").at("series");
        QVERIFY(!series.empty());
        // The chart has to reach today, so at least one sale lies on the current Honduras day,
        // even in the row where that day is ten minutes old.
        QCOMPARE(series.back().at("fecha").get<std::string>(), today.toString(Qt::ISODate).toStdString());
        QVERIFY(!body.at("top_productos").empty());
        QVERIFY(!body.at("top_clientes").empty());
        QVERIFY(decimalOf(body.at("top_clientes").front().at("total")) > 0);

        // The administrator's register is open since this morning: its day
        // and opening time are its UTC stamp in Honduras time, as an opening
        // stores them.
        const auto flow = http.Get("/api/flujo-caja/actual?caja_id=2", demohttp::bearer(bearerToken));
        QVERIFY(flow && flow->status == 200);
        const Json open = bodyOf(flow);
        QCOMPARE(open.value("estado", ""), std::string("Abierta"));
        const QDateTime stamp
            = QDateTime::fromString(QString::fromStdString(open.value("created_at", "")), Qt::ISODateWithMs);
        // The stamp must say that it is UTC. Read as local time, moving it back six hours below
        // would give another opening time on every machine.
        QCOMPARE(stamp.timeSpec(), Qt::UTC);
        // The value still calls itself UTC after the shift, but its date and time now read as a
        // Honduras clock would, which is all the checks below look at.
        const QDateTime opened = stamp.addSecs(-6 * 3600);
        QCOMPARE(opened.date(), today);
        QVERIFY(stamp <= nowUtc);
        QCOMPARE(QString::fromStdString(open.value("fecha", "")), today.toString(Qt::ISODate));
        QCOMPARE(QString::fromStdString(open.value("hora_apertura", "")), opened.time().toString(u"HH:mm:ss"));
        // The closing time has to be present and null while the register is open; a missing field
        // would throw here.
        QVERIFY(open.at("hora_cierre").is_null());
    }

    // A production uses up its components and a transfer moves the stock,
    // as the ingredient list and the ledger then show.
    void theDemoMovesTheIngredientStock()
    {
        // Reads a stock as the ingredients screen shows it. A failed request gives -2 and an
        // ingredient absent from the list -1; neither can be a real stock here, so the failed
        // comparison tells which of the two happened.
        const auto stockOf = [this](int ingredient, int branch) {
            const auto listed
                = client->Get("/api/ingredientes?page=1&sucursal=" + std::to_string(branch) + "&per_page=20",
                    demohttp::bearer(token));
            if (!listed || listed->status != 200)
                return -2.0;
            // Kept in a variable of its own: looping straight over a part of the temporary would
            // leave the loop with a reference into a value already destroyed.
            const Json page = bodyOf(listed);
            for (const Json &row : page.at("data")) {
                if (row.at("ingrediente").at("id") == ingredient)
                    return row.at("existencias").get<double>();
            }
            return -1.0;
        };
        const auto post = [this](const std::string &path, const Json &body) {
            const auto result = client->Post(path, demohttp::bearer(token), body.dump(), "application/json");
            return result ? result->status : 0;
        };
        QCOMPARE(stockOf(3, 1), 12.0);
        QCOMPARE(stockOf(1, 1), 50.0);
        // One batch of ingredient 3 yields 20, so its stock goes from 12 to 32, and takes 5 of
        // ingredient 1, from 50 to 45. Both sides are checked, since a production that only added
        // would invent stock.
        QCOMPARE(post("/api/ingredientes/producir/3", Json { { "sucursal_id", 1 }, { "lotes", 1.0 } }), 200);
        QCOMPARE(stockOf(3, 1), 32.0);
        QCOMPARE(stockOf(1, 1), 45.0);
        QCOMPARE(post("/api/ingredientes/transferir",
                     Json { { "ingrediente_id", 1 }, { "sucursal_origen_id", 1 }, { "sucursal_destino_id", 2 },
                         { "cantidad", 5.0 } }),
            200);
        // The transfer starts from what the production left: 45 - 5 = 40 at the first branch, and
        // the second goes up by the same 5 to 25.
        QCOMPARE(stockOf(1, 1), 40.0);
        QCOMPARE(stockOf(1, 2), 25.0);
        const auto ledger = client->Get("/api/ingredientes/1/movimientos", demohttp::bearer(token));
        QVERIFY(ledger && ledger->status == 200);
        // A transfer writes two movements, one out and one in. The ledger is newest first, so the
        // incoming half, written second, is on top.
        QCOMPARE(bodyOf(ledger).at("data").at(0).at("tipo"), Json("Transferencia (entrada)"));
        // The total runs over the branches, 40 + 25 = 65. A transfer alone does not change it;
        // only the production's 5 are gone from the 70 there were.
        QCOMPARE(bodyOf(ledger).at("ingrediente").at("existencias_total").get<double>(), 65.0);
    }

    // A purchase's lines enter the receiving branch's stock, products and
    // ingredients alike, each as a movement; voiding it takes them back out.
    void aPurchaseMovesTheStockOfItsBranch()
    {
        // Asks for the stock of one branch through the purchase form's own search, so it sees what
        // the form would show. A failed request gives -99, which no expected stock equals.
        const auto productAt = [this](long long branch) {
            const auto found
                = client->Get("/api/compras/productos?sucursal_id=" + std::to_string(branch) + "&q=Capuchino",
                    demohttp::bearer(token));
            return found && found->status == 200 ? bodyOf(found).at(0).at("existencias").get<double>() : -99.0;
        };
        const auto ingredientAt = [this](long long branch) {
            const auto found
                = client->Get("/api/compras/ingredientes?sucursal_id=" + std::to_string(branch) + "&q=Harina",
                    demohttp::bearer(token));
            return found && found->status == 200 ? bodyOf(found).at(0).at("existencias").get<double>() : -99.0;
        };
        QCOMPARE(productAt(1), 150.0);
        QCOMPARE(productAt(2), 0.0);
        QCOMPARE(ingredientAt(2), 20.0);
        // The lines go in as JSON text within the body. They come to 10 x 5 + 2.5 x 10 = 75.00,
        // matching the total, and mix a product with an ingredient so that both kinds of stock are
        // moved by one purchase.
        const Json purchase { { "proveedor_id", 1 }, { "sucursal_id", 2 }, { "fecha", "2024-03-10" },
            { "total", "75.00" },
            { "detalles",
                Json::array({ { { "producto_id", 2 }, { "cantidad", 10 }, { "precio", 5 } },
                                { { "ingrediente_id", 1 }, { "cantidad", 2.5 }, { "precio", 10 } } })
                    .dump() } };
        const auto stored
            = client->Post("/api/compras/store", demohttp::bearer(token), purchase.dump(), "application/json");
        QVERIFY(stored);
        QCOMPARE(stored->status, 201);
        const std::string id = std::to_string(bodyOf(stored).at("data").at("id").get<long long>());
        QCOMPARE(productAt(2), 10.0);
        // The other branch is checked as well: the goods belong to the branch named in the
        // purchase, not to the product's own or to all of them.
        QCOMPARE(productAt(1), 150.0);
        QCOMPARE(ingredientAt(2), 22.5);
        const auto ledger = client->Get("/api/productos/2/movimientos", demohttp::bearer(token));
        QVERIFY(ledger && ledger->status == 200);
        const Json newest = bodyOf(ledger).at("data").at(0);
        QCOMPARE(newest.at("tipo"), Json("Compra"));
        QCOMPARE(newest.at("entrada").get<double>(), 10.0);
        QCOMPARE(newest.at("sucursal_id"), Json(2));
        // 150 at the first branch and 10 at the second: the ledger's total spans the branches
        // although the purchase touched one.
        QCOMPARE(bodyOf(ledger).at("producto").at("existencias_total").get<double>(), 160.0);

        const auto voided
            = client->Post("/api/compras/anular/" + id, demohttp::bearer(token), "{}", "application/json");
        QVERIFY(voided);
        QCOMPARE(voided->status, 200);
        QCOMPARE(productAt(2), 0.0);
        QCOMPARE(ingredientAt(2), 20.0);
        // A second void is refused and moves nothing.
        const auto again = client->Post("/api/compras/anular/" + id, demohttp::bearer(token), "{}", "application/json");
        QVERIFY(again);
        // The refusal has to come before any stock is touched. Run twice, a void would leave the
        // branch with 10 fewer than it had before the purchase.
        QCOMPARE(again->status, 422);
        QCOMPARE(productAt(2), 0.0);
        const auto after = client->Get("/api/productos/2/movimientos", demohttp::bearer(token));
        QVERIFY(after && after->status == 200);
        QCOMPARE(bodyOf(after).at("data").at(0).at("tipo"), Json("Compra anulada"));
        QCOMPARE(bodyOf(after).at("data").at(0).at("salida").get<double>(), 10.0);
        // The opening, the purchase and the void. The void is a movement of its own, so the
        // purchase's line stays in the ledger, and the refused second attempt has left no trace.
        QCOMPARE(bodyOf(after).at("data").size(), size_t(3));
    }

    // Every move of a product's stock is one movement of its ledger, which
    // only grows; the stock per branch and in total is the sum of them.
    void everyMoveOfStockIsOneMovementOfTheLedger()
    {
        // Returns the reply, or a null value when there was no response or the status was 300 or
        // more. The steps below only ask for "not null", so a refused move stops the test at the
        // step that caused it and not later at the ledger.
        const auto post = [this](const std::string &path, const Json &body) {
            const auto result = client->Post(path, demohttp::bearer(token), body.dump(), "application/json");
            return result && result->status < 300 ? bodyOf(result) : Json();
        };
        const auto ledger = [this] {
            const auto result = client->Get("/api/productos/3/movimientos", demohttp::bearer(token));
            return result && result->status == 200 ? bodyOf(result) : Json();
        };
        // It opened with 85: 2 went into quarantine, 3 were sold with invoice 2.
        const Json opening = ledger().at("data").back();
        // The opening is the ledger's last row because the newest comes first. It is kept here to
        // be compared again at the end, once ten more movements have been added above it.
        QCOMPARE(opening.at("tipo"), Json("Stock inicial"));
        QCOMPARE(opening.at("entrada").get<double>(), 85.0);

        QVERIFY(!post("/api/productos/3/ajustar-stock",
            Json { { "sucursal_id", 1 }, { "tipo", "salida" }, { "cantidad", 5 }, { "motivo", "Merma" } })
                     .is_null());
        QVERIFY(!post("/api/productos/transferir",
            Json {
                { "producto_id", 3 }, { "sucursal_origen_id", 1 }, { "sucursal_destino_id", 2 }, { "cantidad", 10 } })
                     .is_null());
        // Sends 4 of the 10 units that have just arrived back from branch 2, so it depends on the
        // transfer before it. The bulk form goes through another route but must write the same
        // pair of movements.
        QVERIFY(!post("/api/transferencias-inventario/masiva",
            Json { { "sucursal_origen_id", 2 }, { "sucursal_destino_id", 1 },
                { "detalles",
                    Json::array({ { { "tipo", "Producto" }, { "referencia_id", 3 }, { "cantidad", 4 } } }) } })
                     .is_null());
        // The reply is kept for the id of the quarantine entry, which the next step needs to
        // settle it. "RECUPERADO" brings the 3 units back, as a movement of their own.
        const Json damaged = post("/api/damaged-stock/ingresar",
            Json { { "item_id", 3 }, { "item_type", "PRODUCTO" }, { "cantidad", 3 }, { "sucursal_id", 1 } });
        QVERIFY(!damaged.is_null());
        QVERIFY(!post("/api/damaged-stock/resolver/" + std::to_string(damaged.at("data").at("id").get<long long>()),
            Json { { "resultado", "RECUPERADO" } })
                     .is_null());
        QVERIFY(!post("/api/productos/producir/3", Json { { "sucursal_id", 2 }, { "cantidad", 6 } }).is_null());
        // The sale takes two requests, storing and invoicing, but may leave only one "Venta"
        // movement of 2 units in the ledger.
        const Json sale = post("/api/ventas/store",
            Json { { "tipo_documento", "Recibo" }, { "cliente_id", 2 },
                { "items", Json::array({ { { "producto_id", 3 }, { "cantidad", 2 }, { "precio", 35 } } }) },
                { "pagos", Json::array({ { { "metodo", "Efectivo" }, { "monto", 70 } } }) } });
        QVERIFY(!sale.is_null());
        QVERIFY(
            !post("/api/ventas/facturar/" + std::to_string(sale.at("venta").at("id").get<long long>()), Json::object())
                 .is_null());
        QVERIFY(!post("/api/devoluciones/store",
            Json { { "sucursal_id", 1 }, { "cliente_id", 2 }, { "fecha", "2026-03-10" }, { "motivo", "Dañado" },
                { "detalles", Json::array({ { { "producto_id", 3 }, { "cantidad", 1 }, { "monto_saldo", 35 } } }) } })
                     .is_null());

        // The quantity carries its sign: above zero for stock coming in, below zero for stock
        // going out. The ledger itself keeps the two apart as "entrada" and "salida".
        struct Row {
            const char *tipo;
            long long branch;
            double quantity;
        };
        // Listed from the oldest to the newest: three movements from the demo data and ten from
        // the steps above. Each transfer counts twice, once for each branch, so the order of the
        // steps must not be changed without changing this list.
        const Row expected[] = { { "Stock inicial", 1, 85 }, { "Ingreso a cuarentena", 1, -2 }, { "Venta", 1, -3 },
            { "Ajuste salida", 1, -5 }, { "Transferencia salida", 1, -10 }, { "Transferencia entrada", 2, 10 },
            { "Transferencia salida", 2, -4 }, { "Transferencia entrada", 1, 4 }, { "Ingreso a cuarentena", 1, -3 },
            { "Recuperado de cuarentena", 1, 3 }, { "Producción", 2, 6 }, { "Venta", 1, -2 }, { "Devolución", 1, 1 } };
        const Json after = ledger();
        const Json &rows = after.at("data");
        QCOMPARE(rows.size(), std::size(expected));
        // Holds each branch's running stock. Branch 1 goes 85, 83, 80, 75, 65, 69, 66, 69, 67, 68
        // and branch 2 goes 10, 6, 12. The quantities are small whole numbers, so adding them as
        // doubles stays exact.
        std::map<long long, double> sums;
        for (size_t i = 0; i < std::size(expected); ++i) {
            // Newest first: the oldest is the last row.
            const Json &row = rows.at(rows.size() - 1 - i);
            const double quantity = row.at("entrada").get<double>() - row.at("salida").get<double>();
            QCOMPARE(row.at("tipo"), Json(expected[i].tipo));
            QCOMPARE(row.at("sucursal_id"), Json(expected[i].branch));
            QCOMPARE(quantity, expected[i].quantity);
            sums[expected[i].branch] += quantity;
            // Every row records the stock of its own branch after the movement, not the total: the
            // fifth row, the transfer out of branch 1, must say 65.
            QCOMPARE(row.at("stock_resultante").get<double>(), sums[expected[i].branch]);
        }
        // The opening stays as it was written.
        QCOMPARE(rows.back(), opening);
        QCOMPARE(sums[1], 68.0);
        QCOMPARE(sums[2], 12.0);
        const Json &producto = after.at("producto");
        QCOMPARE(producto.at("existencias_total").get<double>(), 80.0);
        // Its current stock is its own branch's.
        QCOMPARE(producto.at("existencias").get<double>(), 68.0);
        // The stock shown for each branch has to come to the same map as the sums. Comparing whole
        // maps also catches a branch that is listed without a movement, or one that is left out.
        std::map<long long, double> chips;
        for (const Json &chip : producto.at("stocks_por_sucursal"))
            chips[chip.at("sucursal_id").get<long long>()] = chip.at("existencias").get<double>();
        QCOMPARE(chips, sums);
    }

    // A branch gives only what it holds, whatever the other branches hold:
    // 14 units at the main branch and 11 at the north one.
    void refusesToTakeMoreThanABranchHolds_data()
    {
        // Every row asks for exactly one more than the giving branch holds: 15 of 14 at the main
        // one, 12 of 11 at the north one. Each amount is well below the 25 of both together, so a
        // check against the total would let it through.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::newRow("adjustment") << "/api/productos/3/ajustar-stock"
                                    << "{'sucursal_id': 1, 'tipo': 'salida', 'cantidad': 15, 'motivo': 'Merma'}";
        QTest::newRow("transfer") << "/api/productos/transferir"
                                  << "{'producto_id': 3, 'sucursal_origen_id': 2, 'sucursal_destino_id': 1, "
                                     "'cantidad': 12}";
        QTest::newRow("bulk transfer")
            << "/api/transferencias-inventario/masiva"
            << "{'sucursal_origen_id': 1, 'sucursal_destino_id': 2, 'detalles': [{'tipo': 'Producto', "
               "'referencia_id': 3, 'cantidad': 15}]}";
        QTest::newRow("damaged intake") << "/api/damaged-stock/ingresar"
                                        << "{'item_id': 3, 'item_type': 'PRODUCTO', 'cantidad': 12, 'sucursal_id': 2}";
    }
    void refusesToTakeMoreThanABranchHolds()
    {
        QFETCH(QString, path);
        QFETCH(QString, body);
        // Seeded as the list showed it: a product's own count (18) that its
        // branches' (14 and 11) did not add up to.
        Json productos = backend->records("productos");
        // Changes only the local copy. The backend sees the new counts once the list is seeded
        // back after the loop.
        for (Json &p : productos) {
            if (p.at("id") == 3) {
                p["existencias"] = 18;
                p["stocks_por_sucursal"] = J("[{'sucursal_id': 1, 'existencias': 14}, {'sucursal_id': 2, "
                                             "'existencias': 11}]");
            }
        }
        backend->seedResource("productos", productos);
        const auto listed = client->Get("/api/productos?busqueda=Jugo%20de%20naranja", demohttp::bearer(token));
        QVERIFY(listed && listed->status == 200);
        // The row stands for its own branch; its branches add up to the rest.
        const Json row = bodyOf(listed).at("data").at(0);
        // The row must show 14, the stock of the product's own branch, and not the 18 it was
        // seeded with: the branches' counts win over a product's own figure that does not agree
        // with them.
        QCOMPARE(row.at("existencias").get<double>(), 14.0);
        double branches = 0;
        for (const Json &branch : row.at("stocks_por_sucursal"))
            branches += branch.at("existencias").get<double>();
        QCOMPARE(branches, 25.0);
        const auto ledger = [this] {
            const auto read = client->Get("/api/productos/3/movimientos", demohttp::bearer(token));
            return read && read->status == 200 ? bodyOf(read) : Json();
        };
        const Json before = ledger().value("data", Json());
        // An empty list before would make the comparison at the end say nothing, since two empty
        // ledgers are equal.
        QVERIFY(!before.empty());

        const auto refused
            = client->Post(path.toStdString(), demohttp::bearer(token), J(body).dump(), "application/json");
        QVERIFY(refused);
        QCOMPARE(refused->status, 422);
        const Json after = ledger();
        QCOMPARE(after.at("producto").at("existencias_total").get<double>(), 25.0);
        // A refused move writes no movement at all, not even one of zero. For the transfers this
        // also means that no outgoing half is left behind without its incoming one.
        QCOMPARE(after.at("data"), before);
    }

    // The cash a register must hold is its opening balance, every cash
    // payment its user took while it was open (sales, a layaway's deposit, a
    // partial payment of an older credit sale) less the cash paid out;
    // another user's takings and the card payments stay out of it.
    void theCashCountExpectsEveryCashPaymentOfTheShift()
    {
        // The shift began an hour ago, so every payment the test makes from here on falls within
        // it. The stamp is written in UTC with the closing Z, the form of the backend's own
        // stamps.
        const std::string opened
            = QDateTime::currentDateTimeUtc().addSecs(-3600).toString("yyyy-MM-ddThh:mm:ss.000000Z").toStdString();
        // The only register session there is: user 1, 500.00 to begin with, still open. Its id 50
        // is the one the count is asked for below.
        backend->seedResource("flujo-caja",
            Json::array({ Json { { "id", 50 }, { "caja_id", 1 }, { "sucursal_id", 1 }, { "usuario_id", 1 },
                { "saldo_inicial", "500.00" }, { "saldo_final", nullptr }, { "estado", "Abierta" },
                { "created_at", opened }, { "updated_at", opened } } }));
        // Takes the token to post with, because one of the payments has to come from another user.
        // A refusal gives a null value, as the checks after each step expect.
        const auto post = [this](const std::string &path, const Json &body, const std::string &as) {
            const auto result = client->Post(path, demohttp::bearer(as), body.dump(), "application/json");
            return result && result->status < 300 ? bodyOf(result) : Json();
        };
        const auto saleId
            = [](const Json &reply) { return std::to_string(reply.at("venta").at("id").get<long long>()); };
        const Json layaway = post("/api/ventas/store",
            Json { { "tipo_documento", "Recibo" }, { "tipo_registro", "Apartado" }, { "cliente_id", 2 },
                { "items", Json::array({ { { "producto_id", 10 }, { "cantidad", 3 }, { "precio", 22 } } }) },
                { "pagos", Json::array({ { { "metodo", "Efectivo" }, { "monto", 30 } } }) } },
            token);
        QVERIFY(!layaway.is_null());
        // 50 is paid and 100 handed over. What stays in the register is the 50; counting the cash
        // handed over would put the change given back into the expected amount too.
        const Json cash = post("/api/ventas/store",
            Json { { "tipo_documento", "Recibo" },
                { "items", Json::array({ { { "producto_id", 1 }, { "cantidad", 2 }, { "precio", 25 } } }) },
                { "pagos",
                    Json::array({ { { "metodo", "Efectivo" }, { "monto", 50 }, { "monto_entregado", 100 } } }) } },
            token);
        QVERIFY(!post("/api/ventas/facturar/" + saleId(cash), Json::object(), token).is_null());
        const Json card = post("/api/ventas/store",
            Json { { "tipo_documento", "Recibo" },
                { "items", Json::array({ { { "producto_id", 4 }, { "cantidad", 1 }, { "precio", 15 } } }) },
                { "pagos", Json::array({ { { "metodo", "Tarjeta" }, { "monto", 15 } } }) } },
            token);
        QVERIFY(!post("/api/ventas/facturar/" + saleId(card), Json::object(), token).is_null());
        // A credit sale of before the shift, paid in part now.
        Json ventas = backend->records("ventas");
        // Placed straight into the store because its date has to lie before the shift. It has no
        // payments yet, so of its 80.00 only what is paid now can reach the count.
        ventas.push_back(Json { { "id", 900 }, { "numero_factura", "" }, { "tipo_documento", "Recibo" },
            { "tipo_registro", "Venta" }, { "estado", "Facturada" }, { "condicion_pago", "Credito" },
            { "cliente_id", 2 }, { "sucursal_id", 1 }, { "usuario_id", 1 }, { "total", 80.0 }, { "propina", 0 },
            { "saldo_pendiente", 80.0 }, { "fecha", "2024-03-01T15:00:00.000000Z" },
            { "detalles",
                Json::array({ { { "producto_id", 3 }, { "cantidad", 2 }, { "precio", 40 }, { "subtotal", 80 } } }) },
            { "pagos", Json::array() } });
        backend->seedResource("ventas", ventas);
        QVERIFY(!post("/api/ventas/900/abonar",
            Json { { "pagos", Json::array({ { { "metodo", "Efectivo" }, { "monto", 20 } } }) } }, token)
                     .is_null());
        // Another cashier's deposit is not this register's money.
        QVERIFY(!post("/api/ventas/store",
            Json { { "tipo_documento", "Recibo" }, { "tipo_registro", "Apartado" }, { "cliente_id", 2 },
                { "items", Json::array({ { { "producto_id", 10 }, { "cantidad", 1 }, { "precio", 22 } } }) },
                { "pagos", Json::array({ { { "metodo", "Efectivo" }, { "monto", 10 } } }) } },
            backend->issueToken("cajero"))
                     .is_null());
        // A cash expense leaves the register, so the expected cash goes down by 12.50. The amount
        // is sent as text, as the form sends it.
        QVERIFY(!post("/api/gastos/store",
            Json { { "descripcion", "Hielo" }, { "monto", "12.50" }, { "sucursal_id", 1 },
                { "metodo_pago", "Efectivo" }, { "fecha", QDate::currentDate().toString(Qt::ISODate).toStdString() } },
            token)
                     .is_null());
        // Read again after each change, so the figures are those the register would show at that
        // moment. The session is named by its id, 50.
        const auto summary = [this] {
            const auto flow = client->Get("/api/flujo-caja/conteo/50", demohttp::bearer(token));
            return flow && flow->status == 200 ? bodyOf(flow).at("resumen") : Json();
        };
        Json resumen = summary();
        // 500.00 to begin with, plus 30 (deposit), 50 (sale) and 20 (payment on the old credit),
        // less 12.50 of ice: 587.50. The card's 15 and the other cashier's 10 are in neither this
        // figure nor the cash total of 100.00.
        QCOMPARE(resumen.at("efectivo_esperado"), Json("587.50"));
        QCOMPARE(resumen.at("efectivo_total"), Json("100.00"));
        QCOMPARE(resumen.at("tarjeta_total"), Json("15.00"));
        QCOMPARE(resumen.at("total_cobrado"), Json("115.00"));
        QCOMPARE(resumen.at("gastos_efectivo_total"), Json("12.50"));

        // Invoicing the layaway with its deposit and the rest counts the rest only.
        const Json deposit = layaway.at("venta").at("pagos").at(0);
        // The deposit goes in again with its id, which marks it as the payment already on record.
        // Together with the new 36 it makes the 66.00 of the layaway (3 x 22).
        QVERIFY(!post("/api/ventas/facturar/" + saleId(layaway),
            Json { { "pagos",
                Json::array({ { { "id", deposit.at("id") }, { "metodo", "Efectivo" }, { "monto", 30 } },
                    { { "metodo", "Efectivo" }, { "monto", 36 } } }) } },
            token)
                     .is_null());
        resumen = summary();
        // 587.50 + 36.00. Had the deposit been counted once more, the result would be 653.50.
        QCOMPARE(resumen.at("efectivo_esperado"), Json("623.50"));
    }

    // The home's income is the money the range took in, the figure the
    // sales-detail report totals: an unpaid credit sale adds what was paid of
    // it, a layaway's deposit is money received too, an annulled sale adds
    // nothing.
    void theHomeIncomeIsWhatTheSalesCollected()
    {
        // Builds a minimal sale. Only sales with something paid get a payment, and its id comes
        // from the sale's (sale 2 has payment 200), so no two payments share one.
        const auto sale = [](long long id, const char *estado, const char *registro, const char *condicion,
                              double total, double pagado) {
            Json pagos = Json::array();
            if (pagado > 0)
                pagos.push_back(Json { { "id", id * 100 }, { "metodo", "Efectivo" }, { "monto", pagado } });
            return Json { { "id", id }, { "tipo_documento", "Recibo" }, { "tipo_registro", registro },
                { "estado", estado }, { "condicion_pago", condicion }, { "total", total }, { "propina", 0 },
                { "sucursal_id", 1 }, { "fecha", "2026-03-10T16:00:00.000000Z" }, { "detalles", Json::array() },
                { "pagos", pagos } };
        };
        // One sale of each kind: paid in full, on credit with 50 of 300 paid, a layaway with a
        // deposit of 30, and an annulled one that still carries its payment of 40.
        backend->seedResource("ventas",
            Json::array({ sale(1, "Facturada", "Venta", "Contado", 100, 100),
                sale(2, "Facturada", "Venta", "Credito", 300, 50), sale(3, "Apartado", "Apartado", "Credito", 90, 30),
                sale(4, "Anulada", "Venta", "Contado", 40, 40) }));
        // The outgoings are the range's expenses and standing purchases.
        backend->seedResource("compras",
            J("[{'id': 1, 'total': 100, 'estado': 'Completada', 'fecha': '2026-03-10'}, {'id': 2, 'total': 50, "
              "'estado': 'Anulada', 'fecha': '2026-03-10'}]"));
        backend->seedResource("gastos", J("[{'id': 1, 'monto': 20, 'fecha': '2026-03-10T15:00:00.000000Z'}]"));
        const std::string range = "fecha_desde=2026-03-10&fecha_hasta=2026-03-10";
        const auto home = client->Get("/api/dashboard/resumen?" + range, demohttp::bearer(token));
        QVERIFY(home && home->status == 200);
        const auto report = client->Get("/api/reportes/detalles-ventas?" + range, demohttp::bearer(token));
        QVERIFY(report && report->status == 200);
        double cobrado = 0;
        // Held in a variable so that the loop below does not run over a part of a temporary that
        // is gone by then.
        const Json detail = bodyOf(report);
        for (const Json &row : detail.at("pagos_por_metodo"))
            cobrado += decimalOf(row.at("total"));
        // 100 + 50 + 30. The annulled sale's 40 is missing although its payment is still on
        // record, and the credit sale counts for the 50 received, not for its 300.
        QCOMPARE(cobrado, 180.0);
        QCOMPARE(decimalOf(bodyOf(home).at("finanzas").at("ingresos")), cobrado);
        // Sold is not the same as collected: 100 + 300 = 400 for the two invoiced sales in full.
        // The layaway is not sold yet and the annulled sale no longer is.
        QCOMPARE(decimalOf(bodyOf(home).at("ventas").at("total")), 400.0);
        // The purchase of 100 and the expense of 20. The annulled purchase of 50 is left out.
        QCOMPARE(decimalOf(bodyOf(home).at("finanzas").at("egresos")), 120.0);
    }

    // A sale at 21:49 in Honduras (03:49 of the next day in UTC) belongs to
    // its Honduras day in the sales list, the home and the reports, whatever
    // the zone of the machine.
    void filesDatesByHondurasDays_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo");
        QTest::newRow("Honduras") << QByteArray("America/Tegucigalpa");
    }
    void filesDatesByHondurasDays()
    {
        QFETCH(QByteArray, zone);
        // The backend runs in this same process, so changing TZ here changes the zone it works in
        // as well. The old value is kept for the guard below.
        const QByteArray before = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
        // Runs however the function ends, including the early return of a failed QVERIFY;
        // otherwise the remaining tests would run in the wrong zone. An empty value is taken as
        // "not set", and the variable is then removed instead of being set to nothing. tzset()
        // makes the C library read the change.
        const auto restore = qScopeGuard([before] {
            if (before.isEmpty())
                qunsetenv("TZ");
            else
                qputenv("TZ", before);
            tzset();
        });
        backend->seedResource("ventas",
            Json::array({ Json { { "id", 1 }, { "tipo_documento", "Recibo" }, { "tipo_registro", "Venta" },
                { "estado", "Facturada" }, { "condicion_pago", "Contado" }, { "total", 70.0 }, { "propina", 0 },
                { "sucursal_id", 1 }, { "fecha", "2026-03-11T03:49:00.000000Z" }, { "detalles", Json::array() },
                { "pagos", Json::array({ { { "id", 1 }, { "metodo", "Efectivo" }, { "monto", 70.0 } } }) } } }));
        // The second number is how many sales the day must have. Asking for the 11th as well
        // matters: the sale has to be missing from its UTC day, not only present on its Honduras
        // day.
        for (const auto &[day, count] : { std::pair { "2026-03-10", 1 }, std::pair { "2026-03-11", 0 } }) {
            const std::string range = std::string("fecha_desde=") + day + "&fecha_hasta=" + day;
            const auto listed = client->Get("/api/ventas?" + range, demohttp::bearer(token));
            QVERIFY(listed && listed->status == 200);
            QCOMPARE(bodyOf(listed).at("data").size(), size_t(count));
            const auto home = client->Get("/api/dashboard/resumen?" + range, demohttp::bearer(token));
            QVERIFY(home && home->status == 200);
            QCOMPARE(decimalOf(bodyOf(home).at("finanzas").at("ingresos")), count * 70.0);
            // A day without sales has no entry in the series at all, rather than one of zero.
            QCOMPARE(bodyOf(home).at("ventas").at("series").size(), size_t(count));
            const auto report = client->Get("/api/reportes/detalles-ventas?" + range, demohttp::bearer(token));
            QVERIFY(report && report->status == 200);
            QCOMPARE(bodyOf(report).at("cantidad_ventas"), Json(count));
        }
        const auto home = client->Get(
            "/api/dashboard/resumen?fecha_desde=2026-03-01&fecha_hasta=2026-03-31", demohttp::bearer(token));
        QVERIFY(home && home->status == 200);
        // Over the whole month the sale lands in the chart under the 10th, so the grouping by day
        // follows the Honduras day just as the filter does.
        QCOMPARE(bodyOf(home).at("ventas").at("series").at(0).at("fecha"), Json("2026-03-10"));
    }

    // A company registered on its own is a tenant of its own: it starts with
    // its administrator, one branch and the default taxes, sees nothing of the
    // demo company's, keeps what it stores to itself and is listed and
    // searched in the operator's console.
    void aRegisteredCompanyIsATenantOfItsOwn()
    {
        // Registering takes a token for the mail address and one for the telephone, each stored
        // for exactly that address or number. They are seeded here in place of the steps that
        // would hand them out, so the values must match those in the registration below.
        backend->seedResource("onboarding_email_tokens", J("[{'email': 'duena@nueva.test', 'token': 'ev-1'}]"));
        backend->seedResource("onboarding_phone_tokens", J("[{'phone': '+50499990000', 'token': 'pv-1'}]"));
        const Json registration { { "company_name", "Panadería Nueva" }, { "admin_name", "Rosa Díaz" },
            { "admin_email", "duena@nueva.test" }, { "admin_phone", "+50499990000" },
            { "admin_password", "Segura-2026!" }, { "terms_accepted", true }, { "email_verified_token", "ev-1" },
            { "phone_verified_token", "pv-1" } };
        const auto registered = client->Post("/api/public/self-register", registration.dump(), "application/json");
        QVERIFY(registered);
        QCOMPARE(registered->status, 201);
        const std::string domain = bodyOf(registered).at("tenant").at("domain").get<std::string>();
        // The tenant header carries the domain the registration answered with, and the
        // administrator signs in with the mail address, as no user name was asked for.
        const auto signedIn = client->Post("/api/login", { { "X-Tenant", domain } },
            R"({"login": "duena@nueva.test", "password": "Segura-2026!"})", "application/json");
        QVERIFY(signedIn);
        QCOMPARE(signedIn->status, 200);
        const std::string own = bodyOf(signedIn).at("token").get<std::string>();
        // Asks for a list's total as one company or the other, depending on the token. A failed
        // request gives -1, which cannot be mistaken for the 0 of an empty list.
        const auto total = [this](const std::string &path, const std::string &as) {
            const auto listed = client->Get(path, demohttp::bearer(as));
            return listed && listed->status == 200 ? bodyOf(listed).at("meta").at("total").get<long long>() : -1LL;
        };
        QCOMPARE(total("/api/productos?page=1", own), 0LL);
        QCOMPARE(total("/api/clientes?page=1", own), 0LL);
        QCOMPARE(total("/api/sucursales?page=1", own), 1LL);
        const auto company = client->Get("/api/empresa", demohttp::bearer(own));
        QVERIFY(company && company->status == 200);
        QCOMPARE(bodyOf(company).at("empresa").at("nombre"), Json("Panadería Nueva"));
        QCOMPARE(bodyOf(company).at("empresa").at("logo"), Json(""));
        const auto taxes = client->Get("/api/impuestos", demohttp::bearer(own));
        QVERIFY(taxes && taxes->status == 200);
        // The taxes have their total at the top of the reply and not under "meta", so the helper
        // above does not fit them.
        QCOMPARE(bodyOf(taxes).at("total"), Json(3));

        // What each company stores stays its own.
        const long long demoCustomers = total("/api/clientes?page=1", token);
        QVERIFY(demoCustomers > 0);
        const auto stored = client->Post("/api/clientes/store", demohttp::bearer(own),
            R"({"nombre": "Cliente de la panadería"})", "application/json");
        QVERIFY(stored && stored->status < 300);
        // One customer for the new company and an unchanged count for the demo: a record stored in
        // a shared list would show up in at least one of the two figures.
        QCOMPARE(total("/api/clientes?page=1", own), 1LL);
        QCOMPARE(total("/api/clientes?page=1", token), demoCustomers);
        QVERIFY(total("/api/productos?page=1", token) > 0);

        // The console belongs to an operator, a user of a tenant marked as super. He is added
        // after the counts above and does not take part in them.
        backend->addUser("root", "raiz-1", Json { { "id", 90 }, { "name", "Operador" }, { "roles", Json::array() } },
            "master", true);
        // "panader" is only the beginning of a word of the company's name, in lower case, so the
        // console search has to match parts of names whatever their case. The demo company must
        // not come up with it.
        const auto tenants
            = client->Get("/api/master/tenants?busqueda=panader", demohttp::bearer(backend->issueToken("root")));
        QVERIFY(tenants && tenants->status == 200);
        QCOMPARE(bodyOf(tenants).at("data").size(), size_t(1));
        QCOMPARE(bodyOf(tenants).at("data").at(0).at("domain"), Json(domain));
        QCOMPARE(bodyOf(tenants).at("data").at(0).at("estado"), Json("Activo"));
    }

    // The product looked for is "Café americano". The row in capitals also has "É" where the name
    // has "é", so folding only the plain letters would miss it.
    void theStockFormsSearchItemsWhateverTheCase_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found");
        QTest::newRow("as written") << "Caf" << true;
        QTest::newRow("lower case") << "caf" << true;
        QTest::newRow("upper case, with the accent") << "CAFÉ" << true;
        QTest::newRow("no such product") << "zzz" << false;
    }
    void theStockFormsSearchItemsWhateverTheCase()
    {
        QFETCH(QString, query);
        QFETCH(bool, found);
        // Encoded by hand because the accented letter has to reach the server as UTF-8 percent
        // codes.
        const std::string q = QUrl::toPercentEncoding(query).toStdString();
        const auto listed = client->Get("/api/compras/productos?sucursal_id=1&q=" + q, demohttp::bearer(token));
        QVERIFY(listed && listed->status == 200);
        const Json items = bodyOf(listed);
        // Looks for the product anywhere in the answer, since others may match "caf" too and the
        // order is not what is tested here.
        const bool cafe = std::any_of(
            items.begin(), items.end(), [](const Json &item) { return item.at("nombre") == Json("Café americano"); });
        QCOMPARE(cafe, found);
    }

    // Four sources can answer a request, and they are asked in a fixed order: the handler, the
    // replies meant for one use, the standing scripts, and last the built-in endpoints. Each
    // request below removes or adds one source to show what comes next.
    void answersInOrderHandlerOnceScriptBuiltIn()
    {
        FakeBackend::ScriptedReply slow;
        slow.status = 418;
        slow.body = R"({"message":"lento"})";
        slow.delay = std::chrono::milliseconds(300);
        slow.headers = { { "X-Prueba", "1" } };
        backend->script("GET", "/api/clientes", slow);
        FakeBackend::ScriptedReply once;
        once.status = 500;
        once.body = "fallo";
        once.contentType = "text/plain";
        // Added after the standing script and yet served first, as the 500 below shows. The "*"
        // stands for any method.
        backend->scriptOnce("*", "/api/clientes", once);

        // Scripted replies need no token.
        const auto first = client->Get("/api/clientes");
        QVERIFY(first);
        QCOMPARE(first->status, 500);
        QCOMPARE(first->body, std::string("fallo"));
        QCOMPARE(first->get_header_value("Content-Type"), std::string("text/plain"));

        QElapsedTimer timer;
        timer.start();
        // The script was set for the path alone, so a query does not keep it from matching. The
        // one-time reply is used up, which leaves the standing one.
        const auto second = client->Get("/api/clientes?page=2");
        QVERIFY(second);
        // Ten milliseconds below the scripted 300, to leave room for the rounding of the two
        // clocks.
        QVERIFY(timer.elapsed() >= 290);
        QCOMPARE(second->status, 418);
        QCOMPARE(second->body, slow.body);
        QCOMPARE(second->get_header_value("X-Prueba"), std::string("1"));

        // Returning nothing passes the request on to the next source, so a handler can take just
        // the requests it knows. Here those are the ones with the extra header.
        backend->setHandler(
            [](const FakeBackend::RecordedRequest &request) -> std::optional<FakeBackend::ScriptedReply> {
                if (!request.header("X-Desde-Handler"))
                    return std::nullopt;
                FakeBackend::ScriptedReply accepted;
                accepted.status = 202;
                return accepted;
            });
        const auto handled = client->Get("/api/clientes", { { "X-Desde-Handler", "si" } });
        QVERIFY(handled);
        QCOMPARE(handled->status, 202);
        const auto fallsThrough = client->Get("/api/clientes");
        QVERIFY(fallsThrough);
        QCOMPARE(fallsThrough->status, 418);

        backend->clearScripts();
        const auto builtIn = client->Get("/api/clientes");
        QVERIFY(builtIn);
        // With the scripts gone the built-in endpoint answers, and that one does ask for a token.
        QCOMPARE(builtIn->status, 401);
        // Every request is recorded, whichever source answered it: one-time script, standing
        // script, handler, script again, built-in.
        QCOMPARE(backend->requests().size(), size_t(5));
    }

    void stopsPromptlyDuringALongDelay()
    {
        FakeBackend::ScriptedReply never;
        never.delay = std::chrono::seconds(60);
        backend->script("GET", "/api/ventas", never);
        // The delayed request blocks whoever sends it, so it goes out from a thread with a client
        // of its own. The port is copied in, which keeps the thread away from the backend object.
        std::thread caller([port = backend->port()] {
            httplib::Client slowClient("127.0.0.1", port);
            // Longer than the scripted minute, so the client does not give up first and make the
            // stop look faster than it is.
            slowClient.set_read_timeout(90);
            slowClient.Get("/api/ventas");
        });
        // Waits until the request has arrived. Stopping earlier could find the backend idle and
        // would prove nothing about a delay in progress.
        QTRY_VERIFY_WITH_TIMEOUT(backend->lastRequest().has_value(), 5000);
        QElapsedTimer timer;
        timer.start();
        backend->stop();
        // Taken before the join, so that only the stop is measured and not the end of the calling
        // thread.
        const qint64 took = timer.elapsed();
        caller.join();
        QVERIFY2(took < 2000, qPrintable(QString::number(took)));
    }

    void keepsConnectionsAndCompressesAsAsked()
    {
        // As a web server configured for speed answers: the connection is
        // kept, and a client that accepts brotli gets the same reply in it.
        client->set_keep_alive(true);
        const auto plain = client->Get("/api/empresa", demohttp::bearer(token));
        QVERIFY(plain);
        QCOMPARE(plain->status, 200);
        QVERIFY(!plain->has_header("Content-Encoding"));
        QVERIFY(plain->get_header_value("Connection") != "close");

        httplib::Headers packed = demohttp::bearer(token);
        // Brotli is one of two encodings offered and comes with a weight. The header therefore has
        // to be read as a list with parameters; a plain comparison with "br" would not find it.
        packed.emplace("Accept-Encoding", "gzip, br;q=1");
        const auto compressed = client->Get("/api/empresa", packed);
        QVERIFY(compressed);
        QCOMPARE(compressed->get_header_value("Content-Encoding"), std::string("br"));
        QCOMPARE(compressed->body, plain->body); // decoded by the client
        QVERIFY(bodyOf(compressed).is_object());

        httplib::Headers refused = demohttp::bearer(token);
        // A weight of zero means "not acceptable" in HTTP. Merely finding "br" in the header would
        // send this client a reply it has refused.
        refused.emplace("Accept-Encoding", "br;q=0");
        const auto notPacked = client->Get("/api/empresa", refused);
        QVERIFY(notPacked);
        QVERIFY(!notPacked->has_header("Content-Encoding"));
    }

    void stopsPromptlyWhileAConnectionIsKept()
    {
        // A kept connection holds a worker waiting for its next request; the
        // stop does not wait for that wait to time out.
        client->set_keep_alive(true);
        // This request is what opens the connection that stays open and occupies the worker;
        // without it there would be nothing for the stop to wait on.
        QVERIFY(client->Get("/api/empresa", demohttp::bearer(token)));
        QElapsedTimer timer;
        timer.start();
        backend->stop();
        const qint64 took = timer.elapsed();
        QVERIFY2(took < 2000, qPrintable(QString::number(took)));
        // After the stop the kept connection is of no use any more: the request gets no response
        // at all, not an error status.
        QVERIFY(!client->Get("/api/empresa", demohttp::bearer(token)));
    }

    void servesKeptConnectionsSideBySide()
    {
        // As the program opens them (six to a host, each kept): every kept
        // connection holds a worker of its own, and one more connection
        // still gets one. A connection left without a worker would wait for
        // another's keep-alive to end, far past the read limit.
        std::vector<std::unique_ptr<httplib::Client>> kept;
        // Seven connections: the six of the program and one more. Each makes a request straight
        // away, so it has its worker before the next one is opened.
        for (int i = 0; i < 7; ++i) {
            auto connection = std::make_unique<httplib::Client>("127.0.0.1", backend->port());
            connection->set_keep_alive(true);
            connection->set_read_timeout(10);
            const auto first = connection->Get("/api/empresa", demohttp::bearer(token));
            QVERIFY2(first && first->status == 200, qPrintable(QStringLiteral("connection %1").arg(i)));
            // The clients are kept in the list because destroying one would close its connection
            // and free its worker, and the connections would no longer be open at the same time.
            kept.push_back(std::move(connection));
        }
        // The second round uses the same connections again and shows that none of them lost its
        // worker when the later ones were opened.
        for (size_t i = 0; i < kept.size(); ++i) {
            const auto again = kept[i]->Get("/api/empresa", demohttp::bearer(token));
            QVERIFY2(again && again->status == 200, qPrintable(QStringLiteral("connection %1 again").arg(i)));
        }
    }

    void dropsTheConnectionWithoutAReply()
    {
        FakeBackend::ScriptedReply drop;
        drop.dropConnection = true;
        backend->script("POST", "/api/ventas/store", drop);

        // A bare socket instead of the HTTP client, because the client would report any failure as
        // "no response". Here the test can tell a connection closed without a single byte from a
        // broken reply or a time-out.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(backend->port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        // Five seconds at most for a read. If the backend kept the connection open without
        // answering, recv would return -1 and the test would fail instead of hanging.
        timeval timeout { 5, 0 };
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        // Written out by hand, so the Content-Length of 2 has to match the "{}" at the end. With a
        // larger number the backend would go on waiting for the rest of the body.
        const std::string request = "POST /api/ventas/store HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                    "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
        // MSG_NOSIGNAL turns a write to an already closed connection into an error return. Without
        // it the signal would end the whole test program.
        QCOMPARE(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
        std::string received;
        char buffer[512];
        ssize_t n = 0;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            received.append(buffer, size_t(n));
        ::close(fd);
        QCOMPARE(n, ssize_t(0)); // an orderly close, not the receive time-out
        QCOMPARE(received, std::string());

        const auto viaClient = client->Post("/api/ventas/store", "{}", "application/json");
        QVERIFY(!viaClient);
        // Both requests are on record although neither got an answer, so a test can still check
        // what the program sent before the connection broke.
        QCOMPARE(backend->requests().size(), size_t(2));
        QCOMPARE(backend->lastRequest()->body, std::string("{}"));
    }

    void recordsMultipartPartsAndKeepsTheFiles()
    {
        // The length is given because the bytes include a zero, at which a string made from the
        // plain literal would end: 10 bytes of header and 7 of text make 17. The literal is in two
        // pieces because the "b" of "binario" would otherwise be read as another hex digit of the
        // \x01 before it.
        const std::string picture("\x89PNG\r\n\x1a\n\0\x01"
                                  "binario",
            17);
        // The file stands between the two "items" fields on purpose: the recorded parts must keep
        // the order they were sent in, and fields of one list must come together even when they do
        // not arrive side by side.
        const httplib::MultipartFormDataItems items {
            { "nombre", "Café de olla", "", "" },
            { "items[0][producto_id]", "7", "", "" },
            { "foto", picture, "foto.png", "image/png" },
            { "items[1][producto_id]", "9", "", "" },
            { "activo", "1", "", "" },
        };
        const auto result = client->Post("/api/adjuntos/store", demohttp::bearer(token), items);
        QVERIFY(result);
        QCOMPARE(result->status, 201);

        const auto recorded = backend->lastRequest();
        QVERIFY(recorded);
        // For a multipart request the content is found in the parts, and the raw body stays empty.
        QCOMPARE(recorded->body, std::string());
        QCOMPARE(recorded->parts.size(), items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            QCOMPARE(recorded->parts[i].name, items[i].name);
            QCOMPARE(recorded->parts[i].content, items[i].content);
            QCOMPARE(recorded->parts[i].filename, items[i].filename);
            QCOMPARE(recorded->parts[i].contentType, items[i].content_type);
        }

        const Json record = bodyOf(result).at("data");
        QCOMPARE(record.at("nombre").get<std::string>(), std::string("Café de olla"));
        QCOMPARE(record.at("activo").get<std::string>(), std::string("1"));
        QCOMPARE(record.at("foto").get<std::string>(), std::string("foto.png"));
        // The bracketed names are put together into a list of objects. The values stay texts, "7"
        // and not 7, because form fields carry no types.
        QCOMPARE(record.at("items"), j(R"([{"producto_id":"7"},{"producto_id":"9"}])"));

        // An uploaded file is served under both paths by its own name and without a token, byte
        // for byte and with the type it was sent with.
        for (const std::string path : { "/imagenes/foto.png", "/storage/foto.png" }) {
            const auto served = client->Get(path);
            QVERIFY(served);
            QCOMPARE(served->status, 200);
            QCOMPARE(served->body, picture);
            QCOMPARE(served->get_header_value("Content-Type"), std::string("image/png"));
        }
        const auto missing = client->Get("/imagenes/otra.png");
        QVERIFY(missing);
        QCOMPARE(missing->status, 404);
    }

    void anExpenseBelongsToTheUserWhoStoredIt()
    {
        // The expense form sends no user; the edit form sends back the
        // stored one, so a new expense must carry its author to be editable.
        const httplib::MultipartFormDataItems form {
            { "fecha", "2026-12-16", "", "" },
            { "descripcion", "Reparación", "", "" },
            { "monto", "350.75", "", "" },
            { "sucursal_id", "2", "", "" },
        };
        const auto stored = client->Post("/api/gastos/store", demohttp::bearer(token), form);
        QVERIFY(stored);
        QCOMPARE(stored->status, 201);
        const Json created = bodyOf(stored).at("data");
        // The expected id is asked of the backend through the same token that stored the expense,
        // so the check does not depend on the administrator's number in the demo data.
        const Json admin = bodyOf(client->Get("/api/auth/context", demohttp::bearer(token))).at("user");
        // An integer and not a text: the other form fields are stored as they came, but this one
        // is added by the backend itself.
        QVERIFY(created.at("usuario_id").is_number_integer());
        QCOMPARE(created.at("usuario_id"), admin.at("id"));

        const long long id = created.at("id").get<long long>();
        const auto read = client->Get("/api/gastos/" + std::to_string(id), demohttp::bearer(token));
        QVERIFY(read);
        QCOMPARE(bodyOf(read).at("usuario_id"), admin.at("id"));
    }

    // A user is known both to the users' list and to the sign-in. The update goes through the
    // list, and the test makes sure that the sign-in sees the new name as well.
    void aRenamedUserIsGreetedByTheNewNameAtTheNextSignIn()
    {
        const auto updated = client->Post("/api/users/update/1", demohttp::bearer(token),
            R"({"name": "Ana María Martínez", "username": "admin", "email": "admin@demo.test"})", "application/json");
        QVERIFY(updated);
        QCOMPARE(updated->status, 200);
        // The update sent no password, so the old one has to keep working.
        const std::string again = signIn(*client, "admin", "admin123");
        QVERIFY(!again.empty());
        const auto context = client->Get("/api/auth/context", demohttp::bearer(again));
        QVERIFY(context);
        QCOMPARE(bodyOf(context).at("user").at("name").get<std::string>(), std::string("Ana María Martínez"));
    }

    void recordsTheQueryAndHeadersAsSent()
    {
        // Keeps the client from encoding the address again. The checks below need the query to
        // arrive exactly as written, with the bare "a", the "%20" and the "+".
        client->set_url_encode(false);
        httplib::Headers headers = demohttp::bearer(token);
        headers.emplace("X-Tenant", "demo");
        const auto result = client->Get("/api/empleados?a&b=1&c=x%20y+z&d=&fecha_desde=2024-01-31", headers);
        QVERIFY(result);
        QCOMPARE(result->status, 200);

        const auto recorded = backend->lastRequest();
        QVERIFY(recorded);
        QCOMPARE(recorded->method, std::string("GET"));
        QCOMPARE(recorded->path, std::string("/api/empleados"));
        QCOMPARE(recorded->rawQuery, std::string("a&b=1&c=x%20y+z&d=&fecha_desde=2024-01-31"));
        // A key without "=" has no value, which is not the same as the empty value of "d=". Both
        // "%20" and "+" decode to a blank, while the raw query above keeps them as they came.
        const std::vector<std::pair<std::string, std::optional<std::string>>> expected { { "a", std::nullopt },
            { "b", "1" }, { "c", "x y z" }, { "d", "" }, { "fecha_desde", "2024-01-31" } };
        QVERIFY(recorded->queryItems() == expected);
        // Header names are looked up without regard to case: sent as "X-Tenant", found as
        // "x-tenant".
        QCOMPARE(recorded->header("x-tenant"), std::optional<std::string>("demo"));
        QCOMPARE(recorded->header("AUTHORIZATION"), std::optional<std::string>("Bearer " + token));
        // The HTTP library puts this entry among a request's headers on the server side. The
        // client did not send it, so it must not turn up as a recorded header.
        QVERIFY(!recorded->header("REMOTE_ADDR"));
        QVERIFY(!recorded->json());

        client->Post(
            "/api/clientes/store", demohttp::bearer(token), R"({"nombre":"Ana","credito":7.0})", "application/json");
        const auto posted = backend->lastRequest();
        QCOMPARE(posted->json(), std::optional<Json>(j(R"({"nombre":"Ana","credito":7.0})")));
        // 7.0 must still be written as "7.0". The two compare as equal to 7 in JSON, so only the
        // dumped text shows whether the program sent a decimal number.
        QCOMPARE(posted->json()->at("credito").dump(), std::string("7.0"));
    }

    void sharesItsEndpointsButNotItsRecords()
    {
        // Another backend of the same process, with records of its own.
        FakeBackend other;
        other.serveDomainEndpoints(true);
        other.addUser("ana", "secreto", j(R"({"id": 9, "name": "Ana", "roles": [{"id": 1}]})"), "t1");
        other.seedResource("roles", j(R"([{"id": 1, "nombre": "Otro"}])"));
        QVERIFY(other.start());
        httplib::Client otherClient("127.0.0.1", other.port());
        const std::string otherToken = other.issueToken("ana");

        // Gives 999 when the request fails. One of the expected counts is 0, and a failure must
        // not look like it.
        const auto usersOf = [](const httplib::Result &result) {
            return result && result->status == 200 ? j(result->body)["data"]["usuarios"].size() : size_t(999);
        };
        // The same role id in two backends, and each answers from its own store: one user in the
        // demo, none in the other, where the role also has another name.
        QCOMPARE(usersOf(client->Get("/api/rol-permisos/roles/1", demohttp::bearer(token))), size_t(1));
        QCOMPARE(usersOf(otherClient.Get("/api/rol-permisos/roles/1", demohttp::bearer(otherToken))), size_t(0));
        const auto otherRole = otherClient.Get("/api/rol-permisos/roles/1", demohttp::bearer(otherToken));
        QCOMPARE(j(otherRole->body)["data"]["rol"]["nombre"], Json("Otro"));

        // A route added to one backend is its own.
        backend->addRoute("POST", "api/solo-aqui/accion",
            [](const FakeBackend::RecordedRequest &, const std::smatch &, FakeBackend::Store &) {
                return std::optional(FakeBackend::json(200, Json { { "message", "hecho" } }));
            });
        // The path was added without its leading slash and is still reached at "/api/...". The
        // other backend answers 404 to the same request, as the next check shows.
        QCOMPARE(client->Post("/api/solo-aqui/accion", demohttp::bearer(token), "", "application/json")->status, 200);
        QCOMPARE(
            otherClient.Post("/api/solo-aqui/accion", demohttp::bearer(otherToken), "", "application/json")->status,
            404);
    }

    void answersOnlyWhatIsScriptedWithoutTheDomainEndpoints()
    {
        // A backend as a test bed makes it serves no domain endpoint.
        FakeBackend plain;
        plain.seedDemo();
        QVERIFY(plain.start());
        httplib::Client plainClient("127.0.0.1", plain.port());
        // Seeded, started and asked with a valid token, so the 404 can only mean that the domain
        // endpoints are off unless they are switched on.
        QCOMPARE(
            plainClient.Get("/api/rol-permisos/roles/1", demohttp::bearer(plain.issueToken("admin")))->status, 404);

        backend->serveDomainEndpoints(false);
        QCOMPARE(client->Get("/api/rol-permisos/roles/1", demohttp::bearer(token))->status, 404);
        backend->reply("GET", "/api/rol-permisos/roles/1", 200, Json { { "data", "guion" } });
        // Set after the standing reply but used first, and then gone: the next request gets the
        // 200 again.
        backend->replyOnce("GET", "/api/rol-permisos/roles/1", 201, Json { { "data", "una vez" } });
        const auto once = client->Get("/api/rol-permisos/roles/1", demohttp::bearer(token));
        QCOMPARE(once->status, 201);
        QCOMPARE(once->body, std::string(R"({"data":"una vez"})"));
        const auto scripted = client->Get("/api/rol-permisos/roles/1", demohttp::bearer(token));
        QCOMPARE(scripted->status, 200);
        QCOMPARE(scripted->body, std::string(R"({"data":"guion"})"));
        // The first request, which nothing was scripted for and which got a 404, is counted too:
        // three in all.
        QCOMPARE(backend->requestsTo("GET", "/api/rol-permisos/roles/1").size(), size_t(3));
        QCOMPARE(backend->requestsTo("POST", "/api/rol-permisos/roles/1").size(), size_t(0));
        QCOMPARE(backend->requestsTo("*", "/api/rol-permisos/roles/1").size(), size_t(3));

        backend->clearScripts();
        backend->serveDomainEndpoints(true);
        // Taking the scripts away and switching the endpoints on again brings back the built-in
        // answer on the running backend, without a restart.
        QCOMPARE(client->Get("/api/rol-permisos/roles/1", demohttp::bearer(token))->status, 200);
    }

    void testbedRestoresTheSessionOfAKnownUser()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("cajero", QStringLiteral("demo")));
        QVERIFY(bed.session->user());
        QCOMPARE(bed.session->user()->name,
            QString::fromStdString(bed.backend.userRecord("cajero")->at("name").get<std::string>()));
        // With a company id the restore asks for the session's context.
        QCOMPARE(bed.requestsTo("GET", "/api/auth/context"), 1);
        // A misspelt user name in a test is reported at once as an exception, instead of surfacing
        // later as a session that is not signed in.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, bed.signInAs("nadie"));

        bed.reset();
        bed.reply("GET", "/api/clientes", 500, Json { { "message", "caído" } });
        QCOMPARE(bed.settled("GET", "/api/clientes"), 0);
        // The client is given the path without "/api" and adds it itself; the scripted reply and
        // the counts use the full path.
        QVERIFY_THROWS_EXCEPTION(HttpError, runTask(bed.client->get(QStringLiteral("/clientes"))));
        // A failed request is settled too.
        QCOMPARE(bed.settled("GET", "/api/clientes"), 1);
        const auto sent = bed.last();
        // After the reset the client still sends the token and the tenant of the session restored
        // above, so a test can clear what was recorded without signing in again.
        QCOMPARE(sent.header("Authorization"), std::optional("Bearer " + bed.token));
        QCOMPARE(sent.header("X-Tenant"), std::optional<std::string>("demo"));
    }

    // Signs in with a made-up role that carries only the permissions named. The permission left
    // out is checked as well, because a bed that granted more would hide a missing check in the
    // program.
    void testbedSignsInAUserHoldingExactlyTheNames()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("ventas.ver") }, QStringLiteral("Supervisor")));
        QVERIFY(bed.session->hasPermission(QStringLiteral("ventas.ver")));
        QVERIFY(!bed.session->hasPermission(QStringLiteral("ventas.crear")));
        QVERIFY(bed.session->hasRole(QStringLiteral("Supervisor")));
        // This goes through one real sign-in request, unlike the restored session of the test
        // before, so the program's own login is exercised.
        QCOMPARE(bed.backend.requestsTo("POST", "/api/login").size(), size_t(1));
        QCOMPARE(bed.backend.requestsTo("POST", "/api/login")[0].json()->at("login"), Json("luisa"));
        QVERIFY(!bed.token.empty());
        QCOMPARE(bed.session->token(), std::optional(QString::fromStdString(bed.token)));
    }

    void demoExecutablePublishesItsPort()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString portFile = dir.filePath("port");
        QProcess demo;
        // Port 0 lets the system choose a free one, so the test cannot collide with another
        // program. The file is how the chosen port gets back to the test.
        demo.start(demoBackendPath(), { "--port", "0", "--port-file", portFile });
        QVERIFY(demo.waitForStarted(5000));
        // Waits for content and not just for the file to exist, as a file seen empty would give no
        // port.
        QTRY_VERIFY_WITH_TIMEOUT(QFile(portFile).size() > 0, 10000);
        QFile file(portFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        bool ok = false;
        // The conversion reports through ok whether the text was a number, so a half-written or
        // empty file is not taken for port 0.
        const int port = QString::fromLatin1(file.readAll()).trimmed().toInt(&ok);
        QVERIFY(ok && port > 0);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).size() == 1); // no temporary file left behind

        httplib::Client demoClient("127.0.0.1", port);
        QVERIFY(!signIn(demoClient, "cajero", "cajero123").empty());
        // The output may arrive in pieces, so each try of the wait below adds what has come in
        // since, and the search runs over everything collected so far.
        QByteArray printed;
        QTRY_VERIFY_WITH_TIMEOUT(
            (printed += demo.readAllStandardOutput())
                .contains(QByteArray("Demo backend en http://127.0.0.1:") + QByteArray::number(port)),
            5000);

        // On Unix this sends SIGTERM. A program that does not handle it would count as crashed, so
        // the normal exit with code 0 shows that the demo backend shuts down in an orderly way
        // when asked to.
        demo.terminate();
        QVERIFY(demo.waitForFinished(5000));
        QCOMPARE(demo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(demo.exitCode(), 0);
    }
};

#include "runner/test_registry.h"
// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// .moc has to be included after it; without that the class's meta-object code would be missing
// when the program is linked.
MARVA_TEST_GUILESS_MAIN(TestFakeBackend)
#include "test_fake_backend.moc"

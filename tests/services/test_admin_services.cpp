/*
 * Drives the company, branch, user, role and online catalogue services against a fake backend and
 * checks both directions of the traffic. A test sets a canned reply for a method and path, runs a
 * service coroutine to its end with runTask, then compares the request that arrived and the value
 * that came back. Replies can be replaced midway, so the order of setting a reply and making the
 * call matters. Failures surface in three ways that the tests keep apart: a result carrying its
 * HTTP status, a fallback value with loaded false, or an exception.
 */
#include "models/empresa.h"
#include "models/empresa_settings.h"
#include "services/catalogo_service.h"
#include "services/empresa_service.h"
#include "services/roles_permisos_service.h"
#include "services/sucursales_service.h"
#include "services/users_service.h"
#include "support/json_text.h"
#include "support/request_shape.h"
#include "support/testbed.h"

namespace {

// Builds the multipart body for the company tests; only the razón social varies. The order of the
// fields matters, because savesTheCompany compares the parts that arrived with an ordered list.
MultipartForm adminCompanyForm(const QString &razonSocial)
{
    MultipartForm form;
    form.addField(QStringLiteral("id"), QStringLiteral("1"));
    form.addField(QStringLiteral("razon_social"), razonSocial);
    form.addField(QStringLiteral("nombre_comercial"), QStringLiteral("La Ceiba"));
    // A false flag is still sent, as the text 0, so the expected part is venta_rapida=0.
    form.addBool(QStringLiteral("venta_rapida"), false);
    form.addField(QStringLiteral("modo_isv"), QStringLiteral("exclusivo"));
    // The hex escape ends at P, which is no hex digit, so the array holds four bytes. The test
    // sees this part as logo=file:logo.png, by file name and not by content.
    form.addFile(QStringLiteral("logo"), QStringLiteral("logo.png"), QByteArray("\x89PNG"), "image/png");
    return form;
}

// The ApiException a call ends with, as "status|message"; another failure as its printed text.
template<typename T> QString adminApiException(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const ApiException &e) {
        // The status is filled in first, so a percent sign inside the message cannot be taken for
        // a placeholder. Status 503 with message Mantenimiento gives "503|Mantenimiento".
        return QStringLiteral("%1|%2").arg(e.statusCode()).arg(e.message());
    } catch (...) {
        // The prefix keeps another kind of failure from matching an expected text that starts with
        // a status.
        return QStringLiteral("other: ") + printedText(std::current_exception());
    }
    // A call that succeeds yields a text without a status, so a test expecting a failure fails on
    // the comparison.
    return QStringLiteral("no failure");
}

}

// The tests share one Testbed and one signed-in session. Qt Test finds them as private slots, and
// a slot whose name ends in _data supplies the rows for the slot of the same name without the
// ending.
class TestAdminServices : public QObject {
    Q_OBJECT

    Testbed api;

private slots:
    // Runs once before the tests; if the sign-in fails, Qt Test runs none of them.
    void initTestCase() { QVERIFY(api.signInAs("admin")); }
    // Runs before each test function and again before each data row, so a test sets the replies it
    // needs itself. The sign-in is not repeated here.
    void init() { api.reset(); }

    // The company.

    void savesTheCompany()
    {
        api.replyText("POST", "/api/empresa/update", 200,
            R"({"message": "Empresa actualizada", "empresa": {"id": 1, "razon_social": "Inversiones Nuevas"}})");
        api.replyText("GET", "/api/empresa", 200, R"({"empresa": {"id": 1, "razon_social": "Inversiones Nuevas"}})");
        const EmpresaUpdate update = runTask(
            EmpresaService(api.client).actualizarEmpresa(adminCompanyForm(QStringLiteral("Inversiones Nuevas"))));
        QCOMPARE(api.last().path, std::string("/api/empresa/update"));
        // Compares names, values and order at once; a file part is shown as file: and its name.
        QCOMPARE(sentParts(api.last()),
            (QStringList { QStringLiteral("id=1"), QStringLiteral("razon_social=Inversiones Nuevas"),
                QStringLiteral("nombre_comercial=La Ceiba"), QStringLiteral("venta_rapida=0"),
                QStringLiteral("modo_isv=exclusivo"), QStringLiteral("logo=file:logo.png") }));
        QVERIFY(update.accepted());
        // QVERIFY leaves the test when the record is absent, so the dereference on the next line
        // is not reached without one.
        QVERIFY(update.record());
        QCOMPARE(update.record()->at("razon_social"), Json("Inversiones Nuevas"));
        // Reads the company back through the GET reply, where the record sits under the empresa
        // key; recordFromReply takes it out before fromJson reads it.
        const Json reply = runTask(EmpresaService(api.client).obtenerEmpresa());
        QCOMPARE(api.last().path, std::string("/api/empresa"));
        QCOMPARE(Empresa::fromJson(Empresa::recordFromReply(reply)).razonSocial, QStringLiteral("Inversiones Nuevas"));
    }

    void aRefusedUpdateIsNoSavedCompany()
    {
        api.replyText("POST", "/api/empresa/update", 422,
            R"({"message": "La razón social es obligatoria.", "errors": {"razon_social": ["La razón social es obligatoria."]}})");
        const EmpresaUpdate refused
            = runTask(EmpresaService(api.client).actualizarEmpresa(adminCompanyForm(QStringLiteral("  "))));
        // A validation refusal comes back as a normal result with status and body, not as an
        // exception, so the caller can show the message.
        QCOMPARE(refused.status, 422);
        QVERIFY(!refused.accepted());
        QVERIFY(!refused.record());
        QCOMPARE(refused.body["message"], Json("La razón social es obligatoria."));

        // A validation reply that looks like a record must not pass for one either.
        api.replyText(
            "POST", "/api/empresa/update", 403, R"({"empresa": {"razon_social": "X"}, "message": "No autorizado"})");
        const EmpresaUpdate forbidden
            = runTask(EmpresaService(api.client).actualizarEmpresa(adminCompanyForm(QStringLiteral("A"))));
        // The body does hold an empresa object, but the 403 status rules it out as a saved record.
        QCOMPARE(forbidden.status, 403);
        QVERIFY(!forbidden.record());

        // The reverse case: the status is 200, but the body is a JSON text and holds no company,
        // so there is no record.
        api.replyText("POST", "/api/empresa/update", 200, R"("ok")");
        QVERIFY(!runTask(EmpresaService(api.client).actualizarEmpresa(adminCompanyForm(QStringLiteral("A")))).record());

        api.replyText("POST", "/api/empresa/update", 500, R"({"message": "Error interno"})");
        // A 500, unlike the 422 and 403 above, ends the call with an exception; failureOf turns it
        // into text, which has to name the status.
        QVERIFY(failureOf(EmpresaService(api.client).actualizarEmpresa(adminCompanyForm(QStringLiteral("A"))))
                    .contains(QLatin1String("500")));
    }

    void readsTheCompanySettings_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("restaurante");
        QTest::addColumn<bool>("inclusivo");
        QTest::addColumn<bool>("propinas");
        // QFETCH needs the exact column type. The plain literals in the rows fit, since Qt Test
        // stores a streamed C string as a QString.
        QTest::addColumn<QString>("modoPago");
        QTest::addColumn<bool>("ventaRapida");
        // An empty record gives the defaults: the flags are off and the payment mode is momento.
        QTest::newRow("empty") << "{}" << false << false << false << "momento" << false;
        // Surrounding spaces and letter case are ignored for the activity, the tax mode and the
        // flags: "  Restaurante " counts as a restaurant and " INCLUSIVO" as inclusive.
        QTest::newRow("tolerant texts")
            << R"({"actividad_economica": "  Restaurante ", "modo_isv": " INCLUSIVO", "propinas_habilitadas": "TRUE",
                   "propinas_modo_pago": "planilla", "venta_rapida": " true"})"
            << true << true << true << "planilla" << true;
        // Limits of that tolerance: a longer word does not match, " 1" with its space leaves tips
        // off, and "Planilla" falls back to momento because the payment mode is case-sensitive.
        QTest::newRow("near misses")
            << R"({"actividad_economica": "restaurantes", "modo_isv": "incluido", "propinas_habilitadas": " 1",
                   "propinas_modo_pago": "Planilla", "venta_rapida": "si"})"
            << false << false << false << "momento" << false;
        // The flags may also come as a JSON number or boolean: 1 turns tips on and true turns
        // quick sale on.
        QTest::newRow("numbers and booleans")
            << R"({"propinas_habilitadas": 1, "venta_rapida": true})" << false << false << true << "momento" << true;
    }
    void readsTheCompanySettings()
    {
        QFETCH(QString, record);
        QFETCH(bool, restaurante);
        QFETCH(bool, inclusivo);
        QFETCH(bool, propinas);
        QFETCH(QString, modoPago);
        QFETCH(bool, ventaRapida);
        const Json empresa = j(record.toStdString());
        QCOMPARE(empresa_settings::esRestaurante(empresa), restaurante);
        QCOMPARE(empresa_settings::isvInclusivo(empresa), inclusivo);
        QCOMPARE(empresa_settings::propinasHabilitadas(empresa), propinas);
        QCOMPARE(empresa_settings::propinasModoPago(empresa), modoPago);
        QCOMPARE(empresa_settings::ventaRapida(empresa), ventaRapida);
    }

    // Branches.

    void listsBranches()
    {
        SucursalesListOptions options;
        options.busqueda = QStringLiteral("   ");
        api.replyText("GET", "/api/sucursales", 200, R"({"data": [{"id": 1}], "meta": {"total": 1}, "links": {}})");
        const Loaded<Json> page = runTask(SucursalesService(api.client).obtenerSucursales(options));
        // A search of three spaces is neither trimmed nor dropped; it goes out as three %20.
        QCOMPARE(api.last().rawQuery, std::string("page=1&per_page=10&busqueda=%20%20%20"));
        QVERIFY(page.loaded);
        // The comparison is by text, so it also fixes the key order data, meta, links.
        QCOMPARE(compact(page.value), QStringLiteral(R"({"data":[{"id":1}],"meta":{"total":1},"links":{}})"));
        // Without options the paging defaults still go out, and busqueda is left out altogether.
        runTask(SucursalesService(api.client).obtenerSucursales());
        QCOMPARE(api.last().rawQuery, std::string("page=1&per_page=10"));

        api.replyText("GET", "/api/sucursales", 200, R"([{"id": 1}])");
        const Loaded<Json> bare = runTask(SucursalesService(api.client).obtenerSucursales());
        QCOMPARE(compact(bare.value), QStringLiteral(R"({"data":[{"id":1}],"meta":{},"links":{}})"));
        // A bare list is wrapped into a page and its rows can be used, yet the result does not
        // count as loaded, because the reply lacked the page form.
        QVERIFY(!bare.loaded);
        api.replyText("GET", "/api/sucursales", 500, R"({"message": "x"})");
        const Loaded<Json> failed = runTask(SucursalesService(api.client).obtenerSucursales());
        // A server error gives an empty page and no exception, so loaded is what tells a failure
        // from a company without branches.
        QCOMPARE(compact(failed.value), QStringLiteral(R"({"data":[],"meta":{},"links":{}})"));
        QVERIFY(!failed.loaded);
    }

    void anUnreachableBackendGivesAnEmptyBranchPage()
    {
        ClientSettings settings;
        // A client of its own, aimed at a local port where no server is expected, so the request
        // fails before there is any HTTP status. The fake backend takes no part.
        settings.baseUrl = QStringLiteral("http://127.0.0.1:1");
        const Loaded<Json> page
            = runTask(SucursalesService(std::make_shared<ApiClient>(settings, true)).obtenerSucursales());
        QCOMPARE(compact(page.value), QStringLiteral(R"({"data":[],"meta":{},"links":{}})"));
        QVERIFY(!page.loaded);
    }

    void sendsTheBranchBodies()
    {
        SucursalesService service(api.client);
        api.replyText("POST", "/api/sucursales/store", 201, R"({"data": {"id": 3, "nombre": null}})");
        api.replyText("POST", "/api/sucursales/update/3", 200, R"({"data": {"id": 3, "nombre": "Sur "}})");
        api.replyText("GET", "/api/sucursales/3", 200, R"({"data": {"id": 3, "nombre": "Sur "}})");
        const Json created = runTask(
            service.crearSucursal(QStringLiteral("  "), QStringLiteral(" Centro "), std::nullopt, QStringLiteral("")));
        // Shows how creating treats the fields: the blank nombre and the empty email are left out,
        // direccion keeps its spaces, and the absent telefono is sent as null.
        QCOMPARE(api.lastBody(), QStringLiteral(R"({"direccion":" Centro ","telefono":null})"));
        // The id from the store reply builds the paths of the later calls, hence update/3.
        const qint64 id = created["data"]["id"].get<qint64>();
        runTask(service.crearSucursal(
            QStringLiteral(" Norte"), std::nullopt, QStringLiteral("2222"), QStringLiteral("n@x.hn")));
        QCOMPARE(api.lastBody(),
            QStringLiteral(R"({"nombre":" Norte","direccion":null,"telefono":"2222","email":"n@x.hn"})"));
        runTask(service.editarSucursal(
            id, QStringLiteral("Sur "), std::nullopt, QStringLiteral("9999"), QStringLiteral(" ")));
        QCOMPARE(api.last().path, std::string("/api/sucursales/update/3"));
        // Editing differs from creating: the absent direccion is left out and not sent as null.
        // The blank email is dropped here too, and nombre keeps its trailing space.
        QCOMPARE(api.lastBody(), QStringLiteral(R"({"nombre":"Sur ","telefono":"9999"})"));
        QCOMPARE(runTask(service.obtenerSucursal(id))["data"]["nombre"], Json("Sur "));
        QCOMPARE(api.last().path, std::string("/api/sucursales/3"));
        // Both creations went to the store path; the edit must not have added a third.
        QCOMPARE(api.requestsTo("POST", "/api/sucursales/store"), 2);
    }

    // Users.

    void pagesTheUsers_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("page");
        // The page data is made up around a bare list: current_page is the requested 3, total is
        // the list length 4, and last_page stays 1 even though that is below the current page.
        QTest::newRow("bare list")
            << R"([{"id": 1}, {"id": 2}, {"id": 3}, {"id": 4}])"
            << R"({"data":[{"id":1},{"id":2},{"id":3},{"id":4}],"meta":{"current_page":3,"last_page":1,"total":4,"per_page":15},"links":{"first":null,"last":null,"prev":null,"next":null}})";
        // A reply that is no list or object gets the same envelope with no rows and a total of 0.
        QTest::newRow("text")
            << R"("x")"
            << R"({"data":[],"meta":{"current_page":3,"last_page":1,"total":0,"per_page":15},"links":{"first":null,"last":null,"prev":null,"next":null}})";
        // An object passes through as it came, without filling in missing meta fields or links.
        QTest::newRow("object unchanged") << R"({"data": [], "meta": {"total": 0}})"
                                          << R"({"data":[],"meta":{"total":0}})";
    }
    void pagesTheUsers()
    {
        QFETCH(QString, reply);
        QFETCH(QString, page);
        api.replyText("GET", "/api/users", 200, reply.toStdString());
        QCOMPARE(compact(runTask(UsersService(api.client).obtenerUsuarios(3))), page);
        QCOMPARE(api.last().rawQuery, std::string("page=3&per_page=15"));
    }

    void keepsUsers()
    {
        UsersService service(api.client);
        const Json body = j(
            R"({"name": "Rosa", "username": "rosa", "email": "r@x.hn", "password": "secreto1", "empleado_id": "2"})");
        api.replyText("POST", "/api/users/store", 201, R"({"data": {"id": 9, "username": "rosa"}})");
        api.replyText("POST", "/api/users/update/9", 200, R"({"data": {"id": 9, "username": "rosa"}})");
        api.replyText("GET", "/api/users/9", 200, R"({"data": {"id": 9, "username": "rosa"}})");
        const Json created = runTask(service.crearUsuario(body));
        // The body is passed on unchanged, so empleado_id stays the text "2" and is not turned
        // into a number.
        QCOMPARE(*api.last().json(), body);
        const qint64 id = created["data"]["id"].get<qint64>();
        const Json update
            = j(R"({"name": "Rosa", "username": "rosa", "email": "r@x.hn", "roles": [2], "empleado_id": null})");
        runTask(service.actualizarUsuario(id, update));
        QCOMPARE(api.last().path, std::string("/api/users/update/9"));
        // The null empleado_id must arrive as null; dropping it would change the request. No
        // password is added when the update has none.
        QCOMPARE(*api.last().json(), update);
        QCOMPARE(runTask(service.obtenerUsuario(id))["data"]["username"], Json("rosa"));

        api.replyText("POST", "/api/users/store", 200, "[1, 2]");
        // A list reply is put under data, so callers can read data whatever form came back.
        QCOMPARE(compact(runTask(service.crearUsuario(body))), QStringLiteral(R"({"data":[1,2]})"));
    }

    void readsTheRolesAUserCanHold()
    {
        UsersService service(api.client);
        api.replyText(
            "GET", "/api/users/roles", 200, R"([{"id": 1, "nombre": "Admin"}, {"id": 2, "nombre": "Cajero"}])");
        const Loaded<Json> roles = runTask(service.obtenerRoles());
        QVERIFY(roles.loaded);
        QCOMPARE(compact(roles.value), QStringLiteral(R"([{"id":1,"nombre":"Admin"},{"id":2,"nombre":"Cajero"}])"));
        api.replyText("GET", "/api/users/roles", 200, R"([{"id": 1}, 2, null])");
        // Elements that are not objects are skipped: of three, only the first stays.
        QCOMPARE(compact(runTask(service.obtenerRoles()).value), QStringLiteral(R"([{"id":1}])"));
        api.replyText("GET", "/api/users/roles", 200, R"({"data": [{"id": 1}]})");
        const Loaded<Json> wrapped = runTask(service.obtenerRoles());
        // This list is not unwrapped from a data envelope: the result is empty and not loaded. The
        // roles service, tested below, does accept that envelope.
        QCOMPARE(compact(wrapped.value), QStringLiteral("[]"));
        QVERIFY(!wrapped.loaded);
    }

    void readsTheLinkableEmployees()
    {
        UsersService service(api.client);
        api.replyText("GET", "/api/users/empleados", 200, R"([])");
        const Loaded<Json> free = runTask(service.obtenerEmpleados());
        QVERIFY(api.last().rawQuery.empty());
        // An empty list is a valid answer and counts as loaded, unlike the empty fallback after an
        // unusable reply.
        QVERIFY(free.loaded);
        QCOMPARE(compact(free.value), QStringLiteral("[]"));
        runTask(service.obtenerEmpleados(1));
        // Passing a user id adds it to the query; the call above without one sends no query at
        // all.
        QCOMPARE(api.last().rawQuery, std::string("usuario_id=1"));

        api.replyText("GET", "/api/users/empleados", 200,
            R"([{"id": 4, "nombre": "Rosa", "apellido": "Paz", "extra": true, "usuario_id": 9}, 5])");
        // Employees are cut down to a fixed set of fields: extra is dropped, the missing identidad
        // is added as null, and the element 5 is skipped.
        QCOMPARE(compact(runTask(service.obtenerEmpleados()).value),
            QStringLiteral(R"([{"id":4,"nombre":"Rosa","apellido":"Paz","identidad":null,"usuario_id":9}])"));
    }

    // Roles and permissions.

    void readsTheRoleLists_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("names"); // "!" + text: the failure
        QTest::addColumn<bool>("loaded");
        QTest::newRow("data list") << R"({"data": [{"id": 1, "nombre": "Admin"}]})"
                                   << "Admin" << true;
        // A numeric text is accepted as id, and a null nombre reads as empty text, which is why
        // the joined names end in a comma.
        QTest::newRow("bare list") << R"([{"id": 1, "nombre": "Admin"}, {"id": "7", "nombre": null}])"
                                   << "Admin," << true;
        // A second data envelope inside the first is unwrapped as well.
        QTest::newRow("doubly wrapped") << R"({"data": {"data": [{"id": 2, "nombre": "Cajero"}]}})"
                                        << "Cajero" << true;
        // A missing list gives no roles and loaded false, without an exception.
        QTest::newRow("data null") << R"({"data": null})"
                                   << "" << false;
        QTest::newRow("keyed roles") << R"({"roles": [{"id": 1}]})"
                                     << "" << false;
        // One wrong element fails the whole read, where the role list of the users service would
        // skip it.
        QTest::newRow("element not an object") << R"([{"id": 1}, 3])"
                                               << "!TypeError" << false;
        QTest::newRow("id no integer") << R"([{"id": "x7"}])"
                                       << "!FormatException" << false;
        // A missing id fails in the same way as an unreadable one, so no role is made without an
        // id.
        QTest::newRow("id missing") << R"([{"nombre": "Admin"}])"
                                    << "!FormatException" << false;
        // A null nombre is tolerated, but a value of another type is not.
        QTest::newRow("name of another type") << R"([{"id": 1, "nombre": 5}])"
                                              << "!TypeError" << false;
        QTest::newRow("bad date") << R"([{"id": 1, "created_at": "ayer"}])"
                                  << "!FormatException" << false;
    }
    void readsTheRoleLists()
    {
        QFETCH(QString, reply);
        QFETCH(QString, names);
        QFETCH(bool, loaded);
        api.replyText("GET", "/api/rol-permisos/roles", 200, reply.toStdString());
        // Failure rows branch off here: "!TypeError" loses its mark and must begin the failure
        // text. The return means their loaded column is not checked.
        if (names.startsWith(QLatin1Char('!'))) {
            const QString failure = failureOf(RolesPermisosService(api.client).getRoles());
            QVERIFY2(failure.startsWith(names.mid(1)), qPrintable(failure));
            return;
        }
        const auto roles = runTask(RolesPermisosService(api.client).getRoles());
        QStringList got;
        for (const roles_permisos::Role &role : roles.value)
            got << role.nombre;
        QCOMPARE(got.join(QLatin1Char(',')), names);
        QCOMPARE(roles.loaded, loaded);
    }

    void readsARoleInFull()
    {
        RolesPermisosService service(api.client);
        api.replyText("GET", "/api/rol-permisos/permisos", 200,
            R"({"data": [{"id": 1, "nombre": "ver_ventas"}, {"id": 2, "nombre": "crear_ventas"}, {"id": 3, "nombre": "ver_reportes"}]})");
        api.replyText("GET", "/api/rol-permisos/roles/1", 200,
            R"({"data": {"rol": {"id": 1, "nombre": "Admin"}, "permisos": [{"id": 1, "nombre": "ver_ventas"}],
                "usuarios": [{"id": 4, "name": "Ana Martínez"}]}})");
        const auto permisos = runTask(service.getPermisos());
        QVERIFY(permisos.loaded);
        // The size is checked first, since at(2) needs three elements and a mismatch leaves the
        // test here.
        QCOMPARE(permisos->size(), 3);
        QCOMPARE(permisos->at(2).nombre, QStringLiteral("ver_reportes"));
        const roles_permisos::RoleDetail detail = runTask(service.getRole(1));
        QCOMPARE(detail.rol.nombre, QStringLiteral("Admin"));
        QVERIFY(!detail.permisos.isEmpty());
        QCOMPARE(detail.usuarios.first().name, QStringLiteral("Ana Martínez"));

        // The detail is read strictly: a reply lacking parts of it, or one whose data is a list,
        // ends in a TypeError and not in a half-filled role.
        api.replyText("GET", "/api/rol-permisos/roles/1", 200, R"({"data": {"rol": {"id": 1}, "permisos": []}})");
        QVERIFY(failureOf(service.getRole(1)).startsWith(QLatin1String("TypeError")));
        api.replyText("GET", "/api/rol-permisos/roles/1", 200, R"({"data": [1]})");
        QVERIFY(failureOf(service.getRole(1)).startsWith(QLatin1String("TypeError")));
    }

    void readsTheRoleRecord()
    {
        const roles_permisos::Role role = roles_permisos::Role::fromJson(
            j(R"({"id": " 7 ", "nombre": "Caja", "descripcion": null, "created_at": "2024-03-05T14:30:00.000000Z"})"));
        QCOMPARE(role.id, qint64(7));
        QCOMPARE(role.descripcion, std::nullopt);
        // Compared in UTC, so the result does not depend on the time zone of the machine running
        // the test.
        QCOMPARE(role.createdAt->toUTC(), QDateTime(QDate(2024, 3, 5), QTime(14, 30), Qt::UTC));
        // Writing the role back gives the id as a number and keeps the null descripcion, but
        // leaves out created_at.
        QCOMPARE(compact(role.toJson()), QStringLiteral(R"({"id":7,"nombre":"Caja","descripcion":null})"));
    }

    void keepsRoles()
    {
        RolesPermisosService service(api.client);
        api.replyText("POST", "/api/rol-permisos/roles/store", 201, R"({"data": {"id": 6, "nombre": "Bodega "}})");
        api.replyText("POST", "/api/rol-permisos/roles/update/6", 200,
            R"({"data": {"id": 6, "nombre": "Bodega", "descripcion": "Inventario"}})");
        api.replyText("POST", "/api/rol-permisos/roles/6/permisos/assign", 200, R"({"message": "Permisos asignados"})");
        const roles_permisos::Role created
            = runTask(service.createRole(QStringLiteral("Bodega "), QStringLiteral("  ")));
        // The blank descripcion is left out, while nombre goes out with its trailing space.
        QCOMPARE(api.lastBody(), QStringLiteral(R"({"nombre":"Bodega "})"));
        QCOMPARE(created.nombre, QStringLiteral("Bodega "));
        const roles_permisos::Role updated
            = runTask(service.updateRole(created.id, QStringLiteral("Bodega"), QStringLiteral("Inventario")));
        QCOMPARE(api.last().path, std::string("/api/rol-permisos/roles/update/6"));
        QCOMPARE(api.lastBody(), QStringLiteral(R"({"nombre":"Bodega","descripcion":"Inventario"})"));
        QCOMPARE(updated.descripcion, QStringLiteral("Inventario"));
        // Uses the id 6 from the created role; the backend answers with a message and no record,
        // so the checks look at the request.
        runTask(service.assignPermisosToRole(created.id, { 1, 2 }));
        QCOMPARE(api.last().path, std::string("/api/rol-permisos/roles/6/permisos/assign"));
        QCOMPARE(api.lastBody(), QStringLiteral(R"({"permisos":[1,2]})"));
        QCOMPARE(api.requestsTo("POST", "/api/rol-permisos/roles/6/permisos/assign"), 1);
    }

    void turnsHttpFailuresIntoApiException()
    {
        RolesPermisosService service(api.client);
        api.replyText("POST", "/api/rol-permisos/roles/store", 422,
            R"({"message": "El nombre del rol es obligatorio.", "errors": {"nombre": ["El nombre del rol es obligatorio."]}})");
        api.replyText("GET", "/api/rol-permisos/roles/999", 404, R"({"message": "No encontrado"})");
        // The exception carries the message of the reply, not the per-field errors.
        QCOMPARE(adminApiException(service.createRole(QStringLiteral(" "))),
            QStringLiteral("422|El nombre del rol es obligatorio."));
        api.replyText("GET", "/api/rol-permisos/permisos", 503, R"("Mantenimiento")");
        // When the body is a plain JSON text, that text becomes the message.
        QCOMPARE(adminApiException(service.getPermisos()), QStringLiteral("503|Mantenimiento"));
        api.replyText("GET", "/api/rol-permisos/permisos", 404, R"({"message": null, "error": "x"})");
        // With a null message, only the status is pinned down; the wording after the bar is left
        // open.
        QVERIFY(adminApiException(service.getPermisos()).startsWith(QLatin1String("404|")));
        QVERIFY(adminApiException(service.getRole(999)).startsWith(QLatin1String("404|No encontrado")));

        ClientSettings settings;
        settings.baseUrl = QStringLiteral("http://127.0.0.1:1");
        const QString offline
            = adminApiException(RolesPermisosService(std::make_shared<ApiClient>(settings, true)).getRoles());
        // Without an HTTP answer the failure is still an ApiException, with status 0. A length
        // above 2 requires some message after "0|".
        QVERIFY2(offline.startsWith(QLatin1String("0|")) && offline.size() > 2, qPrintable(offline));
        QCOMPARE(
            ApiException(422, QStringLiteral("Inválido")).printed(), QStringLiteral("ApiException(422): Inválido"));
    }

    // The online catalogue.

    void keepsTheCatalogueSettings()
    {
        CatalogoService service(api.client);
        const Json configuration = j(R"({"data": {"nombre_tienda": "La Ceiba"}, "plantillas": [{"id": 2}]})");
        api.reply("GET", "/api/catalogo/configuracion", 200, configuration);
        api.replyText("POST", "/api/catalogo/configuracion", 200, R"({"data": {}, "sync": {"success": true}})");
        api.replyText(
            "POST", "/api/catalogo/configuracion/reenviar-catalogo-oxa", 200, R"({"sync": {"success": true}})");
        // The configuration comes back whole, with plantillas beside data, not just the contents
        // of data.
        QCOMPARE(runTask(service.obtenerConfiguracion()), configuration);

        CatalogoConfiguracion c;
        // Some fields are left unset on purpose, to show below how they are sent.
        c.catalogoPlantillaId = 2;
        c.nombreTienda = QStringLiteral("  La Ceiba ");
        c.descripcion = QStringLiteral("   ");
        c.colorPrimario = QStringLiteral(" #4B0082 ");
        c.mostrarPrecios = true;
        c.whatsapp = QStringLiteral(" 9999-0000");
        c.activo = false;
        const Json saved = runTask(service.actualizarConfiguracion(c));
        QCOMPARE(api.last().path, std::string("/api/catalogo/configuracion"));
        // Every setting is sent, unset ones as null. Texts are trimmed, so "  La Ceiba " becomes
        // "La Ceiba" and the blank descripcion becomes null; activo stays false and is not
        // mistaken for unset.
        QCOMPARE(api.lastBody(),
            QStringLiteral(
                R"({"catalogo_plantilla_id":2,"nombre_tienda":"La Ceiba","slug_tienda":null,"descripcion":null,"color_primario":"#4B0082","color_secundario":null,"mostrar_precios":true,"mostrar_stock":null,"aceptar_pedidos_whatsapp":null,"whatsapp":"9999-0000","mensaje_bienvenida":null,"activo":false})"));
        QCOMPARE(saved["sync"]["success"], Json(true));

        const Json resent = runTask(service.reenviarCatalogoOxa());
        QCOMPARE(api.last().path, std::string("/api/catalogo/configuracion/reenviar-catalogo-oxa"));
        // Resending the catalogue is a POST without any body, not even an empty object.
        QVERIFY(api.last().body.empty());
        QVERIFY(resent["sync"].is_object());
        api.replyText("GET", "/api/catalogo/configuracion", 200, "[]");
        // The configuration must be an object; a list is a TypeError, not an empty configuration.
        QVERIFY(failureOf(service.obtenerConfiguracion()).startsWith(QLatin1String("TypeError")));
    }
};

#include "runner/test_registry.h"
// The moc file is included below because a Q_OBJECT class defined in a source file needs its
// generated code in the same translation unit.
MARVA_TEST_GUILESS_MAIN(TestAdminServices)
#include "test_admin_services.moc"

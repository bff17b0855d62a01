// The user screens' rules without a window: strict paging, the employee
// text, the form's checks and the bodies of a create and an edit, and how a
// read user fills the edit form.
#include "screens/usuarios/usuarios_state.h"

#include "data/app_error.h"
#include "runner/test_registry.h"
#include "support/json_text.h"

#include <QTest>

using namespace usuarios;

namespace {

// Joins each error as field=message with semicolons between, in the order the list holds them. An
// empty list gives an empty string, so a row that expects "" expects no error at all.
QString errorsText(const FieldErrors &errors)
{
    QStringList out;
    for (const FieldError &e : errors)
        out << e.field + QLatin1Char('=') + e.message;
    return out.join(QLatin1Char(';'));
}

// A form that passes every check by itself, so a test can spoil one field and know that any error
// comes from it. An edit starts without a password because there it is optional; username stays
// unset, which the checks accept in both modes.
UsuarioForm valid(bool edit)
{
    UsuarioForm f;
    f.edit = edit;
    f.nombre = QStringLiteral("Ana");
    f.email = QStringLiteral("ana@demo.test");
    f.password = edit ? QString() : QStringLiteral("secreto");
    return f;
}

} // namespace

// Qt Test runs each slot that has a _data partner once for every row, and the others once. Replies
// are parsed from text by j, so the rows can tell 3 from 3.0 and "1" from 1.
class TestUsuariosState : public QObject {
    Q_OBJECT

private slots:
    // The paging column reads current page/last page/total. Rows that must fail leave it empty,
    // since no page comes back to compare.
    void pagingMustBeWholeNumbers_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("paging");
        QTest::newRow("integers") << R"({"data": [{}, {}], "meta": {"current_page": 1, "last_page": 3, "total": 40}})"
                                  << false << "1/3/40";
        // Without meta the reply counts as a single page whose total is the number of items: three
        // items give 1/1/3.
        QTest::newRow("no meta") << R"({"data": [{}, {}, {}]})" << false << "1/1/3";
        // Only the missing total is filled in from the items, here one; the two page numbers are
        // kept as sent, giving 2/2/1.
        QTest::newRow("meta without total")
            << R"({"data": [{}], "meta": {"current_page": 2, "last_page": 2}})" << false << "2/2/1";
        // Paging numbers are stricter than ids: "1" in text is refused here, while an employee or
        // role id in text is read as a number.
        QTest::newRow("page as text") << R"({"data": [], "meta": {"current_page": "1", "last_page": 1, "total": 0}})"
                                      << true << "";
        // 3.0 is whole in value but written as a real number, and that is enough to refuse it.
        QTest::newRow("last page as real")
            << R"({"data": [], "meta": {"current_page": 1, "last_page": 3.0, "total": 0}})" << true << "";
        QTest::newRow("total as boolean")
            << R"({"data": [], "meta": {"current_page": 1, "last_page": 1, "total": true}})" << true << "";
        // A meta of the wrong kind is an error; it is not treated like a missing one, even when
        // the list is empty.
        QTest::newRow("meta as list") << R"({"data": [], "meta": []})" << true << "";
        QTest::newRow("data as object") << R"({"data": {"id": 1}})" << true << "";
    }
    // Either outcome must match the row: a page returned for a bad reply stops at the first check,
    // and a DataError for a good one fails in the catch. Another type of exception is not caught
    // here.
    void pagingMustBeWholeNumbers()
    {
        QFETCH(QString, reply);
        QFETCH(bool, fails);
        QFETCH(QString, paging);
        try {
            const Json page = pagina(j(reply));
            QVERIFY(!fails);
            // The three numbers are read from the returned page, not from the reply, so pagina has
            // to put in those that the reply left out.
            const Json &meta = page["meta"];
            QCOMPARE(QStringLiteral("%1/%2/%3")
                         .arg(meta["current_page"].get<int>())
                         .arg(meta["last_page"].get<int>())
                         .arg(meta["total"].get<int>()),
                paging);
        } catch (const DataError &) {
            QVERIFY(fails);
        }
    }

    void theEmployeeAndTheCardTitle()
    {
        // No employee gives an empty text, not the dash that oGuion gives for a null field. A
        // missing surname leaves no trailing blank.
        QCOMPARE(empleadoTexto(j(R"({"empleado": null})")), QString());
        QCOMPARE(empleadoTexto(j(R"({"empleado": {"nombre": "Ana"}})")), QStringLiteral("Ana"));
        QCOMPARE(empleadoTexto(j(R"({"empleado": {"nombre": "Ana", "apellido": "Martínez"}})")),
            QStringLiteral("Ana Martínez"));
        // An empty name falls back to the id, so the card still has a title.
        QCOMPARE(tituloTarjeta(j(R"({"id": 9, "name": ""})")), QStringLiteral("Usuario #9"));
        QCOMPARE(oGuion(j(R"({"username": null})"), "username"), QStringLiteral("-"));
        // An offered employee without identity keeps the separator; an id in text reads as a number.
        QCOMPARE(empleadoOpciones(j(R"([{"id": "12", "nombre": "Ana", "apellido": "Paz", "identidad": null}])")),
            (QList<EmpleadoOpcion> { { 12, QStringLiteral("Ana Paz - ") } }));
    }

    // The key column names the form's member, but the errors column uses the name sent to the
    // backend: a blank nombre is reported under name.
    void theChecks_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("errors");
        const QString hundred(100, QLatin1Char('u'));
        QTest::newRow("blank name") << false << "nombre"
                                    << "   "
                                    << "name=Requerido";
        // Two blanks on each side make 104 characters, yet the row passes: the limit of 100
        // applies to the text without its surrounding blanks.
        QTest::newRow("100 characters") << false << "username" << ("  " + hundred + "  ") << "";
        QTest::newRow("101 characters") << false << "username" << (hundred + "x") << "username=Máximo 100 caracteres";
        QTest::newRow("no e-mail") << false << "email"
                                   << " "
                                   << "email=Requerido";
        QTest::newRow("no at sign") << false << "email"
                                    << "ana.demo.test"
                                    << "email=Email inválido";
        QTest::newRow("no dot after") << false << "email"
                                      << "ana@demo"
                                      << "email=Email inválido";
        QTest::newRow("nothing after the dot") << false << "email"
                                               << "ana@demo."
                                               << "email=Email inválido";
        QTest::newRow("second at sign after a match") << false << "email"
                                                      << "ana@demo.test@x"
                                                      << "";
        QTest::newRow("blanks after a match") << false << "email"
                                              << "ana@demo.t x"
                                              << "";
        // Blanks alone count as no password in a create, so the answer is Requerido and not the
        // minimum length.
        QTest::newRow("no password") << false << "password"
                                     << "  "
                                     << "password=Requerido";
        QTest::newRow("five characters") << false << "password"
                                         << "12345"
                                         << "password=Mínimo 6 caracteres";
        // Four digits and two blanks make six characters: the length is taken with the blanks,
        // unlike that of username.
        QTest::newRow("six with blanks") << false << "password"
                                         << " 1234 "
                                         << "";
        QTest::newRow("edit, no password") << true << "password"
                                           << ""
                                           << "";
        // Three blanks pass while "abc", just as long, fails below: in an edit a blank password
        // means that none was given, so its length is not checked.
        QTest::newRow("edit, blanks only") << true << "password"
                                           << "   "
                                           << "";
        QTest::newRow("edit, three characters") << true << "password"
                                                << "abc"
                                                << "password=Mínimo 6 caracteres";
    }
    // Puts the row's value in one field of a valid form. Any key not named here goes to the
    // password, so a row for another field needs its own branch.
    void theChecks()
    {
        QFETCH(bool, edit);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, errors);
        UsuarioForm f = valid(edit);
        if (key == "nombre")
            f.nombre = value;
        else if (key == "username")
            f.username = value;
        else if (key == "email")
            f.email = value;
        else
            f.password = value;
        // The whole list is compared, so a second error on the same field, or one on another
        // field, fails the row too.
        QCOMPARE(errorsText(f.validate()), errors);
    }

    void theBodies_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("empleado"); // 0: none
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("body");
        // The password keeps its blanks, and a create without an employee leaves empleado_id out
        // altogether.
        QTest::newRow("create, no employee")
            << false << 0 << " secreto "
            << R"({"name":"Ana","username":"","email":"ana@demo.test","password":" secreto "})";
        QTest::newRow("create, an employee as decimal text")
            << false << 12 << "secreto"
            << R"({"name":"Ana","username":"","email":"ana@demo.test","password":"secreto","empleado_id":"12"})";
        // An edit always sends empleado_id, as null when there is no employee, but leaves the
        // password out when it is empty.
        QTest::newRow("edit, unlinked and no password")
            << true << 0 << ""
            << R"({"name":"Ana","username":"","email":"ana@demo.test","roles":[3,1],"empleado_id":null})";
        QTest::newRow("edit, an employee as an integer and a new password")
            << true << 12 << "nuevo123"
            << R"({"name":"Ana","username":"","email":"ana@demo.test","roles":[3,1],"password":"nuevo123","empleado_id":12})";
    }
    void theBodies()
    {
        QFETCH(bool, edit);
        QFETCH(int, empleado);
        QFETCH(QString, password);
        QFETCH(QString, body);
        UsuarioForm f = valid(edit);
        f.nombre = QStringLiteral("  Ana ");
        f.email = QStringLiteral(" ana@demo.test");
        f.password = password;
        if (empleado)
            f.empleadoId = empleado;
        // Set for creates as well, whose expected bodies have no roles; an edit sends them in this
        // order, 3 before 1.
        f.roles = { 3, 1 };
        // Compared as text, so the order of the keys counts, as does the difference between "12"
        // and 12.
        QCOMPARE(QString::fromStdString(f.toBody().dump()), body);
    }

    void aReadUserFillsTheForm()
    {
        // The roles mix what the read must cope with: a null and an entry without id are skipped,
        // "9" in text is read as 9, and a role's name may come under nombre or name.
        const Json user = j(R"({"id": 4, "name": "Ana", "username": null, "email": "ana@demo.test",
            "empleado": {"id": "7", "nombre": "Ana", "apellido": "Paz"},
            "roles": [{"id": 3, "nombre": "Ventas"}, null, {"nombre": "sin id"}, {"id": "9", "name": "Bodega"}]})");
        // The lookup's roles are offered; a held role it lacks stays selected.
        const UsuarioLeido conLista = leerUsuario(user, QList<RolOpcion> { { 1, "Admin" }, { 3, "Ventas" } });
        QCOMPARE(conLista.form.roles, (QList<qint64> { 3, 9 }));
        // Role 9 is selected but not added to the offered list, which stays exactly as the lookup
        // gave it.
        QCOMPARE(conLista.ofrecidos, (QList<RolOpcion> { { 1, "Admin" }, { 3, "Ventas" } }));
        QCOMPARE(conLista.form.empleadoId, std::optional<qint64>(7));
        QCOMPARE(conLista.empleadoTexto, QStringLiteral("Ana Paz"));
        QCOMPARE(conLista.form.username, QString());
        // Without a lookup (failed, or empty) the user's own roles are offered.
        for (const auto &ofrecidos : { std::optional<QList<RolOpcion>>(), std::optional(QList<RolOpcion>()) }) {
            const UsuarioLeido propios = leerUsuario(user, ofrecidos);
            QCOMPARE(propios.ofrecidos, (QList<RolOpcion> { { 3, "Ventas" }, { 9, "Bodega" } }));
        }
        // A held role whose id cannot be read fails the read: no partial selection to save.
        QVERIFY_THROWS_EXCEPTION(DataError, leerUsuario(j(R"({"roles": [{"id": "tres"}]})"), std::nullopt));
        // Roles that are not a list are refused too, rather than read as no roles.
        QVERIFY_THROWS_EXCEPTION(DataError, leerUsuario(j(R"({"roles": {"id": 1}})"), std::nullopt));
        // One unreadable id discards the whole list, including the good role 1; rolesDe reports
        // that by an empty result, where leerUsuario throws.
        QVERIFY(!rolesDe(j(R"([{"id": 1, "nombre": "A"}, {"id": "x"}])")));
    }
};

// The class with Q_OBJECT lives in a source file, so the moc output has to be included after it
// for its meta-object to be built.
MARVA_TEST_MAIN(TestUsuariosState)
#include "test_usuarios_state.moc"

// The employee rules without a window: how a record reads (name, identity,
// branch, user, state), the list's reply form, the form's checks and the
// multipart fields of create and edit, a failed save's wording by field,
// the detail's salary and date texts, the stored photo's address and the
// link banner of each form.
#include "data/app_error.h"
#include "screens/empleados/empleados_state.h"
#include "services/stored_file_address.h"
#include "support/json_text.h"
#include "ui/frames/paged_list_state.h"
#include "ui/vinculacion_info_banner.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

using namespace empleados;

namespace {

// Builds the exception without throwing it, since friendlyError takes an exception_ptr. The kind,
// verb and path are fixed; only the status and the body vary, so a row's wording can depend on
// nothing else in the failure.
std::exception_ptr httpFailure(int status, const Json &body)
{
    return std::make_exception_ptr(
        HttpError(HttpErrorKind::BadResponse, QStringLiteral("POST"), QStringLiteral("/api/empleados/store"),
            QStringLiteral("bad response"), HttpResponseData { status, body, {}, {} }));
}

// The multipart fields as name=value, a file as name=@filename (type).
QStringList formPartsOf(const MultipartForm &form)
{
    // The list keeps the order of form.parts(), so a comparison fails on a moved field as well as
    // on a wrong value.
    QStringList out;
    for (const MultipartForm::Part &part : form.parts()) {
        // A file's bytes are left out on purpose: only its name and content type are written, as
        // in foto=@ana.PNG (image/png).
        if (part.isFile())
            out << part.name + QStringLiteral("=@") + part.fileName + QStringLiteral(" (")
                    + QString::fromLatin1(part.contentType) + QLatin1Char(')');
        else
            out << part.name + QLatin1Char('=') + QString::fromUtf8(part.value);
    }
    return out;
}

// A form that passes validate() in both modes. The blanks around the name, surname, identity and
// address and the comma in the salary are there so that the expected parts can show them trimmed
// and normalized. Email, commission, notes, photo, state and user keep their defaults, which the
// "least" rows rely on.
EmpleadoForm filled(bool edit)
{
    EmpleadoForm f;
    f.edit = edit;
    f.nombre = QStringLiteral(" Ana ");
    f.apellido = QStringLiteral("López ");
    f.identidad = QStringLiteral(" 0801-1990-00001 ");
    f.telefono = QStringLiteral("9999-0001");
    f.fechaIngreso = QStringLiteral("2024-03-05");
    f.fechaNacimiento = QStringLiteral("1990-04-12");
    f.direccion = QStringLiteral(" Col. Palmira ");
    f.salarioBase = QStringLiteral("1500,50");
    // Kept as an optional, so unset and empty are two different things for toForm(); see the
    // "cleared" variant.
    f.sucursalId = QStringLiteral("1");
    return f;
}

} // namespace

// Qt Test runs each private slot. A slot ending in _data fills a table, and the slot of the same
// name without the suffix runs once per row, so both must be renamed together.
class TestEmpleadosRules : public QObject {
    Q_OBJECT
private slots:
    void readsARecord_data()
    {
        // QFETCH and QTEST look columns up by name and type at run time. A column renamed or
        // retyped here must be changed in readsARecord() too; the compiler won't notice.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("identidad");
        QTest::addColumn<QString>("sucursal");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("estado");
        // Both identidad and dni are present with different values, which shows that identidad
        // wins: 0801 and not x.
        QTest::addRow("every key") << R"({"nombre": "Ana", "apellido": "López", "identidad": "0801", "dni": "x",
            "sucursal": {"id": 1, "nombre": "Centro"}, "usuario": {"id": 3, "name": "ana"}, "estado": "Activo"})"
                                   << "Ana López"
                                   << "0801"
                                   << "Centro"
                                   << "ana"
                                   << "Activo";
        // Without a surname the full name must be "Ana", with no blank left at the end, and dni
        // stands in for the absent identidad.
        QTest::addRow("no surname, dni only") << R"({"nombre": "Ana", "dni": "0802", "estado": "Licencia"})"
                                              << "Ana"
                                              << "0802"
                                              << ""
                                              << ""
                                              << "Licencia";
        // An empty record gives empty texts, except for the state, which gets a wording of its
        // own.
        QTest::addRow("nothing") << "{}"
                                 << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "Sin estado";
        // An id alone gives no branch name, and a user object is read by its name key only: nombre
        // is ignored here. fromRecord() does accept nombre for the user, so the two readings must
        // not be merged without care.
        QTest::addRow("branch id only, user without name, plain user")
            << R"({"sucursal_id": 4, "usuario": {"nombre": "Ana"}})"
            << ""
            << ""
            << ""
            << ""
            << "Sin estado";
        // A user given as plain text instead of an object is shown as it is.
        QTest::addRow("user as text") << R"({"usuario": "ana.lopez"})"
                                      << ""
                                      << ""
                                      << ""
                                      << "ana.lopez"
                                      << "Sin estado";
    }
    void readsARecord()
    {
        QFETCH(QString, record);
        const Json r = j(record.toStdString());
        QTEST(nombreCompleto(r), "nombre");
        QTEST(identidadOf(r), "identidad");
        QTEST(sucursalOf(r), "sucursal");
        QTEST(usuarioOf(r), "usuario");
        QTEST(estadoTexto(textOf(r, "estado")), "estado");
    }

    void colorsTheStates()
    {
        // States are matched exactly, letter case included. So "activo" gets the same fallback
        // color as an empty state, not the green of "Activo".
        QCOMPARE(estadoColor(QStringLiteral("Activo")), EstadoColor::Verde);
        QCOMPARE(estadoColor(QStringLiteral("Inactivo")), EstadoColor::Gris);
        QCOMPARE(estadoColor(QStringLiteral("Suspendido")), EstadoColor::Naranja);
        QCOMPARE(estadoColor(QStringLiteral("activo")), EstadoColor::AzulGris);
        QCOMPARE(estadoColor(QString()), EstadoColor::AzulGris);
    }

    void aPageWithoutPagingIsOneOfOne()
    {
        // With no meta in the reply, the paging is made up from the rows: three rows give page 1
        // of 1 and a total of 3.
        const Json page = listPage(j(R"({"data": [{"id": 1}, {"id": 2}, {"id": 3}]})"));
        // Comparing the dumped text checks the keys and the value types at once: a total sent as
        // "3" in quotes would fail.
        QCOMPARE(page.at("meta").dump(), std::string(R"({"current_page":1,"last_page":1,"total":3})"));
        // Paging that the backend does send passes through untouched, even though the total of 81
        // has nothing to do with the single row here.
        const Json paged
            = listPage(j(R"({"data": [{"id": 1}], "meta": {"current_page": 3, "last_page": 5, "total": 81}})"));
        QCOMPARE(paged.at("meta").dump(), std::string(R"({"current_page":3,"last_page":5,"total":81})"));
        // A reply without data still yields a data entry, with no rows, so the caller can read it
        // without a check of its own.
        QCOMPARE(listPage(j(R"({"meta": {}})")).at("data").size(), size_t(0));
    }

    void theListAsksWithTheSearchAsTypedAndTheFiltersSet()
    {
        PagedListState state;
        // Blanks only, to show that the search isn't trimmed on its way into the options.
        state.setSearch(QStringLiteral("  "));
        state.setFilter(QStringLiteral("sucursal_id"), QStringLiteral("7"));
        // "all" is passed on as an ordinary value; it isn't turned into an empty or missing filter
        // at this step.
        state.setFilter(QStringLiteral("departamento_id"), QStringLiteral("all"));
        state.setFilter(QStringLiteral("orden"), QStringLiteral("Nombre Asc"));
        const EmpleadosListOptions options = listOptions(state.request(3));
        QCOMPARE(options.page, 3);
        QCOMPARE(options.busqueda, QStringLiteral("  "));
        QCOMPARE(options.sucursal_id, QStringLiteral("7"));
        QCOMPARE(options.departamento_id, QStringLiteral("all"));
        QCOMPARE(options.orden, QStringLiteral("Nombre Asc"));
        // Nothing above sets the page size, so 20 is the default that listOptions() delivers.
        QCOMPARE(options.perPage, 20);
        // A state nobody has touched must still give a sort order and "all" for the branch, rather
        // than empty strings.
        const EmpleadosListOptions plain = listOptions(PagedListState().request(1));
        QCOMPARE(plain.orden, ordenPorDefecto);
        QCOMPARE(plain.sucursal_id, QStringLiteral("all"));
    }

    void lookupsGiveTheirChoices()
    {
        // Ids become text, and an entry without a name is labelled with the given prefix and its
        // id: id 5 reads "Departamento 5".
        QCOMPARE(opcionesDe(j(R"([{"id": 2, "nombre": "Norte"}, {"id": 5}])"), QStringLiteral("Departamento ")),
            (QList<Opcion> { { "2", "Norte" }, { "5", "Departamento 5" } }));
        // Each user carries its label under a different key (name, nombre, nombre_completo), and
        // the last one is a bare number, which serves as both id and label.
        const Foraneas f = foraneasDe(j(R"({"sucursales": [{"id": 1, "nombre": "Centro"}],
            "usuarios": [{"id": 4, "name": "ana"}, {"id": 5, "nombre": "Luis"}, {"id": 6, "nombre_completo": "Rosa P"},
                         9]})"));
        QCOMPARE(f.sucursales, (QList<Opcion> { { "1", "Centro" } }));
        QCOMPARE(f.usuarios, (QList<Opcion> { { "4", "ana" }, { "5", "Luis" }, { "6", "Rosa P" }, { "9", "9" } }));
        // A single object where a list is expected gives no choices, rather than one choice built
        // from its values.
        QVERIFY(foraneasDe(j(R"({"usuarios": {"id": 1}})")).usuarios.isEmpty());
    }

    void checksTheFormWhenSaving_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("salario");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("identidad");
        // All messages of a row joined into one text, so an unexpected extra error fails the row
        // too. Empty means that the form may be saved.
        QTest::addColumn<QString>("errors");
        QTest::addRow("comma decimal") << false << "1500,50"
                                       << ""
                                       << "1"
                                       << "";
        // The comma is the decimal sign, so a point used for thousands isn't dropped: with the
        // comma turned into a point, 1.500,50 would hold two of them.
        QTest::addRow("grouped with a point") << false << "1.500,50"
                                              << ""
                                              << "1"
                                              << "salario_base: Número inválido";
        // Blanks count as missing, and only that is reported: a blank salary must not also be
        // called an invalid number.
        QTest::addRow("blank salary") << false << "  "
                                      << ""
                                      << "1"
                                      << "salario_base: Requerido";
        QTest::addRow("no point after the at") << false << "10"
                                               << "ana@demo"
                                               << "1"
                                               << "email: Email inválido";
        // The address is trimmed before it is checked, just as toForm() trims it before sending.
        QTest::addRow("mail with blanks around") << false << "10"
                                                 << " ana@demo.hn "
                                                 << "1"
                                                 << "";
        QTest::addRow("identity required to create") << false << "10"
                                                     << ""
                                                     << " "
                                                     << "identidad: Requerido";
        // The same empty identity that blocks a create passes here. The edit form then leaves the
        // field out of the request, as the row "edit, cleared" shows.
        QTest::addRow("identity free when editing") << true << "10"
                                                    << ""
                                                    << ""
                                                    << "";
    }
    void checksTheFormWhenSaving()
    {
        QFETCH(bool, edit);
        // Starting from a valid form means that only the three values set below can cause an
        // error.
        EmpleadoForm f = filled(edit);
        QFETCH(QString, salario);
        QFETCH(QString, email);
        QFETCH(QString, identidad);
        f.salarioBase = salario;
        f.email = email;
        f.identidad = identidad;
        QStringList errors;
        for (const FieldError &e : f.validate())
            errors << e.field + QStringLiteral(": ") + e.message;
        QTEST(errors.join(QStringLiteral("; ")), "errors");
    }

    void everyRequiredFieldSaysSo()
    {
        // A default form is in create mode, which is why identidad is among the required keys
        // below.
        EmpleadoForm f;
        QStringList keys;
        for (const FieldError &e : f.validate()) {
            QCOMPARE(e.message, QStringLiteral("Requerido"));
            keys << e.field;
        }
        // The order counts as well as the set. Email, commission, notes and user are absent
        // because they are optional; the branch is absent because validate() doesn't report it,
        // and sucursalElegida() answers for it instead.
        QCOMPARE(keys,
            (QStringList { "nombre", "apellido", "identidad", "telefono", "fecha_ingreso", "fecha_nacimiento",
                "direccion", "salario_base" }));
        QVERIFY(!f.sucursalElegida());
        // A branch that is set but empty counts as not chosen, the same as one never set.
        f.sucursalId = QString();
        QVERIFY(!f.sucursalElegida());
    }

    void sendsTheFieldsOfEachForm_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QStringList>("parts");
        // Optional fields left empty aren't sent at all when creating. The state goes out as
        // Activo although the test never sets it.
        QTest::addRow("create, the least")
            << false << "least"
            << QStringList { "nombre=Ana", "apellido=López", "identidad=0801-1990-00001", "telefono=9999-0001",
                   "fecha_ingreso=2024-03-05", "fecha_nacimiento=1990-04-12", "direccion=Col. Palmira",
                   "salario_base=1500.50", "estado=Activo", "sucursal_id=1" };
        // Lists each field the create form can send, in order, with the identity type straight
        // after the identity and the photo last.
        QTest::addRow("create, everything")
            << false << "all"
            << QStringList { "nombre=Ana", "apellido=López", "identidad=0801-1990-00001", "tipo_identidad=DNI",
                   "email=ana@demo.hn", "telefono=9999-0001", "fecha_ingreso=2024-03-05", "fecha_nacimiento=1990-04-12",
                   "direccion=Col. Palmira", "salario_base=1500.50", "comision=12.5", "observaciones=Turno de tarde",
                   "estado=Activo", "sucursal_id=1", "usuario_id=4", "foto=@ana.PNG (image/png)" };
        // Unlike a create, an edit sends usuario_id even when no user is set, as an empty value.
        // Leaving it out here would change what the backend is told about the link.
        QTest::addRow("edit, the least") << true << "least"
                                         << QStringList { "nombre=Ana", "apellido=López", "identidad=0801-1990-00001",
                                                "telefono=9999-0001", "fecha_ingreso=2024-03-05",
                                                "fecha_nacimiento=1990-04-12", "direccion=Col. Palmira",
                                                "salario_base=1500.50", "estado=Suspendido", "sucursal_id=1",
                                                "usuario_id=" };
        // A blank identity and an unset branch drop out of the request, as do the blank email,
        // commission and notes. Only usuario_id stays, empty.
        QTest::addRow("edit, cleared") << true << "cleared"
                                       << QStringList { "nombre=Ana", "apellido=López", "telefono=9999-0001",
                                              "fecha_ingreso=2024-03-05", "fecha_nacimiento=1990-04-12",
                                              "direccion=Col. Palmira", "salario_base=1500.50", "estado=Suspendido",
                                              "usuario_id=" };
        // The form has an identity type set in this variant too, yet the expected parts hold no
        // tipo_identidad.
        QTest::addRow("edit, everything")
            << true << "all"
            << QStringList { "nombre=Ana", "apellido=López", "identidad=0801-1990-00001", "email=ana@demo.hn",
                   "telefono=9999-0001", "fecha_ingreso=2024-03-05", "fecha_nacimiento=1990-04-12",
                   "direccion=Col. Palmira", "salario_base=1500.50", "comision=12.5", "observaciones=Turno de tarde",
                   "estado=Suspendido", "sucursal_id=1", "usuario_id=4", "foto=@ana.PNG (image/png)" };
    }
    void sendsTheFieldsOfEachForm()
    {
        QFETCH(bool, edit);
        QFETCH(QString, variant);
        EmpleadoForm f = filled(edit);
        // Create rows leave the state alone so that they show the default, while edit rows need
        // another value to show that the form's own state is sent.
        if (edit)
            f.estado = QStringLiteral("Suspendido");
        if (variant == QLatin1String("all")) {
            f.tipoIdentidad = QStringLiteral("DNI"); // never sent by the edit form
            f.email = QStringLiteral(" ana@demo.hn ");
            // Goes out as 12.5: trimmed, and with the comma turned into a point, like the salary.
            f.comision = QStringLiteral(" 12,5 ");
            f.observaciones = QStringLiteral("Turno de tarde ");
            f.usuarioId = QStringLiteral("4");
            // The bytes aren't a real image, so the image/png expected for this part can't come
            // from the content. The upper-case ending shows that the letter case of the name
            // doesn't matter.
            f.foto = FotoElegida { QStringLiteral("ana.PNG"), QByteArray("png") };
        } else if (variant == QLatin1String("cleared")) {
            f.identidad = QStringLiteral("  ");
            f.email = QStringLiteral(" ");
            f.comision = QStringLiteral(" ");
            f.observaciones = QStringLiteral("\n");
            // The two ways of holding no value, side by side: the branch is unset, and the user is
            // set to an empty text. The first is left out of the request, the second is sent as
            // usuario_id= with nothing after it.
            f.sucursalId.reset();
            f.usuarioId = QString();
        }
        QTEST(formPartsOf(f.toForm()), "parts");
    }

    void wordsAFailedSaveByField_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        // The field errors come before the general message, so "x" never shows. The code
        // validation.unique is replaced with readable words after the field's label.
        QTest::addRow("unique identity") << false << 422
                                         << R"({"message": "x", "errors": {"identidad": ["validation.unique"]}})"
                                         << "Identidad: ya está registrado.";
        // Any message that contains "unique", in whatever letter case, is replaced as a whole;
        // nothing of the English sentence remains.
        QTest::addRow("a message naming unique")
            << true << 422 << R"({"errors": {"email": ["The email must be UNIQUE here"]}})"
            << "Email: ya está registrado.";
        // Other messages keep the backend's words, trimmed, behind the field's label.
        QTest::addRow("another message") << false << 422 << R"({"errors": {"email": ["El correo no es válido. "]}})"
                                         << "Email: El correo no es válido.";
        // An empty list, a list holding only null and a blank text are skipped, and a plain text
        // counts as well as a list. telefono comes last both as written and by alphabet, so the
        // result doesn't hang on how the object orders its keys.
        QTest::addRow("the first entry with a message decides")
            << false << 422 << R"({"errors": {"nombre": [], "apellido": [null], "foto": " ", "telefono": "Falta."}})"
            << "Teléfono: Falta.";
        QTest::addRow("user, create") << false << 422 << R"({"errors": {"usuario_id": ["validation.unique"]}})"
                                      << "Usuario: ya está registrado.";
        // Labels differ by form: usuario_id reads "Usuario" when creating but stays the raw key
        // when editing. The next rows show the same for the identity type, and the reverse for the
        // state, which has a label only when editing.
        QTest::addRow("user, edit") << true << 422 << R"({"errors": {"usuario_id": ["validation.unique"]}})"
                                    << "usuario_id: ya está registrado.";
        QTest::addRow("type, edit") << true << 422 << R"({"errors": {"tipo_identidad": ["Inválido"]}})"
                                    << "tipo_identidad: Inválido";
        QTest::addRow("state, create and edit") << false << 422 << R"({"errors": {"estado": ["Inválido"]}})"
                                                << "estado: Inválido";
        QTest::addRow("state, edit") << true << 422 << R"({"errors": {"estado": ["Inválido"]}})"
                                     << "Estado: Inválido";
        // A key without a label is shown as it came, so the message isn't lost.
        QTest::addRow("an unknown key") << false << 422 << R"({"errors": {"puesto": ["Inválido"]}})"
                                        << "puesto: Inválido";
        QTest::addRow("only a message") << false << 422 << R"({"message": " Datos incompletos "})"
                                        << "Datos incompletos";
        // A blank message counts as none, and the fixed wording for a 422 takes over.
        QTest::addRow("422 with nothing readable") << false << 422 << R"({"message": " "})"
                                                   << "Hay datos invalidos. Revisa la informacion e intenta de nuevo.";
        // For a 500 the text in the body isn't shown; the user gets a fixed sentence.
        QTest::addRow("server error") << false << 500 << R"({"error": "x"})"
                                      << "Ocurrio un error del servidor. Intenta nuevamente en unos minutos.";
        QTest::addRow("refusal in the backend's words") << true << 409 << R"({"message": "Registro bloqueado"})"
                                                        << "Registro bloqueado";
    }
    void wordsAFailedSaveByField()
    {
        QFETCH(bool, edit);
        QFETCH(int, status);
        QFETCH(QString, body);
        // The second argument is the caller's own wording for the action. None of the expected
        // texts contains it, because each of these failures has something more exact to say.
        QTEST(
            friendlyError(httpFailure(status, j(body.toStdString())), QStringLiteral("Error al crear empleado"), edit),
            "text");
    }

    void wordsOtherFailuresByTheirOwnText()
    {
        // Not an HTTP failure, so there is no status or body to read. The text is the exception's
        // own, type name included, and not the wording passed by the caller.
        const auto own = std::make_exception_ptr(DataError(QStringLiteral("sin id")));
        QCOMPARE(
            friendlyError(own, QStringLiteral("Error al cargar empleado"), true), QStringLiteral("DataError: sin id"));
    }

    void labelsEveryField()
    {
        // Both dni and identidad read "Identidad", since the backend may name the same field
        // either way.
        QCOMPARE(labelForField(QStringLiteral("dni"), false), QStringLiteral("Identidad"));
        QCOMPARE(labelForField(QStringLiteral("tipo_identidad"), false), QStringLiteral("Tipo de identidad"));
        QCOMPARE(labelForField(QStringLiteral("comision"), true), QStringLiteral("Comisión"));
        QCOMPARE(labelForField(QStringLiteral("foto"), true), QStringLiteral("Foto"));
        QCOMPARE(labelForField(QString(), true), QString());
    }

    void readsTheEmployeeToEdit()
    {
        // The record disagrees with itself about the branch: the nested object says 2 and
        // sucursal_id says 9. The nested id must win. The state is missing and becomes Activo in
        // the form, whereas the list would show "Sin estado".
        const EmpleadoGuardado g = fromRecord(j(R"({"nombre": "Ana", "dni": "0801", "salario_base": 1500.5,
            "fecha_ingreso": "", "sucursal": {"id": 2, "nombre": "Norte"}, "sucursal_id": 9,
            "usuario": {"id": 4, "nombre": "ana"}, "foto": "empleados/ana.jpg"})"));
        QCOMPARE(g.form.identidad, QStringLiteral("0801"));
        QCOMPARE(g.form.salarioBase, QStringLiteral("1500.5"));
        QCOMPARE(g.form.estado, QStringLiteral("Activo"));
        QCOMPARE(g.form.sucursalId, std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(g.form.usuarioId, std::optional<QString>(QStringLiteral("4")));
        QCOMPARE(g.usuarioNombre, QStringLiteral("ana"));
        QCOMPARE(g.fotoGuardada, QStringLiteral("empleados/ana.jpg"));
        // With no nested branch, sucursal_id is the fallback. A missing user stays unset rather
        // than becoming an empty text.
        const EmpleadoGuardado bare = fromRecord(j(R"({"sucursal_id": 9, "estado": "Inactivo"})"));
        QCOMPARE(bare.form.sucursalId, std::optional<QString>(QStringLiteral("9")));
        QCOMPARE(bare.form.usuarioId, std::nullopt);
        QCOMPARE(bare.form.estado, QStringLiteral("Inactivo"));
        QVERIFY(!fromRecord(j("{}")).form.sucursalId);
    }

    void tellsThePickedPhotosSize()
    {
        // 123392 / 1024 is exactly 120.5, so this checks the two fixed decimals and not the
        // rounding.
        QCOMPARE(imagenCargadaText(123392), QStringLiteral("Imagen cargada: 120.50 KB"));
        QCOMPARE(normalizeDecimal(QStringLiteral(" 1500,50 ")), QStringLiteral("1500.50"));
    }

    void placesTheStoredPhoto_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        // A name that doesn't start with storage/ is placed under /imagenes/ on the API's host.
        QTest::addRow("a folder of its own") << "empleados/ana.jpg"
                                             << "https://api.demo.hn/imagenes/empleados/ana.jpg";
        // A path that already starts with storage/ goes straight after the host, with no
        // /imagenes/ in between.
        QTest::addRow("storage") << "storage/fotos/ana.jpg"
                                 << "https://api.demo.hn/storage/fotos/ana.jpg";
        // A full address is returned as it is, even on another host.
        QTest::addRow("absolute") << "https://cdn.demo.hn/ana.jpg"
                                  << "https://cdn.demo.hn/ana.jpg";
    }
    void placesTheStoredPhoto()
    {
        QFETCH(QString, name);
        const std::optional<QUrl> url = backend_image::storedFileUrl(QStringLiteral("https://api.demo.hn"), name);
        // Must come before the dereference below: reading an empty optional is undefined, and
        // QVERIFY leaves the test when there is no address.
        QVERIFY(url);
        QTEST(url->toString(), "url");
    }

    void writesTheSalary_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addRow("whole") << "12500"
                               << "L 12,500.00";
        // Here the comma separates thousands, so 1,234.5 is read as 1234.5. The form reads a comma
        // as the decimal sign; the two readings must stay apart.
        QTest::addRow("grouped") << "1,234.5"
                                 << "L 1,234.50";
        // The minus stands between the currency sign and the digits, not before the L.
        QTest::addRow("negative") << "-1234.5"
                                  << "L -1,234.50";
        // 0.125 has an exact binary form, so this is a true half, and it rounds up to 0.13 instead
        // of to the even 0.12.
        QTest::addRow("rounded") << "0.125"
                                 << "L 0.13";
        // Text that isn't a number shows as zero, while an empty value, in the last row, shows as
        // nothing at all.
        QTest::addRow("no number") << "doce"
                                   << "L 0.00";
        QTest::addRow("no written form") << "Infinity"
                                         << "L Infinity";
        QTest::addRow("empty") << ""
                               << "";
    }
    void writesTheSalary()
    {
        QFETCH(QString, stored);
        QTEST(salarioTexto(stored), "shown");
    }

    void writesTheDates_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addRow("iso day") << "2024-03-05"
                                 << "05/03/2024";
        // Midnight in UTC must stay on the 5th. Converted to local time, any zone west of UTC
        // would show the 4th.
        QTest::addRow("iso in utc") << "2024-03-05T00:00:00Z"
                                    << "05/03/2024";
        // 20:00 at six hours behind UTC is 02:00 UTC on the 6th, so the shown day moves on by one.
        QTest::addRow("with a zone, taken in utc") << "2024-03-05T20:00:00-06:00"
                                                   << "06/03/2024";
        // With no zone there is nothing to convert: 23:30 stays on the 5th wherever the program
        // runs.
        QTest::addRow("without a zone, as written") << "2024-03-05 23:30:00"
                                                    << "05/03/2024";
        // The day comes first, and the day and month are padded to two digits: 5-3 is the 5th of
        // March.
        QTest::addRow("day-month-year") << "5-3-2024"
                                        << "05/03/2024";
        QTest::addRow("mixed separators") << "5/3-2024"
                                          << "05/03/2024";
        // The year isn't expanded to four digits. The text comes back unchanged, as it does for a
        // value that is no date.
        QTest::addRow("two-digit year") << "05/03/24"
                                        << "05/03/24";
        QTest::addRow("not a date") << "ayer"
                                    << "ayer";
        QTest::addRow("empty") << ""
                               << "";
    }
    void writesTheDates()
    {
        QFETCH(QString, stored);
        QTEST(fechaTexto(stored), "shown");
    }

    void linksByTheRoutesId()
    {
        // The links are checked by position, so adding or moving one means changing the indexes
        // below. The id passed in is the one that ends up in the query of the links checked.
        const QList<Enlace> links = enlaces(7);
        QCOMPARE(links.size(), 6);
        QCOMPARE(links[5].text, QStringLiteral("Nueva vacación"));
        QCOMPARE(links[5].location, QStringLiteral("/vacaciones/nuevo?empleado_id=7"));
        QCOMPARE(links[0].location, QStringLiteral("/contratos?empleado_id=7"));
        // The nuevo flag changes between these two neighbours, which pins the order of the links
        // around them.
        QVERIFY(!links[2].nuevo && links[3].nuevo);
    }

    void theBannerSaysWhatEachFormNeeds_data()
    {
        QTest::addColumn<QString>("contexto");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("title");
        QTest::addRow("crear_usuario") << "crear_usuario"
                                       << "info"
                                       << "Vinculación con empleado";
        QTest::addRow("editar_usuario") << "editar_usuario"
                                        << "badge"
                                        << "Empleado vinculado";
        QTest::addRow("crear_empleado") << "crear_empleado"
                                        << "info"
                                        << "Vinculación con usuario";
        QTest::addRow("editar_empleado") << "editar_empleado"
                                         << "person"
                                         << "Usuario vinculado";
        // Context names are matched letter by letter. Another case, a hyphen or an empty name
        // falls to the generic content instead of failing.
        QTest::addRow("letter case") << "Crear_Empleado"
                                     << "info"
                                     << "Vinculación requerida";
        QTest::addRow("hyphen") << "crear-empleado"
                                << "info"
                                << "Vinculación requerida";
        QTest::addRow("empty") << ""
                               << "info"
                               << "Vinculación requerida";
    }
    void theBannerSaysWhatEachFormNeeds()
    {
        QFETCH(QString, contexto);
        // The content is checked first on its own, then the widget is checked against it, so a
        // failure tells whether the wording or the display is wrong.
        const vinculacion::Contenido c = vinculacion::contenidoDe(contexto);
        QTEST(c.icon, "icon");
        QTEST(c.title, "title");
        VinculacionInfoBanner banner(contexto);
        QCOMPARE(banner.titleLabel()->text(), c.title);
        // The label holds the text in HTML-escaped form, perhaps with markup around it, hence the
        // escaping and the use of contains() rather than equality.
        QVERIFY(banner.textLabel()->text().contains(c.text.toHtmlEscaped()));
        // Nothing to press in any variant.
        QVERIFY(banner.findChildren<QAbstractButton *>().isEmpty());
        // Without text interaction, a link inside the label could not be clicked and the text
        // could not be selected.
        QCOMPARE(banner.textLabel()->textInteractionFlags(), Qt::NoTextInteraction);
    }

    void theGenericBannerExplainsTheLink()
    {
        // Any name that isn't a known context gives this same sentence.
        QCOMPARE(vinculacion::contenidoDe(QStringLiteral("x")).text,
            QStringLiteral("Los usuarios y empleados deben estar vinculados entre sí."));
        QVERIFY(vinculacion::contenidoDe(QStringLiteral("editar_empleado"))
                    .text.endsWith(QStringLiteral("créalo desde aquí.")));
    }
};

#include "runner/test_registry.h"
// The class is declared in a .cpp file, so its moc output has to be included by hand after it;
// without that, the Q_OBJECT parts would not link.
MARVA_TEST_MAIN(TestEmpleadosRules)
#include "test_empleados_state.moc"

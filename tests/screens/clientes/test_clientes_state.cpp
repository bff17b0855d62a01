// The customer screens' rules without a window: row texts, the list reply,
// the form's checks and multipart fields, the address text, the wording of a
// failed save, the cascade's stale replies, the picker, and the points example.
#include "data/app_error.h"
#include "screens/clientes/clientes_state.h"
#include "screens/clientes/puntos_state.h"
#include "support/testbed.h"

#include <QTest>

using namespace clientes;

namespace {

// Keeps the order in which the form holds its parts, and keeps repeated names, so comparing the
// result with a fixed list checks which fields are sent, their order, and that none is sent twice.
QStringList fieldNames(const MultipartForm &form)
{
    QStringList names;
    for (const auto &part : form.parts())
        names << part.name;
    return names;
}

QString fieldValue(const MultipartForm &form, const QString &name)
{
    return QString::fromUtf8(form.value(name).value_or(QByteArray("<none>")));
}

// Chooses from the country down, because choosing a level clears the ones below it: picking the
// city first would lose it at the next call. No lookup lists are loaded, so only the ids matter
// here.
AddressCascade chosen(const QString &pais, const QString &depto, const QString &ciudad)
{
    AddressCascade c;
    c.choosePais(pais);
    c.chooseDepartamento(depto);
    c.chooseCiudad(ciudad);
    return c;
}

// Wraps the error in an exception_ptr because friendlyError takes its failure in that form. The
// status and the body vary by case. The fixed text "Error HTTP" is the exception's own message,
// which the 500 case expects to see when the body offers nothing.
std::exception_ptr httpFailure(int status, const Json &body)
{
    HttpResponseData response;
    response.status = status;
    response.body = body;
    return std::make_exception_ptr(HttpError(HttpErrorKind::BadResponse, QStringLiteral("POST"),
        QStringLiteral("/api/clientes/store"), QStringLiteral("Error HTTP"), response));
}

// Builds a failure with no response attached, so the wording can depend only on the kind and not
// on a status or a body.
std::exception_ptr transportFailure(HttpErrorKind kind)
{
    return std::make_exception_ptr(
        HttpError(kind, QStringLiteral("POST"), QStringLiteral("/api/clientes/store"), QStringLiteral("falló")));
}

} // namespace

// Feeds raw JSON to the functions that turn a customer into row texts and a reply into a page. The
// inputs mix numbers, numeric text, nulls and missing keys, since each shape has its own expected
// result.
class TestClienteRows : public QObject {
    Q_OBJECT
private slots:
    // The row column holds JSON source that is parsed in the test, so a case can tell the text
    // "150.5" from the number 2500. The other columns are the exact texts expected on screen.
    void showsBalancesAndMissingValues_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("saldo");
        QTest::addColumn<QString>("ciudad");
        QTest::addColumn<QString>("puntos");
        QTest::newRow("text balance") << R"({"saldo": "150.5"})"
                                      << "L. 150.50"
                                      << "-"
                                      << "0";
        // A balance that can't be read shows as zero, as a missing one does, instead of failing
        // the row.
        QTest::newRow("unreadable balance") << R"({"saldo": "abc"})"
                                            << "L. 0.00"
                                            << "-"
                                            << "0";
        QTest::newRow("no balance") << R"({})"
                                    << "L. 0.00"
                                    << "-"
                                    << "0";
        QTest::newRow("whole number, no grouping") << R"({"saldo": 2500})"
                                                   << "L. 2500.00"
                                                   << "-"
                                                   << "0";
        QTest::newRow("negative") << R"({"saldo": -12})"
                                  << "L. -12.00"
                                  << "-"
                                  << "0";
        // The city carries both keys with different values, so the case shows which one is read:
        // "Tela" from name, never "x" from nombre.
        QTest::newRow("city under name, not nombre")
            << R"({"puntos": 7, "direccion_predeterminada": {"ciudad": {"name": "Tela", "nombre": "x"}}})"
            << "L. 0.00"
            << "Tela"
            << "7";
    }
    void showsBalancesAndMissingValues()
    {
        QFETCH(QString, row);
        const Json r = j(row.toStdString());
        QTEST(saldoText(r), "saldo");
        QTEST(ciudadOf(r), "ciudad");
        // The third argument is the text shown when the key is missing, which is why rows without
        // puntos expect "0".
        QTEST(cellText(r, "puntos", QStringLiteral("0")), "puntos");
    }

    void readsTheListReply()
    {
        // Rows without meta: the asked page stands in and the total is 0.
        Json page = listReply(j(R"({"data": [{"id": 1}, {"id": 2}]})"));
        QCOMPARE(int(page["data"].size()), 2);
        // Two rows came back and the total is still 0: it is taken from the paging data and is not
        // counted from the rows.
        QVERIFY(page["total"] == Json(0));
        // The key stays out of meta instead of being filled with a guess, so whoever reads the
        // page can tell that the reply named no current page.
        QVERIFY(!page["meta"].contains("current_page"));
        // Paging read through its text form.
        page = listReply(j(R"({"data": [], "meta": {"current_page": "2", "last_page": 5, "total": "41"}})"));
        // Comparing with Json(2) also checks the type: the text "2" must have become a number,
        // since a JSON string and a JSON number are never equal.
        QVERIFY(page["meta"]["current_page"] == Json(2));
        QVERIFY(page["meta"]["last_page"] == Json(5));
        QVERIFY(page["total"] == Json(41));
        // A bare list is one page; anything else no rows; null data no rows.
        QCOMPARE(int(listReply(j(R"([{"id": 9}])"))["data"].size()), 1);
        QCOMPARE(int(listReply(j(R"("texto")"))["data"].size()), 0);
        QCOMPARE(int(listReply(j(R"({"data": null})"))["data"].size()), 0);
        // Unreadable shapes fail, so the page shown stays.
        QVERIFY_THROWS_EXCEPTION(DataError, listReply(j(R"({"data": {"id": 1}})")));
        // The data is readable here, yet a meta that is a list is enough to refuse the whole
        // reply.
        QVERIFY_THROWS_EXCEPTION(DataError, listReply(j(R"({"data": [], "meta": [1]})")));
    }
};

// Follows the form through its life: filled by nuevo or fromRecord, checked by validate, then
// written by toForm with the address text from direccionJson. The edit flag changes which checks
// and fields apply.
class TestClienteForm : public QObject {
    Q_OBJECT
private slots:
    void sendsTheCreateFields_data()
    {
        QTest::addColumn<QStringList>("typed"); // nombre, dni, email, telefono, rtn, puntos
        QTest::addColumn<QStringList>("names");
        // Optional fields left empty are omitted altogether and not sent as blanks. The names that
        // were not typed, such as tipo_dni and mayorista, come from the defaults of a new form.
        QTest::newRow("only the required") << QStringList { "  Ana  ", "", "", "", "",
            "0" } << QStringList { "nombre", "tipo_dni", "tipo_cliente", "mayorista", "puntos", "direccion" };
        // Spaces and tabs alone are trimmed away before the decision to send, so this row expects
        // the same names as the one above.
        QTest::newRow("blanks count as empty") << QStringList { "Ana", "   ", " ", "\t", "  ",
            "0" } << QStringList { "nombre", "tipo_dni", "tipo_cliente", "mayorista", "puntos", "direccion" };
        // Optional fields take fixed places among the others: dni comes right after nombre, and
        // rtn between mayorista and puntos. The accents and the emoji check that the name survives
        // the trip through UTF-8.
        QTest::newRow("every field") << QStringList { "José Ñúñez 😀", "0801", "a@b.hn", "9999", "08011990", " 5 " }
                                     << QStringList { "nombre", "dni", "tipo_dni", "email", "telefono", "tipo_cliente",
                                            "mayorista", "rtn", "puntos", "direccion" };
    }
    void sendsTheCreateFields()
    {
        QFETCH(QStringList, typed);
        // Starts from nuevo and not from a plain ClienteForm, because the DNI, Persona and
        // non-wholesale values checked below are never set by the test.
        ClienteForm f = ClienteForm::nuevo();
        f.nombre = typed[0];
        f.dni = typed[1];
        f.email = typed[2];
        f.telefono = typed[3];
        f.rtn = typed[4];
        f.puntos = typed[5];
        f.direccion = QStringLiteral("  Col. Palmira  ");
        QVERIFY(f.validate().isEmpty());
        // direccionJson gives an optional, empty when the cascade is incomplete. Dereferencing it
        // is valid here because chosen supplies three whole-number ids.
        const MultipartForm form = f.toForm(*f.direccionJson(chosen("1", "8", "801")));
        QTEST(fieldNames(form), "names");
        QCOMPARE(fieldValue(form, "nombre"), typed[0].trimmed());
        QCOMPARE(fieldValue(form, "tipo_dni"), QStringLiteral("DNI"));
        QCOMPARE(fieldValue(form, "tipo_cliente"), QStringLiteral("Persona"));
        QCOMPARE(fieldValue(form, "mayorista"), QStringLiteral("0"));
        // Points are sent trimmed but otherwise as typed, so " 5 " becomes "5".
        QCOMPARE(fieldValue(form, "puntos"), typed[5].trimmed());
        QVERIFY(!form.contains("foto"));
    }

    void writesTheAddressInOrderWithNumbers()
    {
        ClienteForm f;
        f.direccion = QStringLiteral(" Barrio \"El Centro\" ");
        // The whole text is compared, which fixes the key order as well as the values. The ids
        // were chosen as text but are written as bare numbers, the quotes inside the address are
        // escaped, and its outer blanks are gone.
        const QString expected
            = QString::fromUtf8("{\"direccion\":\"Barrio \\\"El "
                                "Centro\\\"\",\"pais\":1,\"departamento\":8,\"ciudad\":801,\"predeterminada\":true}");
        QCOMPARE(*f.direccionJson(chosen("1", "8", "801")), expected);
        // Without a full choice there is no address text at all, not a partial object.
        QVERIFY(!f.direccionJson(AddressCascade()));
        QVERIFY2(!f.direccionJson(chosen("1", "8", "x")), "an id that is no whole number is not chosen");
    }

    // The errors column lists each expected error as field=message, joined by commas, and an empty
    // text means the form passes. The create rows leave credito and saldo empty and expect no
    // complaint about them, while the edit rows fill in both.
    void checksTheFields_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("puntos");
        QTest::addColumn<QString>("credito");
        QTest::addColumn<QString>("saldo");
        QTest::addColumn<QString>("errors");
        QTest::newRow("negative points") << false << "-5"
                                         << ""
                                         << ""
                                         << "puntos=Los puntos no pueden ser negativos.";
        QTest::newRow("negative points, editing") << true << " -0.5 "
                                                  << "0"
                                                  << "0"
                                                  << "puntos=Los puntos no pueden ser negativos.";
        // Minus zero is not below zero once read as a number, so a leading minus sign alone does
        // not refuse the text.
        QTest::newRow("zero and minus zero") << false << "-0"
                                             << ""
                                             << ""
                                             << "";
        // Points may have decimals, and the blanks around the number do not make it invalid.
        QTest::newRow("two and a half") << false << " 2.5 "
                                        << ""
                                        << ""
                                        << "";
        QTest::newRow("letters") << false << "cinco"
                                 << ""
                                 << ""
                                 << "puntos=Inválido";
        // Unlike the optional text fields, empty points are an error and not a silent zero.
        QTest::newRow("empty points") << false << ""
                                      << ""
                                      << ""
                                      << "puntos=Inválido";
        // The credit limit may go below zero, whereas the same sign on the balance is refused in a
        // later row. The two fields must not share one check.
        QTest::newRow("negative credit passes") << true << "0"
                                                << "-100"
                                                << "0"
                                                << "";
        QTest::newRow("credit not a number") << true << "0"
                                             << "mucho"
                                             << "0"
                                             << "credito=Inválido";
        QTest::newRow("negative balance") << true << "0"
                                          << "0"
                                          << "-1"
                                          << "saldo=No puede ser negativo";
        QTest::newRow("balance text") << true << "0"
                                      << "0"
                                      << "abc"
                                      << "saldo=Inválido";
    }
    void checksTheFields()
    {
        QFETCH(bool, edit);
        ClienteForm f;
        f.edit = edit;
        // The name and address are filled in so that their required checks add nothing to the list
        // being compared.
        f.nombre = QStringLiteral("Ana");
        f.direccion = QStringLiteral("Centro");
        QFETCH(QString, puntos);
        QFETCH(QString, credito);
        QFETCH(QString, saldo);
        f.puntos = puntos;
        f.credito = credito;
        f.saldo = saldo;
        QStringList got;
        for (const auto &e : f.validate())
            got << e.field + QLatin1Char('=') + e.message;
        // Joining all errors makes the comparison strict: an extra error, a missing one or a
        // different order each fails the row.
        QTEST(got.join(QLatin1Char(',')), "errors");
    }

    // Each row says only whether the email is refused. The test derives from that both the message
    // and the number of errors.
    void checksTheEmail_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("refused");
        QTest::newRow("empty stays allowed") << false << "" << false;
        // Trimming comes before the check, so a field holding only blanks counts as no email and
        // passes, just like an empty one.
        QTest::newRow("blanks count as empty") << true << "   " << false;
        QTest::newRow("an address") << false << "ana.lopez@correo.hn" << false;
        QTest::newRow("an address with blanks around") << true << " ana@b.com " << false;
        QTest::newRow("a subdomain") << false << "ana@mail.empresa.com.hn" << false;
        QTest::newRow("no at sign") << false << "abc" << true;
        QTest::newRow("no domain ending") << true << "ana@correo" << true;
        QTest::newRow("nothing before the at") << false << "@correo.hn" << true;
        QTest::newRow("a blank inside") << false << "ana lopez@correo.hn" << true;
        QTest::newRow("two at signs") << true << "ana@@correo.hn" << true;
        // Having a dot in the domain is not enough: the two dots in "correo..hn" leave an empty
        // part between them, and that is refused.
        QTest::newRow("an empty part of the domain") << false << "ana@correo..hn" << true;
    }
    void checksTheEmail()
    {
        QFETCH(bool, edit);
        QFETCH(QString, email);
        QFETCH(bool, refused);
        ClienteForm f;
        f.edit = edit;
        f.nombre = QStringLiteral("Ana");
        f.direccion = QStringLiteral("Centro");
        // The edit rows also check credit and balance, so both get a valid zero. Otherwise their
        // errors would upset the count at the end.
        f.credito = f.saldo = QStringLiteral("0");
        f.email = email;
        const FieldErrors errors = f.validate();
        QCOMPARE(fieldErrorOf(errors, QStringLiteral("email")),
            refused ? QStringLiteral("El correo debe tener la forma nombre@dominio.com, sin espacios.") : QString());
        // The count catches what the message check can't: a second error for the same field, or
        // one raised by another field.
        QCOMPARE(errors.size(), refused ? 1 : 0);
    }

    void requiresNameAndAddress()
    {
        ClienteForm f;
        f.nombre = QStringLiteral("   ");
        f.direccion = QStringLiteral("\n ");
        const FieldErrors errors = f.validate();
        // The size is checked before the entries are read. QCOMPARE leaves the test on a mismatch,
        // so a shorter list never gets as far as being indexed.
        QCOMPARE(errors.size(), 2);
        // Errors come in a fixed order, name before address.
        QCOMPARE(errors[0].field, QStringLiteral("nombre"));
        QCOMPARE(errors[1].field, QStringLiteral("direccion"));
        QCOMPARE(errors[1].message, QStringLiteral("Requerido"));
    }

    // The column is JSON source, so the number 1, the text "1" and the literal true arrive as
    // different types. In the last row the key is present with a null value.
    void readsWholesaleAsTheCustomerModelDoes_data()
    {
        QTest::addColumn<QString>("mayorista");
        QTest::addColumn<bool>("on");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("text 1") << R"("1")" << true;
        QTest::newRow("text true") << R"("true")" << true;
        QTest::newRow("text si") << R"("si")" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("text 0") << R"("0")" << false;
        QTest::newRow("missing") << "null" << false;
    }
    void readsWholesaleAsTheCustomerModelDoes()
    {
        QFETCH(QString, mayorista);
        Json record = j(R"({"nombre": "Ana"})");
        record["mayorista"] = j(mayorista.toStdString());
        const ClienteForm f = ClienteForm::fromRecord(record);
        QTEST(f.mayorista, "on");
        // Saving writes what was read, never a silent demotion.
        QTEST(fieldValue(f.toForm(QStringLiteral("{}")), "mayorista") == QLatin1String("1"), "on");
    }

    void fillsTheEditForm()
    {
        // One record that mixes good and odd values, to show how each is taken into the form's
        // text fields. The address ids come as numbers and as text on purpose.
        const ClienteForm f = ClienteForm::fromRecord(j(R"({"nombre": "Ana", "tipo_dni": "  ", "credito": 1500,
            "saldo": "abc", "foto": "storage/clientes/1.jpg",
            "direccion_predeterminada": {"direccion": "Centro", "pais": {"id": 1}, "departamento": {"id": "8"},
                                         "ciudad": {"id": 801}}})"));
        // A blank document type falls back to DNI, but a missing customer type stays empty and is
        // not given a default.
        QCOMPARE(f.tipoDni, QStringLiteral("DNI"));
        QCOMPARE(f.tipoCliente, QString());
        QCOMPARE(f.puntos, QStringLiteral("0"));
        // A readable amount is rewritten with two decimals, so 1500 becomes "1500.00".
        QCOMPARE(f.credito, QStringLiteral("1500.00"));
        // An unreadable balance is kept as it came and not turned into zero. The edit check then
        // reports it as invalid, so the user sees the value instead of a made-up one.
        QCOMPARE(f.saldo, QStringLiteral("abc"));
        QCOMPARE(f.fotoGuardada, std::optional<QString>(QStringLiteral("storage/clientes/1.jpg")));
        // Saved ids are held as text whatever their JSON type, the same form in which the cascade
        // takes its choices.
        QCOMPARE(f.paisGuardado, std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(f.departamentoGuardado, std::optional<QString>(QStringLiteral("8")));
        QCOMPARE(f.ciudadGuardada, std::optional<QString>(QStringLiteral("801")));

        const ClienteForm sin = ClienteForm::fromRecord(j(R"({"nombre": "Ana"})"));
        QCOMPARE(sin.direccion, QString());
        // With no saved address the ids are empty optionals and not empty texts, so "nothing
        // saved" stays distinct from a value.
        QVERIFY(!sin.paisGuardado);
        QCOMPARE(sin.credito, QStringLiteral("0.00"));
        // A missing address is fine, but one that is text instead of an object makes the record
        // unreadable and throws.
        QVERIFY_THROWS_EXCEPTION(DataError, ClienteForm::fromRecord(j(R"({"direccion_predeterminada": "Centro"})")));
    }

    void sendsTheBalanceOnlyWhenChangedHere()
    {
        // The record has no tipo_cliente, so that field is missing from the names expected below,
        // while tipo_dni is sent with its default.
        ClienteForm f = ClienteForm::fromRecord(j(R"({"nombre": "Ana", "credito": 200, "saldo": 35.5})"));
        MultipartForm form = f.toForm(QStringLiteral("{}"));
        QCOMPARE(
            fieldNames(form), (QStringList { "nombre", "tipo_dni", "mayorista", "credito", "puntos", "direccion" }));
        QCOMPARE(fieldValue(form, "credito"), QStringLiteral("200.00"));
        QVERIFY2(!form.contains("saldo"), "an untouched balance may have moved on the backend");

        // The form compares with the balance it read: 35.5 was loaded and 40 is typed, so the
        // field is now sent, trimmed to "40".
        f.saldo = QStringLiteral(" 40 ");
        f.tipoCliente = QStringLiteral("Empresa");
        form = f.toForm(QStringLiteral("{}"));
        QCOMPARE(fieldValue(form, "saldo"), QStringLiteral("40"));
        QCOMPARE(fieldValue(form, "tipo_cliente"), QStringLiteral("Empresa"));
    }

    void carriesThePickedPhoto()
    {
        ClienteForm f;
        f.nombre = QStringLiteral("Ana");
        // The bytes are not valid UTF-8, so they would change if the photo were handled as text on
        // its way into the form. The escape \xd8 ends before the j, which is no hex digit.
        f.foto = Foto { QStringLiteral("cara.jpg"), QByteArray("\xff\xd8jpeg"), QByteArray("image/jpeg") };
        const MultipartForm form = f.toForm(QStringLiteral("{}"));
        // The file is expected as the last part, after the text fields.
        const auto &last = form.parts().back();
        QCOMPARE(last.name, QStringLiteral("foto"));
        QCOMPARE(last.fileName, QStringLiteral("cara.jpg"));
        QCOMPARE(last.value, QByteArray("\xff\xd8jpeg"));
        // A kilobyte is 1024 bytes here: 153600 / 1024 = 150.00. With 1000 the text would read
        // 153.60.
        QCOMPARE(fotoCargadaText(153600), QStringLiteral("Foto cargada: 150.00 KB"));
        QCOMPARE(fotoCargadaText(2048), QStringLiteral("Foto cargada: 2.00 KB"));
    }
};

// Checks how friendlyError picks one sentence from a failure: the status or kind comes first,
// then, for a 422, the first usable text in the body.
class TestClienteErrors : public QObject {
    Q_OBJECT
private slots:
    void wordsAFailedSave_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("expected");
        // Cases are built in the test: index into the table below.
        QTest::newRow("422 dni list") << false << 0 << "Documento de Identidad: Ya existe";
        // An empty list and a blank text carry no message, so only correo_alt is left. It has no
        // label of its own and appears under its raw key.
        QTest::newRow("422 blank entries skipped") << false << 1 << "correo_alt: Formato inválido";
        // A body that is plain text is not shown to the user; the general sentence takes its
        // place.
        QTest::newRow("422 body text") << false << 2 << "Revise los campos requeridos.";
        QTest::newRow("422 message only") << false << 3 << "Datos incompletos";
        QTest::newRow("422 nothing") << false << 4 << "Revise los campos requeridos.";
        QTest::newRow("422 saldo has no label") << true << 5 << "saldo: Debe ser número";
        // This row and the next use the same failure and differ only in the edit flag, so the flag
        // alone decides whether credito gets its label.
        QTest::newRow("422 credito labelled on edit") << true << 6 << "Límite de Crédito: Inválido";
        QTest::newRow("422 credito on create is the key") << false << 6 << "credito: Inválido";
        // The server's own "Unauthenticated." is in the body but is replaced by the fixed Spanish
        // sentence.
        QTest::newRow("401") << false << 7 << "Sesión expirada. Inicie sesión nuevamente.";
        QTest::newRow("403") << false << 8 << "No tiene permisos para realizar esta acción.";
        QTest::newRow("receive time-out") << false << 9 << "Tiempo de espera agotado. Verifique su conexión.";
        QTest::newRow("connection") << false << 10 << "No se pudo conectar al servidor. Verifique su conexión.";
        // For a status without special wording, the exception's own message is shown.
        QTest::newRow("500 own message") << false << 11 << "Error HTTP";
        // A failure that is not an HTTP error keeps its text behind the prefix "Exception: ".
        QTest::newRow("not a request failure") << false << 12 << "Exception: sin red";
    }
    void wordsAFailedSave()
    {
        QFETCH(bool, edit);
        QFETCH(int, failure);
        // The positions here are the numbers in the failure column, from 0 to 12. Add new cases at
        // the end, or the rows after an insertion will test the wrong failure. In the first entry
        // only "Ya existe" is used; the second message of the list is dropped.
        const std::exception_ptr failures[] = {
            httpFailure(422, j(R"({"errors": {"dni": ["Ya existe", "Otro"]}})")),
            httpFailure(422, j(R"({"errors": {"nombre": [], "email": "  ", "correo_alt": "Formato inválido"}})")),
            httpFailure(422, Json("texto")),
            httpFailure(422, j(R"({"message": "Datos incompletos"})")),
            httpFailure(422, j(R"({})")),
            httpFailure(422, j(R"({"errors": {"saldo": ["Debe ser número"]}})")),
            httpFailure(422, j(R"({"errors": {"credito": "Inválido"}})")),
            httpFailure(401, j(R"({"message": "Unauthenticated."})")),
            httpFailure(403, j(R"({})")),
            transportFailure(HttpErrorKind::ReceiveTimeout),
            transportFailure(HttpErrorKind::ConnectionError),
            httpFailure(500, j(R"({})")),
            std::make_exception_ptr(PlainError(QStringLiteral("sin red"))),
        };
        QTEST(friendlyError(failures[failure], edit), "expected");
    }
};

// Covers the country, department and city choice and the helpers around it. Each choose call
// returns a ticket that must be handed back with the reply it asked for, and a reply with an
// outdated ticket is refused.
class TestAddressCascade : public QObject {
    Q_OBJECT
private slots:
    void dropsARepliesOfAnEarlierChoice()
    {
        AddressCascade c;
        // Two choices in a row leave two requests under way. Only the later ticket is current,
        // whichever reply arrives first.
        const quint64 first = c.choosePais(QStringLiteral("1"));
        const quint64 second = c.choosePais(QStringLiteral("2"));
        QVERIFY(!c.acceptDepartamentos(first, j(R"([{"id": 8, "name": "Francisco Morazán"}])")));
        // A refused reply must leave the list untouched, or departments of country 1 would be
        // offered under country 2.
        QCOMPARE(int(c.departamentos.size()), 0);
        QVERIFY(c.acceptDepartamentos(second, j(R"([{"id": 20, "name": "Otro"}])")));
        QCOMPARE(int(c.departamentos.size()), 1);

        // A city list still on its way for a department of the former country is dropped too.
        const quint64 depto = c.chooseDepartamento(QStringLiteral("20"));
        // A new country also cancels the ticket of the department chosen before it, though no
        // other department was picked.
        c.choosePais(QStringLiteral("3"));
        QVERIFY(!c.acceptCiudades(depto, j(R"([{"id": 1}])")));
        QVERIFY(!c.departamento && !c.ciudad);
    }

    void clearsTheLevelsBelow()
    {
        AddressCascade c = chosen("1", "8", "801");
        // A new department clears the city but keeps the country: only the levels below the change
        // are lost.
        c.chooseDepartamento(QStringLiteral("5"));
        QVERIFY(c.pais && c.departamento && !c.ciudad);
        // Choosing the same country again still clears what is below, so a caller that restores
        // saved ids must go from the top down.
        c.choosePais(QStringLiteral("1"));
        QVERIFY(!c.departamento && !c.ciudad && !c.complete());
    }

    // The match ignores capitals but nothing else: a trailing blank or the name under another key
    // gives no id. An empty expected text means that nothing is preselected.
    void preselectsHondurasOnlyByExactName_data()
    {
        QTest::addColumn<QString>("paises");
        QTest::addColumn<QString>("id");
        QTest::newRow("capitals") << R"([{"id": 3, "name": "Guatemala"}, {"id": 1, "name": "HONDURAS"}])"
                                  << "1";
        QTest::newRow("trailing space") << R"([{"id": 1, "name": "Honduras "}])"
                                        << "";
        QTest::newRow("under nombre") << R"([{"id": 1, "nombre": "Honduras"}])"
                                      << "";
        QTest::newRow("none") << R"([])"
                              << "";
    }
    void preselectsHondurasOnlyByExactName()
    {
        QFETCH(QString, paises);
        QTEST(hondurasId(j(paises.toStdString())).value_or(QString()), "id");
    }

    void labelsLookupEntries()
    {
        // The second entry has no name, so it takes the given fallback as its label and is still
        // listed. Ids become text.
        const auto entries = lookupEntries(j(R"([{"id": 1, "name": "Honduras"}, {"id": 2}])"), QStringLiteral("País"));
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].id, QStringLiteral("1"));
        QCOMPARE(entries[1].label, QStringLiteral("País"));
    }

    // A bare file name is put under imagenes, a path that already names storage or imagenes is
    // joined to the host as it is, and a full address is left alone.
    void buildsThePhotoAddress_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::newRow("storage") << "storage/clientes/1.jpg"
                                 << "https://h.hn/storage/clientes/1.jpg";
        QTest::newRow("bare") << "1.jpg"
                              << "https://h.hn/imagenes/1.jpg";
        QTest::newRow("imagenes inside") << "x/imagenes/1.jpg"
                                         << "https://h.hn/x/imagenes/1.jpg";
        QTest::newRow("absolute") << "http://cdn.hn/1.jpg"
                                  << "http://cdn.hn/1.jpg";
    }
    void buildsThePhotoAddress()
    {
        QFETCH(QString, name);
        QTEST(fotoUrl(QStringLiteral("https://h.hn"), name), "url");
    }
};

// Covers the customer picker: which entries it lists, in what order, what a search text matches,
// and the line shown under the name.
class TestClientePickerRules : public QObject {
    Q_OBJECT
private slots:
    void sortsAndMatches()
    {
        // Five entries go in and four come out, because the text "x" is no customer object and is
        // skipped.
        const auto list = pickerList(j(R"({"clientes": [{"nombre": "Zoe"}, "x", {"nombre": "Ángel"},
            {"nombre": " mariana ", "telefono": "9988-7766"}, {"id": 5}]})"));
        QCOMPARE(int(list.size()), 4);
        QCOMPARE(list[0].value("id", 0), 5); // no name sorts as empty
        QCOMPARE(QString::fromStdString(list[1]["nombre"]), QStringLiteral(" mariana "));
        QCOMPARE(QString::fromStdString(list[2]["nombre"]), QStringLiteral("Zoe"));
        // The accented name lands after "Zoe": the order follows character codes and not the
        // alphabet of a language, where Á would come near A.
        QCOMPARE(QString::fromStdString(list[3]["nombre"]), QStringLiteral("Ángel"));

        // The search text is trimmed, ignores capitals and may match inside a name: "ana" is found
        // at the end of "mariana".
        QVERIFY(pickerMatches(list[1], QStringLiteral("  ANA ")));
        // The phone is searched too, by its text as stored, dash included.
        QVERIFY(pickerMatches(list[1], QStringLiteral("8-77")));
        QVERIFY(!pickerMatches(list[2], QStringLiteral("ana")));
        QVERIFY(pickerMatches(list[2], QString()));
        // A clientes value that is not a list gives an empty picker. This differs from listReply,
        // which throws when data has the wrong shape.
        QVERIFY(pickerList(j(R"({"clientes": "no"})")).empty());
    }

    void showsRtnBeforePhone()
    {
        // The RTN wins when both are present. One made only of blanks counts as missing, so the
        // next case falls back to the phone.
        QCOMPARE(pickerSubtitle(j(R"({"rtn": " 0801 ", "telefono": "99"})")), QStringLiteral("RTN: 0801"));
        QCOMPARE(pickerSubtitle(j(R"({"rtn": "  ", "telefono": "99"})")), QStringLiteral("Tel: 99"));
        QCOMPARE(pickerSubtitle(j(R"({})")), QString());
    }
};

// Covers the loyalty points settings: the worked example shown to the user, the checks before
// saving, and the reading of the stored record.
class TestPuntosRules : public QObject {
    Q_OBJECT
private slots:
    void worksTheExample()
    {
        // The arguments are point value, factor and amount. 500 × 0.01 earns 5.0 points, and 5.0 ×
        // 0.10 is a discount of L. 0.50.
        const puntos::Example e
            = puntos::example(QStringLiteral("0.10"), QStringLiteral("0.01"), QStringLiteral("500"));
        QVERIFY(e.complete());
        QCOMPARE(e.factorText(), QStringLiteral("0.01"));
        QCOMPARE(e.valorText(), QStringLiteral("L. 0.10"));
        QCOMPARE(e.montoText(), QStringLiteral("L. 500.00"));
        QCOMPARE(e.puntosText(), QStringLiteral("5.0 puntos"));
        QCOMPARE(e.descuentoText(), QStringLiteral("L. 0.50"));
        QCOMPARE(e.calculo(),
            (QStringList {
                "Cálculo:", "• L. 500.00 × 0.01 = 5.0 puntos", "• 5.0 puntos × L. 0.10 = L. 0.50 de descuento" }));

        const puntos::Example fine
            = puntos::example(QStringLiteral("0,10"), QStringLiteral("0.005"), QStringLiteral("500"));
        // Only the shown factor is rounded: 0.005 reads as "0.01", yet the points come from the
        // unrounded value, 500 × 0.005 = 2.5. Calculating with the shown text would give 5.0.
        QCOMPARE(fine.factorText(), QStringLiteral("0.01"));
        QCOMPARE(fine.puntosText(), QStringLiteral("2.5 puntos"));
        QCOMPARE(puntos::example("0.1", "0,05", "1500").montoText(), QStringLiteral("L. 1500.00"));
        // An unreadable amount counts as zero, so the example still has a text to show.
        QCOMPARE(puntos::example("0.1", "0.01", "abc").puntosText(), QStringLiteral("0.0 puntos"));
        // An empty, zero or unreadable factor leaves the example incomplete, although zero is a
        // valid factor when saving.
        for (const char *factor : { "", "0", "abc" })
            QVERIFY(!puntos::example("0.10", factor, "500").complete());
    }

    // The bad column names the refused fields in the order in which they are reported. Rows with
    // errors leave body empty, because it is not compared for them.
    void checksAndNormalisesTheSave_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("factor");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("bad");
        // Commas become decimal points and outer blanks go, but the values stay text in the body:
        // "0.10" keeps its last zero, which a number would lose.
        QTest::newRow("comma") << " 0,10 "
                               << "0,05"
                               << R"({"valor_punto":"0.10","factor_acumulacion":"0.05"})" << QStringList {};
        QTest::newRow("zero allowed") << "0"
                                      << "0"
                                      << R"({"valor_punto":"0","factor_acumulacion":"0"})" << QStringList {};
        QTest::newRow("negative") << "-1"
                                  << "0.01"
                                  << "" << QStringList { "valor_punto" };
        // Both fields are checked even when one already failed, and the factor is reported before
        // the point value.
        QTest::newRow("letters and empty") << ""
                                           << "mucho"
                                           << "" << QStringList { "factor_acumulacion", "valor_punto" };
    }
    void checksAndNormalisesTheSave()
    {
        QFETCH(QString, valor);
        QFETCH(QString, factor);
        QFETCH(QString, body);
        QFETCH(QStringList, bad);
        const puntos::Save s = puntos::buildSave(valor, factor);
        QStringList got;
        for (const auto &e : s.errors)
            got << e.field;
        QCOMPARE(got, bad);
        if (bad.isEmpty())
            QCOMPARE(compact(s.body), body);
    }

    void readsTheStoredRecord()
    {
        // The record may arrive inside a list. The id is read from text into a number, while the
        // amounts go the other way and are kept as text.
        puntos::Record r = puntos::readReply(j(R"([{"id": "7", "valor_punto": 0.5, "factor_acumulacion": "0.01"}])"));
        QCOMPARE(r.id, 7);
        QCOMPARE(r.valorPunto, QStringLiteral("0.5"));
        QCOMPARE(r.factorAcumulacion, QStringLiteral("0.01"));
        // An empty object is accepted and gives id 0 with empty texts, so 0 is what the caller
        // sees when the reply holds no id.
        r = puntos::readReply(j(R"({})"));
        QCOMPARE(r.id, 0);
        QCOMPARE(r.valorPunto, QString());
        // An empty list is refused, unlike the empty object above, and so is a list whose entry is
        // not an object.
        QVERIFY_THROWS_EXCEPTION(DataError, puntos::readReply(j(R"([])")));
        QVERIFY_THROWS_EXCEPTION(DataError, puntos::readReply(j(R"(["x"])")));
    }
};

#include "runner/test_registry.h"
// The classes use Q_OBJECT inside a .cpp file, so the .moc include at the end must stay below
// their definitions: the code it brings in needs the complete classes.
MARVA_TEST_MAIN(TestClienteRows)
MARVA_TEST_MAIN(TestClienteForm)
MARVA_TEST_MAIN(TestClienteErrors)
MARVA_TEST_MAIN(TestAddressCascade)
MARVA_TEST_MAIN(TestClientePickerRules)
MARVA_TEST_MAIN(TestPuntosRules)
#include "test_clientes_state.moc"

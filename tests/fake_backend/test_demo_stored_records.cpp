// The demo stores what a form sends as the backend's columns hold it
// (integers as integers, decimals as decimal texts, flags as booleans, dates
// as days) and refuses, in the backend's words, what a column cannot hold:
// a table made in "Mesas" is then a table the point of sale can offer.
#include "demo_http.h"
#include "models/mesa_pos.h"
#include "support/fake_backend.h"
#include "support/json_text.h"

#include <httplib.h>

#include <QTest>

#include <string>

namespace {

// A form's fields as the program sends them: a JSON body, or each field as
// a text part of a multipart form.
httplib::Result send(
    httplib::Client &client, const std::string &token, const std::string &path, const Json &fields, bool multipart)
{
    // A JSON body keeps the type of each field, so the rows that use it can send 18 as a number
    // and '27.1' as a text and see both reach the backend as they are.
    if (!multipart)
        return client.Post(path, demohttp::bearer(token), fields.dump(), "application/json");
    httplib::MultipartFormDataItems items;
    // Multipart parts have no types, so everything becomes text. A string goes out bare because
    // dump() would wrap it in quotes: '4' must arrive as 4, not as "4" with its quotes. Other
    // values use their JSON text, so true arrives as the word true. The empty file name and
    // content type make each part a plain field instead of an upload.
    for (const auto &[key, value] : fields.items())
        items.push_back({ key, value.is_string() ? value.get<std::string>() : value.dump(), "", "" });
    // This overload builds the multipart body and its Content-Type with the matching boundary, so
    // neither may be set by hand here.
    return client.Post(path, demohttp::bearer(token), items);
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, so every row starts and stops its own
// demo and cannot lean on records another row made. The _data functions run before init(), so they
// may not use client, backend or token, which come from the Demo base; rows hold only texts and
// flags, with %1 where an id is still to come. QObject has to stay the first base for moc.
class TestDemoStoredRecords : public QObject, private demohttp::Demo {
    Q_OBJECT

private slots:
    // A failed QVERIFY here makes Qt Test skip the row's test function, so the tests below can use
    // client and backend without checking them.
    void init() { QVERIFY(startDemo()); }

    // Runs after a failed row too, so a demo left by an early return from QVERIFY or QCOMPARE is
    // still stopped before the next row starts one.
    void cleanup() { stopDemo(); }

    // The tables form sends its capacity as the text typed and neither a
    // state nor a branch; the point of sale reads tables strictly.
    void aTableMadeInTheFormIsOfferedAtThePointOfSale_data()
    {
        // The form and the expected record are written with single quotes to stay readable inside
        // C++ strings; J() turns them into Json. The stored text must list every field of the
        // record except the id and the two timestamps.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("stored");
        // The form gives neither state, comments nor branch, so this row fixes the defaults:
        // 'Libre', null and branch 1. The capacity goes in as the text '4' and must come out as
        // the integer 4.
        QTest::newRow("by the cashier") << "cajero"
                                        << "{'nombre': 'Mesa Terraza 2', 'capacidad': '4'}"
                                        << "{'nombre': 'Mesa Terraza 2', 'capacidad': 4, 'estado': 'Libre', "
                                           "'comentarios': null, 'sucursal_id': 1}";
        // A branch named in the form wins over the default, and its text '2' becomes the integer
        // 2. The blanks around ' 6 ' must not get in the way of reading it as 6.
        QTest::newRow("by the administrator, for the other branch")
            << "admin"
            << "{'nombre': 'Mesa Norte 2', 'capacidad': ' 6 ', 'comentarios': 'Patio', 'sucursal_id': '2'}"
            << "{'nombre': 'Mesa Norte 2', 'capacidad': 6, 'estado': 'Libre', 'comentarios': 'Patio', "
               "'sucursal_id': 2}";
    }

    // Follows one table from the form to the point of sale: post it, compare the whole stored
    // record, then look for it in the list that each of two users gets.
    void aTableMadeInTheFormIsOfferedAtThePointOfSale()
    {
        QFETCH(QString, login);
        QFETCH(QString, form);
        QFETCH(QString, stored);
        // The row's own user sends the form, not the token the other tests use, because the
        // defaults are to be checked for the cashier as well as the administrator.
        const std::string as = backend->issueToken(login.toStdString());
        const auto created = send(*client, as, "/api/mesas/store", J(form), true);
        // An httplib result is empty when no answer came at all; it must be tested before its
        // status is read through the arrow.
        QVERIFY(created);
        QCOMPARE(created->status, 201);
        Json table = demohttp::body(created).at("data");
        // Read before the loop below erases it; the id is what finds the table again in the list.
        const long long id = table.at("id").get<long long>();
        // These three fields depend on the run, so they cannot be written into a fixed expected
        // text and are taken out first.
        for (const char *key : { "id", "created_at", "updated_at" })
            table.erase(key);
        // Comparing the whole record as text also catches a field too many or too few, and tells
        // the integer 4 from the text "4".
        QCOMPARE(compact(table), compact(J(stored)));

        // Listed as stored, and every user's point of sale offers it.
        for (const std::string &reader : { std::string("cajero"), std::string("admin") }) {
            // A fresh token for each reader: the list must offer the table to both users,
            // whichever of them created it.
            const auto listed = client->Get("/api/mesas", demohttp::bearer(backend->issueToken(reader)));
            QVERIFY(listed && listed->status == 200);
            // The reply goes through the program's own model rather than raw JSON, so a field of a
            // type that the model does not take shows up here as a table that is not offered.
            const QList<mesa_pos::Mesa> offered = mesa_pos::Mesa::fromPosReply(demohttp::body(listed));
            // Looked up by id, not by position or name, since the list may hold other tables
            // besides the new one.
            const auto found
                = std::find_if(offered.begin(), offered.end(), [&](const mesa_pos::Mesa &m) { return m.id == id; });
            // The message names the user for whom the table is absent, which the row's name alone
            // would not tell.
            QVERIFY2(found != offered.end(), reader.c_str());
            // The table's capacity was erased from nothing above, so it can serve as the expected
            // value; both sides are compared as 64-bit integers.
            QCOMPARE(found->capacidad, table.at("capacidad").get<qint64>());
        }
    }

    void storesWhatAFormSendsInItsColumnsType_data()
    {
        // Each row posts a form, reads the record back at shownAt, with %1 replaced by the new id,
        // and compares the one value that pointer leads to. An empty shownAt means the creation's
        // reply is examined instead. The stored text is itself JSON: '27.1000' in quotes is a
        // string, while 1 or false is a bare integer or flag.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("multipart");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("shownAt");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("stored");
        // A rate is kept with four decimal places, so '27.1' is filled up to '27.1000', while the
        // amounts below get two.
        QTest::newRow("a rate with four places")
            << "/api/monedas/store" << false << "{'nombre': 'Euro', 'codigo': 'EUR', 'tasa_cambio': '27.1'}"
            << "/api/monedas/%1"
            << "/tasa_cambio"
            << "'27.1000'";
        // The reverse of a number sent as text: 18 arrives as a JSON number, yet a decimal column
        // is shown as a text with its two places, '18.00'.
        QTest::newRow("a percentage sent as a number")
            << "/api/impuestos/store" << false << "{'nombre': 'ISV 18%', 'porcentaje': 18, 'activo': true}"
            << "/api/impuestos/%1"
            << "/porcentaje"
            << "'18.00'";
        // The text '0' has to become false. Taken as a mere non-empty string it could pass for
        // true.
        QTest::newRow("a flag of a multipart form")
            << "/api/categorias/store" << true << "{'nombre': 'Postres', 'publicado_catalogo': '0'}"
            << "/api/categorias/%1"
            << "/publicado_catalogo"
            << "false";
        // Only the parent is compared, so the level sent as '2' is merely accepted here. The
        // parent '1' must come back as the integer 1.
        QTest::newRow("an account's level and parent as texts")
            << "/api/cuentas-contables/store" << false
            << "{'codigo': '1101', 'nombre': 'Bancos', 'nivel': '2', 'cuenta_padre_id': '1', 'activa': true}"
            << "/api/cuentas-contables/%1"
            << "/cuenta_padre_id"
            << "1";
        // A day stays a day: the value must come back without a time of day added to it.
        QTest::newRow("a period's day") << "/api/periodos-contables/store" << false
                                        << "{'fecha_inicio': '2026-01-01', 'fecha_fin': '2026-12-31', 'estado': "
                                           "'Abierto'}"
                                        << "/api/periodos-contables/%1"
                                        << "/fecha_fin"
                                        << "'2026-12-31'";
        // Conversion has to reach into the lines of the list. Account '2' becomes 2, the amount 50
        // becomes '50.00' and 0.0 becomes '0.00'. The entry balances, 50 against 50. The whole
        // list is compared, so the lines must come back in the order sent and with no further
        // fields.
        QTest::newRow("an entry's lines")
            << "/api/asientos/store" << false
            << "{'fecha': '2026-12-17', 'descripcion': 'Depósito', 'tipo': 'Manual', 'detalles': ["
               "{'cuenta_contable_id': '2', 'debe': 50, 'haber': 0.0}, "
               "{'cuenta_contable_id': 3, 'debe': 0.0, 'haber': 50.0}]}"
            << "/api/asientos/%1"
            << "/detalles"
            << "[{'cuenta_contable_id': 2, 'debe': '50.00', 'haber': '0.00'}, "
               "{'cuenta_contable_id': 3, 'debe': '0.00', 'haber': '50.00'}]";
        // A moment is stored to the second, so the missing part is filled with zeros: 10:00
        // becomes 10:00:00.
        QTest::newRow("a moment typed without seconds")
            << "/api/actividades/store" << false
            << "{'cliente_id': 5, 'tipo': 'Visita', 'fecha_programada': '2026-12-17 10:00', 'estado': 'pendiente'}"
            << "/api/actividades/%1"
            << "/fecha_programada"
            << "'2026-12-17 10:00:00'";
        // The special routes of registers, customers, products, supplies,
        // ingredients, employees and goals, each read back where the screens
        // read it ("" for the creation's reply).
        QTest::newRow("a register's branch sent as text")
            << "/api/cajas/store" << true << "{'nombre': 'Caja 9', 'sucursal_id': '2'}"
            << "/api/cajas/%1"
            << "/sucursal_id"
            << "2";
        // The balance '150.5' is filled up to '150.50'. The empty credit beside it must not stop
        // the customer from being created; the next row looks at what becomes of it.
        QTest::newRow("a customer's balance in favour")
            << "/api/clientes/store" << true << "{'nombre': 'Ana Paz', 'saldo': '150.5', 'credito': ''}"
            << "/api/clientes/%1"
            << "/saldo"
            << "'150.50'";
        // An empty text for this amount is stored as zero, '0.00', and is neither refused nor kept
        // as null.
        QTest::newRow("a customer's credit left empty")
            << "/api/clientes/store" << true << "{'nombre': 'Ana Paz', 'credito': '', 'mayorista': '1'}"
            << "/api/clientes/%1"
            << "/credito"
            << "'0.00'";
        QTest::newRow("a customer's wholesale flag")
            << "/api/clientes/store" << true << "{'nombre': 'Ana Paz', 'mayorista': '1'}"
            << "/api/clientes/%1"
            << "/mayorista"
            << "true";
        // The fields both product rows share, without the braces, so each row can append its own
        // prices and flag and then close the object.
        const QString product = QStringLiteral("'nombre': 'Té frío', 'tipo': 'Estandar', 'sucursal_id': '1', "
                                               "'categoria_id': '1', 'impuesto_id': '1', 'existencias': '10'");
        // This reply nests the record under 'producto', which the test does not unwrap, so the
        // pointer has to begin with that key.
        QTest::newRow("a product's price")
            << "/api/productos/store" << true
            << "{" + product + ", 'precio': '30', 'precio_compra': '12.5', 'precio_mayorista': '28'}"
            << "/api/productos/%1"
            << "/producto/precio_compra"
            << "'12.50'";
        // The same form with one flag more: '1' from a multipart part becomes true, the
        // counterpart of the category's '0'.
        QTest::newRow("a product's flag") << "/api/productos/store" << true
                                          << "{" + product
                + ", 'precio': '30', 'precio_compra': '12', 'precio_mayorista': '28', 'publicado_catalogo': '1'}"
                                          << "/api/productos/%1"
                                          << "/producto/publicado_catalogo"
                                          << "true";
        // The category is sent as text and the unit as a number in the same body, and both must be
        // accepted. The stock '40' is shown as '40.00' under the key 'insumo'.
        QTest::newRow("a supply's stock")
            << "/api/insumos/store" << false
            << "{'nombre': 'Vasos', 'categoria_id': '1', 'unidad_id': 1, 'stock_actual': '40', 'sucursal_id': 1}"
            << "/api/insumos/%1"
            << "/insumo/stock_actual"
            << "'40.00'";
        // The minimum is sent as a plain field of the ingredient but read back from the first
        // entry of its list of branches, so the row also proves that the value was carried over to
        // the branch.
        QTest::newRow("an ingredient's minimum in its branch")
            << "/api/ingredientes/store" << true
            << "{'nombre': 'Canela', 'tipo': 'Simple', 'unidad_id': '1', 'sucursal_id': '1', 'existencias': '3', "
               "'stock_minimo': '2.5'}"
            << "/api/ingredientes/%1"
            << "/sucursales/0/stock_minimo"
            << "'2.50'";
        QTest::newRow("an employee's salary")
            << "/api/empleados/store" << true
            << "{'nombre': 'Luis', 'apellido': 'Mejía', 'identidad': '0801199900111', 'telefono': '9999-0000', "
               "'fecha_ingreso': '2026-01-05', 'fecha_nacimiento': '1999-03-02', 'direccion': 'Centro', "
               "'salario_base': '12000', 'sucursal_id': '1'}"
            << "/api/empleados/%1"
            << "/salario_base"
            << "'12000.00'";
        // The upper edge, ten digits before the point and two after, must be accepted and come
        // back to the last cent. The refusals below try an amount beyond it.
        QTest::newRow("the largest salary its column holds")
            << "/api/empleados/store" << true
            << "{'nombre': 'Luis', 'apellido': 'Mejía', 'identidad': '0801199900111', 'telefono': '9999-0000', "
               "'fecha_ingreso': '2026-01-05', 'fecha_nacimiento': '1999-03-02', 'direccion': 'Centro', "
               "'salario_base': '9999999999.99', 'sucursal_id': '1'}"
            << "/api/empleados/%1"
            << "/salario_base"
            << "'9999999999.99'";
        // The backend counts characters, not the bytes of an accented letter.
        const QString longest = QString(255, QChar(u'ñ'));
        // In UTF-8, 255 times ñ takes 510 bytes, so a limit counted in bytes would refuse this
        // name. The refusals below send 256 such letters.
        QTest::newRow("a table's name of 255 accented characters")
            << "/api/mesas/store" << true << "{'nombre': '" + longest + "', 'capacidad': '2'}"
            << "/api/mesas/%1"
            << "/nombre"
            << "'" + longest + "'";
        // The user name's limit is 100 characters, shorter than the 255 of the other names; these
        // letters take 200 bytes. The refused counterpart has 101.
        const QString longestUser = QString(100, QChar(u'é'));
        QTest::newRow("a user name of 100 accented characters")
            << "/api/users/store" << false
            << "{'name': 'Nuevo', 'email': 'nuevo@demo.hn', 'password': 'secreto1', 'username': '" + longestUser + "'}"
            << "/api/users/%1"
            << "/username"
            << "'" + longestUser + "'";
        // Both ends belong to the range: 100 is stored, as an integer and not a decimal text,
        // while 101 and -1 are refused below.
        QTest::newRow("an opportunity's probability at the top of its range")
            << "/api/oportunidades/store" << false << "{'cliente_id': 5, 'etapa': 'Propuesta', 'probabilidad': '100'}"
            << "/api/oportunidades/%1"
            << "/probabilidad"
            << "100";
        QTest::newRow("an expense's amount")
            << "/api/gastos/store" << true
            << "{'descripcion': 'Hielo', 'monto': '150', 'sucursal_id': '1', 'metodo_pago': 'Efectivo'}"
            << "/api/gastos/%1"
            << "/monto"
            << "'150.00'";
        // A quantity may have a fraction here: '1.5' is kept as '1.50', whereas a table's capacity
        // of '4.5' is refused.
        QTest::newRow("a damaged quantity")
            << "/api/damaged-stock/ingresar" << false
            << "{'item_id': '1', 'item_type': 'PRODUCTO', 'sucursal_id': '1', 'cantidad': '1.5', 'notas': 'Golpe'}"
            << "/api/damaged-stock/%1"
            << "/cantidad"
            << "'1.50'";
        // With shownAt empty, the target is read from the creation's own reply, which nests it
        // under 'meta'.
        QTest::newRow("a goal's target")
            << "/api/negocio-inteligente/metas/store" << false
            << "{'nombre': 'Vender más', 'tipo': 'ventas', 'valor_objetivo': '5000', 'valor_actual': '120.5', "
               "'fecha_inicio': '2026-01-01', 'fecha_fin': '2026-12-31'}"
            << ""
            << "/meta/valor_objetivo"
            << "'5000.00'";
    }

    // Posts the row's form, finds the new record's id in the reply, fetches that record and
    // compares a single value in it. Fetching it again shows what was stored rather than what the
    // creation chose to echo.
    void storesWhatAFormSendsInItsColumnsType()
    {
        QFETCH(QString, path);
        QFETCH(bool, multipart);
        QFETCH(QString, form);
        QFETCH(QString, shownAt);
        QFETCH(QString, pointer);
        QFETCH(QString, stored);
        const auto created = send(*client, token, path.toStdString(), J(form), multipart);
        QVERIFY(created);
        // Anything but 201 ends the row here, before the code below looks for an id that an error
        // reply would not have.
        QCOMPARE(created->status, 201);
        Json record = demohttp::body(created);
        if (!shownAt.isEmpty()) {
            // Read back as the screens read it.
            // The created record comes under its resource's key.
            Json made = record;
            // Replies differ in where they put the new record: under one of these keys or, if none
            // is there, at the top level, in which case made stays the whole reply. A resource
            // with yet another key needs it added here, or at("id") throws.
            for (const char *key : { "data", "insumo", "ingrediente" }) {
                if (record.contains(key))
                    made = record.at(key);
            }
            const QString id = QString::number(made.at("id").get<long long>());
            // The id takes the place of %1, so for an id of 7 "/api/cajas/%1" becomes
            // "/api/cajas/7".
            const auto shown = client->Get(shownAt.arg(id).toStdString(), demohttp::bearer(token));
            QVERIFY(shown && shown->status == 200);
            record = demohttp::body(shown);
        }
        // Only 'data' is unwrapped. Other wrappers stay and must be spelled out in the row's
        // pointer, which is why one reads "/saldo" and another "/producto/precio_compra".
        if (record.contains("data"))
            record = record.at("data");
        // A JSON pointer walks keys and list positions alike: "/sucursales/0/stock_minimo" takes
        // the key, then the first element, then its key.
        const Json::json_pointer at(pointer.toStdString());
        // Tested first because at() throws on a path that is not there; the failure prints the
        // whole record, so the real place of the value can be seen.
        QVERIFY2(record.contains(at), record.dump().c_str());
        // The texts of both values are compared, so the type counts as well as the figure: 27.1 as
        // a number does not pass for '27.1000'.
        QCOMPARE(compact(record.at(at)), compact(J(stored)));
    }

    void refusesWhatAColumnOrItsRulesRefuse_data()
    {
        // The resource names the backend's list of records that must be the same before and after
        // the request. The errors column holds the complete errors object, and message the one
        // sentence that sums it up.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("multipart");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("errors");
        QTest::addColumn<QString>("message");
        // Each sentence stands both in the errors object and in the message, so the rows build the
        // two from one text and cannot drift apart.
        const QString inicio = QStringLiteral("El campo fecha inicio debe ser una fecha válida.");
        const QString fin = QStringLiteral("El campo fecha fin debe ser una fecha válida.");
        // Two lines that balance, 10 against 10, so that in the rows using them the date is the
        // only thing wrong.
        const QString lines = QStringLiteral("'detalles': [{'cuenta_contable_id': 2, 'debe': 10.0, 'haber': 0.0}, "
                                             "{'cuenta_contable_id': 3, 'debe': 0.0, 'haber': 10.0}]");
        QTest::newRow("a capacity of letters")
            << "/api/mesas/store" << true << "{'nombre': 'Mesa X', 'capacidad': 'abc'}"
            << "mesas"
            << "{'capacidad': ['El campo capacidad debe ser un número entero.']}"
            << "El campo capacidad debe ser un número entero.";
        // A fraction is refused, not cut down to 4. The sentence is the same as for letters.
        QTest::newRow("a capacity with a fraction")
            << "/api/mesas/store" << true << "{'nombre': 'Mesa X', 'capacidad': '4.5'}"
            << "mesas"
            << "{'capacidad': ['El campo capacidad debe ser un número entero.']}"
            << "El campo capacidad debe ser un número entero.";
        // A field that is absent gets a sentence of its own, 'es obligatorio', and not the one for
        // a wrong type.
        QTest::newRow("a table without a capacity") << "/api/mesas/store" << true << "{'nombre': 'Barra'}"
                                                    << "mesas"
                                                    << "{'capacidad': ['El campo capacidad es obligatorio.']}"
                                                    << "El campo capacidad es obligatorio.";
        // The 17th of December exists, so it is the way of writing it that is refused: days are
        // expected as year-month-day.
        QTest::newRow("a period's first day written day first")
            << "/api/periodos-contables/store" << false
            << "{'fecha_inicio': '17/12/2026', 'fecha_fin': '2026-12-31', 'estado': 'Abierto'}"
            << "periodos-contables"
            << "{'fecha_inicio': ['" + inicio + "']}" << inicio;
        // Here the form is right and the calendar is not: February has no 31st. The day must be
        // refused, not rolled over into March.
        QTest::newRow("a day that no month has")
            << "/api/periodos-contables/store" << false
            << "{'fecha_inicio': '2026-02-31', 'fecha_fin': '2026-12-31', 'estado': 'Abierto'}"
            << "periodos-contables"
            << "{'fecha_inicio': ['" + inicio + "']}" << inicio;
        // With several errors the message quotes the first and counts the rest: two errors give
        // the first sentence followed by "(y 1 error más)".
        QTest::newRow("both days wrong: the message counts the other")
            << "/api/periodos-contables/store" << false
            << "{'fecha_inicio': '31/02/2026', 'fecha_fin': '17/12/2026', 'estado': 'Abierto'}"
            << "periodos-contables"
            << "{'fecha_inicio': ['" + inicio + "'], 'fecha_fin': ['" + fin + "']}" << inicio + " (y 1 error más)";
        // The first day is valid and the last is not. Since the records are compared afterwards,
        // the valid half of the update must not have been stored either.
        QTest::newRow("a period's update") << "/api/periodos-contables/update/1" << false
                                           << "{'fecha_inicio': '2024-01-01', 'fecha_fin': '31/12/2024'}"
                                           << "periodos-contables"
                                           << "{'fecha_fin': ['" + fin + "']}" << fin;
        // The empty description must not add a second error, because the errors object is compared
        // in full.
        QTest::newRow("a journal entry's day")
            << "/api/asientos/store" << false
            << "{'fecha': '17/12/2026', 'descripcion': '', 'tipo': 'Manual', " + lines + "}"
            << "asientos"
            << "{'fecha': ['El campo fecha debe ser una fecha válida.']}"
            << "El campo fecha debe ser una fecha válida.";
        QTest::newRow("a journal entry's update")
            << "/api/asientos/update/1" << false << "{'fecha': '31/02/2026', 'tipo': 'Manual', " + lines + "}"
            << "asientos"
            << "{'fecha': ['El campo fecha debe ser una fecha válida.']}"
            << "El campo fecha debe ser una fecha válida.";
        // An error inside a list is keyed by the path to it, with positions counted from zero:
        // 'detalles.0.debe' is the debit of the first line. The comma in '1,5' is not read as a
        // decimal point.
        QTest::newRow("a line's amount with a decimal comma")
            << "/api/asientos/store" << false
            << "{'fecha': '2026-12-17', 'tipo': 'Manual', 'detalles': ["
               "{'cuenta_contable_id': 2, 'debe': '1,5', 'haber': 0}, {'cuenta_contable_id': 3, 'debe': 0, "
               "'haber': 1.5}]}"
            << "asientos"
            << "{'detalles.0.debe': ['El campo detalles.0.debe debe ser un número.']}"
            << "El campo detalles.0.debe debe ser un número.";
        // The key keeps its underscore, but the sentence shows it as a space: 'tasa_cambio' is
        // worded as "tasa cambio".
        QTest::newRow("a rate of letters")
            << "/api/monedas/store" << false << "{'nombre': 'Euro', 'codigo': 'EUR', 'tasa_cambio': 'abc'}"
            << "monedas"
            << "{'tasa_cambio': ['El campo tasa cambio debe ser un número.']}"
            << "El campo tasa cambio debe ser un número.";
        // A flag may come as '0' or '1', as the rows above show, but the word 'si' is refused
        // instead of being taken for true.
        QTest::newRow("a flag that is a word")
            << "/api/categorias/store" << true << "{'nombre': 'Postres', 'publicado_catalogo': 'si'}"
            << "categorias"
            << "{'publicado_catalogo': ['El campo publicado catalogo debe tener un valor verdadero o falso.']}"
            << "El campo publicado catalogo debe tener un valor verdadero o falso.";
        QTest::newRow("a register's branch of letters")
            << "/api/cajas/store" << true << "{'nombre': 'Caja 9', 'sucursal_id': 'abc'}"
            << "cajas"
            << "{'sucursal_id': ['El campo sucursal id debe ser un número entero.']}"
            << "El campo sucursal id debe ser un número entero.";
        QTest::newRow("a customer's balance of letters")
            << "/api/clientes/store" << true << "{'nombre': 'Ana Paz', 'saldo': 'abc'}"
            << "clientes"
            << "{'saldo': ['El campo saldo debe ser un número.']}"
            << "El campo saldo debe ser un número.";
        // Updates have to check types like creations do. Customer 1 must stay as it was, valid
        // name included.
        QTest::newRow("a customer's update with a flag that is a word")
            << "/api/clientes/update/1" << true << "{'nombre': 'Ana Paz', 'mayorista': 'quizás'}"
            << "clientes"
            << "{'mayorista': ['El campo mayorista debe tener un valor verdadero o falso.']}"
            << "El campo mayorista debe tener un valor verdadero o falso.";
        QTest::newRow("a product's commission with a decimal comma")
            << "/api/productos/update/1" << true << "{'nombre': 'Café', 'tipo': 'Estandar', 'comision': '1,5'}"
            << "productos"
            << "{'comision': ['El campo comision debe ser un número.']}"
            << "El campo comision debe ser un número.";
        QTest::newRow("a supply's stock of letters")
            << "/api/insumos/store" << false
            << "{'nombre': 'Vasos', 'categoria_id': 1, 'unidad_id': 1, 'stock_actual': 'muchos'}"
            << "insumos"
            << "{'stock_actual': ['El campo stock actual debe ser un número.']}"
            << "El campo stock actual debe ser un número.";
        // The error is keyed by the field as the form sent it, 'stock_minimo', although the value
        // is read back from the ingredient's branch.
        QTest::newRow("an ingredient's minimum of letters")
            << "/api/ingredientes/store" << true
            << "{'nombre': 'Canela', 'tipo': 'Simple', 'unidad_id': '1', 'sucursal_id': '1', 'stock_minimo': 'poco'}"
            << "ingredientes"
            << "{'stock_minimo': ['El campo stock minimo debe ser un número.']}"
            << "El campo stock minimo debe ser un número.";
        QTest::newRow("an employee's start written day first")
            << "/api/empleados/store" << true
            << "{'nombre': 'Luis', 'apellido': 'Mejía', 'identidad': '0801199900111', 'telefono': '9999-0000', "
               "'fecha_ingreso': '17/12/2026', 'fecha_nacimiento': '1999-03-02', 'direccion': 'Centro', "
               "'salario_base': '12000', 'sucursal_id': '1'}"
            << "empleados"
            << "{'fecha_ingreso': ['El campo fecha ingreso debe ser una fecha válida.']}"
            << "El campo fecha ingreso debe ser una fecha válida.";
        // The goals' list of records is looked up by a name with a slash in it, unlike the single
        // words of the other resources.
        QTest::newRow("a goal's target of letters")
            << "/api/negocio-inteligente/metas/store" << false
            << "{'nombre': 'Vender más', 'tipo': 'ventas', 'valor_objetivo': 'mil', 'fecha_inicio': '2026-01-01', "
               "'fecha_fin': '2026-12-31'}"
            << "negocio-inteligente/metas"
            << "{'valor_objetivo': ['El campo valor objetivo debe ser un número.']}"
            << "El campo valor objetivo debe ser un número.";
        // The start and the target are valid, so the only error must be the end, the 31st of
        // February.
        QTest::newRow("a goal's end that no month has")
            << "/api/negocio-inteligente/metas/store" << false
            << "{'nombre': 'Vender más', 'tipo': 'ventas', 'valor_objetivo': '5000', 'fecha_inicio': '2026-01-01', "
               "'fecha_fin': '2026-02-31'}"
            << "negocio-inteligente/metas"
            << "{'fecha_fin': ['El campo fecha fin debe ser una fecha válida.']}"
            << "El campo fecha fin debe ser una fecha válida.";

        // What the backend's rules refuse beyond the column's type: a text
        // longer than its VARCHAR, a name another record has, a figure out
        // of its range or beyond the digits its column holds.
        const QString tooLong = QString(256, QLatin1Char('M'));
        // Shared by the rows that go one character past the limit of 255.
        const QString longName = QStringLiteral("El campo nombre no debe ser mayor que 255 caracteres.");
        // For a name that another record holds. Rows send it in another case and with blanks
        // around it, as in ' cajero ', and still expect this refusal.
        const QString taken = QStringLiteral("El campo nombre ya ha sido tomado.");
        // The %1 stands without quotes, so the quantity put there is a JSON number: arg(0) gives
        // 'cantidad': 0 and arg(-3) gives 'cantidad': -3.
        const QString quoteLine = QStringLiteral("{'producto_id': 1, 'cantidad': %1, 'precio': 25}");
        // Here %1 stands inside quotes, so the salary arrives as text, the way a form sends it.
        // The other fields are filled in properly to leave the salary as the sole error.
        const QString employee = QStringLiteral(
            "{'nombre': 'Luis', 'apellido': 'Mejía', 'identidad': '0801199900112', 'telefono': '9999-0000', "
            "'fecha_ingreso': '2026-01-05', 'fecha_nacimiento': '1999-03-02', 'direccion': 'Centro', "
            "'salario_base': '%1', 'sucursal_id': '1'}");
        // Each entry breaks one rule for one field, so a key and a sentence are enough to build
        // its errors object. Many sit just past an edge: 256 characters against 255, 101 against
        // 100, a probability of 101 or -1 against 0 to 100. A case with two errors does not fit
        // this shape and gets its own row below the loop.
        const struct {
            const char *row, *path;
            bool multipart;
            // A QString, because many forms are put together from the long texts and the templates
            // above.
            QString form;
            // The key is the literal name in the errors object. 'detalles.1.cantidad' is one flat
            // key with dots in it, pointing at the second line, and not a path through nested
            // objects.
            const char *resource, *key;
            QString message;
        } rules[] = {
            { "a table's name of 256 characters", "/api/mesas/store", true,
                "{'nombre': '" + tooLong + "', 'capacidad': '4'}", "mesas", "nombre", longName },
            { "a table's name of 256 characters in an update", "/api/mesas/update/1", true,
                "{'nombre': '" + QString(256, QChar(u'ñ')) + "'}", "mesas", "nombre", longName },
            { "a role's name of 256 characters", "/api/rol-permisos/roles/store", false,
                "{'nombre': '" + tooLong + "', 'descripcion': ''}", "roles", "nombre", longName },
            { "a second Admin role", "/api/rol-permisos/roles/store", false,
                "{'nombre': 'Admin', 'descripcion': 'Otro'}", "roles", "nombre", taken },
            { "a role named as another in another case", "/api/rol-permisos/roles/store", false,
                "{'nombre': ' cajero '}", "roles", "nombre", taken },
            { "a role renamed as another", "/api/rol-permisos/roles/update/2", false, "{'nombre': 'Admin'}", "roles",
                "nombre", taken },
            { "a supplier's name of 256 characters", "/api/proveedores/store", true,
                "{'nombre': '" + tooLong + "', 'telefono': '2238-0000'}", "proveedores", "nombre", longName },
            { "a supplier's telephone of 256 characters", "/api/proveedores/update/1", true,
                "{'nombre': 'Café Montaña S.A.', 'telefono': '" + tooLong + "'}", "proveedores", "telefono",
                QStringLiteral("El campo telefono no debe ser mayor que 255 caracteres.") },
            { "a user's name of 256 characters", "/api/users/store", false,
                "{'name': '" + tooLong + "', 'email': 'nuevo@demo.hn', 'password': 'secreto1'}", "users", "name",
                longName },
            { "a user name of 101 characters", "/api/users/update/2", false,
                "{'name': 'Cajero', 'email': 'cajero@demo.hn', 'username': '" + QString(101, QChar(u'é')) + "'}",
                "users", "username", QStringLiteral("El campo usuario no debe ser mayor que 100 caracteres.") },
            { "a self-registered company's name of 256 characters", "/api/public/self-register", false,
                "{'company_name': '" + tooLong
                    + "', 'admin_name': 'Ana Paz', 'admin_password': 'Secreta#2026', "
                      "'terms_accepted': true}",
                "onboarding_companies", "company_name",
                QStringLiteral("El campo company name no debe ser mayor que 255 caracteres.") },
            { "a branch's name of 256 characters", "/api/sucursales/store", true,
                "{'nombre': '" + tooLong + "', 'direccion': 'Centro', 'telefono': '2222-0000'}", "sucursales", "nombre",
                longName },
            { "a category's name of 256 characters", "/api/categorias/store", true, "{'nombre': '" + tooLong + "'}",
                "categorias", "nombre", longName },
            { "a currency's code another has", "/api/monedas/store", false,
                "{'nombre': 'Dólar', 'codigo': 'usd', 'tasa_cambio': '24.5'}", "monedas", "codigo",
                QStringLiteral("El campo codigo ya ha sido tomado.") },
            { "a currency's rate of zero", "/api/monedas/update/2", false, "{'tasa_cambio': '0'}", "monedas",
                "tasa_cambio", QStringLiteral("El campo tasa cambio debe ser mayor que 0.") },
            { "an account's code another has", "/api/cuentas-contables/store", false,
                "{'codigo': '1.1', 'nombre': 'Caja', 'nivel': 2}", "cuentas-contables", "codigo",
                QStringLiteral("El campo codigo ya ha sido tomado.") },
            { "a quote dated a day no month has", "/api/cotizaciones/store", false,
                "{'cliente_id': 1, 'fecha': '2026-02-31', 'detalles': [" + quoteLine.arg(2) + "]}", "cotizaciones",
                "fecha", QStringLiteral("El campo fecha debe ser una fecha válida.") },
            { "a quote line of no quantity", "/api/cotizaciones/store", false,
                "{'cliente_id': 1, 'fecha': '2026-02-10', 'detalles': [" + quoteLine.arg(0) + "]}", "cotizaciones",
                "detalles.0.cantidad", QStringLiteral("El campo detalles.0.cantidad debe ser mayor que 0.") },
            { "a quote's update with a negative quantity", "/api/cotizaciones/update/1", false,
                "{'cliente_id': 1, 'fecha': '2026-02-10', 'detalles': [" + quoteLine.arg(1) + ", " + quoteLine.arg(-3)
                    + "]}",
                "cotizaciones", "detalles.1.cantidad",
                QStringLiteral("El campo detalles.1.cantidad debe ser mayor que 0.") },
            { "an opportunity's probability over 100", "/api/oportunidades/store", false,
                "{'cliente_id': 5, 'etapa': 'Propuesta', 'probabilidad': '101'}", "oportunidades", "probabilidad",
                QStringLiteral("El campo probabilidad debe estar entre 0 y 100.") },
            { "an opportunity's probability under 0", "/api/oportunidades/update/1", false, "{'probabilidad': -1}",
                "oportunidades", "probabilidad", QStringLiteral("El campo probabilidad debe estar entre 0 y 100.") },
            { "a tax over a hundred percent", "/api/impuestos/store", false,
                "{'nombre': 'ISV', 'porcentaje': '150', 'activo': true}", "impuestos", "porcentaje",
                QStringLiteral("El campo porcentaje debe estar entre 0 y 100.") },
            { "a salary beyond its column", "/api/empleados/store", true, employee.arg("99999999999999999999.99"),
                "empleados", "salario_base",
                QStringLiteral("El campo salario base no debe ser mayor que 9999999999.99.") },
            { "a negative salary", "/api/empleados/update/1", true, employee.arg("-1"), "empleados", "salario_base",
                QStringLiteral("El campo salario base debe ser al menos 0.") },
            { "a contract's salary beyond its column", "/api/contratos/store", false,
                "{'empleado_id': 1, 'salario': 1e20, 'fecha_inicio': '2026-01-01'}", "contratos", "salario",
                QStringLiteral("El campo salario no debe ser mayor que 9999999999.99.") },
            { "a table without seats", "/api/mesas/store", true, "{'nombre': 'Barra', 'capacidad': '0'}", "mesas",
                "capacidad", QStringLiteral("El campo capacidad debe ser al menos 1.") },
            { "an expense dated a day no month has", "/api/gastos/store", true,
                "{'descripcion': 'Hielo', 'monto': '150', 'sucursal_id': '1', 'fecha': '2026-02-30'}", "gastos",
                "fecha", QStringLiteral("El campo fecha debe ser una fecha válida.") },
            { "an order line of no quantity", "/api/pedidos/store", false,
                "{'cliente_id': 1, 'fecha': '2026-02-10', 'detalles': [{'producto_id': 1, 'cantidad': 0, "
                "'precio': 25}]}",
                "pedidos", "detalles.0.cantidad",
                QStringLiteral("El campo detalles.0.cantidad debe ser mayor que 0.") },
            { "a purchase line of a negative quantity", "/api/compras/store", false,
                "{'proveedor_id': 1, 'sucursal_id': 1, 'fecha': '2026-02-10', 'total': '10', "
                "'detalles': [{'producto_id': 1, 'cantidad': -2, 'precio': 5}]}",
                "compras", "detalles.0.cantidad",
                QStringLiteral("El campo detalles.0.cantidad debe ser mayor que 0.") },
            { "a returned line of a negative quantity", "/api/devoluciones/store", false,
                "{'cliente_id': 1, 'sucursal_id': 1, 'fecha': '2026-02-10', 'motivo': 'Dañado', "
                "'detalles': [{'producto_id': 1, 'cantidad': -5, 'monto_saldo': 0}]}",
                "devoluciones", "detalles.0.cantidad",
                QStringLiteral("El campo detalles.0.cantidad debe ser mayor que 0.") },
            { "a combo item of no quantity", "/api/combos/store", false,
                "{'name': 'Desayuno', 'discount_type': 'percentage', 'discount_value': 10, "
                "'items': [{'product_id': 1, 'quantity': 0}, {'product_id': 2, 'quantity': 1}]}",
                "combos", "items.0.quantity", QStringLiteral("El campo items.0.quantity debe ser al menos 1.") },
            { "a register opened with more than its column holds", "/api/flujo-caja/abrir", false,
                "{'caja_id': 1, 'saldo_inicial': '1e20'}", "flujo-caja", "saldo_inicial",
                QStringLiteral("El campo saldo inicial no debe ser mayor que 9999999999.99.") },
        };
        // Turns each entry into the columns of the rows above. The key 'capacidad' with its
        // sentence gives {'capacidad': ['…']}: a list holding a single sentence, which is also the
        // expected message.
        for (const auto &rule : rules)
            QTest::newRow(rule.row) << rule.path << rule.multipart << rule.form << rule.resource
                                    << "{'" + QString::fromUtf8(rule.key) + "': ['" + rule.message + "']}"
                                    << rule.message;
        // Two errors of different kinds, a date and a quantity inside a line, still make one
        // answer. The message quotes the date's and counts the other.
        QTest::newRow("a quote's day and line both wrong: the message counts the other")
            << "/api/cotizaciones/store" << false
            << "{'cliente_id': 1, 'fecha': '2026-02-31', 'detalles': [" + quoteLine.arg(0) + "]}"
            << "cotizaciones"
            << "{'fecha': ['El campo fecha debe ser una fecha válida.'], "
               "'detalles.0.cantidad': ['El campo detalles.0.cantidad debe ser mayor que 0.']}"
            << "El campo fecha debe ser una fecha válida. (y 1 error más)";
    }

    // Sends a form that must be refused and checks three things: the status and errors, the
    // summary sentence, and that the resource's records are the same as before.
    void refusesWhatAColumnOrItsRulesRefuse()
    {
        QFETCH(QString, path);
        QFETCH(bool, multipart);
        QFETCH(QString, form);
        QFETCH(QString, resource);
        QFETCH(QString, errors);
        QFETCH(QString, message);
        // Taken before the request and held as a value of its own, so what the request does to the
        // backend cannot change it.
        const Json before = backend->records(resource.toStdString());
        const auto refused = send(*client, token, path.toStdString(), J(form), multipart);
        QVERIFY(refused);
        // 422 is the status for a request that was understood but whose values are not acceptable.
        // A 400 or a 500 would fail the row.
        QCOMPARE(refused->status, 422);
        const Json answer = demohttp::body(refused);
        // The whole object is compared, so an error too many fails the row just as a missing one
        // does.
        QCOMPARE(compact(answer.at("errors")), compact(J(errors)));
        QCOMPARE(QString::fromStdString(answer.at("message").get<std::string>()), message);
        // Nothing stored, nothing changed.
        QCOMPARE(compact(backend->records(resource.toStdString())), compact(before));
    }

    // A unique value is another record's only when another record holds it:
    // an update may keep its own, in any case.
    void anUpdateKeepsItsOwnUniqueValue_data()
    {
        // No column for the expected value is needed: the form's own value under key is what must
        // be stored.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("key");
        // 'Admin' is refused above when another role takes it; here role 1 sends it back in
        // capitals. The check has to leave out the record being updated, and the new spelling
        // 'ADMIN' must be stored.
        QTest::newRow("a role") << "/api/rol-permisos/roles/update/1"
                                << "{'nombre': 'ADMIN', 'descripcion': 'Todo'}"
                                << "roles"
                                << "nombre";
        QTest::newRow("a currency") << "/api/monedas/update/2"
                                    << "{'nombre': 'Dólar estadounidense', 'codigo': 'USD'}"
                                    << "monedas"
                                    << "codigo";
        // The code '1.1' is refused above for a new account, yet account 2 may send it again along
        // with a new name.
        QTest::newRow("an account") << "/api/cuentas-contables/update/2"
                                    << "{'codigo': '1.1', 'nombre': 'Activo corriente'}"
                                    << "cuentas-contables"
                                    << "codigo";
    }

    void anUpdateKeepsItsOwnUniqueValue()
    {
        QFETCH(QString, path);
        QFETCH(QString, form);
        QFETCH(QString, resource);
        QFETCH(QString, key);
        const Json fields = J(form);
        const auto updated = send(*client, token, path.toStdString(), fields, false);
        QVERIFY(updated);
        // On failure the body is printed, since it carries the sentence that tells which field was
        // refused.
        QVERIFY2(updated->status == 200, updated->body.c_str());
        // The id is the last part of the path: "/api/monedas/update/2" gives 2. Rows must
        // therefore end their path with the number, or stoll throws.
        const long long id = std::stoll(path.section(QLatin1Char('/'), -1).toStdString());
        // Kept in a variable so that begin(), end() and the iterator found all belong to the same
        // object and remain valid below.
        const Json records = backend->records(resource.toStdString());
        // A record without an id yields null, which equals no number, so it is passed over instead
        // of making the search throw.
        const auto stored = std::find_if(
            records.begin(), records.end(), [&](const Json &r) { return r.value("id", Json()) == Json(id); });
        QVERIFY(stored != records.end());
        // Compared as sent, letter case included: accepting 'ADMIN' but keeping the old spelling
        // would fail.
        QCOMPARE(compact(stored->at(key.toStdString())), compact(fields.at(key.toStdString())));
    }

    // The demo's seeds are written loosely; the backend's tables hold them typed.
    void seedsItsRecordsInTheirColumnsTypes_data()
    {
        // These rows send nothing. Their paths name records that are there once the demo has
        // started, so they depend on the ids and values of its seeds and must change along with
        // them.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("stored");
        // The pointer starts at the top of the reply. This test does not take off 'data' as the
        // creation test does, so the wrapper is written out.
        QTest::newRow("an entry's debit") << "/api/asientos/1"
                                          << "/data/detalles/0/debe"
                                          << "'25000.00'";
        QTest::newRow("a currency's rate") << "/api/monedas/1"
                                           << "/data/tasa_cambio"
                                           << "'1.0000'";
        QTest::newRow("a tax's percentage") << "/api/impuestos/1"
                                            << "/data/porcentaje"
                                            << "'15.00'";
        // The tax shown inside a product must be typed like the tax on its own page: the same
        // '15.00' is expected in both places.
        QTest::newRow("a product's tax percentage") << "/api/productos/1"
                                                    << "/producto/impuestos/porcentaje"
                                                    << "'15.00'";
        QTest::newRow("a product's price") << "/api/productos/1"
                                           << "/producto/precio"
                                           << "'25.00'";
        QTest::newRow("a customer's balance") << "/api/clientes/1"
                                              << "/saldo"
                                              << "'0.00'";
        // This reply has no wrapper at all, and a branch is a bare integer, not a text.
        QTest::newRow("a register's branch") << "/api/cajas/1"
                                             << "/sucursal_id"
                                             << "1";
    }

    void seedsItsRecordsInTheirColumnsTypes()
    {
        QFETCH(QString, path);
        QFETCH(QString, pointer);
        QFETCH(QString, stored);
        const auto shown = client->Get(path.toStdString(), demohttp::bearer(token));
        QVERIFY(shown && shown->status == 200);
        const Json record = demohttp::body(shown);
        const Json::json_pointer at(pointer.toStdString());
        // A missing path fails with the reply printed, rather than with the exception at() would
        // throw on the next line.
        QVERIFY2(record.contains(at), record.dump().c_str());
        QCOMPARE(compact(record.at(at)), compact(J(stored)));
    }
};

#include "runner/test_registry.h"
// The class is declared in a .cpp file, so the code moc generates for its Q_OBJECT has to be
// included here, after the class it refers to.
MARVA_TEST_GUILESS_MAIN(TestDemoStoredRecords)
#include "test_demo_stored_records.moc"

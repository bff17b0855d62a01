/*
 * Reads sales records from small JSON texts and compares the result with expected text. In most of
 * the table tests the parsed JSON goes to a model's reader, a describing or writing step turns the
 * record into one line, and outcome wraps the chain so that a failure becomes text as well. The
 * rows fix where a model is strict, where it falls back to a default and where it takes a number
 * given as text. Further tests cover replies in which unreadable entries are skipped, the written
 * key order and the copying of a cart line.
 */
#include "data/app_error.h"
#include "models/cart_item.h"
#include "models/cliente.h"
#include "models/history_entry.h"
#include "models/mesa_lista.h"
#include "models/mesa_pos.h"
#include "models/pago.h"
#include "models/venta.h"
#include "models/ventas_response.h"
#include "read_outcome.h"
#include "support/json_text.h"

#include <QTest>

namespace {

// The quotes keep an empty text apart from an absent one: the first prints as "" and the second as
// none.
QString opt(const std::optional<QString> &v)
{
    return v ? QLatin1Char('"') + *v + QLatin1Char('"') : QStringLiteral("none");
}

QString opt(const std::optional<double> &v)
{
    // QString::number drops a zero fraction, so 60.0 prints as 60 and 12.5 stays 12.5. It keeps
    // six significant digits by default, which is enough for the amounts in the tables.
    return v ? QString::number(*v) : QStringLiteral("none");
}

QString when(const std::optional<QDateTime> &v)
{
    if (!v)
        return QStringLiteral("none");
    // Qt::ISODate ends a UTC time with Z but adds nothing to a local one, so the word "local"
    // makes the time zone kind visible. The format also leaves out milliseconds.
    return v->toString(Qt::ISODate) + (v->timeSpec() == Qt::LocalTime ? QStringLiteral(" local") : QString());
}

QString describeVenta(const Venta &v)
{
    // The first arg call fills %1 to %9 and the second %10 to %13, so the values must stay in the
    // order of the markers. A new field needs a marker here and a change in the expected texts.
    return QStringLiteral("id=%1 factura=%2 estado=%3 total=%4 condicion=%5 cobro=%6 saldo=%7 fecha=%8 cliente=%9 "
                          "sucursal=%10 vendedor=%11 notas=%12 updated=%13")
        .arg(QString::number(v.id), v.numeroFactura, v.estado, QString::number(v.total), opt(v.condicionPago),
            opt(v.estadoCobro), QString::number(v.saldoPendiente), when(v.fecha), opt(v.clienteNombre))
        .arg(opt(v.sucursalNombre), opt(v.vendedorNombre), opt(v.notas), when(v.updatedAt));
}

// Shares its name with the overload for a sale; the type of the argument picks the right one.
QString describeVenta(const Cliente &c)
{
    return QStringLiteral("id=%1 nombre=%2 dni=%3 puntos=%4 credito=%5 saldo=%6 tipo=%7 mayorista=%8")
        .arg(QString::number(c.id), c.nombre, opt(c.dni), opt(c.puntos), opt(c.credito), opt(c.saldo),
            opt(c.tipoCliente), c.mayorista ? QStringLiteral("si") : QStringLiteral("no"));
}

} // namespace

class TestSalesModels : public QObject {
    Q_OBJECT
private slots:
    void readsASaleRow_data();
    void readsASaleRow();
    void readsASalesPage_data();
    void readsASalesPage();
    void readsAndWritesAPayment_data();
    void readsAndWritesAPayment();
    void readsAHistoryEntry_data();
    void readsAHistoryEntry();
    void writesAHistoryEntryAsIsoText();
    void readsACustomer_data();
    void readsACustomer();
    void writesACustomerInKeyOrder();
    void skipsUnreadableCustomersOfThePointOfSale();
    void readsTheStrictTable_data();
    void readsTheStrictTable();
    void skipsUnreadableTablesOfThePointOfSale();
    void readsTheLooseTable_data();
    void readsTheLooseTable();
    void copiesACartLine();
};

void TestSalesModels::readsASaleRow_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    // The tail shared by rows whose JSON sets nothing after the total. It also records the
    // defaults: the balance is 0, while the other fields are absent.
    const QString none = QStringLiteral("condicion=none cobro=none saldo=0 fecha=none cliente=none sucursal=none "
                                        "vendedor=none notas=none updated=none");
    // The balance arrives as the text "0" and is still read as a number. The date with Z stays UTC
    // and the one without a zone becomes local time. The seller's name sits under "name", unlike
    // the "nombre" of customer and branch.
    QTest::newRow("full row")
        << R"({"id": 15, "numero_factura": "000-001-01-00000015", "estado": "Facturada", "total": 110.5,
              "condicion_pago": "Contado", "estado_cobro": "Pagada", "saldo_pendiente": "0", "fecha": "2024-03-05T14:30:00Z",
              "cliente": {"nombre": "Ana"}, "sucursal": {"nombre": "Centro"}, "vendedor": {"name": "Luis"},
              "notas": "sin cebolla", "updated_at": "2024-03-05 08:30:00"})"
        << "id=15 factura=000-001-01-00000015 estado=Facturada total=110.5 condicion=\"Contado\" cobro=\"Pagada\" "
           "saldo=0 fecha=2024-03-05T14:30:00Z cliente=\"Ana\" sucursal=\"Centro\" vendedor=\"Luis\" "
           "notas=\"sin cebolla\" updated=2024-03-05T08:30:00 local";
    QTest::newRow("id as text") << R"({"id": "15"})"
                                << "id=15 factura= estado= total=0 " + none;
    // A real is not taken as an id even when it is whole: 12.0 gives the default 0, without a
    // failure.
    QTest::newRow("id as a real") << R"({"id": 12.0})"
                                  << "id=0 factura= estado= total=0 " + none;
    // A word in an amount falls back to 0, while a numeric text with spaces around it is still
    // read: " 12.5 " gives 12.5.
    QTest::newRow("total not a number")
        << R"({"total": "mucho", "saldo_pendiente": " 12.5 "})"
        << "id=0 factura= estado= total=0 condicion=none cobro=none saldo=12.5 fecha=none "
           "cliente=none sucursal=none vendedor=none notas=none updated=none";
    // A boolean is not converted to 1; the total keeps its default of 0.
    QTest::newRow("total a boolean") << R"({"total": true})"
                                     << "id=0 factura= estado= total=0 " + none;
    // Unreadable dates of a sale are simply absent, whether the value is a word or a number.
    // HistoryEntry is stricter and fails on its date.
    QTest::newRow("date not a date") << R"({"fecha": "ayer", "updated_at": 5})"
                                     << "id=0 factura= estado= total=0 " + none;
    // The payment condition accepts a number and keeps it as the text "30". The invoice number
    // below refuses the same kind of value.
    QTest::newRow("condition as a number")
        << R"({"condicion_pago": 30})"
        << "id=0 factura= estado= total=0 condicion=\"30\" cobro=none saldo=0 "
           "fecha=none cliente=none sucursal=none vendedor=none notas=none updated=none";
    // An object without a name is no failure and leaves the customer's name absent; the next
    // customer case shows that a non-object is one.
    QTest::newRow("customer without a name") << R"({"cliente": {}})"
                                             << "id=0 factura= estado= total=0 " + none;
    QTest::newRow("invoice number not a text") << R"({"numero_factura": 15})"
                                               << "TypeFailure: Venta.numero_factura: expected a string, got number";
    QTest::newRow("customer not an object") << R"({"cliente": "Ana"})"
                                            << "TypeFailure: Venta.cliente: expected an object, got string";
    // The failure text gives the whole path to the nested key, so the faulty value can be found
    // inside the sale.
    QTest::newRow("seller name not a text") << R"({"vendedor": {"name": ["Luis"]}})"
                                            << "TypeFailure: Venta.vendedor.name: expected a string, got array";
    // The notes may be missing, but when present they must be a text; optional does not mean
    // lenient here.
    QTest::newRow("notes not a text") << R"({"notas": 3})"
                                      << "TypeFailure: Venta.notas: expected a string, got number";
    QTest::newRow("not an object") << R"([])"
                                   << "TypeFailure: Venta: expected an object, got array";
}

void TestSalesModels::readsASaleRow()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    // Reading and describing both run inside the lambda, so a failure raised by Venta::fromJson
    // reaches outcome and is compared as text.
    QCOMPARE(outcome([&] { return describeVenta(Venta::fromJson(j(json))); }), expected);
}

void TestSalesModels::readsASalesPage_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    // The rows of a page follow the rules of a single sale, so the id "2" is accepted, while the
    // numbers in meta must be real integers.
    QTest::newRow("page")
        << R"({"data": [{"id": 1}, {"id": "2"}], "meta": {"current_page": 3, "last_page": 7, "total": 130}})"
        << "ids=1,2 page=3/7 total=130";
    // Keys the page does not use, such as "links", do no harm.
    QTest::newRow("empty page")
        << R"({"data": [], "meta": {"current_page": 1, "last_page": 1, "total": 0}, "links": {}})"
        << "ids= page=1/1 total=0";
    QTest::newRow("total as text") << R"({"data": [], "meta": {"current_page": 1, "last_page": 1, "total": "3"}})"
                                   << "TypeFailure: VentasResponse.meta.total: expected an integer, got string";
    // The number 1.0 counts as a real, not an integer, so it is refused although its value is
    // whole.
    QTest::newRow("page as a real") << R"({"data": [], "meta": {"current_page": 1.0, "last_page": 1, "total": 0}})"
                                    << "TypeFailure: VentasResponse.meta.current_page: expected an integer, got number";
    // The paging numbers are looked for inside meta only; the same keys at the top level do not
    // replace it.
    QTest::newRow("no meta") << R"({"data": [], "current_page": 1, "last_page": 1, "total": 0})"
                             << "TypeFailure: VentasResponse.meta: expected an object, got null";
    // The empty meta would fail too, so this row also fixes the order of the checks: data is
    // reported first.
    QTest::newRow("data not a list") << R"({"data": {}, "meta": {}})"
                                     << "TypeFailure: VentasResponse.data: expected a list, got object";
    // One unreadable row fails the whole page. The point-of-sale lists further down skip such
    // entries instead.
    QTest::newRow("row not an object") << R"({"data": [7], "meta": {"current_page": 1, "last_page": 1, "total": 1}})"
                                       << "TypeFailure: Venta: expected an object, got number";
}

void TestSalesModels::readsASalesPage()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    QCOMPARE(outcome([&] {
        const VentasResponse page = VentasResponse::fromJson(j(json));
        QStringList ids;
        for (const Venta &v : page.ventas)
            ids << QString::number(v.id);
        // Chained arg calls search the text already built for the next marker. The joined ids hold
        // only digits, commas and possibly a minus sign, so they cannot add a marker of their own.
        return QStringLiteral("ids=%1 page=%2/%3 total=%4")
            .arg(ids.join(QLatin1Char(',')))
            .arg(page.currentPage)
            .arg(page.lastPage)
            .arg(page.total);
    }),
        expected);
}

void TestSalesModels::readsAndWritesAPayment_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("written");
    // Amounts are held as reals, so the integer 100 is written as 100.0. The reference and receipt
    // are written as null when absent, but the points key is left out altogether.
    QTest::newRow("cash")
        << R"({"metodo": "Efectivo", "monto": 100, "monto_entregado": 200})"
        << R"({"metodo":"Efectivo","monto":100.0,"monto_entregado":200.0,"referencia":null,"recibo":null})";
    // A missing amount handed over becomes 0.0, not null.
    QTest::newRow("without amount handed over") << R"({"metodo": "Tarjeta", "monto": 45.5, "referencia": "AUTH-1"})"
                                                << R"({"metodo":"Tarjeta","monto":45.5,"monto_entregado":0.0,)"
                                                   R"("referencia":"AUTH-1","recibo":null})";
    // With points present their key appears, between the amount handed over and the reference.
    QTest::newRow("points") << R"({"metodo": "Puntos", "monto": 10.0, "puntos": 20, "recibo": "recibos/r1.png"})"
                            << R"({"metodo":"Puntos","monto":10.0,"monto_entregado":0.0,"puntos":20.0,)"
                               R"("referencia":null,"recibo":"recibos/r1.png"})";
    // A numeric text is refused for a payment amount, although the balance of a sale accepts one.
    QTest::newRow("amount as text") << R"({"metodo": "Efectivo", "monto": "10"})"
                                    << "TypeFailure: Pago.monto: expected a number, got string";
    // A missing key is reported as null, so the failure text does not tell it from an explicit
    // null.
    QTest::newRow("no method") << R"({"monto": 10})"
                               << "TypeFailure: Pago.metodo: expected a string, got null";
    QTest::newRow("no amount") << R"({"metodo": "Efectivo"})"
                               << "TypeFailure: Pago.monto: expected a number, got null";
    QTest::newRow("points as text") << R"({"metodo": "Puntos", "monto": 1, "puntos": "2"})"
                                    << "TypeFailure: Pago.puntos: expected a number, got string";
    QTest::newRow("reference a number") << R"({"metodo": "Tarjeta", "monto": 1, "referencia": 5})"
                                        << "TypeFailure: Pago.referencia: expected a string, got number";
}

void TestSalesModels::readsAndWritesAPayment()
{
    QFETCH(QString, json);
    QFETCH(QString, written);
    // Each accepted row is read and written back at once. The comparison is of exact text, so it
    // also fixes the key order and the way numbers are printed.
    QCOMPARE(outcome([&] { return compact(Pago::fromJson(j(json)).toJson()); }), written);
}

void TestSalesModels::readsAHistoryEntry_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    // The numeric id 3 becomes a text, and the changes are kept as JSON. The zero fraction of the
    // seconds is missing from the result because when prints none.
    QTest::newRow("entry") << R"({"id": 3, "cambios_hechos": {"saldo": [0, 60]}, "modificado_por": "Ana",
                                  "modificado_por_email": "ana@demo.test", "creado_en": "2024-03-05T14:30:00.000000Z"})"
                           << R"(3 {"saldo":[0,60]} Ana "ana@demo.test" 2024-03-05T14:30:00Z)";
    // Missing changes read as {} and a missing author as an empty text, which is why two spaces
    // stand between {} and none. The missing e-mail address stays absent.
    QTest::newRow("without changes") << R"({"id": "a1", "creado_en": "2024-03-05 08:00:00"})"
                                     << "a1 {}  none 2024-03-05T08:00:00 local";
    // The date is readable here, so that the changes are the only thing that can fail.
    QTest::newRow("changes not an object") << R"({"cambios_hechos": [1], "creado_en": "2024-03-05"})"
                                           << "TypeFailure: HistoryEntry.cambios_hechos: expected an object, got array";
    // The date is the one required field among these rows: the entry above without changes, author
    // or address is accepted.
    QTest::newRow("without a date") << R"({"id": 1})"
                                    << "TypeFailure: HistoryEntry.creado_en: expected a string, got null";
    QTest::newRow("date a number") << R"({"creado_en": 1709650000})"
                                   << "TypeFailure: HistoryEntry.creado_en: expected a string, got number";
    // A text in the wrong form is a FormatFailure that repeats the input, while a value of the
    // wrong JSON type is a TypeFailure.
    QTest::newRow("unreadable date") << R"({"creado_en": "05/03/2024"})"
                                     << "FormatFailure: Invalid date format: 05/03/2024";
}

void TestSalesModels::readsAHistoryEntry()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    QCOMPARE(outcome([&] {
        const HistoryEntry e = HistoryEntry::fromJson(j(json));
        return QStringList { e.id, compact(e.cambiosHechos), e.modificadoPor, opt(e.modificadoPorEmail),
            when(e.creadoEn) }
            .join(QLatin1Char(' '));
    }),
        expected);
}

void TestSalesModels::writesAHistoryEntryAsIsoText()
{
    // The offset is resolved to UTC: 08:30 at -06:00 is written as 14:30 with Z. Milliseconds are
    // written even when they are zero, and the id leaves as text.
    const HistoryEntry utc = HistoryEntry::fromJson(j(R"({"id": 3, "creado_en": "2024-03-05T08:30:00-06:00"})"));
    QCOMPARE(compact(utc.toJson()),
        QStringLiteral(R"({"id":"3","cambios_hechos":{},"modificado_por":"","modificado_por_email":null,)"
                       R"("creado_en":"2024-03-05T14:30:00.000Z"})"));
    // A time without a zone is written back without one, so the result does not depend on the zone
    // of the machine. The fraction .25 is padded to .250.
    const HistoryEntry local = HistoryEntry::fromJson(j(R"({"creado_en": "2024-03-05T08:30:00.25"})"));
    QCOMPARE(compact(local.toJson()["creado_en"]), QStringLiteral(R"("2024-03-05T08:30:00.250")"));
}

void TestSalesModels::readsACustomer_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    // Supplies the start that the accepted rows share, so each of them spells out only the fields
    // from puntos onwards.
    const auto row
        = [](const char *tail) { return QStringLiteral("id=5 nombre=Ana dni=none ") + QString::fromUtf8(tail); };
    // Spaces around the text are ignored before it is compared.
    QTest::newRow("wholesale SI with spaces") << R"({"id": 5, "nombre": "Ana", "mayorista": " SI "})"
                                              << row("puntos=none credito=none saldo=none tipo=none mayorista=si");
    // Being other than zero is not enough: 2 does not make a wholesale customer.
    QTest::newRow("wholesale 2") << R"({"id": 5, "nombre": "Ana", "mayorista": 2})"
                                 << row("puntos=none credito=none saldo=none tipo=none mayorista=no");
    QTest::newRow("wholesale 1") << R"({"id": "5", "nombre": "Ana", "mayorista": 1})"
                                 << row("puntos=none credito=none saldo=none tipo=none mayorista=si");
    // The integer 1 counts as yes but the real 1.0 does not, so the JSON number type matters and
    // not just the value.
    QTest::newRow("wholesale 1.0") << R"({"id": 5, "nombre": "Ana", "mayorista": 1.0})"
                                   << row("puntos=none credito=none saldo=none tipo=none mayorista=no");
    QTest::newRow("wholesale true") << R"({"id": 5, "nombre": "Ana", "mayorista": true})"
                                    << row("puntos=none credito=none saldo=none tipo=none mayorista=si");
    // An empty text means no credit, not a credit of 0. The balance shows the other side: a real 0
    // is kept as a value.
    QTest::newRow("empty credit") << R"({"id": 5, "nombre": "Ana", "credito": "", "puntos": "12.5", "saldo": 0})"
                                  << row("puntos=12.5 credito=none saldo=0 tipo=none mayorista=no");
    // The optional amounts never fail the customer here; a word or a list just leaves them absent.
    QTest::newRow("credit not a number") << R"({"id": 5, "nombre": "Ana", "credito": "mil", "saldo": [1]})"
                                         << row("puntos=none credito=none saldo=none tipo=none mayorista=no");
    QTest::newRow("texts") << R"({"id": 5, "nombre": "Ana", "tipo_cliente": "Empresa", "dni": null})"
                           << row("puntos=none credito=none saldo=none tipo=\"Empresa\" mayorista=no");
    // A customer needs an id, where a sale without one falls back to 0.
    QTest::newRow("without id") << R"({"nombre": "Ana"})"
                                << "FormatFailure: Cliente: \"id\" is not a whole number: null";
    QTest::newRow("id not a number") << R"({"id": "x5", "nombre": "Ana"})"
                                     << "FormatFailure: Cliente: \"id\" is not a whole number: x5";
    // The refused value is repeated as it was given, so 5.0 keeps its fraction in the message.
    QTest::newRow("id a real") << R"({"id": 5.0, "nombre": "Ana"})"
                               << "FormatFailure: Cliente: \"id\" is not a whole number: 5.0";
    QTest::newRow("without name") << R"({"id": 5})"
                                  << "TypeFailure: Cliente.nombre: expected a string, got null";
    // The document must be a text if it is given; the null in the row "texts" was accepted as
    // absent.
    QTest::newRow("document a number") << R"({"id": 5, "nombre": "Ana", "dni": 801})"
                                       << "TypeFailure: Cliente.dni: expected a string, got number";
}

void TestSalesModels::readsACustomer()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    QCOMPARE(outcome([&] { return describeVenta(Cliente::fromJson(j(json))); }), expected);
}

void TestSalesModels::writesACustomerInKeyOrder()
{
    // The input keys are shuffled on purpose, since the output order must come from the writer.
    // The conversions show as well: "60" becomes 60.0, "1" becomes true, and absent fields are
    // written as null.
    const Cliente c = Cliente::fromJson(
        j(R"({"mayorista": "1", "saldo": "60", "rtn": "0801", "nombre": "Distribuidora", "id": 7, "puntos": 3})"));
    QCOMPARE(compact(c.toJson()),
        QStringLiteral(R"({"id":7,"nombre":"Distribuidora","dni":null,"tipo_dni":null,"email":null,"telefono":null,)"
                       R"("rtn":"0801","puntos":3.0,"credito":null,"saldo":60.0,"foto":null,"tipo_cliente":null,)"
                       R"("mayorista":true})"));
}

void TestSalesModels::skipsUnreadableCustomersOfThePointOfSale()
{
    // The null id, the bare 5 and the name given as a list each drop their own entry. The id "3"
    // is readable as text, so Luis stays.
    const auto customers = Cliente::fromPosReply(
        j(R"({"clientes": [{"id": 1, "nombre": "Consumidor Final"}, {"id": null, "nombre": "Roto"}, 5,
              {"id": "3", "nombre": "Luis"}, {"id": 4, "nombre": ["x"]}]})"));
    QVERIFY(customers.has_value());
    QStringList names;
    for (const Cliente &c : *customers)
        names << c.nombre;
    QCOMPARE(names, QStringList({ "Consumidor Final", "Luis" }));
    // A reply without a usable list gives no value at all, which callers can tell from the empty
    // list checked last.
    QVERIFY(!Cliente::fromPosReply(j(R"({"clientes": {"id": 1}})")).has_value());
    QVERIFY(!Cliente::fromPosReply(j(R"({})")).has_value());
    QVERIFY(Cliente::fromPosReply(j(R"({"clientes": []})"))->isEmpty());
}

void TestSalesModels::readsTheStrictTable_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    // The absent comments are written as null, and id, capacity and branch stay integers without a
    // decimal part.
    QTest::newRow("table")
        << R"({"id": 1, "nombre": "Mesa 1", "capacidad": 4, "estado": "Libre", "sucursal_id": 2})"
        << R"({"id":1,"nombre":"Mesa 1","capacidad":4,"estado":"Libre","comentarios":null,"sucursal_id":2})";
    QTest::newRow("with comments")
        << R"({"id": 1, "nombre": "T", "capacidad": 8, "estado": "Reservada", "comentarios": "7 PM", "sucursal_id": 1})"
        << R"({"id":1,"nombre":"T","capacidad":8,"estado":"Reservada","comentarios":"7 PM","sucursal_id":1})";
    // This Mesa takes no number from a text; the one in mesa_lista reads the same id "7" as 7.
    QTest::newRow("id as text") << R"({"id": "7", "nombre": "T", "capacidad": 4, "estado": "Libre", "sucursal_id": 1})"
                                << "TypeFailure: Mesa.id: expected an integer, got string";
    QTest::newRow("capacity a real")
        << R"({"id": 7, "nombre": "T", "capacidad": 4.0, "estado": "Libre", "sucursal_id": 1})"
        << "TypeFailure: Mesa.capacidad: expected an integer, got number";
    // The branch is required here, while the comments may be left out.
    QTest::newRow("without a branch") << R"({"id": 7, "nombre": "T", "capacidad": 4, "estado": "Libre"})"
                                      << "TypeFailure: Mesa.sucursal_id: expected an integer, got null";
    QTest::newRow("comments a number")
        << R"({"id": 7, "nombre": "T", "capacidad": 4, "estado": "Libre", "comentarios": 1, "sucursal_id": 1})"
        << "TypeFailure: Mesa.comentarios: expected a string, got number";
}

void TestSalesModels::readsTheStrictTable()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    // Two types are called Mesa, so the namespace decides which rules apply: mesa_pos is strict
    // and mesa_lista is loose.
    QCOMPARE(outcome([&] { return compact(mesa_pos::Mesa::fromJson(j(json)).toJson()); }), expected);
}

void TestSalesModels::skipsUnreadableTablesOfThePointOfSale()
{
    // The second table has a text as its id, which the strict reader refuses. It is left out and
    // Terraza moves up to index 1.
    const auto tables = mesa_pos::Mesa::fromPosReply(j(R"({"data": [
        {"id": 1, "nombre": "Mesa 1", "capacidad": 4, "estado": "Libre", "sucursal_id": 1},
        {"id": "2", "nombre": "Mesa 2", "capacidad": 4, "estado": "Libre", "sucursal_id": 1},
        {"id": 3, "nombre": "Terraza", "capacidad": 8, "estado": "Ocupada", "sucursal_id": 1}]})"));
    QCOMPARE(tables.size(), 2);
    QCOMPARE(tables[1].nombre, QStringLiteral("Terraza"));
    // A reply of the wrong shape gives an empty list, so unlike Cliente::fromPosReply this reader
    // does not tell it from a reply without tables.
    QVERIFY(mesa_pos::Mesa::fromPosReply(j(R"({"data": {}})")).isEmpty());
    QVERIFY(mesa_pos::Mesa::fromPosReply(j(R"([])")).isEmpty());
}

void TestSalesModels::readsTheLooseTable_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("text");
    // Every key is written, with null for the missing ones, while the printed text shows only four
    // of the fields.
    QTest::newRow("id as text") << R"({"id": "7", "nombre": "Terraza", "capacidad": 8, "estado": "Libre"})"
                                << R"({"id":7,"nombre":"Terraza","capacidad":8,"estado":"Libre","comentarios":null,)"
                                   R"("sucursal_id":null,"venta_abierta":null})"
                                << "Mesa(id: 7, nombre: Terraza, capacidad: 8, estado: Libre)";
    // A capacity that is not a number becomes null and leaves the rest of the table readable. The
    // branch "1" is converted to 1.
    QTest::newRow("capacity a word") << R"({"id": 2, "nombre": "B", "capacidad": "cuatro", "sucursal_id": "1"})"
                                     << R"({"id":2,"nombre":"B","capacidad":null,"estado":null,"comentarios":null,)"
                                        R"("sucursal_id":1,"venta_abierta":null})"
                                     << "Mesa(id: 2, nombre: B, capacidad: null, estado: null)";
    // A false stands for no open sale and is written as null. A missing name becomes an empty
    // text, where a missing id stays null.
    QTest::newRow("open sale false") << R"({"venta_abierta": false})"
                                     << R"({"id":null,"nombre":"","capacidad":null,"estado":null,"comentarios":null,)"
                                        R"("sucursal_id":null,"venta_abierta":null})"
                                     << "Mesa(id: null, nombre: , capacidad: null, estado: null)";
    // Numbers in the two text fields are turned into text, 5 into "5" and 3 into "3". The open
    // sale is carried through with its content unchanged.
    QTest::newRow("open sale") << R"({"id": 1, "nombre": 5, "comentarios": 3, "venta_abierta": {"id": 9, "total": 80}})"
                               << R"({"id":1,"nombre":"5","capacidad":null,"estado":null,"comentarios":"3",)"
                                  R"("sucursal_id":null,"venta_abierta":{"id":9,"total":80}})"
                               << "Mesa(id: 1, nombre: 5, capacidad: null, estado: null)";
}

void TestSalesModels::readsTheLooseTable()
{
    QFETCH(QString, json);
    QFETCH(QString, map);
    QFETCH(QString, text);
    const mesa_lista::Mesa mesa = mesa_lista::Mesa::fromMap(j(json));
    // toMap gives a JSON value that still has to be printed, while toJson returns finished text.
    // Both are held to the same expected column, so they cannot drift apart.
    QCOMPARE(compact(mesa.toMap()), map);
    QCOMPARE(mesa.toJson(), map);
    QCOMPARE(mesa.toString(), text);
}

void TestSalesModels::copiesACartLine()
{
    CartItem line;
    line.producto = Producto::fromJson(j(R"({"id": 3, "nombre": "Jugo", "precio": 35})"));
    line.cantidad = 2;
    line.precio = 35;
    // The arguments stand for quantity, price and the manual price flag, in that order. The
    // nullopt keeps the quantity of 2 while the price changes from 35 to 30.
    const CartItem priced = line.copyWith(std::nullopt, 30.0, true);
    QCOMPARE(priced.producto.id, qint64(3));
    QCOMPARE(priced.cantidad, 2);
    QCOMPARE(priced.precio, 30.0);
    QVERIFY(priced.precioManual);
    // Arguments left out keep their values too, so changing only the quantity must not lose the
    // manual price of 30 or its flag.
    const CartItem more = priced.copyWith(5);
    QCOMPARE(more.cantidad, 5);
    QCOMPARE(more.precio, 30.0);
    QVERIFY(more.precioManual);
    // copyWith works on a copy, so the first line still has its own quantity after both calls.
    QCOMPARE(line.cantidad, 2);
}

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestSalesModels)
#include "test_sales_models.moc"

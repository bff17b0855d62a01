/*
 * Checks how company and branch records are read from JSON, how they are written back, and which
 * inputs are refused. Tables run their test once per row, and the lenient readers are compared as
 * std::optional, so "no value" never passes for 0 or false. Refused inputs must throw TypeFailure,
 * and its message is compared too. Writing is checked down to key order, including which absent
 * members are left out and which are written as null.
 */
#include "data/app_error.h"
#include "models/empresa.h"
#include "models/sucursal.h"
#include "support/json_text.h"

#include <QTest>

// The tables below carry these types through Qt's meta type system in addColumn() and QFETCH. The
// declarations have to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {
}

class TestCompanyModels : public QObject {
    Q_OBJECT
private slots:
    void readsTheCompanyIdLeniently_data();
    void readsTheCompanyIdLeniently();
    void readsTheQuickSaleFlag_data();
    void readsTheQuickSaleFlag();
    void failsOnATextMemberOfAnotherType();
    void findsTheCompanyInTheReply_data();
    void findsTheCompanyInTheReply();
    void writesTheCompanyInKeyOrder();
    void keepsTheBranchListsAsSent();
    void readsBranchPricesLeniently_data();
    void readsBranchPricesLeniently();
    void failsOnABranchListOfTheWrongShape_data();
    void failsOnABranchListOfTheWrongShape();
    void printsDebuggingTexts();
};

// An id is a whole number or a text holding one, with blanks around it ignored. Anything else
// reads as no id, without a failure.
void TestCompanyModels::readsTheCompanyIdLeniently_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<std::optional<qint64>>("id");
    QTest::newRow("integer") << R"({"id": 15})" << std::optional<qint64>(15);
    QTest::newRow("text") << R"({"id": "15"})" << std::optional<qint64>(15);
    QTest::newRow("text with blanks") << R"({"id": " 15 "})" << std::optional<qint64>(15);
    QTest::newRow("text with letters") << R"({"id": "x15"})" << std::optional<qint64>();
    // 15.0 is a real in JSON, so it gives no id although its value is whole.
    QTest::newRow("decimal") << R"({"id": 15.0})" << std::optional<qint64>();
    QTest::newRow("null") << R"({"id": null})" << std::optional<qint64>();
    QTest::newRow("absent") << R"({})" << std::optional<qint64>();
    QTest::newRow("boolean") << R"({"id": true})" << std::optional<qint64>();
}

void TestCompanyModels::readsTheCompanyIdLeniently()
{
    QFETCH(QString, json);
    QFETCH(std::optional<qint64>, id);
    // Optionals are compared whole: a reader that gave 0 for an unreadable id would not match the
    // empty one expected here.
    QCOMPARE(Empresa::fromJson(j(json.toStdString())).id, id);
}

// The flag has three results: true, false, and no value for a missing or unknown setting.
void TestCompanyModels::readsTheQuickSaleFlag_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<std::optional<bool>>("flag");
    QTest::newRow("true") << R"({"venta_rapida": true})" << std::optional<bool>(true);
    // Case is ignored in the text form.
    QTest::newRow("TRUE text") << R"({"venta_rapida": "TRUE"})" << std::optional<bool>(true);
    QTest::newRow("number 1") << R"({"venta_rapida": 1})" << std::optional<bool>(true);
    QTest::newRow("number 0") << R"({"venta_rapida": 0})" << std::optional<bool>(false);
    QTest::newRow("text false") << R"({"venta_rapida": "false"})" << std::optional<bool>(false);
    QTest::newRow("yes") << R"({"venta_rapida": "yes"})" << std::optional<bool>();
    // Blanks are not trimmed here, unlike in the company id, so " true" is unknown and does not
    // count as true.
    QTest::newRow("leading blank") << R"({"venta_rapida": " true"})" << std::optional<bool>();
    QTest::newRow("absent") << R"({})" << std::optional<bool>();
}

void TestCompanyModels::readsTheQuickSaleFlag()
{
    QFETCH(QString, json);
    QFETCH(std::optional<bool>, flag);
    QCOMPARE(Empresa::fromJson(j(json.toStdString())).ventaRapida, flag);
}

void TestCompanyModels::failsOnATextMemberOfAnotherType()
{
    QVERIFY_THROWS_EXCEPTION(TypeFailure, Empresa::fromJson(j(R"({"razon_social": "X", "telefono": 22371000})")));
    QVERIFY_THROWS_EXCEPTION(TypeFailure, Empresa::fromJson(j(R"({"logo": false})")));
    // Gives the failure's message, or an empty text when nothing was thrown, so a reader that
    // accepts the input fails the comparisons below.
    const auto failure = [](const char *json) {
        try {
            Empresa::fromJson(j(json));
        } catch (const TypeFailure &e) {
            return e.message();
        }
        return QString();
    };
    QCOMPARE(failure(R"({"telefono": 22371000})"), QStringLiteral("telefono: expected a string, got number"));
    QCOMPARE(failure(R"({"rtn": {"numero": "0801"}})"), QStringLiteral("rtn: expected a string, got object"));
    // For a record of the wrong shape the message names the model; for a member, as in the two
    // lines above, it names the key.
    QCOMPARE(failure(R"([{"id": 1}])"), QStringLiteral("Empresa: expected an object, got array"));
    // The two free-text settings take any value as its text.
    const Empresa e = Empresa::fromJson(j(R"({"modo_isv": 1, "propinas_modo_pago": "planilla"})"));
    QCOMPARE(e.modoIsv, std::optional<QString>(QStringLiteral("1")));
    QCOMPARE(e.propinasModoPago, std::optional<QString>(QStringLiteral("planilla")));
}

// The record is looked for under "empresa", then under "data", and after that the reply itself is
// taken.
void TestCompanyModels::findsTheCompanyInTheReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("record");
    QTest::newRow("empresa before data") << R"({"empresa": {"id": 1}, "data": {"id": 2}})"
                                         << R"({"id":1})";
    QTest::newRow("data") << R"({"data": {"id": 2}})"
                          << R"({"id":2})";
    // A wrapper counts only when it is an object, so the list under "empresa" is passed over and
    // "data" is used.
    QTest::newRow("empresa not an object") << R"({"empresa": [1], "data": {"id": 2}})"
                                           << R"({"id":2})";
    // With no usable wrapper the whole reply becomes the record, its "data" list included.
    QTest::newRow("data a list") << R"({"data": [1], "id": 3})"
                                 << R"({"data":[1],"id":3})";
    QTest::newRow("bare") << R"({"id": 3, "logo": "a.png"})"
                          << R"({"id":3,"logo":"a.png"})";
    // A reply that is no object gives an empty record and not a failure, so the caller has to cope
    // with one that lacks every key.
    QTest::newRow("list") << R"([{"id": 1}])"
                          << R"({})";
    QTest::newRow("text") << R"("empresa")"
                          << R"({})";
    QTest::newRow("null") << R"(null)"
                          << R"({})";
}

void TestCompanyModels::findsTheCompanyInTheReply()
{
    QFETCH(QString, reply);
    QFETCH(QString, record);
    QCOMPARE(QString::fromUtf8(dumpJson(Empresa::recordFromReply(j(reply.toStdString())))), record);
}

void TestCompanyModels::writesTheCompanyInKeyOrder()
{
    // With no id the key is left out, which gives 18 keys here against 19 further down. Other
    // unset members keep their key with a null, as rarerazo_enabled shows.
    const Json withoutId = Empresa::fromJson(j(R"({"razon_social": "Inversiones", "venta_rapida": "1"})")).toJson();
    QCOMPARE(withoutId.size(), size_t(18));
    QCOMPARE(QString::fromStdString(withoutId.begin().key()), QStringLiteral("razon_social"));
    // The flag was read from the text "1" and is written as a boolean, not as it was sent.
    QCOMPARE(withoutId["venta_rapida"], Json(true));
    QVERIFY(withoutId["rarerazo_enabled"].is_null());

    const Json withId = Empresa::fromJson(j(R"({"id": "9", "nombre_comercial": "La Ceiba"})")).toJson();
    QCOMPARE(withId.size(), size_t(19));
    QCOMPARE(QString::fromStdString(withId.begin().key()), QStringLiteral("id"));
    QCOMPARE(withId["id"], Json(9));
    QStringList keys;
    for (auto it = withId.begin(); it != withId.end(); ++it)
        keys << QString::fromStdString(it.key());
    QCOMPARE(keys.last(), QStringLiteral("modo_isv"));
    // The position counts from 0 with "id" at the front, so adding or moving a key before this one
    // changes it.
    QCOMPARE(keys.at(12), QStringLiteral("actividad_economica"));
}

void TestCompanyModels::keepsTheBranchListsAsSent()
{
    // Null and an empty list mean different things: "cai" has no value, while "gastos" is present
    // and empty. The checks below follow both through reading and writing.
    const Sucursal s = Sucursal::fromMap(j(R"({"id": "4", "cai": null, "gastos": [],
        "productos": [{"id": 1, "nombre": "Café", "sucursal_id": "4", "precio": "12.50"}]})"));
    // A missing branch name reads as empty text, whereas a name of another type is a failure in
    // the table further down.
    QCOMPARE(s.nombre, QString());
    QVERIFY(!s.cai.has_value());
    QVERIFY(s.gastos.has_value() && s.gastos->isEmpty());
    const Json map = s.toMap();
    QVERIFY(map["cai"].is_null());
    QCOMPARE(map["gastos"], Json::array());
    // Inside the list the values are converted: the text "4" comes back as 4 and "12.50" as 12.5.
    QCOMPARE(map["productos"][0], j(R"({"id": 1, "nombre": "Café", "sucursal_id": 4, "precio": 12.5})"));
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys << QString::fromStdString(it.key());
    // The address, phone and email were not sent, yet their keys are written, in this fixed order.
    QCOMPARE(keys, QStringList({ "id", "nombre", "direccion", "telefono", "email", "cai", "gastos", "productos" }));
    // For a branch, toJson() gives the serialized text and toMap() the JSON value; for a company,
    // toJson() gives the value.
    QCOMPARE(s.toJson(), QString::fromUtf8(dumpJson(map)));
}

// The column holds raw JSON, since it is pasted into a record later; a price sent as text
// therefore carries its own quotes.
void TestCompanyModels::readsBranchPricesLeniently_data()
{
    QTest::addColumn<QString>("precio");
    QTest::addColumn<std::optional<double>>("value");
    QTest::newRow("text") << R"("12.50")" << std::optional<double>(12.5);
    QTest::newRow("integer") << "12" << std::optional<double>(12.0);
    QTest::newRow("not a number") << R"("doce")" << std::optional<double>();
    QTest::newRow("text with blanks") << R"(" 12.5 ")" << std::optional<double>(12.5);
    // A decimal comma is not read as far as it goes: the result is no price, not 12.
    QTest::newRow("decimal comma") << R"("12,50")" << std::optional<double>();
    // A price must be a finite number: these texts are no price.
    QTest::newRow("NaN text") << R"("NaN")" << std::optional<double>();
    QTest::newRow("infinity text") << R"("inf")" << std::optional<double>();
    // 1e400 is beyond the range of a double, so it counts as no price and not as infinity.
    QTest::newRow("too large") << R"("1e400")" << std::optional<double>();
    QTest::newRow("null") << "null" << std::optional<double>();
}

void TestCompanyModels::readsBranchPricesLeniently()
{
    QFETCH(QString, precio);
    QFETCH(std::optional<double>, value);
    const Json map = j(QStringLiteral(R"({"productos": [{"precio": %1}]})").arg(precio).toStdString());
    // A bad price leaves only the price empty: the product itself must still be in the list, or
    // first() would have nothing to return.
    QCOMPARE(Sucursal::fromMap(map).productos->first().precio, value);
}

// Lists are strict where prices are lenient: one wrong element fails the whole branch.
void TestCompanyModels::failsOnABranchListOfTheWrongShape_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("list is an object") << R"({"cai": {"id": 1}})"
                                       << "cai: expected a list, got object";
    QTest::newRow("list is a text") << R"({"productos": "[]"})"
                                    << "productos: expected a list, got string";
    QTest::newRow("element is a number") << R"({"gastos": [1]})"
                                         << "gastos: expected an object, got number";
    // The good first element does not save the list. An element's failure carries the name of its
    // list, not its position.
    QTest::newRow("element is null") << R"({"cai": [{"id": 1}, null]})"
                                     << "cai: expected an object, got null";
    // Within a product the message names only the inner key, so it reads the same as for the
    // branch's own name below.
    QTest::newRow("nested text of another type") << R"({"productos": [{"nombre": 5}]})"
                                                 << "nombre: expected a string, got number";
    QTest::newRow("name of another type") << R"({"nombre": 5})"
                                          << "nombre: expected a string, got number";
    QTest::newRow("branch is a list") << R"([{"id": 1}])"
                                      << "sucursal: expected an object, got array";
}

void TestCompanyModels::failsOnABranchListOfTheWrongShape()
{
    QFETCH(QString, json);
    QFETCH(QString, message);
    // This call proves that something is thrown. The try block alone would pass if the reader
    // accepted the input, because its comparison runs only in the catch.
    QVERIFY_THROWS_EXCEPTION(TypeFailure, Sucursal::fromMap(j(json.toStdString())));
    try {
        Sucursal::fromMap(j(json.toStdString()));
    } catch (const TypeFailure &e) {
        QCOMPARE(e.message(), message);
    }
}

void TestCompanyModels::printsDebuggingTexts()
{
    QCOMPARE(Empresa::fromJson(j(R"({"id": 3, "razon_social": "Inversiones"})")).toString(),
        QStringLiteral("Empresa(id: 3, razon_social: Inversiones, nombre_comercial: null)"));
    // Lists are printed as their number of elements, so one "cai" entry shows as 1, and lists that
    // were not sent show as null.
    QCOMPARE(Sucursal::fromMap(j(R"({"id": 1, "nombre": "Centro", "cai": [{"id": 2}]})")).toString(),
        QStringLiteral("Sucursal(id: 1, nombre: Centro, direccion: null, telefono: null, email: null, cai: 1, "
                       "gastos: null, productos: null)"));
}

#include "runner/test_registry.h"
MARVA_TEST_APPLESS_MAIN(TestCompanyModels)
#include "test_company_models.moc"

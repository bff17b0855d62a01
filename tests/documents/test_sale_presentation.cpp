/*
 * Pins down how a sale's loosely typed JSON becomes the numbers, texts, flags and lists that its
 * printed documents show. Table rows hold JSON written with single quotes; a test fetches a row,
 * parses it with J() and hands the value to the function under test, so one table can mix numbers,
 * texts, null, lists and objects. Simple readings come first, such as numbers, dates and flags,
 * then those of whole lines, payments and customers, which depend on the order in which keys are
 * tried. The class holds no state, so a test can run alone or in another order.
 */
#include "data/app_error.h"
#include "documents/loose_flag.h"
#include "documents/sale_presentation.h"
#include "support/json_text.h"

#include <QTest>

// Numbers compare by value (15 equals 15.0); a mismatch prints both sides.
#define QCOMPARE_JSON(actual, expected)                                                                                \
    do {                                                                                                               \
        const Json a_ = (actual);                                                                                      \
        const Json e_ = (expected);                                                                                    \
        QVERIFY2(a_ == e_, (dumpJson(a_) + " != " + dumpJson(e_)).constData());                                        \
    } while (false)

#include <cmath>
#include <limits>

using namespace venta_doc;

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, so the two must be renamed together.
class TestSalePresentation : public QObject {
    Q_OBJECT
private slots:
    // A value that cannot be read as a number gives 0 instead of an error, so one bad field cannot
    // stop a document from printing.
    void readsNumbers_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<double>("expected");
        QTest::newRow("comma as decimal mark") << "'12,5'" << 12.5;
        // Thousands separators are not understood in input: this text gives 0, not 1234.5,
        // although moneyFmt() writes such commas itself.
        QTest::newRow("thousands comma and decimal point") << "'1,234.5'" << 0.0;
        QTest::newRow("letters") << "'doce'" << 0.0;
        QTest::newRow("integer number") << "3" << 3.0;
        QTest::newRow("real number") << "-2.25" << -2.25;
        // A boolean is not a number here: true gives 0, not 1.
        QTest::newRow("boolean") << "true" << 0.0;
        QTest::newRow("null") << "null" << 0.0;
        QTest::newRow("list") << "[1]" << 0.0;
        QTest::newRow("object") << "{'a':1}" << 0.0;
        // The text must not become a floating-point NaN, which would spread through each sum it
        // enters.
        QTest::newRow("NaN text") << "'NaN'" << 0.0;
    }
    void readsNumbers()
    {
        QFETCH(QString, json);
        QFETCH(double, expected);
        // The byte array from toUtf8() lives until the end of the whole expression, so the pointer
        // J() reads stays valid. QCOMPARE allows doubles a small relative error, but against an
        // expected 0.0 that leaves no room.
        QCOMPARE(toDouble(J(json.toUtf8().constData())), expected);
    }

    // Quantities are written with as many digits as it takes to read the same double back, without
    // an exponent, and whole values get no decimal point.
    void writesQuantities_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 2.0 << "2";
        QTest::newRow("negative whole") << -3.0 << "-3";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("half") << 2.5 << "2.5";
        QTest::newRow("third") << 1.0 / 3.0 << "0.3333333333333333";
        // In binary, 0.1 + 0.2 is slightly more than 0.3. The quantity is not rounded for display,
        // so the difference shows.
        QTest::newRow("binary noise kept") << 0.1 + 0.2 << "0.30000000000000004";
        // A general number format would turn to an exponent at this size, as in 1e+16; the plain
        // digits are required.
        QTest::newRow("large whole") << 1e16 << "10000000000000000";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "NaN";
    }
    void writesQuantities()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(fmtCantidad(value), expected);
    }

    // The test runs in America/Tegucigalpa (UTC-6).
    void writesDatesInLocalTime_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        // 20:07 UTC less six hours is 14:07 local time, printed as 02:07 PM.
        QTest::newRow("UTC instant") << "'2024-03-05T20:07:00Z'"
                                     << "05/03/2024 02:07 PM";
        // The offset equals the local zone, so the hour stays 00:30 and prints as 12:30 AM.
        // Seconds and their fraction are dropped.
        QTest::newRow("fractions and offset") << "'2024-03-05T00:30:15.123-06:00'"
                                              << "05/03/2024 12:30 AM";
        // A blank in place of the T is accepted, and without a zone the time is printed as
        // written.
        QTest::newRow("no zone is local") << "'2024-03-05 08:05:00'"
                                          << "05/03/2024 08:05 AM";
        QTest::newRow("noon") << "'2024-03-05T12:00'"
                              << "05/03/2024 12:00 PM";
        // A date alone means local midnight. Read as UTC midnight it would fall back six hours and
        // print 04/03/2024 06:00 PM, the day before.
        QTest::newRow("date alone") << "'2024-03-05'"
                                    << "05/03/2024 12:00 AM";
        // Text that is not a date comes back unchanged, so the reader of the document still sees
        // what was stored.
        QTest::newRow("not a date") << "'ayer'"
                                    << "ayer";
        QTest::newRow("number") << "5"
                                << "5";
        QTest::newRow("empty") << "''"
                               << "";
        QTest::newRow("null") << "null"
                              << "";
    }
    void writesDatesInLocalTime()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(formatDate(J(json.toUtf8().constData())), expected);
    }

    void writesMoney()
    {
        QCOMPARE(moneyFmt(1234.5), QStringLiteral("1,234.50"));
        QCOMPARE(moneyFmt(-3.0), QStringLiteral("-3.00"));
        // The third decimal is rounded away: .891 becomes .89, with a comma at each group of three
        // digits.
        QCOMPARE(moneyFmt(1234567.891), QStringLiteral("1,234,567.89"));
        QCOMPARE(moneyFmt(J("'12,5'")), QStringLiteral("12.50"));
        QCOMPARE(moneyFmt(Json()), QStringLiteral("0.00"));
    }

    // The tax counts as active unless the value plainly says no. Null and unknown words leave it
    // on, so a line that lacks the flag is still taxed.
    void taxActiveFlag_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("active");
        QTest::newRow("none") << "null" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("number 1") << "1" << true;
        QTest::newRow("text 1") << "'1'" << true;
        QTest::newRow("other word") << "'si'" << true;
        QTest::newRow("text true") << "'true'" << true;
        // Only the integer 0 switches the tax off. The real number 0.0 is a different JSON type
        // and leaves it on, even though the two compare equal by value.
        QTest::newRow("number 0.0") << "0.0" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("number 0") << "0" << false;
        QTest::newRow("text 0") << "'0'" << false;
        // Texts are trimmed and compared without regard to case before they are matched with the
        // words for off.
        QTest::newRow("FALSE with blanks") << "'  FALSE '" << false;
        QTest::newRow("No") << "'No'" << false;
        QTest::newRow("NO") << "'NO'" << false;
    }
    void taxActiveFlag()
    {
        QFETCH(QString, json);
        QFETCH(bool, active);
        QCOMPARE(isImpuestoActivo(J(json.toUtf8().constData())), active);
    }

    // The shipping / combo reading of the same flag reader: only an explicit
    // "on" counts, and some documents ignore texts altogether.
    void lineFlag_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("set");
        // Expected result when texts are ignored; it differs from the column before it only for
        // the text '1'.
        QTest::addColumn<bool>("setIgnoringText");
        QTest::newRow("true") << "true" << true << true;
        QTest::newRow("number 1") << "1" << true << true;
        QTest::newRow("text 1") << "'1'" << true << false;
        // Among texts just '1' sets this flag. The word 'true' does not, unlike the boolean true.
        QTest::newRow("text true") << "'true'" << false << false;
        // The integer 1 is needed; the real number 1.0 does not count, just as 0.0 does not switch
        // a tax off above.
        QTest::newRow("number 1.0") << "1.0" << false << false;
        QTest::newRow("number 2") << "2" << false << false;
        QTest::newRow("false") << "false" << false << false;
        QTest::newRow("text 0") << "'0'" << false << false;
        QTest::newRow("null") << "null" << false << false;
    }
    void lineFlag()
    {
        QFETCH(QString, json);
        QFETCH(bool, set);
        QFETCH(bool, setIgnoringText);
        const Json v = J(json.toUtf8().constData());
        QCOMPARE(isLooseFlagSet(v), set);
        // The same value is read a second time with texts ignored, so '1' must give true above and
        // false here, while true and 1 give true both times.
        QCOMPARE(isLooseFlagSet(v, false, FlagText::Ignore), setIgnoringText);
    }

    // Prices include tax only if modo_isv, trimmed and in any case, is the word inclusivo. A
    // missing company, a missing key or a value of another type means that the tax is added on
    // top.
    void inclusiveTax_data()
    {
        QTest::addColumn<QString>("empresa");
        QTest::addColumn<bool>("inclusive");
        QTest::newRow("inclusivo any case, blanks") << "{'modo_isv':' Inclusivo '}" << true;
        QTest::newRow("exclusivo") << "{'modo_isv':'exclusivo'}" << false;
        QTest::newRow("missing key") << "{}" << false;
        QTest::newRow("no company") << "null" << false;
        QTest::newRow("number") << "{'modo_isv':1}" << false;
    }
    void inclusiveTax()
    {
        QFETCH(QString, empresa);
        QFETCH(bool, inclusive);
        QCOMPARE(isvInclusivo(J(empresa.toUtf8().constData())), inclusive);
    }

    // Three readers look at the same line, each with its own order of sources. The name comes from
    // the product, then the billable item, then the line's description; the code starts at the
    // line itself; the description starts at the product.
    void lineNameCodeAndDescription_data()
    {
        QTest::addColumn<QString>("detalle");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("descripcion");
        // A name made of blanks counts as missing, so the search goes on to the billable item,
        // whose name is trimmed. The line's 'x' would have been next.
        QTest::newRow("blank product name falls to billable item")
            << "{'producto':{'nombre':'   '},'facturable':{'nombre':' Servicio '},'descripcion':'x'}"
            << "Servicio"
            << ""
            << "x";
        QTest::newRow("own description, trimmed") << "{'descripcion':'  Corte de pelo  '}"
                                                  << "Corte de pelo"
                                                  << ""
                                                  << "Corte de pelo";
        // An empty codigo_barra is still a value, so it ends the search among the line's own keys
        // and 'LINE' is not used. Because it is blank, the product's code is then taken and
        // trimmed to P1.
        QTest::newRow("empty own code ends the line's search; product code used")
            << "{'codigo_barra':'','codigoBarra':'LINE','producto':{'nombre':'Café','codigo_barra':' P1 '}}"
            << "Café"
            << "P1"
            << "";
        QTest::newRow("empty own code; billable item code used")
            << "{'codigo_barra':'','codigoBarra':'LINE','facturable':{'barcode':'F9'}}"
            << ""
            << "F9"
            << "";
        // Null counts as absent, unlike the empty text above, so the next key of the line is tried
        // and the product's P1 is not reached.
        QTest::newRow("null own code lets codigoBarra through")
            << "{'codigo_barra':null,'codigoBarra':'LINE','producto':{'codigo_barra':'P1'}}"
            << ""
            << "LINE"
            << "";
        QTest::newRow("numeric code") << "{'barcode':7501}"
                                      << ""
                                      << "7501"
                                      << "";
        // The two orders run in opposite directions: the name, with none on the product or
        // billable item, falls to the line's C, while the description takes the product's A first.
        QTest::newRow("product description first, normalised")
            << "{'producto':{'descripcion':'<p>A</p>'},'facturable':{'descripcion':'B'},'descripcion':'C'}"
            << "C"
            << ""
            << "A";
        // Whether a description is blank is judged after cleaning: <br> turns into a line feed,
        // trimming removes it, and the billable item's B is used.
        QTest::newRow("blank product description falls to billable item")
            << "{'producto':{'descripcion':'<br>'},'facturable':{'descripcion':'B'}}"
            << ""
            << ""
            << "B";
        // A product that is plain text is ignored, not taken as a name, so both name and
        // description come from the line.
        QTest::newRow("product not an object") << "{'producto':'Café','descripcion':'D'}"
                                               << "D"
                                               << ""
                                               << "D";
        QTest::newRow("not an object") << "'linea'"
                                       << ""
                                       << ""
                                       << "";
        QTest::newRow("null") << "null"
                              << ""
                              << ""
                              << "";
    }
    void lineNameCodeAndDescription()
    {
        QFETCH(QString, detalle);
        const Json d = J(detalle.toUtf8().constData());
        // QTEST compares with the named column of the current row. A failure leaves the function,
        // so the checks after it do not run for that row.
        QTEST(getNombreDetalle(d), "nombre");
        QTEST(getCodigoDetalle(d), "codigo");
        QTEST(getDescripcionDetalle(d), "descripcion");
    }

    // Paragraph ends and line breaks become line feeds, other tags vanish, entities are decoded,
    // long runs of line feeds shrink to two, and the ends are trimmed. The order of these steps
    // affects the result.
    void cleansDescriptions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("paragraphs, end tag in either case") << "<p>Uno</p><P>Dos</P >"
                                                            << "Uno\nDos";
        QTest::newRow("line break in capitals with a blank") << "a<BR />b<br>c< br/>d"
                                                             << "a\nb\nc\nd";
        // The tag <b> must not be mistaken for the start of <br>: it goes without leaving a line
        // feed.
        QTest::newRow("other tags removed") << "<b>Negrita</b> <span class=\"x\">y</span>"
                                            << "Negrita y";
        // &amp; is decoded before &lt; and &gt;, so &amp;lt; becomes &lt; and then <. Tags are
        // removed before that, otherwise the resulting <x> would be lost. The plain blank and the
        // decoded &nbsp; both stay.
        QTest::newRow("entities in order") << "&amp;lt;x&amp;gt; &nbsp;&amp;"
                                           << "<x>  &";
        QTest::newRow("five line feeds become two") << "a\n\n\n\n\nb"
                                                    << "a\n\nb";
        // Runs are shortened after the tags are turned into line feeds: four breaks make four
        // feeds, which become two.
        QTest::newRow("breaks make a long run") << "a<br><br><br><br>b"
                                                << "a\n\nb";
        QTest::newRow("trimmed") << "  <p> hola </p>  "
                                 << "hola";
        QTest::newRow("blank") << "   "
                               << "";
    }
    void cleansDescriptions()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The JSON text is built directly instead of through J(), so quotes and line feeds in a
        // row need no escaping.
        QCOMPARE(normalizeDescription(Json(text.toStdString())), expected);
    }

    void cleansNonTextDescriptions()
    {
        QCOMPARE(normalizeDescription(Json()), QString());
        QCOMPARE(normalizeDescription(Json(12)), QStringLiteral("12"));
    }

    // The saving is the product's normal price less the charged price, times the quantity, and
    // never below zero. The normal price is the first usable one among the product's price keys; 0
    // means that there is none.
    void lineSavings_data()
    {
        QTest::addColumn<QString>("detalle");
        QTest::addColumn<double>("normal");
        QTest::addColumn<double>("ahorro");
        // (100 - 80) * 2 = 40.
        QTest::newRow("below the product price")
            << "{'cantidad':2,'precio':80,'producto':{'precio':100}}" << 100.0 << 40.0;
        QTest::newRow("null precio, precio_venta used")
            << "{'cantidad':2,'precio':'80','producto':{'precio':null,'precio_venta':'100'}}" << 100.0 << 40.0;
        // The text '1,5' is read as 1.5, so the saving is (10 - 8) * 1.5 = 3.
        QTest::newRow("precio_normal last")
            << "{'cantidad':'1,5','precio':8,'producto':{'precio_normal':10}}" << 10.0 << 3.0;
        // Charging more than the normal price is no negative saving: (100 - 120) * 2 would be -40,
        // and 0 is expected.
        QTest::newRow("above the normal price")
            << "{'cantidad':2,'precio':120,'producto':{'precio':100}}" << 100.0 << 0.0;
        QTest::newRow("quantity 0") << "{'cantidad':0,'precio':80,'producto':{'precio':100}}" << 100.0 << 0.0;
        QTest::newRow("negative quantity") << "{'cantidad':-2,'precio':80,'producto':{'precio':100}}" << 100.0 << 0.0;
        QTest::newRow("no product") << "{'cantidad':2,'precio':80}" << 0.0 << 0.0;
        // A combo's discount line takes its amount off the subtotal itself.
        QTest::newRow("combo discount line")
            << "{'cantidad':1,'precio':-10.55,'producto':null,'is_combo_line':true}" << 0.0 << 0.0;
        // Without a normal price there is nothing to compare with. Plain arithmetic would turn 0 -
        // (-5) into a false saving of 5.
        QTest::newRow("product without a price") << "{'cantidad':1,'precio':-5,'producto':{'precio':0}}" << 0.0 << 0.0;
        QTest::newRow("not an object") << "[1,2]" << 0.0 << 0.0;
    }
    void lineSavings()
    {
        QFETCH(QString, detalle);
        const Json d = J(detalle.toUtf8().constData());
        QTEST(precioNormalDetalle(d), "normal");
        QTEST(ahorroLinea(d), "ahorro");
    }

    // The first line saves (100 - 80) * 2 = 40 and the last 7.5 - 5 = 2.5, from precio_lista; the
    // text 'x' between them is skipped, which makes 42.5.
    void saleSavingsAddEveryLine()
    {
        const Json venta = J("{'detalles':[{'cantidad':2,'precio':80,'producto':{'precio':100}},'x',"
                             "{'cantidad':1,'precio':5,'producto':{'precio_lista':7.5}}]}");
        QCOMPARE(ahorroTotalVenta(venta), 42.5);
        QCOMPARE(ahorroTotalVenta(Json()), 0.0);
    }

    // A missing key, a null or a missing sale means an empty list. Any other value that is not a
    // list throws TypeFailure, so broken data is not printed as a sale without lines. The elements
    // themselves are not checked here.
    void listReadersRefuseWhatIsNotAList()
    {
        QCOMPARE_JSON(detalles(J("{'detalles':null}")), Json::array());
        QCOMPARE_JSON(pagos(J("{}")), Json::array());
        QCOMPARE_JSON(pagos(Json()), Json::array());
        QCOMPARE_JSON(detalles(J("{'detalles':[1]}")), J("[1]"));
        QVERIFY_THROWS_EXCEPTION(TypeFailure, detalles(J("{'detalles':{'a':1}}")));
        QVERIFY_THROWS_EXCEPTION(TypeFailure, pagos(J("{'pagos':'efectivo'}")));
        // The functions built on the two list readers let the same exception through to their
        // caller.
        QVERIFY_THROWS_EXCEPTION(TypeFailure, pagosDisplay(J("{'pagos':5}")));
        QVERIFY_THROWS_EXCEPTION(TypeFailure, ahorroTotalVenta(J("{'detalles':'x'}")));
    }

    // Payments are compared by method, amount and reference. Among equal cash payments, one whose
    // delivered amount differs from the amount replaces the plain ones; among other equal payments
    // the first stays.
    void paymentsToPrint_data()
    {
        QTest::addColumn<QString>("pagos");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain copy of the cash payment dropped")
            << "[{'metodo':'Efectivo','monto':100},{'metodo':'Efectivo','monto':100,'monto_entregado':150}]"
            << "[{'metodo':'Efectivo','monto':100,'monto_entregado':150}]";
        // '100' and 100.0 are the same amount. Delivered 100 for an amount of 100 means no change,
        // so that entry is as plain as one without the key.
        QTest::newRow("plain copy dropped whichever comes first")
            << "[{'metodo':'Efectivo','monto':'100','monto_entregado':150},{'metodo':'Efectivo','monto':100.0,"
               "'monto_entregado':100}]"
            << "[{'metodo':'Efectivo','monto':'100','monto_entregado':150}]";
        // Both entries carry change, 50 and 100, so neither is a plain copy of the other and both
        // stay.
        QTest::newRow("two payments that both show change")
            << "[{'metodo':'Efectivo','monto':100,'monto_entregado':150},{'metodo':'Efectivo','monto':100,"
               "'monto_entregado':200}]"
            << "[{'metodo':'Efectivo','monto':100,'monto_entregado':150},{'metodo':'Efectivo','monto':100,"
               "'monto_entregado':200}]";
        QTest::newRow("exact repeat printed once")
            << "[{'metodo':'Tarjeta','monto':50,'referencia':'A1'},{'metodo':'Tarjeta','monto':'50.00',"
               "'referencia':'A1'}]"
            << "[{'metodo':'Tarjeta','monto':50,'referencia':'A1'}]";
        QTest::newRow("different references are different payments")
            << "[{'metodo':'Tarjeta','monto':50,'referencia':'A1'},{'metodo':'Tarjeta','monto':50,'referencia':'A2'}]"
            << "[{'metodo':'Tarjeta','monto':50,'referencia':'A1'},{'metodo':'Tarjeta','monto':50,'referencia':'A2'}]";
        // Grouping needs the exact word Efectivo, which is stricter than metodoLlevaEfectivo(),
        // where case does not matter.
        QTest::newRow("lower-case efectivo is never grouped")
            << "[{'metodo':'efectivo','monto':100},{'metodo':'efectivo','monto':100,'monto_entregado':150}]"
            << "[{'metodo':'efectivo','monto':100},{'metodo':'efectivo','monto':100,'monto_entregado':150}]";
        QTest::newRow("cash of another reference is another group")
            << "[{'metodo':'Efectivo','monto':100,'referencia':'x'},{'metodo':'Efectivo','monto':100,"
               "'monto_entregado':150}]"
            << "[{'metodo':'Efectivo','monto':100,'referencia':'x'},{'metodo':'Efectivo','monto':100,"
               "'monto_entregado':150}]";
        QTest::newRow("three in a group: only the plain ones go")
            << "[{'metodo':'Efectivo','monto':100},{'metodo':'Efectivo','monto':100,'monto_entregado':100},"
               "{'metodo':'Efectivo','monto':100,'monto_entregado':150}]"
            << "[{'metodo':'Efectivo','monto':100,'monto_entregado':150}]";
        QTest::newRow("entries that are not maps skipped") << "[null,'x',{'metodo':'Tarjeta','monto':1}]"
                                                           << "[{'metodo':'Tarjeta','monto':1}]";
        QTest::newRow("no payments") << "[]"
                                     << "[]";
    }
    void paymentsToPrint()
    {
        QFETCH(QString, pagos);
        QFETCH(QString, expected);
        Json venta = Json::object();
        venta["pagos"] = J(pagos.toUtf8().constData());
        // Lists compare in order, so this also checks that the payments kept stay in their
        // original sequence.
        QCOMPARE_JSON(pagosDisplay(venta), J(expected.toUtf8().constData()));
    }

    // A method is cash if it contains the word efectivo in any case. The change is the delivered
    // amount less the payment's amount.
    void cashDeliveredAndChange_data()
    {
        QTest::addColumn<QString>("pago");
        QTest::addColumn<bool>("efectivo");
        QTest::addColumn<double>("entregado");
        QTest::addColumn<double>("cambio");
        QTest::newRow("change") << "{'metodo':'Efectivo','monto':100,'monto_entregado':150}" << true << 150.0 << 50.0;
        // Both amounts are texts: 25.5 - 20 gives a change of 5.5.
        QTest::newRow("lower case with blanks")
            << "{'metodo':'  pago en EFECTIVO ','monto':'20','monto_entregado':'25,5'}" << true << 25.5 << 5.5;
        // With no delivered amount the change is 0, not 0 - 100.
        QTest::newRow("no delivered amount") << "{'metodo':'Efectivo','monto':100}" << true << 0.0 << 0.0;
        QTest::newRow("card") << "{'metodo':'Tarjeta','monto':100}" << false << 0.0 << 0.0;
        QTest::newRow("no method") << "{'monto':100}" << false << 0.0 << 0.0;
    }
    void cashDeliveredAndChange()
    {
        QFETCH(QString, pago);
        const Json p = J(pago.toUtf8().constData());
        // The default null stands in for a missing method, which must read as not cash.
        QTEST(metodoLlevaEfectivo(p.value("metodo", Json())), "efectivo");
        QTEST(montoEntregado(p), "entregado");
        QTEST(cambioPago(p), "cambio");
    }

    // The main address is the default one if it is a map, else the marked entry of the list, else
    // the first entry. Its filled parts are joined with commas; if that leaves nothing, the
    // customer's own direccion is used.
    void customerRtnAndAddress_data()
    {
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QString>("rtn");
        QTest::addColumn<QString>("direccion");
        // The empty departamento adds no stray comma, and the country is found under name instead
        // of nombre. 'Propia' is not used because the default address has text.
        QTest::newRow("default address parts, empty ones left out")
            << "{'rtn':' 0801199912345 ','direccion':'Propia','direccion_predeterminada':{'direccion':'Calle 5',"
               "'ciudad':{'nombre':'Tegucigalpa'},'departamento':'','pais':{'name':'Honduras'}}}"
            << "0801199912345"
            << "Calle 5, Tegucigalpa, Honduras";
        QTest::newRow("only listed address all empty: own direccion")
            << "{'direccion':' Col. Palmira ','direcciones':[{'direccion':'','ciudad':{},'departamento':null,'pais':' "
               "'}]}"
            << ""
            << "Col. Palmira";
        QTest::newRow("marked address of the list")
            << "{'direcciones':[{'direccion':'Primera'},{'direccion':'Marcada','predeterminada':'1'}]}"
            << ""
            << "Marcada";
        QTest::newRow("marked with true")
            << "{'direcciones':[{'direccion':'Primera'},{'direccion':'Marcada','predeterminada':true}]}"
            << ""
            << "Marcada";
        QTest::newRow("no mark: first element")
            << "{'direcciones':[{'direccion':'Primera','predeterminada':false},{'direccion':'Segunda'}]}"
            << ""
            << "Primera";
        // Without a mark only the first element is considered. As it is not a map, the search does
        // not move on to the second, and the own direccion is printed.
        QTest::newRow("first element not a map: no main address")
            << "{'direccion':'Propia','direcciones':['x',{'direccion':'Segunda'}]}"
            << ""
            << "Propia";
        QTest::newRow("default address not a map: list used")
            << "{'direccion_predeterminada':'x','direcciones':[{'direccion':'Lista'}]}"
            << ""
            << "Lista";
        // Inside a part object, name and nombre are blank here, so its direccion is the next key
        // tried.
        QTest::newRow("part object falls to direccion")
            << "{'direccion_predeterminada':{'ciudad':{'name':' ','nombre':'','direccion':'SPS'}}}"
            << ""
            << "SPS";
        QTest::newRow("numeric rtn") << "{'rtn':8011999}"
                                     << "8011999"
                                     << "";
        QTest::newRow("not a map") << "'cliente'"
                                   << ""
                                   << "";
        QTest::newRow("null") << "null"
                              << ""
                              << "";
    }
    void customerRtnAndAddress()
    {
        QFETCH(QString, cliente);
        const Json c = J(cliente.toUtf8().constData());
        QTEST(clienteRtn(c), "rtn");
        QTEST(clienteDireccion(c), "direccion");
    }

    // The entry is returned with all its keys, id included, not just the parts that are printed.
    // The integer 1 marks it as the main one.
    void mainAddressIsTheWholeMap()
    {
        const Json c = J("{'direcciones':[{'id':1},{'id':2,'predeterminada':1}]}");
        const std::optional<Json> principal = clienteDireccionPrincipal(c);
        // QVERIFY leaves the test on failure, so the optional is not dereferenced when it is
        // empty.
        QVERIFY(principal.has_value());
        QCOMPARE_JSON(*principal, J("{'id':2,'predeterminada':1}"));
        QVERIFY(!clienteDireccionPrincipal(J("{'direcciones':[]}")));
        QVERIFY(!clienteDireccionPrincipal(Json()));
    }

    void addressParts_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << "null"
                              << "";
        QTest::newRow("text trimmed") << "' Cortés '"
                                      << "Cortés";
        QTest::newRow("name first") << "{'name':'A','nombre':'B'}"
                                    << "A";
        QTest::newRow("blank name, nombre") << "{'name':'  ','nombre':' B '}"
                                            << "B";
        QTest::newRow("empty object") << "{}"
                                      << "";
        QTest::newRow("number") << "504"
                                << "504";
    }
    void addressParts()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(direccionParte(J(json.toUtf8().constData())), expected);
    }
};

#include "runner/test_registry.h"
// The .moc file included below holds the meta-object code for a Q_OBJECT class declared in a
// source file; without it the program does not link.
MARVA_TEST_GUILESS_MAIN(TestSalePresentation)
#include "test_sale_presentation.moc"

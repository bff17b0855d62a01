/*
 * Checks how a sale's totals are worked out from its JSON: subtotal, shipping, ISV, grand total
 * and the list of tax groups. Most cases run through one table, where a sale written as
 * single-quoted JSON is parsed by J, passed to calculateFacturaTotals and compared with the row's
 * figures. The rows start with totals computed from the lines, go on to invoices whose lines
 * disagree with the stored ISV, and end with sales that have few or no usable lines. Smaller tests
 * cover the caller's own active-tax test, where a line's tax rate is looked up, and rounding to
 * cents.
 */
#include "documents/factura_totals.h"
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

namespace {

const char *const isv15Texto = "{'id':1,'nombre':'ISV','porcentaje':15,'activo':true}";

// Builds one sale line as text. Quantity and price go in as given, so fila("1", "100") holds
// numbers while fila("'2'", "'50,00'") holds strings. Extra fields get their leading comma here,
// and just when there are some, which keeps the object valid without them.
QString fila(const QString &cantidad, const QString &precio, const QString &extra = {})
{
    return QStringLiteral("{'cantidad':%1,'precio':%2%3}")
        .arg(cantidad, precio, extra.isEmpty() ? QString() : u',' + extra);
}

} // namespace

class TestFacturaTotals : public QObject {
    Q_OBJECT
private slots:
    // In the rows with lines, inclusivo says whether prices already hold the tax. When false, 15 %
    // is added on top of 100; when true, it is taken out of 115. Shipping has its own column and
    // is not part of the subtotal, so the total is subtotal + envio + isv.
    void totals_data()
    {
        QTest::addColumn<QString>("venta");
        QTest::addColumn<bool>("inclusivo");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("envio");
        QTest::addColumn<double>("isv");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("impuestos");

        const QString tax = QStringLiteral("'impuesto':") + isv15Texto;
        // 2 x 50.00 and 1 x 100.00 give 200.00, and 15 % of that is the 30.0 in group15. Both
        // lines share tax id 1 and so fall into one group.
        const QString twoLines = fila("2", "50.00", tax) + u',' + fila("1", "100.00", tax);
        const QString group15 = QStringLiteral("[{'id':1,'nombre':'ISV','porcentaje':15.0,'total':30.0}]");

        QTest::newRow("invoice, exclusive tax") << "{'tipo_documento':'Factura','detalles':[" + twoLines + "]}" << false
                                                << 200.0 << 0.0 << 30.0 << 230.0 << group15;
        // The tax contained in 115.00 is 115 x 15 / 115 = 15.00, which leaves a subtotal of
        // 100.00.
        QTest::newRow("invoice, inclusive tax")
            << "{'tipo_documento':'Factura','detalles':[" + fila("1", "115.00", tax) + "]}" << true << 100.0 << 0.0
            << 15.0 << 115.0 << "[{'id':1,'nombre':'ISV','porcentaje':15.0,'total':15.0}]";
        // The lines have an active tax and the sale even stores an ISV of 30, yet a receipt shows
        // neither: the document type is what decides.
        QTest::newRow("receipt carries no tax") << "{'tipo_documento':'Recibo','detalles':[" + twoLines + "],'isv':30}"
                                                << false << 200.0 << 0.0 << 0.0 << 200.0 << "[]";
        QTest::newRow("no document type carries no tax")
            << "{'detalles':[" + twoLines + "]}" << false << 200.0 << 0.0 << 0.0 << 200.0 << "[]";
        QTest::newRow("document type is case-sensitive") << "{'tipo_documento':'factura','detalles':[" + twoLines + "]}"
                                                         << false << 200.0 << 0.0 << 0.0 << 200.0 << "[]";
        // '50,00' reads as 50, so the first line gives 2 x 50 = 100. The line priced '1,000.00'
        // adds nothing to the expected figures.
        QTest::newRow("text amounts with a decimal comma")
            << "{'tipo_documento':'Factura','detalles':[" + fila("'2'", "'50,00'", tax) + u','
                + fila("1", "'1,000.00'", tax) + "]}"
            << false << 100.0 << 0.0 << 15.0 << 115.0 << "[{'id':1,'nombre':'ISV','porcentaje':15.0,'total':15.0}]";

        // The shipping line has a 15 % record too, but its 80.00 goes to envio untaxed: 100 + 80 +
        // 15 = 195.
        QTest::newRow("text 1 marks shipping, never taxed")
            << "{'tipo_documento':'Factura','detalles':[" + fila("1", "100", tax) + u','
                + fila("1", "80.00", "'es_envio':'1'," + tax) + "]}"
            << false << 100.0 << 80.0 << 15.0 << 195.0 << "[{'id':1,'nombre':'ISV','porcentaje':15.0,'total':15.0}]";
        QTest::newRow("true and number 1 mark shipping") << "{'tipo_documento':'Recibo','detalles':[" + fila("1", "100")
                + u',' + fila("1", "30", "'es_envio':true") + u',' + fila("1", "50", "'es_envio':1") + "]}"
                                                         << false << 100.0 << 80.0 << 0.0 << 180.0 << "[]";
        // Unlike '1', 1 and true, the text 'true' does not mark shipping, so the 80.00 joins the
        // subtotal and is taxed: 15 % of 180 is 27.
        QTest::newRow("text true is an ordinary line")
            << "{'tipo_documento':'Factura','detalles':[" + fila("1", "100", tax) + u','
                + fila("1", "80.00", "'es_envio':'true'," + tax) + "]}"
            << false << 180.0 << 0.0 << 27.0 << 207.0 << "[{'id':1,'nombre':'ISV','porcentaje':15.0,'total':27.0}]";

        const QString noId15 = "'impuesto':{'nombre':' ISV ','porcentaje':15}";
        const QString noId18 = "'impuesto':{'nombre':'ISV','porcentaje':'18'}";
        // Without an id the group key is built from the trimmed name and the rate with four
        // decimals, so ' ISV ' at 15 becomes 'ISV|15.0000'.
        QTest::newRow("same name and rate without id: one group keyed by both")
            << "{'tipo_documento':'Factura','detalles':[" + fila("1", "100", noId15) + u',' + fila("1", "100", noId15)
                + "]}"
            << false << 200.0 << 0.0 << 30.0 << 230.0
            << "[{'id':'ISV|15.0000','nombre':'ISV','porcentaje':15.0,'total':30.0}]";
        // Both groups are named ISV, so the order by name leaves them as they were opened, with 18
        // before 15.
        QTest::newRow("same name, two rates: two groups in opening order")
            << "{'tipo_documento':'Factura','detalles':[" + fila("1", "100", noId18) + u',' + fila("1", "100", noId15)
                + "]}"
            << false << 200.0 << 0.0 << 33.0 << 233.0
            << "[{'id':'ISV|18.0000','nombre':'ISV','porcentaje':18.0,'total':18.0},"
               "{'id':'ISV|15.0000','nombre':'ISV','porcentaje':15.0,'total':15.0}]";
        // Upper case sorts first in plain character order, so "ISV" comes before "Impuesto" ('S'
        // is below 'm'); a locale-aware sort would swap them. A blank name becomes "Impuesto" and
        // a blank id gets the built key. The key keeps 14.9990 while the rate shown is rounded to
        // 15.0.
        QTest::newRow("groups in plain character order of name; blank name and blank id")
            << "{'tipo_documento':'Factura','detalles':["
                + fila("1", "100", "'impuesto':{'id':'7','nombre':'Turismo','porcentaje':4}") + u','
                + fila("1", "100", "'impuesto':{'id':' ','nombre':'  ','porcentaje':14.999}") + u','
                + fila("1", "10", "'impuesto':{'id':2,'nombre':'ISV','porcentaje':15}") + "]}"
            << false << 210.0 << 0.0 << 20.5 << 230.5
            << "[{'id':2,'nombre':'ISV','porcentaje':15.0,'total':1.5},"
               "{'id':'Impuesto|14.9990','nombre':'Impuesto','porcentaje':15.0,'total':15.0},"
               "{'id':'7','nombre':'Turismo','porcentaje':4.0,'total':4.0}]";
        // 2869.5 and 2086.95 cents: 28.70 + 20.87 as the cart charged them, not 49.56 of their sum.
        QTest::newRow("each line's tax taken to the cent, as the cart does")
            << "{'tipo_documento':'Factura','detalles':[" + fila("1", "191.30", tax) + u',' + fila("1", "139.13", tax)
                + "]}"
            << false << 330.43 << 0.0 << 49.57 << 380.0 << "[{'id':1,'nombre':'ISV','porcentaje':15.0,'total':49.57}]";
        // 45.50 holds 5.9348, taken as 5.93, and 30 holds 3.9130, taken as 3.91, which makes 9.84.
        // Rounding the sum instead would give 9.85. The subtotal is what remains of 75.50.
        QTest::newRow("each line's contained tax taken to the cent")
            << "{'tipo_documento':'Factura','detalles':[" + fila("1", "45.50", tax) + u',' + fila("1", "30", tax) + "]}"
            << true << 65.66 << 0.0 << 9.84 << 75.5 << "[{'id':1,'nombre':'ISV','porcentaje':15.0,'total':9.84}]";
        // 15 % of 33.33 is 4.9995, which becomes 5.00 before it enters the ISV and the total.
        QTest::newRow("group total rounded before it is summed")
            << "{'tipo_documento':'Factura','detalles':[" + fila("1", "33.33", tax) + "]}" << false << 33.33 << 0.0
            << 5.0 << 38.33 << "[{'id':1,'nombre':'ISV','porcentaje':15.0,'total':5.0}]";

        // 'nO' in any case and 0 switch a tax off, while a record without activo counts as active.
        // So one of the three lines is taxed, though all three count in the subtotal.
        QTest::newRow("inactive taxes, absent activo taxes")
            << "{'tipo_documento':'Factura','detalles':["
                + fila("1", "100", "'impuesto':{'id':1,'nombre':'ISV','porcentaje':15,'activo':'nO'}") + u','
                + fila("1", "100", "'impuesto':{'id':1,'nombre':'ISV','porcentaje':15,'activo':0}") + u','
                + fila("1", "100", "'impuesto':{'id':1,'nombre':'ISV','porcentaje':15}") + "]}"
            << false << 300.0 << 0.0 << 15.0 << 315.0 << "[{'id':1,'nombre':'ISV','porcentaje':15.0,'total':15.0}]";
        QTest::newRow("zero and negative rates open no group") << "{'tipo_documento':'Factura','detalles':["
                + fila("1", "100", "'impuesto':{'id':1,'nombre':'Exento','porcentaje':0}") + u','
                + fila("1", "100", "'impuesto':{'id':2,'nombre':'X','porcentaje':-15}")
                + "]}" << false << 200.0 << 0.0 << 0.0 << 200.0 << "[]";

        QTest::newRow("stored ISV gives the fallback group, whole rate")
            << "{'tipo_documento':'Factura','isv':15,'detalles':[" + fila("1", "100") + "]}" << false << 100.0 << 0.0
            << 15.0 << 115.0 << "[{'id':0,'nombre':'ISV (15%)','porcentaje':15.0,'total':15.0}]";
        // No line has a tax record, so a group with id 0 stands in for the stored ISV. Its rate is
        // worked back from the amounts: 10 / 70 = 14.2857 %, shown as 14.29.
        QTest::newRow("stored ISV gives the fallback group, two decimals")
            << "{'tipo_documento':'Factura','isv':10,'detalles':[" + fila("1", "70") + "]}" << false << 70.0 << 0.0
            << 10.0 << 80.0 << "[{'id':0,'nombre':'ISV (14.29%)','porcentaje':14.29,'total':10.0}]";
        // Lines that do not give the ISV the invoice was stored with: the
        // stored figures, never a tax added again on top of prices that hold it.
        QTest::newRow("lines lacking their tax, inclusive: stored subtotal and ISV")
            << "{'tipo_documento':'Factura','subtotal':256.62,'isv':29.58,'total':306.70,'propina':20.50,'detalles':["
                + fila("1", "45") + u',' + fila("1", "144") + u',' + fila("2", "29.70") + u',' + fila("1", "37.80")
                + "]}"
            << true << 256.62 << 0.0 << 29.58 << 286.2
            << "[{'id':0,'nombre':'ISV (11.53%)','porcentaje':11.53,'total':29.58}]";
        // The prices add up to 115 with the tax inside, so the subtotal is 115 - 15 = 100. In the
        // row before, a stored subtotal is there to use: 256.62 + 29.58 = 286.20, which leaves the
        // tip of 20.50 out of the total.
        QTest::newRow("lines lacking their tax, inclusive, no stored subtotal: the lines less the ISV")
            << "{'tipo_documento':'Factura','isv':15,'detalles':[" + fila("1", "115") + "]}" << true << 100.0 << 0.0
            << 15.0 << 115.0 << "[{'id':0,'nombre':'ISV (15%)','porcentaje':15.0,'total':15.0}]";
        // The one recorded line holds 15 of tax, exactly the stored ISV. The line without a record
        // is therefore taken as untaxed and the lines' own figures stand: 215 - 15 = 200.
        QTest::newRow("a line without a record that its neighbours' tax accounts for")
            << "{'tipo_documento':'Factura','subtotal':200,'isv':15,'detalles':[" + fila("1", "115", tax) + u','
                + fila("1", "100") + "]}"
            << true << 200.0 << 0.0 << 15.0 << 215.0 << "[{'id':1,'nombre':'ISV','porcentaje':15.0,'total':15.0}]";
        // Here the recorded line explains just 15 of the stored 28.04, so the stored subtotal and
        // ISV are used. The group keeps its id, name and rate, and its total becomes the stored
        // 28.04.
        QTest::newRow("a line without a record the stored ISV does not fit: the stored figures")
            << "{'tipo_documento':'Factura','subtotal':186.96,'isv':28.04,'detalles':[" + fila("1", "115", tax) + u','
                + fila("1", "100") + "]}"
            << true << 186.96 << 0.0 << 28.04 << 215.0 << "[{'id':1,'nombre':'ISV','porcentaje':15.0,'total':28.04}]";
        // A sale sold with the tax in its prices, read after the company put it on top.
        QTest::newRow("prices read in a tax mode they were not sold in: the stored figures")
            << "{'tipo_documento':'Factura','subtotal':109.66,'isv':9.84,'total':119.50,'detalles':["
                + fila("1", "45.50", tax) + u',' + fila("2", "22", "'impuesto':{'id':3,'porcentaje':0}") + u','
                + fila("1", "30", tax) + "]}"
            << false << 109.66 << 0.0 << 9.84 << 119.5 << "[{'id':1,'nombre':'ISV','porcentaje':15.0,'total':9.84}]";
        // The lines give 5.93 + 3.91 = 9.84, one cent from the stored 9.85. That is close enough
        // for two lines, so their figures win and the stored subtotal of 1 is ignored.
        QTest::newRow("a stored ISV a cent a line away: the lines' figures")
            << "{'tipo_documento':'Factura','subtotal':1,'isv':9.85,'detalles':[" + fila("1", "45.50", tax) + u','
                + fila("1", "30", tax) + "]}"
            << true << 65.66 << 0.0 << 9.84 << 75.5 << "[{'id':1,'nombre':'ISV','porcentaje':15.0,'total':9.84}]";
        // The -20 lowers the subtotal to 80 but not the tax on the other line, and its lack of a
        // tax record does not bring in the stored figures.
        QTest::newRow("a combo line needs no tax record")
            << "{'tipo_documento':'Factura','isv':15,'detalles':[" + fila("2", "50", tax) + u','
                + fila("1", "-20", "'is_combo_line':true") + "]}"
            << false << 80.0 << 0.0 << 15.0 << 95.0 << "[{'id':1,'nombre':'ISV','porcentaje':15.0,'total':15.0}]";
        QTest::newRow("no lines: stored subtotal, total and ISV")
            << "{'tipo_documento':'Factura','subtotal':100,'total':115,'isv':15}" << false << 100.0 << 0.0 << 15.0
            << 115.0 << "[{'id':0,'nombre':'ISV (15%)','porcentaje':15.0,'total':15.0}]";
        // The stored ISV is looked for in isv, then impuesto, then total_isv. A null is passed
        // over, so the text '15' is taken and the 99 is not reached.
        QTest::newRow("null isv: impuesto read instead")
            << "{'tipo_documento':'Factura','subtotal':'100','isv':null,'impuesto':'15','total_isv':99}" << false
            << 100.0 << 0.0 << 15.0 << 115.0 << "[{'id':0,'nombre':'ISV (15%)','porcentaje':15.0,'total':15.0}]";
        QTest::newRow("no stored ISV: total minus subtotal")
            << "{'tipo_documento':'Factura','subtotal':100,'total':118}" << false << 100.0 << 0.0 << 18.0 << 118.0
            << "[{'id':0,'nombre':'ISV (18%)','porcentaje':18.0,'total':18.0}]";
        // The one line is shipping, so the subtotal comes from the sale. Its 130 includes the 30
        // of shipping, which is taken out so that it is not counted twice.
        QTest::newRow("stored subtotal less the shipping lines")
            << "{'tipo_documento':'Recibo','subtotal':130,'detalles':[" + fila("1", "30", "'es_envio':1") + "]}"
            << false << 100.0 << 30.0 << 0.0 << 130.0 << "[]";
        // 30 - 30 would leave nothing, so the stored subtotal is read as not including the
        // shipping, and the total becomes 60.
        QTest::newRow("stored subtotal kept when shipping would use it all")
            << "{'tipo_documento':'Recibo','subtotal':30,'detalles':[" + fila("1", "30", "'es_envio':1") + "]}" << false
            << 30.0 << 30.0 << 0.0 << 60.0 << "[]";
        QTest::newRow("no lines: only a stored total on a receipt")
            << "{'tipo_documento':'Recibo','total':57.5}" << false << 57.5 << 0.0 << 0.0 << 57.5 << "[]";
        QTest::newRow("invoice total less stored ISV")
            << "{'tipo_documento':'Factura','total':115,'isv':15}" << false << 100.0 << 0.0 << 15.0 << 115.0
            << "[{'id':0,'nombre':'ISV (15%)','porcentaje':15.0,'total':15.0}]";
        // 15 - 15 leaves a subtotal of 0, from which no rate can be worked out. The group then has
        // rate 0 and a name without a percentage.
        QTest::newRow("fallback rate 0 without a subtotal")
            << "{'tipo_documento':'Factura','total':15,'isv':15}" << false << 0.0 << 0.0 << 15.0 << 15.0
            << "[{'id':0,'nombre':'ISV','porcentaje':0.0,'total':15.0}]";
        QTest::newRow("detalles that is not a list counts as no lines")
            << "{'tipo_documento':'Recibo','detalles':{'a':1},'total':20}" << false << 20.0 << 0.0 << 0.0 << 20.0
            << "[]";
        QTest::newRow("lines that are not maps skipped")
            << "{'tipo_documento':'Recibo','detalles':[1,'x',null," + fila("3", "2.5") + "]}" << false << 7.5 << 0.0
            << 0.0 << 7.5 << "[]";
        QTest::newRow("absent sale") << "null" << false << 0.0 << 0.0 << 0.0 << 0.0 << "[]";
        QTest::newRow("sale that is not a map") << "'venta'" << true << 0.0 << 0.0 << 0.0 << 0.0 << "[]";
    }
    // QTEST compares with the column of the given name, and for doubles allows a tiny relative
    // difference. The tax groups are compared as whole JSON, so their order and keys count as
    // well.
    void totals()
    {
        QFETCH(QString, venta);
        QFETCH(bool, inclusivo);
        const FacturaTotals t = calculateFacturaTotals(J(venta), venta_doc::isImpuestoActivo, inclusivo);
        QTEST(t.subtotal, "subtotal");
        QTEST(t.envio, "envio");
        QTEST(t.isv, "isv");
        QTEST(t.total, "total");
        QFETCH(QString, impuestos);
        QCOMPARE_JSON(t.impuestos, J(impuestos));
    }

    // The predicate decides even though the record says activo is true. The last call passes
    // neither a predicate nor a tax mode: 15.0 on a price of 100 shows that tax goes on top by
    // default, as tax contained in the price would be 13.04.
    void callerPredicateDecides()
    {
        const Json venta = J(
            "{'tipo_documento':'Factura','detalles':[" + fila("1", "100", "'impuesto':" + QString(isv15Texto)) + "]}");
        const FacturaTotals none = calculateFacturaTotals(venta, [](const Json &) { return false; });
        QCOMPARE(none.isv, 0.0);
        QCOMPARE(none.total, 100.0);
        QVERIFY(none.impuestos.empty());
        // No predicate given: the documents' own active-tax test.
        QCOMPARE(calculateFacturaTotals(venta, {}).isv, 15.0);
    }

    // These rows fix the search order: the line itself, then its product, then its facturable. The
    // line and the facturable try impuesto before impuestos, but the product tries impuestos
    // first, so the three lookups can't simply share one order.
    void taxRateOfALine_data()
    {
        QTest::addColumn<QString>("detalle");
        QTest::addColumn<double>("porcentaje");
        QTest::newRow("line impuesto before impuestos")
            << "{'impuesto':{'porcentaje':15},'impuestos':{'porcentaje':18}}" << 15.0;
        QTest::newRow("line impuestos when impuesto is not a map")
            << "{'impuesto':[1],'impuestos':{'porcentaje':18}}" << 18.0;
        QTest::newRow("product impuestos before impuesto")
            << "{'producto':{'impuesto':{'porcentaje':15},'impuestos':{'porcentaje':12}}}" << 12.0;
        QTest::newRow("product before billable item")
            << "{'producto':{'impuesto':{'porcentaje':15}},'facturable':{'impuesto':{'porcentaje':12}}}" << 15.0;
        QTest::newRow("billable item impuesto before impuestos")
            << "{'facturable':{'impuestos':{'porcentaje':18},'impuesto':{'porcentaje':'12,5'}}}" << 12.5;
        QTest::newRow("inactive") << "{'impuesto':{'porcentaje':15,'activo':false}}" << 0.0;
        QTest::newRow("negative") << "{'impuesto':{'porcentaje':-15}}" << 0.0;
        // The lookup answers 15 even for shipping. Leaving shipping untaxed is up to
        // calculateFacturaTotals, as its shipping rows show.
        QTest::newRow("shipping line is not looked at") << "{'es_envio':1,'impuesto':{'porcentaje':15}}" << 15.0;
        QTest::newRow("no record") << "{'cantidad':1}" << 0.0;
        QTest::newRow("not a map") << "[{'porcentaje':15}]" << 0.0;
    }
    void taxRateOfALine()
    {
        QFETCH(QString, detalle);
        QTEST(porcentajeImpuestoDeDetalle(J(detalle), venta_doc::isImpuestoActivo), "porcentaje");
    }

    // 0.125 is exact in binary, so it is a true half: rounding half to even would give 0.12, and
    // rounding halves upward would turn -0.125 into -0.12.
    void roundsHalvesAwayFromZero()
    {
        QCOMPARE(roundFactura2(-0.125), -0.13);
        QCOMPARE(roundFactura2(0.125), 0.13);
        QCOMPARE(roundFactura2(1.234), 1.23);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestFacturaTotals)
#include "test_factura_totals.moc"

// The letter-size invoice and quotation, read back from the PDF they write:
// texts and their order, page size and count, the currency factor and the
// rules that decide which lines and rows appear.
#include "core/preferences.h"
#include "core/run_task.h"
#include "data/app_error.h"
#include "documents/carta_moneda.h"
#include "documents/cotizacion_carta_pdf.h"
#include "documents/factura_carta_pdf.h"
#include "pdf_support/pdf_read.h"
#include "services/ventas_service.h"
#include "support/json_text.h"
#include "support/request_shape.h"
#include "support/testbed.h"

#include "letter_fixtures.h"

#include <QTest>

using namespace letter_fixture;

namespace {

// Empty when every part occurs in `text` in the given order; otherwise says
// which one was not found after the previous one.
QString missingInOrder(const QString &text, const QStringList &parts)
{
    // Position just after the previous match, where the next search begins. For the text "a b a"
    // and the parts a, b, a the matches are at 0, 2 and 4, and `at` goes 0, 1, 3, 5. An empty list
    // of parts passes.
    qsizetype at = 0;
    for (const QString &part : parts) {
        const qsizetype found = text.indexOf(part, at);
        if (found < 0) {
            // Looks through the whole text again, just to word the message. A part listed twice
            // but printed once is therefore reported as "out of order", not as "missing".
            const bool anywhere = text.contains(part);
            return QStringLiteral("\"%1\" %2 in: %3")
                .arg(part, anywhere ? QStringLiteral("out of order") : QStringLiteral("missing"), text);
        }
        // Moving past the match makes equal neighbours count separately: "L. 50.00", "L. 50.00"
        // needs two printed amounts, a unit price and a line total.
        at = found + part.size();
    }
    return QString();
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in: this way a
// failure ends the test slot itself. The text argument is evaluated once, so a call that renders a
// document may be passed directly. The trailing underscore keeps the local apart from variables
// named `missing` in the tests.
#define EXPECT_IN_ORDER(text, ...)                                                                                     \
    do {                                                                                                               \
        const QString missing_ = missingInOrder((text), QStringList { __VA_ARGS__ });                                  \
        QVERIFY2(missing_.isEmpty(), qPrintable(missing_));                                                            \
    } while (false)

// LETTER_PDF_DUMP=<folder> keeps the last document of each kind there, to
// look at it.
void dump(const QByteArray &bytes, const char *name)
{
    const QString dir = qEnvironmentVariable("LETTER_PDF_DUMP");
    if (dir.isEmpty())
        return;
    // The folder must exist already, since QFile does not create it. A file that cannot be opened
    // is passed over, so the dump has no influence on a test's result.
    QFile file(dir + u'/' + QString::fromUtf8(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Invoices rendered through here overwrite the same dump file, so what remains is the invoice of
// whichever test ran last.
QByteArray facturaPdf(const FacturaCartaContent &content)
{
    const QByteArray bytes = renderFacturaCarta(content).bytes;
    dump(bytes, "factura_carta.pdf");
    return bytes;
}

// Fills in the sale and the company and leaves the other fields at their defaults, with no
// currency chosen. Tests change single fields of the result before rendering it. The sale is taken
// by value, so edits made to a test's own copy afterwards do not reach the content.
FacturaCartaContent facturaContent(Json venta = letter_fixture::factura())
{
    FacturaCartaContent c;
    c.venta = std::move(venta);
    c.empresa = empresa();
    return c;
}

// Counterpart of facturaContent for quotations, with the same default sale, so both documents can
// be compared on identical data.
CotizacionCartaContent cotizacionContent(Json venta = letter_fixture::factura())
{
    CotizacionCartaContent c;
    c.venta = std::move(venta);
    c.empresa = empresa();
    return c;
}

QString plain(const QByteArray &pdf)
{
    return pdftest::pdfPlainText(pdf);
}

// The rate is dollars per lempira when the default currency's rate is 1: at 0.04 a price of L.
// 100.00 prints as $ 4.00. The record is explicitly not the default currency.
Json dolar(double tasa = 0.04)
{
    return Json { { "id", 2 }, { "nombre", "Dólar" }, { "nombre_plural", "Dólares" }, { "simbolo", "$" },
        { "codigo", "USD" }, { "tasa_cambio", tasa }, { "es_predeterminada", false } };
}

// A sale of one untaxed line, paid with nothing.
Json ventaSimple(double precio, const char *tipo = "Recibo")
{
    // Has no customer, branch, seller, cashier or payments, so tests built on it also cover a sale
    // with those keys absent. The type is "Recibo" unless given, and that matters: the ISV rows
    // need "Factura".
    return Json { { "tipo_documento", tipo }, { "fecha", "2024-03-05T20:07:00Z" },
        { "detalles", Json::array({ linea("Servicio", 1, precio, "", Json::object(), false) }) } };
}

} // namespace

class TestLetterDocuments : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the tests. The outcome is stored and not asserted, so the
    // tests that merely render still run when the backend does not start.
    void initTestCase() { m_started = m_api.signInAs("admin"); }

    // --- currency records ------------------------------------------------
    void readsRates_data();
    void readsRates();
    void readsDefaultFlag_data();
    void readsDefaultFlag();
    void picksDefaultCurrencyAndLabels();
    void presentsCurrencyNames();

    // --- invoice -----------------------------------------------------------
    void invoicePrintsItsTextsInOrder();
    void invoiceIsOneLetterPageWithNotoSansEmbedded();
    void receiptHasNoNumberTaxesOrFiscalBlock();
    void rangeJoinsAPrefixEndingInADashOnce();
    void templateOneLeavesOutTheBranch();
    void invoiceWithoutCodeColumnStartsWithProducto();
    void invoiceConvertsEveryAmount_data();
    void invoiceConvertsEveryAmount();
    void invoicePaymentsShowChangeOnlyForCash_data();
    void invoicePaymentsShowChangeOnlyForCash();
    void invoiceWithoutPaymentsHasNoPaymentsColumn();
    void invoiceShippingLineGoesToTheTotals();
    void invoiceRowPricesFollowTheTaxMode_data();
    void invoiceRowPricesFollowTheTaxMode();
    void normalPriceAndSavings_data();
    void normalPriceAndSavings();
    void invoiceWithoutLinesSaysSinProductos();
    void invoiceDescriptionComesFromProductOnly();
    void longInvoiceContinuesWithTheHeaderRepeated();
    void invoiceBuildReadsTheSaleAndStoredTemplate();
    void invoiceBuildFailsWithoutSale();

    // --- quotation -------------------------------------------------------
    void quotationPrintsItsTextsInOrder();
    void quotationDates_data();
    void quotationDates();
    void quotationCurrency_data();
    void quotationCurrency();
    void quotationLinesAndRows();
    void quotationTotalsFollowTheTaxMode_data();
    void quotationTotalsFollowTheTaxMode();
    void quotationOmitsEmptyParts();
    void quotationAddressLine_data();
    void quotationAddressLine();
    void quotationStaysOnePage();
    void quotationBuildFailsWhenTheSaleCannotBeLoaded();

private:
    // Shared by the whole run, so a test that scripts replies or counts requests calls reset()
    // first; otherwise it would depend on what ran before it.
    Testbed m_api;
    // Stays false until sign-in succeeds. The tests that need the backend check it and skip.
    bool m_started = false;
};

// ---------------------------------------------------------------------------
// Currency records

void TestLetterDocuments::readsRates_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<double>("rate");
    QTest::newRow("absent") << "null" << 1.0;
    QTest::newRow("number") << "0.04" << 0.04;
    // A stored 0 is kept and not replaced by the fallback of 1. factorTasa deals with it later,
    // when it is the base rate.
    QTest::newRow("zero") << "0" << 0.0;
    QTest::newRow("text") << "\"24.5\"" << 24.5;
    // A comma is not accepted as a decimal sign in a rate, so the fallback 1.0 applies. Quantities
    // behave differently: quotationLinesAndRows reads "2,5" as 2.5.
    QTest::newRow("comma text is no number") << "\"24,5\"" << 1.0;
    QTest::newRow("word") << "\"abc\"" << 1.0;
    QTest::newRow("boolean") << "true" << 1.0;
}

void TestLetterDocuments::readsRates()
{
    QFETCH(QString, json);
    QFETCH(double, rate);
    QCOMPARE(carta::parseTasa(j(json.toStdString())), rate);
}

void TestLetterDocuments::readsDefaultFlag_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("isDefault");
    QTest::newRow("true") << "true" << true;
    QTest::newRow("false") << "false" << false;
    QTest::newRow("1") << "1" << true;
    // A number other than 1 counts as set too. A text is judged by the number in it, so "1" is
    // set, while "true" further down is not.
    QTest::newRow("2") << "2" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("text 1") << "\"1\"" << true;
    QTest::newRow("text 0") << "\"0\"" << false;
    QTest::newRow("text true") << "\"true\"" << false;
    QTest::newRow("absent") << "null" << false;
}

void TestLetterDocuments::readsDefaultFlag()
{
    QFETCH(QString, json);
    QFETCH(bool, isDefault);
    // The flag is read from a whole record, so the row called "absent" really gives a key that is
    // present with a null value.
    const Json moneda { { "id", 1 }, { "es_predeterminada", j(json.toStdString()) } };
    QCOMPARE(carta::esPredeterminada(moneda), isDefault);
}

void TestLetterDocuments::picksDefaultCurrencyAndLabels()
{
    const Json lempira { { "id", 1 }, { "nombre", "Lempira" }, { "simbolo", "L." }, { "es_predeterminada", "1" } };
    // The dollar comes first and the lempira carries the flag as the text "1", so finding the
    // lempira shows that the flag outranks the position in the list.
    const Json lista = Json::array({ dolar(), lempira });
    QCOMPARE(carta::monedaPorDefecto(lista).value(), lempira);
    // Without a flagged one the first of the list is the default.
    QCOMPARE(carta::monedaPorDefecto(Json::array({ dolar(), dolar(2) })).value(), dolar());
    // An empty list yields no currency at all, so callers must check before reading the value.
    QVERIFY(!carta::monedaPorDefecto(Json::array()));

    // The stored id is a number and the one searched for is a text; they match by their written
    // form.
    QCOMPARE(carta::monedaPorId(lista, QStringLiteral("1")).value(), lempira);
    QVERIFY(!carta::monedaPorId(lista, QStringLiteral("9")));
    // An empty id finds nothing. It does not fall back to the default currency.
    QVERIFY(!carta::monedaPorId(lista, QString()));

    QCOMPARE(carta::monedaLabel(lempira), QStringLiteral("Lempira (L.) — Predeterminada"));
    QCOMPARE(carta::monedaLabel(dolar()), QStringLiteral("Dólar ($)"));
    // With neither a name nor a symbol the label is empty, without stray brackets. A record that
    // is not an object gives an empty label too.
    QCOMPARE(carta::monedaLabel(Json { { "id", 3 }, { "simbolo", "" } }), QString());
    QCOMPARE(carta::monedaLabel(Json("x")), QString());
}

void TestLetterDocuments::presentsCurrencyNames()
{
    // No currency means lempiras: symbol "L.", code HNL, and both word forms in lower case.
    const carta::MonedaImpresa none = carta::monedaImpresa(std::nullopt);
    QCOMPARE(none.simbolo, QStringLiteral("L."));
    QCOMPARE(none.linea(), QStringLiteral("Moneda: Lempira (HNL)"));
    QCOMPARE(none.singular, QStringLiteral("lempira"));
    QCOMPARE(none.plural, QStringLiteral("lempiras"));

    // With nothing but a name to go on, the singular drops the final s and the plural is the name
    // in lower case, while linea() prints the name as stored. The missing code falls back to HNL.
    const carta::MonedaImpresa lempiras = carta::monedaImpresa(Json { { "nombre", "Lempiras" } });
    QCOMPARE(lempiras.singular, QStringLiteral("Lempira"));
    QCOMPARE(lempiras.plural, QStringLiteral("lempiras"));
    QCOMPARE(lempiras.linea(), QStringLiteral("Moneda: Lempiras (HNL)"));

    const carta::MonedaImpresa usd = carta::monedaImpresa(dolar());
    // The singular keeps the capital of the stored name and the plural is put in lower case. The
    // amount in words shows the same mix: "un Dólar" but "dos dólares".
    QCOMPARE(usd.singular, QStringLiteral("Dólar"));
    QCOMPARE(usd.plural, QStringLiteral("dólares"));
    QCOMPARE(usd.linea(), QStringLiteral("Moneda: Dólar (USD)"));
    QCOMPARE(usd.tasa, 0.04);

    QCOMPARE(carta::factorTasa(0.5, 1), 0.5);
    // The second argument is the base rate. A base of 0 gives factor 1, so amounts stay as stored
    // and nothing is divided by zero.
    QCOMPARE(carta::factorTasa(2, 0), 1.0);
}

// ---------------------------------------------------------------------------
// Invoice

void TestLetterDocuments::invoicePrintsItsTextsInOrder()
{
    const QString text = plain(facturaPdf(facturaContent()));
    // Each check starts again at the beginning of the text. The three calls therefore fix the
    // order inside the sender and customer block, the document block and the body, but not the
    // order of these blocks among themselves.
    EXPECT_IN_ORDER(text, "Comercial La Ceiba S. de R.L.", "RTN: 08019001234567", "Barrio El Centro, 3 calle",
        "Tel.: 2440-1122", "Sucursal: Sucursal Centro", "Avenida San Isidro", "Tel.: 2440-3344", "Datos del cliente",
        "Nombre: María López", "RTN: 05011990001122", "Teléfono: 9988-7766",
        "Dirección: Res. Las Uvas, La Ceiba, Honduras");
    EXPECT_IN_ORDER(text, "FACTURA", "001-001-01-00000042", "Fecha: 05/03/2024 02:07 PM", "Moneda: Lempira (HNL)",
        "Vendedor: Carlos Vendedor", "Cajero: Ana Cajera");
    // The figures belong together: 2 x 100.00 + 1 x 50.00 = 250.00, 15 % of that is 37.50, the
    // total is 287.50, and 300.00 handed over leaves 12.50 change.
    EXPECT_IN_ORDER(text, "Detalle de productos", "Código", "Producto", "Cant", "Precio", "Total", "CAM-01",
        "Camisa polo", "2", "L. 100.00", "L. 200.00", "GOR-02", "Gorra", "1", "L. 50.00", "L. 50.00", "Pagos",
        "Efectivo: L. 287.50", "Entregado: L. 300.00", "Cambio: L. 12.50", "Subtotal:", "L. 250.00",
        "ISV 15%:", "L. 37.50", "Total:", "L. 287.50",
        "Total en letras:", "doscientos ochenta y siete lempiras con 50 centavos", "Datos del CAI",
        "CAI: ABC123-DEF456", "Fecha límite: 2025-12-31",
        "Rango autorizado:", "001-001-01-00000001 a 001-001-01-00000500",
        "Original: Cliente. Copia: Obligado Tributario Emisor", "¡Gracias por su compra!");
    // The customer's own "direccion" gives way to the default address.
    QVERIFY(!text.contains(QStringLiteral("Casa propia")));
    // No saving on lines sold at their list price.
    QVERIFY(!text.contains(QStringLiteral("SU AHORRO")));
}

void TestLetterDocuments::invoiceIsOneLetterPageWithNotoSansEmbedded()
{
    const QByteArray pdf = facturaPdf(facturaContent());
    QCOMPARE(pdftest::pdfPageCount(pdf), 1);
    // 612 by 792 points is 8.5 by 11 inches, upright letter paper.
    QCOMPARE(pdftest::pdfPageSizePt(pdf, 0), QSizeF(612, 792));
    const QList<pdftest::PdfFontInfo> fonts = pdftest::pdfFonts(pdf);
    // The list is empty where the font tool is not installed. The page count and size are checked
    // before this point, so they are still tested there.
    if (fonts.isEmpty())
        QSKIP("pdffonts is not installed");
    for (const pdftest::PdfFontInfo &font : fonts) {
        QVERIFY2(font.name.contains(QStringLiteral("Noto")), qPrintable(font.name));
        // An embedded font prints the same on a machine that does not have it installed.
        QVERIFY2(font.embedded, qPrintable(font.name));
    }
}

void TestLetterDocuments::receiptHasNoNumberTaxesOrFiscalBlock()
{
    Json venta = letter_fixture::factura();
    // Nothing but the type changes: the number, the taxed lines and the CAI data are still in the
    // sale, so their absence from the page is decided by the type alone.
    venta["tipo_documento"] = "Recibo";
    const QString text = plain(facturaPdf(facturaContent(venta)));
    QVERIFY(text.contains(QStringLiteral("RECIBO")));
    QVERIFY(!text.contains(QStringLiteral("FACTURA")));
    QVERIFY(!text.contains(QStringLiteral("001-001-01-00000042")));
    QVERIFY(!text.contains(QStringLiteral("ISV 15%")));
    QVERIFY(!text.contains(QStringLiteral("Datos del CAI")));
    EXPECT_IN_ORDER(text, "Subtotal:", "Total:", "¡Gracias por su compra!");
}

void TestLetterDocuments::rangeJoinsAPrefixEndingInADashOnce()
{
    Json venta = letter_fixture::factura();
    // The prefix already ends in the dash that normally joins it to the number. The join must not
    // add a second one, which would give "001-001-01--00000001".
    venta["cai"]["prefijo"] = "001-001-01-";
    const QString text = plain(facturaPdf(facturaContent(venta)));
    QVERIFY(text.contains(QStringLiteral("001-001-01-00000001 a 001-001-01-00000500")));
    QVERIFY(!text.contains(QStringLiteral("--")));
}

void TestLetterDocuments::templateOneLeavesOutTheBranch()
{
    FacturaCartaContent content = facturaContent();
    // Template 1 drops the branch's name, address and telephone, while the company's own
    // telephone, 2440-1122, stays. The build functions take this number from the preferences, as
    // invoiceBuildReadsTheSaleAndStoredTemplate shows.
    content.posTemplate = 1;
    const QString text = plain(facturaPdf(content));
    QVERIFY(!text.contains(QStringLiteral("Sucursal")));
    QVERIFY(!text.contains(QStringLiteral("Avenida San Isidro")));
    QVERIFY(!text.contains(QStringLiteral("2440-3344")));
    EXPECT_IN_ORDER(text, "Comercial La Ceiba S. de R.L.", "Tel.: 2440-1122", "Datos del cliente");
}

void TestLetterDocuments::invoiceWithoutCodeColumnStartsWithProducto()
{
    FacturaCartaContent content = facturaContent();
    content.showCodigo = false;
    const QByteArray pdf = facturaPdf(content);
    const QString text = plain(pdf);
    QVERIFY(!text.contains(QStringLiteral("Código")));
    QVERIFY(!text.contains(QStringLiteral("CAM-01")));
    // The column order has to be read from one printed line, so this test uses the line-based
    // output of pdftotext and skips where that tool is missing.
    const QStringList pages = pdftest::pdftotextPages(pdf);
    if (pages.isEmpty())
        QSKIP("pdftotext is not installed");
    const QStringList lines = pages.first().split(u'\n');
    const auto header
        = std::find_if(lines.begin(), lines.end(), [](const QString &l) { return l.contains(QStringLiteral("Cant")); });
    QVERIFY(header != lines.end());
    // simplified() turns the wide gaps between columns into single spaces, so the header can be
    // compared as one phrase. It must begin with "Producto", with no blank cell text before it.
    QVERIFY2(header->simplified().startsWith(QStringLiteral("Producto Cant Precio Total")), qPrintable(*header));
}

void TestLetterDocuments::invoiceConvertsEveryAmount_data()
{
    QTest::addColumn<QString>("monedaJson"); // empty: none selected
    QTest::addColumn<double>("tasaBase");
    // Below zero selects the full fixture invoice; otherwise it is the price of the single line of
    // ventaSimple.
    QTest::addColumn<double>("precio");
    QTest::addColumn<QStringList>("expected");

    const QString usd = QString::fromStdString(dolar().dump());
    // Everything is multiplied by 0.04: 100.00 becomes 4.00, the total 287.50 becomes 11.50, the
    // 300.00 handed over 12.00 and the change 12.50 becomes 0.50. The words follow the converted
    // total.
    QTest::newRow("dollar of 0.04 on the full invoice")
        << usd << 1.0 << -1.0
        << QStringList { "Moneda: Dólar (USD)", "$ 4.00", "$ 8.00", "$ 2.00", "Efectivo: $ 11.50", "Entregado: $ 12.00",
               "Cambio: $ 0.50", "Subtotal:", "$ 10.00", "ISV 15%:", "$ 1.50", "Total:", "$ 11.50",
               "once dólares con 50 centavos" };
    // 25.00 x 0.04 is exactly 1.00, the amount that calls for the singular in words.
    QTest::newRow("one dollar is singular")
        << usd << 1.0 << 25.0 << QStringList { "$ 1.00", "Total:", "$ 1.00", "un Dólar con 00 centavos" };
    QTest::newRow("two dollars are plural")
        << usd << 1.0 << 50.0 << QStringList { "$ 2.00", "Total:", "$ 2.00", "dos dólares con 00 centavos" };
    // With a base rate of 0 the factor is 1, so 287.50 stays 287.50, yet the chosen currency's
    // name and symbol are still printed.
    QTest::newRow("a default rate of 0 leaves the amounts")
        << usd << 0.0 << -1.0 << QStringList { "Moneda: Dólar (USD)", "$ 100.00", "Total:", "$ 287.50" };
    // A rate above the default's multiplies: 20.5 colones to the lempira.
    const QString colon = QString::fromStdString(Json { { "id", 3 }, { "nombre", "Colón" },
        { "nombre_plural", "Colones" }, { "simbolo", "₡" }, { "codigo", "CRC" }, { "tasa_cambio", 20.5 },
        { "es_predeterminada", false } }.dump());
    // 100.00 x 20.5 = 2,050.00 and 287.50 x 20.5 = 5,893.75. Thousands are grouped with a comma on
    // the invoice.
    QTest::newRow("a rate above the default's multiplies")
        << colon << 1.0 << -1.0 << QStringList { "Moneda: Colón (CRC)", "₡ 2,050.00", "Total:", "₡ 5,893.75" };
    // A base rate of 24.7 must have no effect here: without a chosen currency the amounts are not
    // converted.
    QTest::newRow("no currency selected prints lempiras at factor 1")
        << QString() << 24.7 << -1.0 << QStringList { "Moneda: Lempira (HNL)", "L. 100.00", "Total:", "L. 287.50" };
}

void TestLetterDocuments::invoiceConvertsEveryAmount()
{
    QFETCH(QString, monedaJson);
    QFETCH(double, tasaBase);
    QFETCH(double, precio);
    QFETCH(QStringList, expected);
    FacturaCartaContent content = facturaContent(precio < 0 ? letter_fixture::factura() : ventaSimple(precio));
    // An empty column leaves content.moneda unset, which is the case of no chosen currency; it is
    // not an empty record.
    if (!monedaJson.isEmpty())
        content.moneda = j(monedaJson.toStdString());
    content.tasaBase = tasaBase;
    const QString text = plain(facturaPdf(content));
    const QString missing = missingInOrder(text, expected);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    // The stored amounts never leak through in another currency.
    if (!monedaJson.isEmpty() && tasaBase != 0)
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("(^|\\s)L\\. \\d"))), qPrintable(text));
}

void TestLetterDocuments::invoicePaymentsShowChangeOnlyForCash_data()
{
    QTest::addColumn<QString>("metodo");
    QTest::addColumn<double>("entregado");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("showsChange");
    QTest::newRow("cash with change") << "Efectivo" << 150.0
                                      << QStringList { "Efectivo: L. 100.00", "Entregado: L. 150.00",
                                             "Cambio: L. 50.00" }
                                      << true;
    // 80.00 against 100.00 would give -20.00; the change stops at 0.00 and its line is still
    // printed.
    QTest::newRow("cash short of the amount")
        << "Efectivo" << 80.0 << QStringList { "Efectivo: L. 100.00", "Entregado: L. 80.00", "Cambio: L. 0.00" }
        << true;
    QTest::newRow("card") << "Tarjeta" << 150.0 << QStringList { "Tarjeta: L. 100.00" } << false;
}

void TestLetterDocuments::invoicePaymentsShowChangeOnlyForCash()
{
    QFETCH(QString, metodo);
    QFETCH(double, entregado);
    QFETCH(QStringList, expected);
    QFETCH(bool, showsChange);
    Json venta = ventaSimple(100);
    // monto_entregado is set for the card as well, so the missing "Entregado" and "Cambio" lines
    // there come from the method and not from missing data.
    venta["pagos"] = Json::array(
        { Json { { "metodo", metodo.toStdString() }, { "monto", 100 }, { "monto_entregado", entregado } } });
    const QString text = plain(facturaPdf(facturaContent(venta)));
    QVERIFY(text.contains(QStringLiteral("Pagos")));
    const QString missing = missingInOrder(text, expected);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QCOMPARE(text.contains(QStringLiteral("Entregado:")), showsChange);
    QCOMPARE(text.contains(QStringLiteral("Cambio:")), showsChange);
}

void TestLetterDocuments::invoiceWithoutPaymentsHasNoPaymentsColumn()
{
    const QString text = plain(facturaPdf(facturaContent(ventaSimple(100))));
    QVERIFY(!text.contains(QStringLiteral("Pagos")));
    EXPECT_IN_ORDER(text, "Subtotal:", "L. 100.00", "Total:", "L. 100.00", "Total en letras:");
}

void TestLetterDocuments::invoiceShippingLineGoesToTheTotals()
{
    Json venta = ventaSimple(100);
    // A line flagged es_envio leaves the product table, description included, and is shown as its
    // own amount among the totals. It does not enter the subtotal: 100.00 stays, and the total is
    // 100.00 + 80.00 = 180.00.
    venta["detalles"].push_back(
        Json { { "cantidad", 1 }, { "precio", 80 }, { "es_envio", true }, { "descripcion", "Envío a domicilio" } });
    const QString text = plain(facturaPdf(facturaContent(venta)));
    QVERIFY(!text.contains(QStringLiteral("Envío a domicilio")));
    EXPECT_IN_ORDER(text, "Servicio", "Envío:", "L. 80.00", "Subtotal:", "L. 100.00", "Total:", "L. 180.00");
}

void TestLetterDocuments::invoiceRowPricesFollowTheTaxMode_data()
{
    QTest::addColumn<QString>("modoIsv");
    QTest::addColumn<bool>("conIsv");
    QTest::addColumn<double>("precio");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("tipo");
    // In exclusive mode the stored price is without tax, so the option adds it: 100.00 x 1.15 =
    // 115.00.
    QTest::newRow("exclusive, option on") << "exclusivo" << true << 100.0 << "L. 115.00"
                                          << "Factura";
    QTest::newRow("exclusive, option off") << "exclusivo" << false << 100.0 << "L. 100.00"
                                           << "Factura";
    // In inclusive mode the stored price contains the tax, so switching the option off takes it
    // out: 115.00 / 1.15 = 100.00. The capital and the spaces around the mode must not matter.
    QTest::newRow("inclusive, option off") << " Inclusivo " << false << 115.0 << "L. 100.00"
                                           << "Factura";
    QTest::newRow("inclusive, option on") << "inclusivo" << true << 115.0 << "L. 115.00"
                                          << "Factura";
    // A receipt carries no tax: its rows show the price charged.
    QTest::newRow("receipt, inclusive, option off") << "inclusivo" << false << 115.0 << "L. 115.00"
                                                    << "Recibo";
    QTest::newRow("receipt, exclusive, option on") << "exclusivo" << true << 100.0 << "L. 100.00"
                                                   << "Recibo";
}

void TestLetterDocuments::invoiceRowPricesFollowTheTaxMode()
{
    QFETCH(QString, modoIsv);
    QFETCH(bool, conIsv);
    QFETCH(double, precio);
    QFETCH(QString, shown);
    QFETCH(QString, tipo);
    Json venta = ventaSimple(precio, tipo.toUtf8().constData());
    // Replaces the untaxed line of ventaSimple by a taxed one; on an untaxed line the tax mode
    // would make no difference.
    venta["detalles"] = Json::array({ linea("Camisa", 1, precio) });
    FacturaCartaContent content = facturaContent(venta);
    content.empresa["modo_isv"] = modoIsv.toStdString();
    content.preciosConIsv = conIsv;
    content.showCodigo = false;
    const QString text = plain(facturaPdf(content));
    // Unit price and line total of the one row, before the totals box.
    EXPECT_IN_ORDER(text, "Camisa", "1", shown, shown, "Subtotal:");
}

void TestLetterDocuments::normalPriceAndSavings_data()
{
    QTest::addColumn<double>("precio");
    QTest::addColumn<double>("cantidad");
    QTest::addColumn<QString>("normalLine"); // empty: none printed
    QTest::addColumn<QString>("savingsLine");
    // The saving is the difference per unit times the quantity: (100.00 - 90.00) x 2 = 20.00.
    QTest::newRow("90 against 100, two") << 90.0 << 2.0 << "Precio normal: L. 100.00"
                                         << "SU AHORRO: L. 20.00";
    // 99.9995 lies 0.0005 below the list price and would print as the same amount, so neither line
    // may appear.
    QTest::newRow("a fraction below") << 99.9995 << 1.0 << QString() << QString();
    QTest::newRow("above the list price") << 120.0 << 1.0 << QString() << QString();
}

void TestLetterDocuments::normalPriceAndSavings()
{
    QFETCH(double, precio);
    QFETCH(double, cantidad);
    QFETCH(QString, normalLine);
    QFETCH(QString, savingsLine);
    Json venta = ventaSimple(precio);
    // The product record carries the list price of 100, and the line its own charged price.
    // Comparing the two is what produces the "Precio normal" line.
    venta["detalles"] = Json::array({ linea("Zapato", cantidad, precio, "", Json { { "precio", 100 } }, false) });
    // The same sale goes through both documents, because the rule for list price and saving is
    // shared by invoice and quotation.
    for (const bool cotizacion : { false, true }) {
        QByteArray pdf;
        if (cotizacion)
            pdf = renderCotizacionCarta(cotizacionContent(venta)).bytes;
        else
            pdf = facturaPdf(facturaContent(venta));
        const QString text = plain(pdf);
        if (normalLine.isEmpty()) {
            QVERIFY(!text.contains(QStringLiteral("Precio normal")));
            QVERIFY(!text.contains(QStringLiteral("SU AHORRO")));
        } else {
            EXPECT_IN_ORDER(text, "Zapato", normalLine, "Total:", savingsLine);
        }
    }
}

void TestLetterDocuments::invoiceWithoutLinesSaysSinProductos()
{
    Json venta = ventaSimple(0);
    // An empty list gives a row saying "Sin productos" and totals of zero. The quotation differs:
    // quotationOmitsEmptyParts expects its table to hold the header alone.
    venta["detalles"] = Json::array();
    const QString text = plain(facturaPdf(facturaContent(venta)));
    EXPECT_IN_ORDER(text, "Código", "Producto", "Cant", "Precio", "Total", "Sin productos", "Subtotal:", "L. 0.00");
}

void TestLetterDocuments::invoiceDescriptionComesFromProductOnly()
{
    Json venta = ventaSimple(10);
    // Three cases. The line's own description is ignored in favour of the product's. A product
    // with an empty description prints none, even with a facturable beside it. Without a product,
    // the facturable supplies both name and description.
    venta["detalles"] = Json::array({
        Json { { "cantidad", 1 }, { "precio", 10 }, { "descripcion", "propia de la linea" },
            { "producto", { { "nombre", "Taza" }, { "descripcion", "Cerámica<br/>&amp; asa" } } } },
        Json { { "cantidad", 1 }, { "precio", 10 }, { "producto", { { "nombre", "Plato" }, { "descripcion", "" } } },
            { "facturable", { { "nombre", "x" }, { "descripcion", "del facturable" } } } },
        Json { { "cantidad", 1 }, { "precio", 10 },
            { "facturable", { { "nombre", "Mantenimiento" }, { "descripcion", "<p>Mensual</p>" } } } },
    });
    FacturaCartaContent content = facturaContent(venta);
    // Descriptions are off by default, so the first rendering must not contain them.
    const QString off = plain(facturaPdf(content));
    QVERIFY(!off.contains(QStringLiteral("Cerámica")));
    content.showDescripcion = true;
    const QString on = plain(facturaPdf(content));
    // "Cerámica" and "& asa" are looked for separately since the <br/> divides them. Tags must be
    // gone and &amp; turned into a plain ampersand.
    EXPECT_IN_ORDER(on, "Taza", "Cerámica", "& asa", "Plato", "Mantenimiento", "Mensual");
    QVERIFY(!on.contains(QStringLiteral("del facturable")));
    QVERIFY(!on.contains(QStringLiteral("propia de la linea")));
}

void TestLetterDocuments::longInvoiceContinuesWithTheHeaderRepeated()
{
    Json venta = letter_fixture::factura();
    Json detalles = Json::array();
    // Seventy lines are enough to need a second page. The names differ by their number alone,
    // which matters for the search below.
    for (int i = 1; i <= 70; ++i)
        detalles.push_back(linea(
            qPrintable(QStringLiteral("Artículo número %1").arg(i)), 1, 10, qPrintable(QStringLiteral("A%1").arg(i))));
    venta["detalles"] = detalles;
    const QByteArray pdf = facturaPdf(facturaContent(venta));
    const int pages = pdftest::pdfPageCount(pdf);
    // Has to hold before texts.at(1) is read below, which is out of range when there is a single
    // page.
    QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
    for (int p = 0; p < pages; ++p)
        QCOMPARE(pdftest::pdfPageSizePt(pdf, p), QSizeF(612, 792));

    const QStringList texts = pdftest::pdfText(pdf);
    QVERIFY(texts.at(0).contains(QStringLiteral("Datos del cliente")));
    // The sender and customer blocks belong to the first page; a continued page carries on with
    // the table.
    QVERIFY(!texts.at(1).contains(QStringLiteral("Datos del cliente")));
    // The second page opens with the table's header row again.
    const QString second = texts.at(1).simplified();
    EXPECT_IN_ORDER(second, "Código", "Producto", "Cant", "Precio", "Total", "Artículo número");
    // The check above would also pass if some articles stood before the header, as long as one
    // followed it. Comparing the first positions rules that out.
    QVERIFY2(second.indexOf(QStringLiteral("Código")) < second.indexOf(QStringLiteral("Artículo número")),
        qPrintable(second));
    // Every line is there once, in order, across the pages.
    const QString all = plain(pdf);
    QStringList order;
    // The space after the number is needed: without it "Artículo número 1" would also be found in
    // "Artículo número 10".
    for (int i = 1; i <= 70; ++i)
        order << QStringLiteral("Artículo número %1 ").arg(i);
    const QString missing = missingInOrder(all, order);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    // The closing block stays whole on the last page.
    const QString last = texts.last();
    EXPECT_IN_ORDER(last, "Subtotal:", "Total en letras:", "Datos del CAI", "¡Gracias por su compra!");
}

void TestLetterDocuments::invoiceBuildReadsTheSaleAndStoredTemplate()
{
    if (!m_started)
        QSKIP("the fake backend did not start");
    // The request counts below are taken from this point, so the reset must come before the build.
    m_api.reset();
    FakeBackend::ScriptedReply reply
        = FakeBackend::json(200, Json { { "empresa", empresa() }, { "venta", letter_fixture::factura() } });
    m_api.backend.script("GET", "/api/ventas/factura/5", reply);

    auto prefs = std::make_shared<MemoryPreferences>();
    // Template 1 is stored as a preference and not passed to the build. The missing "Sucursal" at
    // the end shows that the stored value was used.
    prefs->setInt(QStringLiteral("doc_print_pos_template"), 1);
    int logoCalls = 0;
    // The third source loads the logo and always fails here, yet the document must still be built.
    // The co_return after the throw is never reached but has to stay: it makes the lambda a
    // coroutine, so the exception is delivered through the task and not thrown at the call.
    CartaPdfSources sources { facturaSaleSource(std::make_shared<VentasService>(m_api.client)), prefs,
        [&logoCalls](Json empresa) -> QCoro::Task<std::optional<QImage>> {
            ++logoCalls;
            Q_UNUSED(empresa);
            throw PlainError(QStringLiteral("sin logo"));
            co_return std::nullopt;
        } };
    const QByteArray pdf = runTask(buildFacturaCartaPdf(5, sources, dolar(), false, true, false, 1));
    QCOMPARE(m_api.backend.requests().size(), size_t(1));
    QCOMPARE(QString::fromStdString(m_api.backend.lastRequest()->path), QStringLiteral("/api/ventas/factura/5"));
    // One attempt per build: a failed logo is not tried again.
    QCOMPARE(logoCalls, 1);
    const QString text = plain(pdf);
    QVERIFY(text.contains(QStringLiteral("Moneda: Dólar (USD)")));
    QVERIFY(!text.contains(QStringLiteral("Sucursal")));

    // Each build asks again.
    runTask(buildFacturaCartaPdf(5, sources, std::nullopt, false, true, false, 1));
    QCOMPARE(m_api.backend.requests().size(), size_t(2));
}

void TestLetterDocuments::invoiceBuildFailsWithoutSale()
{
    if (!m_started)
        QSKIP("the fake backend did not start");
    m_api.reset();
    // The empty braces leave the logo loader unset.
    CartaPdfSources sources { facturaSaleSource(std::make_shared<VentasService>(m_api.client)),
        std::make_shared<MemoryPreferences>(), {} };
    // The reply is a success with status 200 but has no venta, and that must end in an AppError
    // rather than an empty invoice. The second reply, a 500, must surface as the same type.
    // Separate ids keep the two scripts apart.
    m_api.backend.script("GET", "/api/ventas/factura/7", FakeBackend::json(200, Json { { "empresa", empresa() } }));
    QVERIFY_THROWS_EXCEPTION(AppError, runTask(buildFacturaCartaPdf(7, sources, std::nullopt, false, true, false, 1)));
    m_api.backend.script("GET", "/api/ventas/factura/8", FakeBackend::json(500, Json { { "message", "fallo" } }));
    QVERIFY_THROWS_EXCEPTION(AppError, runTask(buildFacturaCartaPdf(8, sources, std::nullopt, false, true, false, 1)));
}

// ---------------------------------------------------------------------------
// Quotation

void TestLetterDocuments::quotationPrintsItsTextsInOrder()
{
    const QByteArray pdf = renderCotizacionCarta(cotizacionContent()).bytes;
    dump(pdf, "cotizacion_carta.pdf");
    QCOMPARE(pdftest::pdfPageCount(pdf), 1);
    QCOMPARE(pdftest::pdfPageSizePt(pdf, 0), QSizeF(612, 792));
    const QString text = plain(pdf);
    EXPECT_IN_ORDER(text, "Comercial La Ceiba S. de R.L.", "RTN: 08019001234567", "Sucursal: Sucursal Centro",
        "Avenida San Isidro", "Tel.: 2440-3344", "Datos del cliente", "Nombre: María López", "RTN: 05011990001122",
        "Teléfono: 9988-7766", "Dirección: Res. Las Uvas, La Ceiba, Honduras");
    // The company's address and telephone are not on the quotation.
    QVERIFY(!text.contains(QStringLiteral("Barrio El Centro")));
    // From the same sale the invoice prints 05/03/2024, while the quotation shows 01/03/2024,
    // because it goes by updated_at first. The due date is 15 days later.
    EXPECT_IN_ORDER(text, "COTIZACIÓN", "Fecha: 01/03/2024 09:30 AM", "Vence: 16/03/2024", "Moneda: Lempira (HNL)",
        "Vendedor: Carlos Vendedor", "Cajero: Ana Cajera");
    // Rows print bare amounts and the totals carry the symbol, which is why "L. 100.00" must not
    // occur at the end of this test. The tax label is a plain "ISV:", without the rate the invoice
    // shows.
    EXPECT_IN_ORDER(text, "Detalle de productos", "Código", "Producto", "Cant", "Precio", "Total", "CAM-01",
        "Camisa polo", "2", "100.00", "200.00", "GOR-02", "Gorra", "1", "50.00", "50.00", "Subtotal:", "L. 250.00",
        "ISV:", "L. 37.50", "Total:", "L. 287.50",
        "Total en letras:", "doscientos ochenta y siete lempiras con 50 centavos",
        "Nota de venta:", "Entregar el viernes", "¡Gracias por su preferencia!");
    // No payments and no fiscal block on a quotation.
    QVERIFY(!text.contains(QStringLiteral("Efectivo")));
    QVERIFY(!text.contains(QStringLiteral("Datos del CAI")));
    QVERIFY(!text.contains(QStringLiteral("L. 100.00")));
}

void TestLetterDocuments::quotationDates_data()
{
    QTest::addColumn<QString>("updatedAt"); // "-" for null
    QTest::addColumn<QString>("fecha");
    QTest::addColumn<QString>("fechaText");
    QTest::addColumn<QString>("venceText");
    // Times in UTC are shown six hours earlier: 15:30 becomes 09:30 AM. updated_at wins over
    // fecha, and the due date is 1 + 15 = 16 March.
    QTest::newRow("updated_at in UTC") << "2024-03-01T15:30:00Z"
                                       << "2020-01-01"
                                       << "01/03/2024 09:30 AM"
                                       << "16/03/2024";
    // A time without a zone is taken as local and not shifted: 14:00 is 02:00 PM. The due date
    // counts from the same day, 5 + 15 = 20 March.
    QTest::newRow("fecha when updated_at is null") << "-"
                                                   << "2024-03-05 14:00:00"
                                                   << "05/03/2024 02:00 PM"
                                                   << "20/03/2024";
    // Text that is no date is printed as it stands, and no due date can be derived from it.
    QTest::newRow("unreadable date") << "mañana"
                                     << ""
                                     << "mañana"
                                     << "";
}

void TestLetterDocuments::quotationDates()
{
    QFETCH(QString, updatedAt);
    QFETCH(QString, fecha);
    QFETCH(QString, fechaText);
    QFETCH(QString, venceText);
    Json venta = ventaSimple(10);
    venta["updated_at"] = updatedAt == QStringLiteral("-") ? Json() : Json(updatedAt.toStdString());
    venta["fecha"] = fecha.toStdString();
    QCOMPARE(cotizacionDateText(venta), fechaText);
    QCOMPARE(cotizacionDueDateText(venta), venceText);
    const QString text = plain(renderCotizacionCarta(cotizacionContent(venta)).bytes);
    // Both dates are searched as one string, so nothing may be printed between them.
    EXPECT_IN_ORDER(text, QStringLiteral("Fecha: ") + fechaText + QStringLiteral(" Vence: ") + venceText, "Moneda:");
    // The label "Vence:" stays even without a date, and the next label follows it directly.
    if (venceText.isEmpty())
        QVERIFY(text.contains(QStringLiteral("Vence: Moneda:")));
}

void TestLetterDocuments::quotationCurrency_data()
{
    QTest::addColumn<QString>("chosen"); // empty: none chosen
    QTest::addColumn<QString>("saleMoneda"); // empty: the sale has none
    QTest::addColumn<double>("tasaBase");
    QTest::addColumn<QStringList>("expected");

    const QString half = QString::fromStdString(Json { { "id", 3 }, { "nombre", "Medio" },
        { "nombre_plural", "Medios" }, { "simbolo", "M" }, { "codigo", "MED" },
        { "tasa_cambio", 0.5 } }.dump());
    QTest::newRow("no currency and none on the sale")
        << QString() << QString() << 1.0
        << QStringList { "Moneda: Lempira (HNL)", "100.00", "200.00", "Subtotal:", "L. 250.00", "Total:", "L. 287.50",
               "lempiras con 50 centavos" };
    // The test adds a line at 100 (list price 120) and shipping of 20. Before conversion: subtotal
    // 350, tax 37.50, total 350 + 20 + 37.50 = 407.50, saving 20. At 0.5 these become 175.00,
    // 18.75, 203.75 and 10.00.
    QTest::newRow("a chosen rate of 0.5 halves everything")
        << half << QString() << 1.0
        << QStringList { "Moneda: Medio (MED)", "50.00", "100.00", "Precio normal: M 60.00", "Envío: ", "M 10.00",
               "Subtotal:", "M 175.00", "ISV:", "M 18.75", "Total:", "M 203.75",
               "doscientos tres medios con 75 centavos", "SU AHORRO: M 10.00" };
    QTest::newRow("a base rate of 0 keeps the amounts")
        << half << QString() << 0.0 << QStringList { "Moneda: Medio (MED)", "Total:", "M 287.50" };
    // With no currency chosen, the one stored in the sale applies together with its rate: 100.00 x
    // 2 = 200.00 and 287.50 x 2 = 575.00.
    QTest::newRow("the sale's own currency without a service")
        << QString() << QString::fromStdString(dolar(2).dump()) << 1.0
        << QStringList { "Moneda: Dólar (USD)", "200.00", "400.00", "Total:", "$ 575.00", "dólares" };
    QTest::newRow("Lempiras without plural, one")
        << QString::fromStdString(Json { { "id", 9 }, { "nombre", "Lempiras" }, { "tasa_cambio", 1 } }.dump())
        << QString() << 1.0 << QStringList { "Moneda: Lempiras (HNL)" };
}

void TestLetterDocuments::quotationCurrency()
{
    QFETCH(QString, chosen);
    QFETCH(QString, saleMoneda);
    QFETCH(double, tasaBase);
    QFETCH(QStringList, expected);
    Json venta = letter_fixture::factura();
    // The extra lines depend on how the data row's name begins. Renaming that row without changing
    // this text would drop them, and its expected amounts would no longer fit.
    if (QString::fromUtf8(QTest::currentDataTag()).startsWith(QStringLiteral("a chosen"))) {
        // A discounted third line and shipping, to see every kind of amount halved.
        venta["detalles"].push_back(linea("Cinturón", 1, 100, "CIN-03", Json { { "precio", 120 } }, false));
        venta["detalles"].push_back(Json { { "cantidad", 1 }, { "precio", 20 }, { "es_envio", 1 } });
    }
    if (!saleMoneda.isEmpty())
        venta["moneda"] = j(saleMoneda.toStdString());
    CotizacionCartaContent content = cotizacionContent(venta);
    if (!chosen.isEmpty())
        content.moneda = j(chosen.toStdString());
    content.tasaBase = tasaBase;
    const QString text = plain(renderCotizacionCarta(content).bytes);
    const QString missing = missingInOrder(text, expected);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

void TestLetterDocuments::quotationTotalsFollowTheTaxMode_data()
{
    QTest::addColumn<QString>("modoIsv");
    QTest::addColumn<QString>("subtotal");
    QTest::addColumn<QString>("isv");
    QTest::addColumn<QString>("total");
    // One taxed line of L. 115.00 at 15 %.
    QTest::newRow("tax added on top") << "exclusivo"
                                      << "L. 115.00"
                                      << "L. 17.25"
                                      << "L. 132.25";
    // The 115.00 already holds the tax: 115.00 / 1.15 = 100.00, leaving 15.00 as tax and the total
    // unchanged.
    QTest::newRow("tax already included") << "inclusivo"
                                          << "L. 100.00"
                                          << "L. 15.00"
                                          << "L. 115.00";
}

void TestLetterDocuments::quotationTotalsFollowTheTaxMode()
{
    QFETCH(QString, modoIsv);
    QFETCH(QString, subtotal);
    QFETCH(QString, isv);
    QFETCH(QString, total);
    // The type must be "Factura"; on the default "Recibo" there would be no ISV row to compare.
    Json venta = ventaSimple(115, "Factura");
    venta["detalles"] = Json::array({ linea("Camisa", 1, 115) });

    CotizacionCartaContent quote = cotizacionContent(venta);
    quote.empresa["modo_isv"] = modoIsv.toStdString();
    EXPECT_IN_ORDER(plain(renderCotizacionCarta(quote).bytes), "Subtotal:", subtotal, "ISV:", isv, "Total:", total);

    // The quotation asks for what the invoice of the same sale charges.
    FacturaCartaContent invoice = facturaContent(venta);
    // Both contents get the same mode, so a difference in the totals could come only from the
    // documents' own calculation.
    invoice.empresa["modo_isv"] = modoIsv.toStdString();
    EXPECT_IN_ORDER(plain(facturaPdf(invoice)), "Total:", total);
}

void TestLetterDocuments::quotationLinesAndRows()
{
    Json venta = ventaSimple(10, "Recibo");
    // The text "2,5" is read as 2.5, giving 25.00, and 3.0 prints as 3. For es_envio the value
    // true and the number 1 move a line to the shipping total, but the text "1" does not, so
    // "Envío de texto" stays a table row.
    venta["detalles"] = Json::array({
        Json { { "cantidad", "2,5" }, { "precio", 10 }, { "producto", { { "nombre", "Tela" } } } },
        Json { { "cantidad", 3.0 }, { "precio", 10 }, { "producto", { { "nombre", "Botón" } } } },
        Json { { "cantidad", 1 }, { "precio", 7 }, { "es_envio", "1" }, { "descripcion", "Envío de texto" } },
        Json { { "cantidad", 1 }, { "precio", 5 }, { "es_envio", true }, { "descripcion", "Envío booleano" } },
        Json { { "cantidad", 1 }, { "precio", 6 }, { "es_envio", 1 }, { "descripcion", "Envío numérico" } },
    });
    CotizacionCartaContent content = cotizacionContent(venta);
    content.showCodigo = false;
    const QByteArray pdf = renderCotizacionCarta(content).bytes;
    const QString text = plain(pdf);
    EXPECT_IN_ORDER(text, "Tela 2.5 10.00 25.00", "Botón 3 10.00 30.00", "Envío de texto", "Envío: ");
    QVERIFY(!text.contains(QStringLiteral("Envío booleano")));
    QVERIFY(!text.contains(QStringLiteral("Envío numérico")));
    // Not an invoice: no ISV row.
    QVERIFY(!text.contains(QStringLiteral("ISV")));
    QVERIFY(!text.contains(QStringLiteral("Código")));
}

void TestLetterDocuments::quotationOmitsEmptyParts()
{
    Json venta = ventaSimple(10);
    // A note made of spaces counts as empty, so its heading is left out too.
    venta["notas"] = "   ";
    venta["cliente"] = Json { { "nombre", "Sin Dirección" }, { "direcciones", Json::array() } };
    venta["sucursal"] = Json { { "nombre", "Norte" } };
    CotizacionCartaContent content = cotizacionContent(venta);
    // The branch has a name here, so it is template 1 that keeps it off the page.
    content.posTemplate = 1;
    const QString text = plain(renderCotizacionCarta(content).bytes);
    QVERIFY(!text.contains(QStringLiteral("Nota de venta")));
    QVERIFY(!text.contains(QStringLiteral("Dirección:")));
    QVERIFY(!text.contains(QStringLiteral("Sucursal")));
    QVERIFY(!text.contains(QStringLiteral("SU AHORRO")));
    QVERIFY(!text.contains(QStringLiteral("Vendedor")));
    // The labels for RTN and telephone are printed even without a value, unlike the address, whose
    // whole line is dropped.
    EXPECT_IN_ORDER(text, "Comercial La Ceiba S. de R.L.", "Datos del cliente", "Nombre: Sin Dirección",
        "RTN: ", "Teléfono: ", "COTIZACIÓN");

    // With no lines at all only the header row is left in the table.
    venta["detalles"] = Json::array();
    // An empty quotation table shows no "Sin productos" row; that text belongs to the invoice.
    const QString empty = plain(renderCotizacionCarta(cotizacionContent(venta)).bytes);
    EXPECT_IN_ORDER(empty, "Código", "Producto", "Cant", "Precio", "Total", "Subtotal:");
    QVERIFY(!empty.contains(QStringLiteral("Sin productos")));
}

void TestLetterDocuments::quotationAddressLine_data()
{
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<QString>("line");
    QTest::newRow("default entry") << QString::fromStdString(letter_fixture::factura()["cliente"].dump())
                                   << "Res. Las Uvas, La Ceiba, Honduras";
    // Without a flagged entry the first one is used. Trimming applies to the joined line and not
    // to its parts, so the space before the comma survives.
    QTest::newRow("first entry without a default")
        << "{\"direcciones\": [{\"direccion\": \" Col. Kennedy \", \"pais\": \"Honduras\"}, {\"direccion\": \"Otra\"}]}"
        << "Col. Kennedy , Honduras";
    // A part given as a map normally contributes its name. Without one the map itself is written
    // out, with no quotes around keys or values.
    QTest::newRow("a part map without a name")
        << "{\"direcciones\": [{\"direccion\": \"Calle 1\", \"ciudad\": {\"codigo\": \"TGU\"}}]}"
        << "Calle 1, {codigo: TGU}";
    // The blank part is dropped, which leaves the entry empty, so the customer's own direccion is
    // used, trimmed.
    QTest::newRow("empty parts fall back to the customer's own")
        << "{\"direccion\": \" Casa azul \", \"direcciones\": [{\"direccion\": \" \"}]}"
        << "Casa azul";
    QTest::newRow("nothing") << "{\"nombre\": \"X\"}"
                             << "";
    // A customer that is not an object gives an empty line and no exception.
    QTest::newRow("not a map") << "\"x\""
                               << "";
}

void TestLetterDocuments::quotationAddressLine()
{
    QFETCH(QString, cliente);
    QFETCH(QString, line);
    QCOMPARE(cotizacionDireccionCliente(j(cliente.toStdString())), line);
}

void TestLetterDocuments::quotationStaysOnePage()
{
    Json venta = letter_fixture::factura();
    Json detalles = Json::array();
    // The same number of lines takes the invoice to at least a second page. The quotation has to
    // stay a single page of the normal letter size.
    for (int i = 1; i <= 70; ++i)
        detalles.push_back(linea(qPrintable(QStringLiteral("Artículo %1").arg(i)), 1, 10));
    venta["detalles"] = detalles;
    const QByteArray pdf = renderCotizacionCarta(cotizacionContent(venta)).bytes;
    QCOMPARE(pdftest::pdfPageCount(pdf), 1);
    QCOMPARE(pdftest::pdfPageSizePt(pdf, 0), QSizeF(612, 792));
}

void TestLetterDocuments::quotationBuildFailsWhenTheSaleCannotBeLoaded()
{
    if (!m_started)
        QSKIP("the fake backend did not start");
    m_api.reset();
    CartaPdfSources sources { facturaSaleSource(std::make_shared<VentasService>(m_api.client)),
        std::make_shared<MemoryPreferences>(), {} };
    m_api.backend.script(
        "GET", "/api/ventas/factura/9", FakeBackend::json(404, Json { { "message", "Venta no encontrada." } }));
    QVERIFY_THROWS_EXCEPTION(AppError, runTask(buildCotizacionPdfCarta(9, sources, std::nullopt, true, false, 1)));
    // A 200 reply whose venta is a text and not an object counts as a sale that could not be
    // loaded.
    m_api.backend.script("GET", "/api/ventas/factura/10", FakeBackend::json(200, Json { { "venta", "x" } }));
    QVERIFY_THROWS_EXCEPTION(AppError, runTask(buildCotizacionPdfCarta(10, sources, std::nullopt, true, false, 1)));

    // A null company, in contrast, is tolerated: the quotation is still built, with its customer
    // block, title and total.
    m_api.backend.script("GET", "/api/ventas/factura/11",
        FakeBackend::json(200, Json { { "empresa", nullptr }, { "venta", letter_fixture::factura() } }));
    const QString text = plain(runTask(buildCotizacionPdfCarta(11, sources, std::nullopt, true, false, 1)));
    EXPECT_IN_ORDER(text, "Datos del cliente", "COTIZACIÓN", "Total:");
}

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestLetterDocuments)
#include "test_letter_documents.moc"

// The report documents read back: the loose readers of the backend's
// figures, the sales detail's payment rows, percentages, palettes and pie,
// the listings' fiscal heading, tables over several pages and the backend's
// totals printed as received, and the profit boxes with their colours.
#include "documents/compras_gastos_pdf.h"
#include "documents/detalles_ventas_pdf.h"
#include "documents/ganancias_pdf.h"
#include "documents/pdf/pdf_fonts.h"
#include "documents/report_pdf_parts.h"
#include "documents/ventas_facturas_pdf.h"

#include "core/preferences.h"
#include "core/theme_notifier.h"
#include "data/app_error.h"
#include "pdf_support/pdf_read.h"
#include "runner/test_registry.h"
#include "support/json_text.h"

#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <numbers>

using namespace report_pdf;

namespace {

// The range and the clock are fixed so that printed texts can be compared exactly: 15:45 on 7
// March comes back as "Generado: 07/03/2025 03:45 PM". The time is built in the system zone, so
// the expected hour does not depend on where the test runs. Without an argument the preferences
// are a null pointer, which the builders have to accept.
ReportInputs marchInputs(std::shared_ptr<Preferences> prefs = nullptr)
{
    return { QDate(2025, 3, 1), QDate(2025, 3, 7), std::move(prefs),
        QDateTime(QDate(2025, 3, 7), QTime(15, 45), QTimeZone::systemTimeZone()) };
}

// How many pixels of the rendered first page are within a few steps of `colour`.
int pixelsNear(const QImage &page, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Channels are compared one by one, so a red of 220 matches anything from 214 to 226
            // while green and blue must match as well. This absorbs rounding in the renderer
            // without letting a neighbouring colour through.
            if (std::abs(c.red() - colour.red()) <= 6 && std::abs(c.green() - colour.green()) <= 6
                && std::abs(c.blue() - colour.blue()) <= 6)
                ++count;
        }
    }
    return count;
}

// Invoice numbers run from 1001 to 1000 + count, so up to 999 rows share the prefix "000-001-01-1"
// that longListingRunsOverPages counts. Amounts are the same in each row: 200 rows of 115 make the
// 23,000 which that test passes as its total.
Json invoiceRows(int count)
{
    // Starting from an explicit array keeps a count of zero an empty list instead of null.
    Json rows = Json::array();
    for (int i = 1; i <= count; ++i)
        rows.push_back(Json { { "fecha", "2025-03-01" }, { "numero_factura", "000-001-01-" + std::to_string(1000 + i) },
            { "cliente", "Cliente " + std::to_string(i) }, { "rtn", "0801" }, { "subtotal", 100 }, { "descuento", 0 },
            { "impuesto", 15 }, { "total", 115 } });
    return rows;
}

} // namespace

// Qt Test runs the private slots; one ending in _data fills the table for the slot of the same
// name, which then runs once per row. The class has no fields, so the tests share no state and
// their order does not matter.
class TestReportPdfs : public QObject {
    Q_OBJECT
private slots:
    // The first column holds JSON text, because the type matters as much as the digits: 1234.5 is
    // a number, "1234.5" in quotes is a text, and null and true are cases of their own.
    void looseNumbersAndAmounts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("amount");
        // The loose number reads a comma as the point; a listing's amount accepts no comma.
        QTest::newRow("number") << "1234.5" << 1234.5 << "1,234.50";
        QTest::newRow("text") << "\"1234.5\"" << 1234.5 << "1,234.50";
        QTest::newRow("decimal comma") << "\"1,5\"" << 1.5 << "0.00";
        // With the comma read as a point this would be 1.234.50, which has two points and is no
        // number, so the loose reader gives 0 too.
        QTest::newRow("grouped text") << "\"1,234.50\"" << 0.0 << "0.00";
        QTest::newRow("whole text") << "\"250\"" << 250.0 << "250.00";
        // The same text is worth 250 to one reader and 0.00 to the other. outgoingsListing shows
        // the second case on paper, where a "250,00" is printed as 0.00.
        QTest::newRow("comma cents") << "\"250,00\"" << 250.0 << "0.00";
        QTest::newRow("words") << "\"abc\"" << 0.0 << "0.00";
        QTest::newRow("missing") << "null" << 0.0 << "0.00";
        // A flag is not taken for a number: true gives 0, not 1.
        QTest::newRow("flag") << "true" << 0.0 << "0.00";
        QTest::newRow("negative cent") << "-0.01" << -0.01 << "-0.01";
    }
    void looseNumbersAndAmounts()
    {
        QFETCH(QString, value);
        QFETCH(double, number);
        QFETCH(QString, amount);
        // The byte array is a temporary that lives until the end of this statement, so the pointer
        // is valid while j reads it. Keeping the pointer for a later line would leave it dangling.
        const Json v = j(value.toUtf8().constData());
        // QCOMPARE allows doubles a tiny relative difference, but the allowance shrinks to nothing
        // at zero: the rows that expect 0.0 pass with zero alone.
        QCOMPARE(looseNumber(v), number);
        QCOMPARE(amountText(v), amount);
    }

    // Real numbers are cut towards zero, whereas a text has to be a whole number as it stands. So
    // 12.9 gives 12, but "12.5" gives 0 and not 12.
    void looseCounts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("count");
        QTest::newRow("integer") << "12" << qint64(12);
        QTest::newRow("real cut") << "12.9" << qint64(12);
        QTest::newRow("text") << "\"12\"" << qint64(12);
        QTest::newRow("decimal text") << "\"12.5\"" << qint64(0);
        // A zero fraction does not help a text: "15.0" counts as 0, although the number 15.0 would
        // be 15.
        QTest::newRow("zero decimal text") << "\"15.0\"" << qint64(0);
        QTest::newRow("missing") << "null" << qint64(0);
        // This row tells cutting from rounding down, which would give -4.
        QTest::newRow("negative real") << "-3.7" << qint64(-3);
    }
    void looseCounts()
    {
        QFETCH(QString, value);
        QFETCH(qint64, count);
        QCOMPARE(looseInt(j(value.toUtf8().constData())), count);
    }

    // The backend's payments are read in two shapes, a map from method to total and a list of
    // objects. Both end as the same rows, largest total first, which is why the checks can go by
    // index.
    void paymentRowsFromAMapAndFromAList()
    {
        using namespace detalles_ventas;
        const auto fromMap = pagosPorMetodo(j(R"({"pagos_por_metodo": {"Tarjeta": "50,5", "Efectivo": 100}})"));
        QCOMPARE(fromMap.size(), 2);
        QCOMPARE(fromMap[0].metodo, QStringLiteral("Efectivo"));
        QCOMPARE(fromMap[1].total, 50.5);
        const double cobrado = totalCobrado(fromMap);
        QCOMPARE(cobrado, 150.5);
        // The share is rounded to a whole percent: 100 / 150.5 is 66.4%, shown as 66, and 50.5 /
        // 150.5 is 33.6%, shown as 34.
        QCOMPARE(legendLabel(fromMap[0], cobrado), QStringLiteral("Efectivo  (66%)"));
        QCOMPARE(legendLabel(fromMap[1], cobrado), QStringLiteral("Tarjeta  (34%)"));

        // Four entries give three rows. The bare 7 is no object and is dropped, the blank name
        // becomes "Otro", and the unreadable total "no" counts as 0 but keeps its row. Sorted by
        // total, they come out as 30, 10 and 0.
        const auto fromList = pagosPorMetodo(j(R"({"pagos_por_metodo": [
            {"metodo": "   ", "total": 10}, 7, {"metodo": "Cheque", "total": "no"}, {"metodo": " Tarjeta", "total": 30}]})"));
        QCOMPARE(fromList.size(), 3);
        QCOMPARE(fromList[0].metodo, QStringLiteral(" Tarjeta")); // kept untrimmed
        QCOMPARE(fromList[1].metodo, QStringLiteral("Otro"));
        QCOMPARE(fromList[2].total, 0.0);
        // A value that is neither map nor list gives no rows and raises nothing, unlike the
        // listings' tables, which raise PlainError.
        QVERIFY(pagosPorMetodo(j(R"({"pagos_por_metodo": "x"})")).isEmpty());

        // Rounded one by one: three equal thirds give 33% each.
        const auto thirds = pagosPorMetodo(j(R"({"pagos_por_metodo": {"A": 1, "B": 1, "C": 1}})"));
        // The three labels add up to 99%; the missing point is not handed to any row.
        for (const MetodoPagoTotal &row : thirds)
            QVERIFY(legendLabel(row, 3).endsWith(QStringLiteral("(33%)")));
    }

    // The company palette starts with the three colours passed in and goes on with generated hues
    // 47 degrees apart. The classic palette is a fixed list that repeats.
    void palettesOfTheChart()
    {
        using namespace detalles_ventas;
        const QColor p(1, 2, 3), s(4, 5, 6), t(7, 8, 9);
        const QList<QColor> company = chartPalette(7, false, p, s, t);
        QCOMPARE(company.size(), 7);
        QCOMPARE(company[0], p);
        QCOMPARE(company[1], s);
        QCOMPARE(company[2], t);
        // Hues 0, 47, 94, 141 at saturation 0.65 and value 0.9.
        const double expected[4][3]
            = { { 0.9, 0.315, 0.315 }, { 0.9, 0.7732, 0.315 }, { 0.5685, 0.9, 0.315 }, { 0.315, 0.9, 0.5198 } };
        // The second colour, hue 47, shows how the table was worked out: the lowest channel is 0.9
        // × (1 - 0.65) = 0.315, the highest is 0.9, and green lies 47/60 of the way between them,
        // at about 0.773. The tolerance covers the table's four decimals and the integers in which
        // QColor stores its channels.
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(std::fabs(company[3 + i].redF() - expected[i][0]) < 1e-3, qPrintable(QString::number(i)));
            QVERIFY2(std::fabs(company[3 + i].greenF() - expected[i][1]) < 1e-3, qPrintable(QString::number(i)));
            QVERIFY2(std::fabs(company[3 + i].blueF() - expected[i][2]) < 1e-3, qPrintable(QString::number(i)));
        }
        // Three methods still make six colours.
        QCOMPARE(chartPalette(3, false, p, s, t).size(), 6);
        QCOMPARE(chartPalette(3, true, p, s, t).size(), 6);
        // The classic six, repeated: the seventh method takes the first again.
        const QList<QColor> classic = chartPalette(7, true, p, s, t);
        // The colours p, s and t are passed here as well and leave no trace in the entries
        // checked. This red is the one chartTakesThePaletteInUse looks for in the drawn disc.
        QCOMPARE(classic[0], QColor(220, 53, 69));
        QCOMPARE(classic[5], QColor(253, 126, 20));
        QCOMPARE(classic[6], QColor(220, 53, 69));
        // At most 202 generated colours: 3 + 202 whatever the number of methods.
        QCOMPARE(chartPalette(300, false, p, s, t).size(), 205);
    }

    // Each wedge is a polygon: the centre first, then the points along the arc, one more than
    // there are segments. A separator is a line whose far end lies on the rim.
    void pieWedgesAreStraightSegments()
    {
        using namespace detalles_ventas;
        // One method: the whole disc in 48 segments, one white line straight down.
        const PieGeometry whole = pieGeometry({ 10 }, QSizeF(170, 170));
        QCOMPARE(whole.wedges.size(), 1);
        QCOMPARE(whole.wedges[0].size(), 1 + 49); // the centre and 48 + 1 points
        // The centre of a 170 by 170 area is (85, 85). The rim points checked below lie at y =
        // 169, so the radius is 84 and one unit stays free at the edge.
        QCOMPARE(whole.wedges[0][0], QPointF(85, 85));
        // Rim points come from floating-point work, hence the tolerance. Since y grows downwards,
        // 169 is the bottom of the disc and 1 its top.
        QVERIFY(std::fabs(whole.wedges[0][1].x() - 85) < 1e-9);
        QVERIFY(std::fabs(whole.wedges[0][1].y() - 169) < 1e-9);
        QVERIFY(std::fabs(whole.separators[0].p2().x() - 85) < 1e-9);
        QVERIFY(std::fabs(whole.separators[0].p2().y() - 169) < 1e-9);

        // A small share still takes 8 segments; a half takes 24; the angles
        // grow counter-clockwise from the bottom (to the right first).
        const PieGeometry parts = pieGeometry({ 50, 49, 1 }, QSizeF(170, 170));
        QCOMPARE(parts.wedges.size(), 3);
        // Segments follow the share of 48: 50 of 100 gives 24, hence 25 arc points. One of 100
        // would give 0.48, so the minimum of 8 applies and leaves 9 points.
        QCOMPARE(parts.wedges[0].size(), 1 + 25);
        QCOMPARE(parts.wedges[2].size(), 1 + 9);
        // Index 0 is the centre and index 1 the start straight down at x = 85, so index 2 is the
        // first point that reveals the direction of turning.
        QVERIFY(parts.wedges[0][2].x() > 85);
        // The half ends straight up.
        QVERIFY(std::fabs(parts.separators[0].p2().y() - 1) < 1e-9);
        // Totals that add up to zero leave nothing to divide by, so there are no wedges at all. In
        // the document the text "Sin datos de pagos para el rango seleccionado." appears in that
        // case.
        QVERIFY(pieGeometry({ 0, 0 }, QSizeF(170, 170)).wedges.isEmpty());
    }

    void topCustomersKeepTheReplyOrder()
    {
        using namespace detalles_ventas;
        Json clientes = Json::array();
        // Totals grow with the position, from 10 to 150, so sorting by amount would put customer
        // 15 first and the checks on the document would fail.
        for (int i = 1; i <= 15; ++i)
            clientes.push_back(Json {
                { "cliente", "Cliente " + std::to_string(i) }, { "cantidad_ventas", i }, { "total_vendido", i * 10 } });
        // A blank name turns into "Consumidor final", and the figures arrive as texts, one with a
        // decimal comma, to show that the loose readers are at work here.
        clientes.push_back(Json { { "cliente", "  " }, { "cantidad_ventas", "3" }, { "total_vendido", "1,5" } });
        const auto rows = topClientes(Json { { "top_clientes", clientes } });
        // The reader returns all sixteen rows; the cut to ten happens later, in the document.
        QCOMPARE(rows.size(), 16);
        QCOMPARE(rows.last().cliente, QStringLiteral("Consumidor final"));
        QCOMPARE(rows.last().totalVendido, 1.5);

        const QByteArray pdf = buildDetallesVentasPdf(
            Json { { "top_clientes", clientes }, { "cantidad_ventas", "12" } }, marchInputs(), false);
        const QString text = pdftest::pdfPlainText(pdf);
        // The extracted text joins the cells with single spaces: name, number of sales, amount.
        // "Cliente 1 1 10.00" is therefore one table row, and the space keeps it from matching the
        // "Cliente 11" looked for below.
        QVERIFY(text.contains(QStringLiteral("Cliente 1 1 10.00")));
        QVERIFY(text.contains(QStringLiteral("Cliente 10 10 100.00")));
        // The later, bigger customers are not shown: the reply's order, not the amounts.
        QVERIFY(!text.contains(QStringLiteral("Cliente 15")));
        QVERIFY(!text.contains(QStringLiteral("Cliente 11")));
    }

    void salesDetailDocument()
    {
        // The figures are mixed on purpose: 12.9 must print as 12, "1234,5" as 1,234.50, and
        // "50,5" must add to 100 for a total collected of 150.50. That sum comes from the payments
        // and is independent of the total sold.
        const Json reply = j(R"({"cantidad_ventas": 12.9, "total_ventas": "1234,5",
            "pagos_por_metodo": {"Efectivo": 100, "Tarjeta": "50,5"},
            "top_clientes": [{"cliente": "Hotel Plaza", "cantidad_ventas": 3, "total_vendido": 980.25}]})");
        const QByteArray pdf = detalles_ventas::buildDetallesVentasPdf(reply, marchInputs(), false);
        QCOMPARE(pdftest::pdfPageCount(pdf), 1);
        // US letter in points: 8.5 × 72 = 612 and 11 × 72 = 792.
        QCOMPARE(pdftest::pdfPageSizePt(pdf, 0), QSizeF(612, 792));
        const QString text = pdftest::pdfPlainText(pdf);
        for (const char *expected :
            { "Reporte: Detalles de ventas", "Rango: 01/03/2025 - 07/03/2025", "Cantidad de ventas", "12",
                "Total vendido (L.)", "1,234.50", "Total cobrado (L.)", "150.50", "Pagos por método", "Distribución",
                "Efectivo (66%)", "L. 100.00", "Tarjeta (34%)", "L. 50.50", "Top 10 clientes", "Hotel Plaza 3 980.25",
                "Generado: 07/03/2025 03:45 PM", "Filtro API: 2025-03-01 a 2025-03-07" })
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // The font is checked only when the fonts could be registered; otherwise the document is
        // still built and its texts are still tested. One embedded NotoSans font is enough.
        if (pdf::fonts::ensureRegistered()) {
            bool noto = false;
            for (const pdftest::PdfFontInfo &font : pdftest::pdfFonts(pdf))
                noto = noto || (font.name.contains(QStringLiteral("NotoSans")) && font.embedded);
            QVERIFY(noto);
        }

        // A method is present but its total is 0, which the chart treats like having no payments.
        // The customers' table keeps its heading row and puts "Sin datos" below it.
        const QString empty = pdftest::pdfPlainText(detalles_ventas::buildDetallesVentasPdf(
            j(R"({"pagos_por_metodo": {"Efectivo": 0}})"), marchInputs(), false));
        QVERIFY(empty.contains(QStringLiteral("Sin datos de pagos para el rango seleccionado.")));
        QVERIFY(empty.contains(QStringLiteral("Cliente Ventas Total vendido Sin datos")));
        QVERIFY(empty.contains(QStringLiteral("Cantidad de ventas 0")));
    }

    void chartTakesThePaletteInUse()
    {
        auto prefs = std::make_shared<MemoryPreferences>();
        const QColor primary(0, 90, 200);
        // rgba() is an unsigned 0xAARRGGBB value. With full alpha the top bit is set, so the
        // stored int is negative; reading it back as unsigned restores the colour.
        prefs->setInt(theme_keys::primaryColor, int(primary.rgba()));
        const Json reply = j(R"({"pagos_por_metodo": [{"metodo": "Efectivo", "total": 100}]})");
        // Both images come from the same reply and preferences and differ in the last argument
        // alone, so that flag decides the palette. At 72 dots per inch a pixel is a square point,
        // and a disc of radius 84 covers about 22,167 of them.
        const QImage company
            = pdftest::renderPdfPage(detalles_ventas::buildDetallesVentasPdf(reply, marchInputs(prefs), false), 0, 72);
        const QImage classic
            = pdftest::renderPdfPage(detalles_ventas::buildDetallesVentasPdf(reply, marchInputs(prefs), true), 0, 72);
        // The single method fills the disc (about 22,000 square points) in the first colour.
        QVERIFY(pixelsNear(company, primary) > 15000);
        // Up to 99 near matches are tolerated, far too few for a disc.
        QVERIFY(pixelsNear(classic, primary) < 100);
        QVERIFY(pixelsNear(classic, QColor(220, 53, 69)) > 15000);
    }

    void invoiceListing()
    {
        // The totals do not agree with the single row: its total is 1249.5 while the reply says
        // 999. Finding 999.00 on paper proves that the listing prints the backend's totals and
        // does not add up the rows.
        const Json reply = j(R"({"empresa": {"razon_social": "Inversiones La Ceiba", "rtn": "08019015123456",
              "direccion": "Barrio El Centro"},
            "detalle": [
              {"fecha": "01.03.25", "numero_factura": "001-0001", "cliente": "Ana", "rtn": "",
               "subtotal": "1234.5", "descuento": "1,234.50", "impuesto": 15, "total": 1249.5}],
            "totales": {"cantidad": 25.0, "subtotal": 1, "descuento": 0, "impuesto": "2", "total": 999}})");
        const QByteArray pdf = ventas_facturas::buildVentasFacturasPdf(reply, marchInputs());
        const QString text = pdftest::pdfPlainText(pdf);
        // Dates stay as received, so "01.03.25" is not reformatted. The empty RTN cell disappears
        // in the extracted text, which is why "Ana" is followed directly by the subtotal. The
        // discount "1,234.50" has a comma and prints as 0.00.
        for (const char *expected : { "Inversiones La Ceiba", "RTN: 08019015123456", "Barrio El Centro",
                 "Reporte de Ventas (Facturas) para Declaración Tributaria", "Período: 01/03/2025 al 07/03/2025",
                 "Fecha No. Factura Cliente RTN Subtotal Desc. ISV Total",
                 "01.03.25 001-0001 Ana 1,234.50 0.00 15.00 1,249.50", "Facturas: 25.0", "Subtotal: L. 1.00",
                 "Descuentos: L. 0.00", "ISV: L. 2.00", "Total ventas: L. 999.00" })
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // This check has no condition in front of it, unlike the one in salesDetailDocument: a
        // font with LiberationSans in its name must be there in any case.
        bool helvetica = false;
        for (const pdftest::PdfFontInfo &font : pdftest::pdfFonts(pdf))
            helvetica = helvetica || font.name.contains(QStringLiteral("LiberationSans"));
        QVERIFY(helvetica);

        // Nothing of the company or the totals: no RTN line, "Facturas: " alone.
        const QString bare = pdftest::pdfPlainText(
            ventas_facturas::buildVentasFacturasPdf(j(R"({"totales": {"cantidad": 25}})"), marchInputs()));
        // The colon matters: the table heading has a column "RTN" without one, so this text can
        // come from the company's line but not from the table.
        QVERIFY(!bare.contains(QStringLiteral("RTN:")));
        // The count prints in the form it was received: 25 here, but "25.0" for the 25.0 of the
        // first reply. A missing count leaves the label with nothing after it.
        QVERIFY(bare.contains(QStringLiteral("Facturas: 25 Subtotal: L. 0.00")));
        QVERIFY(pdftest::pdfPlainText(ventas_facturas::buildVentasFacturasPdf(j("{}"), marchInputs()))
                    .contains(QStringLiteral("Facturas: Subtotal: L. 0.00")));

        // A missing "detalle" is accepted, but a map in its place, or a list entry that is no
        // object, raises PlainError, so a malformed reply yields no document.
        QVERIFY_THROWS_EXCEPTION(
            PlainError, ventas_facturas::buildVentasFacturasPdf(j(R"({"detalle": {"a": 1}})"), marchInputs()));
        QVERIFY_THROWS_EXCEPTION(
            PlainError, ventas_facturas::buildVentasFacturasPdf(j(R"({"detalle": [1]})"), marchInputs()));
    }

    void longListingRunsOverPages()
    {
        Json reply
            = Json { { "detalle", invoiceRows(200) }, { "totales", Json { { "cantidad", 200 }, { "total", 23000 } } } };
        const QByteArray pdf = ventas_facturas::buildVentasFacturasPdf(reply, marchInputs());
        const QStringList pages = pdftest::pdfText(pdf);
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        // The header row only where the table starts; every row once; the totals after the last.
        QVERIFY(pages.first().contains(QStringLiteral("No. Factura")));
        // The first page is skipped because the heading belongs there; a table that repeated its
        // heading after a page break would fail here.
        for (qsizetype i = 1; i < pages.size(); ++i)
            QVERIFY2(!pages[i].contains(QStringLiteral("No. Factura")), qPrintable(QString::number(i)));
        const QString all = pdftest::pdfPlainText(pdf);
        // The first and last rows and two in between are checked with number and name together.
        // The space after the name keeps "Cliente 1 " from matching customer 10.
        for (int i : { 1, 57, 123, 200 })
            QVERIFY(all.contains(QStringLiteral("000-001-01-%1 Cliente %2 ").arg(1000 + i).arg(i)));
        // Numbers 1001 to 1200 all start with this prefix, so exactly 200 hits mean that no row
        // was lost or printed twice at a page break.
        QCOMPARE(all.count(QStringLiteral("000-001-01-1")), 200);
        QVERIFY(pages.last().contains(QStringLiteral("Total ventas: L. 23,000.00")));
        // The loop above has already found row 200. That matters because indexOf returns -1 for a
        // missing text, which would satisfy this comparison.
        QVERIFY(all.indexOf(QStringLiteral("Cliente 200 ")) < all.indexOf(QStringLiteral("Facturas: 200")));
    }

    void outgoingsListing()
    {
        // The reply has no "compras" at all, yet that section is still printed with its heading
        // and a total of 0.00. As in the invoices, the 999 is unrelated to the other figures and
        // must be printed as received.
        const Json reply = j(R"({"empresa": {"razon_social": "Inversiones La Ceiba"},
            "gastos": [{"fecha": "2025-03-02", "comprobante": "F-1", "descripcion": "Energía eléctrica",
              "proveedor": "ENEE", "metodo_pago": "Transferencia", "total": "250"},
              {"fecha": "2025-03-03", "comprobante": "", "descripcion": "Gas", "proveedor": "",
               "metodo_pago": "Efectivo", "total": "250,00"}],
            "totales": {"total_gastos": 250, "total_egresos": 999}})");
        const QString text = pdftest::pdfPlainText(compras_gastos::buildComprasGastosPdf(reply, marchInputs()));
        for (const char *expected : { "Reporte de Egresos (Compras y Gastos) para Declaración Tributaria",
                 "Compras Fecha Comprobante Proveedor RTN Sucursal Total Total compras: L. 0.00 Gastos",
                 "Fecha Comprobante Descripción Proveedor Método Total",
                 "2025-03-02 F-1 Energía eléctrica ENEE Transferencia 250.00", "Gas Efectivo 0.00",
                 "Total gastos: L. 250.00", "Total egresos: L. 999.00" })
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // This company has no RTN, so its line is left out. The colon and space tell it from the
        // RTN column of the purchases.
        QVERIFY(!text.contains(QStringLiteral("RTN: ")));
        // A list of the wrong type raises, and so does an entry that is itself a list, while an
        // empty reply still gives a document with zero totals.
        QVERIFY_THROWS_EXCEPTION(
            PlainError, compras_gastos::buildComprasGastosPdf(j(R"({"compras": "x"})"), marchInputs()));
        QVERIFY_THROWS_EXCEPTION(
            PlainError, compras_gastos::buildComprasGastosPdf(j(R"({"gastos": [[]]})"), marchInputs()));
        QVERIFY(pdftest::pdfPlainText(compras_gastos::buildComprasGastosPdf(j("{}"), marchInputs()))
                    .contains(QStringLiteral("Total compras: L. 0.00")));
    }

    // The box number is an index into the fixed order of the figures: 0 is the number of sales, 1
    // the total sold, 2 the income, 3 the excluded balance, 4 the expenses, 6 the outgoings and 7
    // the profit.
    void profitFigures_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("value");
        QTest::addColumn<quint32>("colour"); // 0: the accent
        QTest::newRow("empty count") << "{}" << 0 << "0" << 0u;
        QTest::newRow("empty profit is green") << "{}" << 7 << "0.00" << 0xFF388E3Cu;
        // Together with the zero row this fixes the boundary: a profit of 0 or a missing one is
        // green, and a single cent below is red.
        QTest::newRow("loss of a cent") << R"({"ganancia": -0.01})" << 7 << "-0.01" << 0xFFD32F2Fu;
        QTest::newRow("zero profit") << R"({"ganancia": 0})" << 7 << "0.00" << 0xFF388E3Cu;
        QTest::newRow("real count") << R"({"cantidad_ventas": 15.9})" << 0 << "15" << 0u;
        QTest::newRow("text count") << R"({"cantidad_ventas": "15"})" << 0 << "15" << 0u;
        QTest::newRow("decimal text count") << R"({"cantidad_ventas": "15.0"})" << 0 << "0" << 0u;
        QTest::newRow("grouped amount") << R"({"total_ventas": "1234.5"})" << 1 << "1,234.50" << 0u;
        QTest::newRow("decimal comma") << R"({"ingresos_sin_saldo": "1,5"})" << 2 << "1.50" << 0u;
        // The boxes use the loose reading, where this text is no number. The colour belongs to the
        // box and not to the amount, so an expense of 0.00 is still red.
        QTest::newRow("unreadable amount") << R"({"total_gastos": "1,234.50"})" << 4 << "0.00" << 0xFFD32F2Fu;
        QTest::newRow("excluded balance") << R"({"pagos_saldo_excluidos": 20})" << 3 << "20.00" << 0xFF616161u;
        QTest::newRow("outgoings") << R"({"total_egresos": 3})" << 6 << "3.00" << 0xFFD32F2Fu;
    }
    void profitFigures()
    {
        QFETCH(QString, reply);
        QFETCH(int, box);
        QFETCH(QString, value);
        QFETCH(quint32, colour);
        // The accent equals none of the fixed colours in the table, so a box that matches it must
        // have taken it from the argument.
        const QColor accent(12, 34, 56);
        const QList<ganancias::Figura> boxes = ganancias::figuras(j(reply.toUtf8().constData()), accent);
        // There are eight boxes even for an empty reply, which is what makes indexing by box
        // number valid.
        QCOMPARE(boxes.size(), 8);
        QCOMPARE(boxes[box].valor, value);
        // 0 can stand for the accent because the real colours in the table all have full alpha and
        // so are never 0.
        QCOMPARE(boxes[box].color, colour ? QColor::fromRgba(colour) : accent);
    }

    void profitDocument()
    {
        // The figures fit the formula printed in the document: 1400 - (300 + 200) = 900. The
        // unknown key "otra" must leave no trace.
        const Json reply = j(R"({"cantidad_ventas": 4, "total_ventas": 1500, "ingresos_sin_saldo": 1400,
            "pagos_saldo_excluidos": 100, "total_gastos": 300, "total_compras": 200, "total_egresos": 500,
            "ganancia": 900, "otra": 77777})");
        const QByteArray pdf = ganancias::buildGananciasPdf(reply, marchInputs());
        QCOMPARE(pdftest::pdfPageCount(pdf), 1);
        const QString text = pdftest::pdfPlainText(pdf);
        for (const char *expected : { "Reporte: Ganancias", "Rango: 01/03/2025 - 07/03/2025", "Cantidad de ventas 4",
                 "Total ventas (L.) 1,500.00", "Ingresos (L.) 1,400.00", "Pagos saldo excluidos (L.) 100.00",
                 "Total gastos (L.) 300.00", "Total compras (L.) 200.00", "Total egresos (L.) 500.00",
                 "Ganancia (L.) 900.00", "Cálculo", "Ganancia = Ingresos - (Gastos + Compras).",
                 "Ingresos sin saldo excluye pagos cuyo método sea \"saldo\".", "Filtro API: 2025-03-01 a 2025-03-07" })
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(!text.contains(QStringLiteral("77777")));
    }
};

// Q_OBJECT is used in a .cpp file here, so moc's output has to be included after the class;
// without it the class's meta-object would be undefined at link time.
MARVA_TEST_MAIN(TestReportPdfs)
#include "test_report_pdfs.moc"

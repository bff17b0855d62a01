// The 75 mm PDF ticket of a stored sale, read back from the PDF it writes:
// the page it is drawn on, the texts and their order, the amounts and the
// fiscal authorisation block.
#include "documents/ticket_pdf.h"

#include "data/app_error.h"
#include "documents/factura_totals.h"
#include "documents/numero_letras.h"
#include "documents/sale_presentation.h"
#include "pdf_support/pdf_read.h"

#include <QRegularExpression>
#include <QTest>

using namespace venta_doc;

namespace {

// The tax shared by the taxed fixtures. It is flagged active and uses 15 as a percentage, so 200
// of taxed sales add 30 under exclusive pricing.
Json taxIsv15()
{
    return Json { { "id", 1 }, { "nombre", "ISV 15%" }, { "porcentaje", 15 }, { "activo", true } };
}

// Two prices can meet here: `precio` is what the line charges, while a "precio" key inside
// `producto` is the normal price that savings are measured against. `producto` is taken by value,
// so the caller's object stays as it was, and its "nombre" is always overwritten by `nombre`.
Json ticketLine(const char *nombre, double cantidad, double precio, Json producto = Json::object())
{
    producto["nombre"] = nombre;
    return Json { { "cantidad", cantidad }, { "precio", precio }, { "producto", producto } };
}

// "exclusivo" means prices exclude ISV, so the tax is added on top. Tests that expect a total of
// 230 for a sale of 200 depend on this mode.
Json empresaBasica()
{
    return Json { { "razon_social", "Comercial La Ceiba" }, { "rtn", "08011999000123" }, { "modo_isv", "exclusivo" } };
}

// A fiscal invoice with everything the ticket can print.
Json facturaCompleta()
{
    Json producto = { { "codigo_barra", "A-100" }, { "impuestos", taxIsv15() } };
    // The figures are chosen to agree with each other under the exclusive company: 2 x 100 = 200,
    // plus 15% = 30, gives 230. The cash payment covers exactly 230, and 300 handed over leaves 70
    // change. Alter one number and the amounts checked in the tests below must move with it.
    return Json {
        { "tipo_documento", "Factura" },
        { "numero_factura", "000-001-01-00000042" },
        { "fecha", "2024-03-05T20:07:00Z" },
        { "sucursal",
            { { "nombre", "Sucursal Centro" }, { "direccion", "Barrio El Centro" }, { "telefono", "2443-0000" } } },
        { "cliente",
            { { "nombre", "Ana Reyes" }, { "rtn", "0801199000011" }, { "telefono", "9999-1111" },
                { "direccion", "Col. Palmira" } } },
        { "vendedor", { { "name", "Luis Vendedor" } } },
        { "usuario", { { "name", "Marta Cajera" } } },
        { "detalles", Json::array({ ticketLine("Cafe molido", 2, 100, producto) }) },
        { "pagos", Json::array({ { { "metodo", "Efectivo" }, { "monto", 230 }, { "monto_entregado", 300 } } }) },
        { "cai",
            { { "cai", "ABC123-XYZ" }, { "fecha_limite", "2025-12-31" }, { "rango_inicial", 1 },
                { "rango_final", 500 } } },
    };
}

// A list of the given values (a braced single value would not make one).
Json items(std::initializer_list<Json> values)
{
    Json list = Json::array();
    for (const Json &v : values)
        list.push_back(v);
    return list;
}

QString ticketText(const QByteArray &pdf)
{
    return pdftest::pdfPlainText(pdf);
}

// The row of the amounts block whose label is `label`, from the layout text.
QString amountAfter(const QByteArray &pdf, const QString &label)
{
    // Amounts are read from the layout text because it keeps a label and its figure on the same
    // row, which the pattern relies on.
    const QStringList pages = pdftest::pdftotextPages(pdf);
    // The label is escaped since labels such as "Pago (Efectivo):" hold brackets. Matching is
    // case-sensitive, so "Total:" does not hit "Subtotal:". The figure may have a leading minus
    // and thousands commas but must end in two decimals.
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral("\\s+(-?[0-9,]+\\.[0-9]{2})"));
    for (const QString &page : pages) {
        const auto m = re.match(page);
        if (m.hasMatch())
            return m.captured(1);
    }
    // With no match on any page the result is a null string, so a comparison with an expected
    // amount fails instead of passing silently.
    return {};
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a `_data` partner once per row. The
// Q_OBJECT class lives in a .cpp file, so the .moc include at the end has to stay.
class TestTicketPdf : public QObject {
    Q_OBJECT
private slots:
    // The rows pin the rule: split into paragraphs, trim each, skip blank ones, divide the length
    // by `perLine` rounding up, add up and stop at `maxLines`.
    void wrappedLineEstimate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("perLine");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<int>("expected");
        QTest::newRow("blank") << "   \n " << 24 << 2 << 0;
        QTest::newRow("short") << "Cafe" << 24 << 2 << 1;
        // 50 / 24 rounds up to 3 lines, but the cap brings it down to 2.
        QTest::newRow("50 chars bounded") << QString(50, QLatin1Char('a')) << 24 << 2 << 2;
        // An exact fit must not spill over: 30 characters at 30 per line are one line.
        QTest::newRow("30 chars at 30") << QString(30, QLatin1Char('a')) << 30 << 2 << 1;
        // Both "\r\n" and a lone "\r" end a paragraph, so this text has three.
        QTest::newRow("crlf paragraphs") << "uno\r\ndos\rtres" << 34 << 5 << 3;
        QTest::newRow("empty paragraphs count nothing") << "uno\n\n  \ndos" << 34 << 5 << 2;
        // The first paragraph alone needs 100 / 34, rounded up to 3, so the cap of 2 is already
        // met before "b" and "c".
        QTest::newRow("reaches max early") << QString("%1\nb\nc").arg(QString(100, QLatin1Char('a'))) << 34 << 2 << 2;
        // Untrimmed, these 9 characters would need 3 lines of 3 and hit the cap; trimmed to "abc"
        // they need one.
        QTest::newRow("trimmed paragraph") << "   abc   " << 3 << 2 << 1;
    }
    void wrappedLineEstimate()
    {
        QFETCH(QString, text);
        QFETCH(int, perLine);
        QFETCH(int, maxLines);
        QFETCH(int, expected);
        QCOMPARE(estimateWrappedLines(text, perLine, maxLines), expected);
    }

    // Each expected height is the bare page plus fixed amounts, in points, for what the sale adds.
    // A change to the ticket's spacing therefore shows up here as a difference in the row for the
    // part that changed.
    void heightEstimate_data()
    {
        QTest::addColumn<QByteArray>("venta");
        QTest::addColumn<QByteArray>("empresa");
        QTest::addColumn<bool>("codes");
        QTest::addColumn<bool>("descriptions");
        QTest::addColumn<double>("expected");

        // Sales and companies travel through the table as JSON bytes and are parsed again in the
        // test. The `Json` parameter also lets rows pass plain braces.
        const auto j = [](const Json &v) { return dumpJson(v); };
        const Json none;
        // 394 is the base of all the sums below: a ticket with no lines, payments, company data,
        // tax or authorisation block.
        QTest::newRow("no lines, no company") << j(Json::object()) << j(none) << true << false << 394.0;
        QTest::newRow("one short line") << j({ { "detalles", items({ ticketLine("Pan", 1, 10) }) } }) << j(none) << true
                                        << false << 418.0;
        const std::string name50(50, 'n');
        // An ordinary line adds 24. The name needs a second text line, which adds 10: 394 + 24 +
        // 10 = 428.
        QTest::newRow("50-char name with codes")
            << j({ { "detalles", items({ ticketLine(name50.c_str(), 1, 10) }) } }) << j(none) << true << false << 428.0;
        const std::string name30(30, 'n');
        // With the code column off, 30 characters still count as one text line, so only the 24 of
        // the row is added.
        QTest::newRow("30-char name without codes")
            << j({ { "detalles", items({ ticketLine(name30.c_str(), 1, 10) }) } }) << j(none) << false << false
            << 418.0;
        // The same name would wrap and 10 is below the normal price of 50, yet with quantity 0
        // neither the second name line nor a saving is counted: 394 + 24 = 418.
        QTest::newRow("quantity 0 adds only its row")
            << j({ { "detalles", items({ ticketLine(name50.c_str(), 0, 10, { { "precio", 50 } }) }) } }) << j(none)
            << true << false << 418.0;
        // Saving 25.50: the line (24), its normal price (10), then 16 + 18.
        QTest::newRow("savings") << j({ { "detalles", items({ ticketLine("Pan", 1, 74.5, { { "precio", 100 } }) }) } })
                                 << j(none) << true << false << 462.0;
        // The product line adds 24 and the shipping amount 16: 394 + 24 + 16 = 434. A numeric 1
        // marks the line as shipping.
        QTest::newRow("shipping line counts 16, not a row") << j({ { "detalles",
            items({ ticketLine("Pan", 1, 10), { { "cantidad", 1 }, { "precio", 50 }, { "es_envio", 1 } } }) } })
                                                            << j(none) << true << false << 434.0;
        // Text "1" does not count as the shipping mark, so the line is listed like a product and
        // adds 24, not 16.
        QTest::newRow("shipping text 1 is an ordinary row")
            << j({ { "detalles", items({ { { "cantidad", 1 }, { "precio", 50 }, { "es_envio", "1" } } }) } }) << j(none)
            << true << false << 418.0;
        // Address and logo add 72 together. Only the "logo" key matters to the estimate, as no
        // image is passed to it.
        QTest::newRow("company address and logo")
            << j(Json::object()) << j({ { "razon_social", "X" }, { "direccion", " Calle 1 " }, { "logo", "l.png" } })
            << true << false << 466.0;
        // An address of spaces and an empty logo name count as absent, so the height stays at the
        // base.
        QTest::newRow("blank company address and logo")
            << j(Json::object()) << j({ { "direccion", "   " }, { "logo", "" } }) << true << false << 394.0;
        QTest::newRow("two payments") << j({ { "pagos",
            items({ { { "metodo", "Tarjeta" }, { "monto", 10 } }, { { "metodo", "Efectivo" }, { "monto", 5 } } }) } })
                                      << j(none) << true << false << 454.0;
        // The `<br>` makes two description lines, which add 18 to the 418 of a plain line.
        QTest::newRow("description of two lines")
            << j({ { "detalles", items({ ticketLine("Pan", 1, 10, { { "descripcion", "uno<br>dos" } }) }) } })
            << j(none) << true << true << 436.0;
        QTest::newRow("description hidden")
            << j({ { "detalles", items({ ticketLine("Pan", 1, 10, { { "descripcion", "uno<br>dos" } }) }) } })
            << j(none) << true << false << 418.0;
        Json taxed = ticketLine("Pan", 1, 100, { { "impuestos", taxIsv15() } });
        // The tax group and the authorisation block add 126 to the 418 of a plain line.
        QTest::newRow("factura with a tax group and cai")
            << j({ { "tipo_documento", "Factura" }, { "detalles", items({ taxed }) }, { "cai", { { "cai", "X" } } } })
            << j(none) << true << false << 544.0;
        // Same line and same "cai" as the row above. Only the document type differs, and that
        // alone drops the 126.
        QTest::newRow("receipt ignores tax groups and cai")
            << j({ { "tipo_documento", "Recibo" }, { "detalles", items({ taxed }) }, { "cai", { { "cai", "X" } } } })
            << j(none) << true << false << 418.0;
        // A "cai" key holding null must be treated as no authorisation at all, not as an empty
        // block.
        QTest::newRow("factura with null cai")
            << j({ { "tipo_documento", "Factura" }, { "cai", nullptr } }) << j(none) << true << false << 394.0;
    }
    void heightEstimate()
    {
        QFETCH(QByteArray, venta);
        QFETCH(QByteArray, empresa);
        QFETCH(bool, codes);
        QFETCH(bool, descriptions);
        QFETCH(double, expected);
        DocumentPrintOptions options;
        options.showCodigoBarra = codes;
        options.showDescripcion = descriptions;
        // The parse results are dereferenced unchecked, which holds because every row was written
        // by `dumpJson`. QCOMPARE compares doubles with a tolerance, so tiny rounding differences
        // pass.
        QCOMPARE(estimatePosPdfHeightPoints(*parseJson(venta), *parseJson(empresa), options), expected);
    }

    void fullInvoicePrintsEverythingInOrder()
    {
        const Json venta = facturaCompleta();
        const Json empresa = empresaBasica();
        const DocumentPrintOptions options;
        const QByteArray pdf = buildPdf(venta, empresa, options);

        QCOMPARE(pdftest::pdfPageCount(pdf), 1);
        const QSizeF size = pdftest::pdfPageSizePt(pdf, 0);
        // 75 mm / 25.4 x 72 = 212.598 points, which rounds to 213.
        QCOMPARE(qRound(size.width()), 213);
        // For this invoice the estimated height is enough, so the page must keep it. The case
        // where the content needs more is tested further down.
        QCOMPARE(qRound(size.height()), qRound(estimatePosPdfHeightPoints(venta, empresa, options)));

        const QString text = ticketText(pdf);
        // The amount in words is derived from the shared totals calculation, while the figures
        // below are literals, so a wrong total would still be noticed.
        const FacturaTotals totals = calculateFacturaTotals(venta, isImpuestoActivo);
        const QStringList inOrder = {
            "Comercial La Ceiba",
            "RTN: 08011999000123",
            "Sucursal Centro",
            "Barrio El Centro",
            "Tel. 2443-0000",
            "Factura: 000-001-01-00000042",
            "Fecha: " + formatDate(venta["fecha"]),
            "Cliente: Ana Reyes",
            "RTN: 0801199000011",
            "Dirección: Col. Palmira",
            "Teléfono: 9999-1111",
            "Vendedor: Luis Vendedor",
            "Cajero: Marta Cajera",
            "Cod",
            "Cant",
            "Precio",
            "Total",
            "Cafe molido",
            "A-100",
            "Subtotal:",
            "ISV 15%:",
            "Total:",
            "Pago (Efectivo):",
            "Efectivo Entregado:",
            "Cambio:",
            "Total en letras:",
            NumeroALetras::numeroALetras(totals.total),
            "Datos del CAI",
            "CAI: ABC123-XYZ",
            "Fecha límite: 2025-12-31",
            "Rango autorizado:",
            "00000001 - 00000500",
            "Original: Cliente. Copia: Obligado Tributario Emisor",
            "¡Gracias por su compra!",
        };
        // Each search starts after the previous hit. That proves the order and keeps repeated
        // texts apart: the second "RTN:" must be the customer's, after the company's, and "Total"
        // the column heading before the amounts.
        qsizetype at = 0;
        for (const QString &expected : inOrder) {
            const qsizetype found = text.indexOf(expected, at);
            QVERIFY2(found >= 0, qPrintable(QStringLiteral("missing or out of order: ") + expected));
            at = found + expected.size();
        }
        QCOMPARE(amountAfter(pdf, "Subtotal:"), QStringLiteral("200.00"));
        QCOMPARE(amountAfter(pdf, "ISV 15%:"), QStringLiteral("30.00"));
        QCOMPARE(amountAfter(pdf, "Total:"), QStringLiteral("230.00"));
        QCOMPARE(amountAfter(pdf, "Cambio:"), QStringLiteral("70.00"));
        // The receipt heading is for documents other than invoices. There is no tip in the sale
        // and the product has no normal price, so neither a tip nor a savings text may appear.
        QVERIFY(!text.contains("COMPROBANTE DE VENTA"));
        QVERIFY(!text.contains("Propina:"));
        QVERIFY(!text.contains("SU AHORRO"));
    }

    void pageDrawsTheTicket()
    {
        const Json venta = facturaCompleta();
        QImage logo(200, 100, QImage::Format_RGB32);
        logo.fill(Qt::black);
        Json empresa = empresaBasica();
        // The key and the image are both supplied: the height estimate looks at the key, while the
        // pixels to draw come from the separate argument.
        empresa["logo"] = "logo.png";
        const QByteArray pdf = buildPdf(venta, empresa, DocumentPrintOptions {}, logo);
        const QImage page = pdftest::renderPdfPage(pdf, 0, 144);
        QVERIFY(!page.isNull());
        // The rendered page is kept in the temp folder under a fixed name, so a failure message
        // can point to it. Each run overwrites it.
        const QString png = QDir::temp().filePath(QStringLiteral("marva_ticket_pdf.png"));
        page.save(png);
        // The logo: a black block 110 pt wide, centred, at the top.
        const double px = 2.0; // 144 dpi
        // The probe is 80 x 40 points around the page's centre line, starting 12 points down. It
        // is smaller than the drawn logo, so its edges and slight shifts do not count: x =
        // (106.299 - 40) x 2, about 132 pixels.
        const QRect logoArea(int((212.598 / 2 - 40) * px), int(12 * px), int(80 * px), int(40 * px));
        QVERIFY2(pdftest::darkFraction(page, logoArea) > 0.9, qPrintable(png));
        // Below the logo the page carries the ticket's text.
        const QRect body(0, int(70 * px), page.width(), page.height() - int(70 * px));
        QVERIFY2(pdftest::darkFraction(page, body) > 0.02, qPrintable(png));
    }

    // Template 1 drops the branch name, address and phone but keeps the company. "Tel. " tells the
    // branch phone from the customer's, which is labelled "Teléfono:".
    void templateOneLeavesOutTheBranch()
    {
        DocumentPrintOptions options;
        options.posTemplate = 1;
        const QString text = ticketText(buildPdf(facturaCompleta(), empresaBasica(), options));
        QVERIFY(text.contains("Comercial La Ceiba"));
        QVERIFY(!text.contains("Sucursal Centro"));
        QVERIFY(!text.contains("Barrio El Centro"));
        QVERIFY(!text.contains("Tel. "));
    }

    void receiptHasNoTaxRowsNorAuthorisation()
    {
        Json venta = facturaCompleta();
        // Only the type changes. The tax and the "cai" data stay in the sale, so their absence
        // from the ticket is due to the type, and the total falls from 230 to the 200 of the
        // lines.
        venta["tipo_documento"] = "Recibo";
        const QByteArray pdf = buildPdf(venta, empresaBasica(), DocumentPrintOptions {});
        const QString text = ticketText(pdf);
        QVERIFY(text.contains("COMPROBANTE DE VENTA"));
        QVERIFY(!text.contains("Factura:"));
        QVERIFY(!text.contains("ISV 15%"));
        QVERIFY(!text.contains("Datos del CAI"));
        QCOMPARE(amountAfter(pdf, "Total:"), QStringLiteral("200.00"));
    }

    // An empty sale with a null company must still give a whole ticket at the base height of 394,
    // with the customer label, headings and zero totals in place. Optional rows such as "RTN:" and
    // "Vendedor:" vanish instead of printing blank.
    void saleWithoutLinesOrCompany()
    {
        const Json venta = Json::object();
        const QByteArray pdf = buildPdf(venta, Json(), DocumentPrintOptions {});
        QCOMPARE(pdftest::pdfPageCount(pdf), 1);
        QCOMPARE(pdftest::pdfPageSizePt(pdf, 0).height(), 394.0);
        const QString text = ticketText(pdf);
        for (const char *expected : { "COMPROBANTE DE VENTA", "Cliente:", "Cant", "Subtotal:", "Total:",
                 "Total en letras:", "cero lempiras con 00 centavos", "¡Gracias por su compra!" })
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(!text.contains("RTN:"));
        QVERIFY(!text.contains("Vendedor:"));
    }

    void authorisationRange_data()
    {
        QTest::addColumn<QByteArray>("cai");
        QTest::addColumn<QString>("range");
        // Numbers are padded with zeros to eight digits: 1 becomes 00000001.
        QTest::newRow("rango keys") << dumpJson({ { "rango_inicial", 1 }, { "rango_final", 500 } })
                                    << "00000001 - 00000500";
        // "numero_inicial" beats "rango_inicial" and may be text. Eight digits is a minimum width,
        // so the nine digits of 123456789 are printed uncut.
        QTest::newRow("numero keys win") << dumpJson(
            { { "numero_inicial", "77" }, { "rango_inicial", 1 }, { "numero_final", 123456789 } })
                                         << "00000077 - 123456789";
        QTest::newRow("no numbers") << dumpJson(Json::object()) << "00000000 - 00000000";
    }
    void authorisationRange()
    {
        QFETCH(QByteArray, cai);
        QFETCH(QString, range);
        const QStringList texts = buildPdfCaiTexts(*parseJson(cai));
        // Callers and tests rely on positions: six texts, with the code at index 1 and the range
        // at index 4. The rows hold no code, so its label stands alone. A value that is not an
        // object gives an empty list.
        QCOMPARE(texts.size(), 6);
        QCOMPARE(texts.at(4), range);
        QCOMPARE(texts.at(1), QStringLiteral("CAI: "));
        QVERIFY(buildPdfCaiTexts(Json("x")).isEmpty());
    }

    void cashChange_data()
    {
        QTest::addColumn<QByteArray>("pago");
        QTest::addColumn<QString>("entregado");
        QTest::addColumn<QString>("cambio");
        // Change is the cash handed over minus the amount paid: 500 - 380 = 120.
        QTest::newRow("change") << dumpJson({ { "metodo", "Efectivo" }, { "monto", 380 }, { "monto_entregado", 500 } })
                                << "500.00"
                                << "120.00";
        // 300 - 380 would be -80, but change never goes below zero.
        QTest::newRow("short delivery") << dumpJson(
            { { "metodo", "Efectivo" }, { "monto", 380 }, { "monto_entregado", 300 } })
                                        << "300.00"
                                        << "0.00";
        QTest::newRow("no delivery") << dumpJson({ { "metodo", "Efectivo" }, { "monto", 380 } }) << "0.00"
                                     << "0.00";
        // The method counts as cash when the word appears anywhere in it, whatever the case or
        // surrounding spaces.
        QTest::newRow("cash among other words")
            << dumpJson({ { "metodo", "  EFECTIVO y tarjeta " }, { "monto", 10 }, { "monto_entregado", 15 } })
            << "15.00"
            << "5.00";
    }
    void cashChange()
    {
        QFETCH(QByteArray, pago);
        QFETCH(QString, entregado);
        QFETCH(QString, cambio);
        const Json venta = { { "pagos", Json::array({ *parseJson(pago) }) } };
        const QByteArray pdf = buildPdf(venta, Json(), DocumentPrintOptions {});
        QCOMPARE(amountAfter(pdf, "Efectivo Entregado:"), entregado);
        QCOMPARE(amountAfter(pdf, "Cambio:"), cambio);
    }

    // The handed-over and change rows belong to cash only; a card payment prints just its amount.
    void cardPaymentPrintsOneRow()
    {
        const Json venta = { { "pagos", Json::array({ { { "metodo", "Tarjeta" }, { "monto", 99.5 } } }) } };
        const QByteArray pdf = buildPdf(venta, Json(), DocumentPrintOptions {});
        QCOMPARE(amountAfter(pdf, "Pago (Tarjeta):"), QStringLiteral("99.50"));
        QVERIFY(!ticketText(pdf).contains("Efectivo Entregado:"));
        QVERIFY(!ticketText(pdf).contains("Cambio:"));
    }

    void shownUnitPrice_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<bool>("conIsv");
        QTest::addColumn<double>("precio");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("lineTotal");
        QTest::addColumn<QString>("tipo");
        // On an invoice the company's pricing and the row-price option decide
        // the row; a document that carries no ISV shows the price charged.
        for (const char *tipo : { "Factura", "Recibo", "" }) {
            // An empty type stands for a sale without the key, so its rows need a readable name.
            const char *doc = *tipo ? tipo : "no type";
            const bool factura = std::string_view(tipo) == "Factura";
            // The invoice takes the tax out: 115 / 1.15 = 100, and two units make 200. The spaces
            // and capital in the mode must not matter.
            QTest::addRow("%s, inclusive, option off", doc)
                << "  Inclusivo " << false << 115.0 << (factura ? "100.00" : "115.00")
                << (factura ? "200.00" : "230.00") << tipo;
            QTest::addRow("%s, inclusive, option on", doc) << "inclusivo" << true << 115.0 << "115.00"
                                                           << "230.00" << tipo;
            // The invoice adds the tax: 100 x 1.15 = 115, and two units make 230. The other
            // documents stay at 100.
            QTest::addRow("%s, exclusive, option on", doc)
                << "exclusivo" << true << 100.0 << (factura ? "115.00" : "100.00") << (factura ? "230.00" : "200.00")
                << tipo;
            QTest::addRow("%s, exclusive, option off", doc) << "exclusivo" << false << 100.0 << "100.00"
                                                            << "200.00" << tipo;
        }
    }
    void shownUnitPrice()
    {
        QFETCH(QString, modo);
        QFETCH(bool, conIsv);
        QFETCH(double, precio);
        QFETCH(QString, shown);
        QFETCH(QString, lineTotal);
        QFETCH(QString, tipo);
        Json venta = { { "detalles",
            items({ ticketLine("Jugo", 2, precio, { { "codigo_barra", "J1" }, { "impuestos", taxIsv15() } }) }) } };
        // For the untyped rows the key is left out altogether, not stored as an empty text.
        if (!tipo.isEmpty())
            venta["tipo_documento"] = toStd(tipo);
        const Json empresa = { { "modo_isv", toStd(modo) } };
        DocumentPrintOptions options;
        options.mostrarPreciosConIsv = conIsv;
        const QByteArray pdf = buildPdf(venta, empresa, options);
        // Code, quantity 2, unit price and line total have to stand in this order on one row; the
        // two groups capture the prices.
        const QRegularExpression re(QStringLiteral("J1\\s+2\\s+([0-9.,]+)\\s+([0-9.,]+)"));
        const auto m = re.match(pdftest::pdftotextPages(pdf).join('\n'));
        QVERIFY2(m.hasMatch(), qPrintable(pdftest::pdftotextPages(pdf).join('\n')));
        QCOMPARE(m.captured(1), shown);
        QCOMPARE(m.captured(2), lineTotal);
    }

    void aBarcodeKeepsToItsColumn()
    {
        // A 13-digit code at full size is wider than its column and ran into the quantity.
        const Json venta = { { "tipo_documento", "Recibo" },
            { "detalles", items({ ticketLine("Café", 12, 25, { { "codigo_barra", "7501000000011" } }) }) } };
        const QByteArray pdf = buildPdf(venta, Json::object(), DocumentPrintOptions {});
        const QString text = pdftest::pdftotextPages(pdf).join('\n');
        // The pattern demands white space between code and quantity, so a code that ran into the
        // next column would not match.
        QVERIFY2(QRegularExpression(QStringLiteral("7501000000011\\s+12\\s+25\\.00")).match(text).hasMatch(),
            qPrintable(text));
    }

    void tipIsPrintedOnlyAboveATenthOfACent_data()
    {
        QTest::addColumn<double>("propina");
        QTest::addColumn<bool>("printed");
        // A tip of exactly 0.001 is still treated as none; the tip has to be above it.
        QTest::newRow("0.001") << 0.001 << false;
        QTest::newRow("none") << 0.0 << false;
        QTest::newRow("20") << 20.0 << true;
    }
    void tipIsPrintedOnlyAboveATenthOfACent()
    {
        QFETCH(double, propina);
        QFETCH(bool, printed);
        const Json venta = { { "detalles", items({ ticketLine("Sopa", 1, 100) }) }, { "propina", propina } };
        const QByteArray pdf = buildPdf(venta, Json(), DocumentPrintOptions {});
        const QString text = ticketText(pdf);
        QCOMPARE(text.contains("Propina:"), printed);
        QCOMPARE(text.contains("Total a cobrar:"), printed);
        // The amount in words includes the tip only when the tip is printed: 120 for a tip of 20,
        // but 100, not 100.001, for the smallest one.
        QVERIFY(text.contains(NumeroALetras::numeroALetras(printed ? 100 + propina : 100)));
        // The literal 120.00 fits only the tip of 20, so another printed row in the table would
        // need its own expected amount.
        if (printed)
            QCOMPARE(amountAfter(pdf, "Total a cobrar:"), QStringLiteral("120.00"));
    }

    void savingsPrintDiscountAndHeadline()
    {
        const Json venta = { { "detalles", items({ ticketLine("Queso", 1, 74.5, { { "precio", 100 } }) }) } };
        const QByteArray pdf = buildPdf(venta, Json(), DocumentPrintOptions {});
        // The discount is the normal price minus the charged one, 100 - 74.50, printed as a
        // negative amount, while the headline shows it as positive.
        QCOMPARE(amountAfter(pdf, "Descuento:"), QStringLiteral("-25.50"));
        const QString text = ticketText(pdf);
        QVERIFY(text.contains("SU AHORRO: L. 25.50"));
        QVERIFY(text.contains("Precio normal: L. 100.00"));
        // The same sale as the "savings" row of the height table, so the built page must have that
        // row's height.
        QCOMPARE(pdftest::pdfPageSizePt(pdf, 0).height(), 462.0);
    }

    void shippingLinesAreSummedNotListed()
    {
        const Json venta = { { "detalles",
            items({ ticketLine("Queso", 1, 50),
                { { "cantidad", 2 }, { "precio", 40 }, { "es_envio", true },
                    { "producto", { { "nombre", "Envio a domicilio" } } } } }) } };
        const QByteArray pdf = buildPdf(venta, Json(), DocumentPrintOptions {});
        // Shipping is quantity times price, 2 x 40 = 80, in one amount row; the line's own name is
        // not listed.
        QCOMPARE(amountAfter(pdf, "Envío:"), QStringLiteral("80.00"));
        QVERIFY(!ticketText(pdf).contains("Envio a domicilio"));
    }

    void descriptionsFollowTheOption()
    {
        const Json venta = { { "detalles",
            items({ ticketLine("Torta", 1, 50, { { "descripcion", "<p>Chocolate &amp; fresa</p>" } }) }) } };
        DocumentPrintOptions options;
        // Descriptions are off by default, so untouched options must hide them.
        QVERIFY(!ticketText(buildPdf(venta, Json(), options)).contains("Chocolate"));
        options.showDescripcion = true;
        // The markup is turned into plain text: the tags go and `&amp;` becomes "&".
        QVERIFY(ticketText(buildPdf(venta, Json(), options)).contains("Chocolate & fresa"));
    }

    void longNameIsCutToTwoLines()
    {
        const QString name
            = QStringLiteral("Pastel de tres leches ") + QString(60, QLatin1Char('x')) + QStringLiteral(" FIN");
        // The temporary UTF-8 bytes live until the end of this statement, long enough for
        // `ticketLine` to copy the name into the JSON.
        const Json venta = { { "detalles", items({ ticketLine(name.toUtf8().constData(), 1, 50) }) } };
        const QString text = ticketText(buildPdf(venta, Json(), DocumentPrintOptions {}));
        QVERIFY(text.contains("Pastel de tres leches"));
        // The 60 unbroken letters use up the room after the first words, so the closing word falls
        // outside the two lines and must not be printed.
        QVERIFY(!text.contains("FIN"));
    }

    // The estimate ignores wrapped addresses and many other texts; such a
    // ticket gets a taller page instead of losing its end below the edge.
    void contentTallerThanTheEstimateGrowsThePage()
    {
        Json venta = facturaCompleta();
        QStringList words;
        for (int i = 0; i < 400; ++i)
            words << QStringLiteral("calle%1").arg(i);
        venta["cliente"]["direccion"] = toStd(words.join(' '));
        const Json empresa = empresaBasica();
        const double estimate = estimatePosPdfHeightPoints(venta, empresa, DocumentPrintOptions {});
        const QByteArray pdf = buildPdf(venta, empresa, DocumentPrintOptions {});
        QCOMPARE(pdftest::pdfPageCount(pdf), 1);
        // The page has to grow by well over rounding differences, and it must remain a single page
        // instead of breaking into two.
        QVERIFY(pdftest::pdfPageSizePt(pdf, 0).height() > estimate + 100);
        const QImage page = pdftest::renderPdfPage(pdf, 0, 72);
        // At 72 dpi a pixel is a point, so this strip runs from 40 to 10 points above the bottom
        // edge. Ink there shows that the page ends close to its last text and not in a long blank
        // tail.
        const QRect bottom(0, page.height() - 40, page.width(), 30);
        QVERIFY(pdftest::darkFraction(page, bottom) > 0.005);
        QVERIFY(ticketText(pdf).contains("¡Gracias por su compra!"));
    }

    void linesThatAreNotAListFailTheBuild()
    {
        // A "detalles" that is present but not an array raises `TypeFailure`, unlike an absent
        // one, which gives a ticket without lines.
        const Json venta = { { "detalles", "nada" } };
        QVERIFY_THROWS_EXCEPTION(TypeFailure, buildPdf(venta, Json(), DocumentPrintOptions {}));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestTicketPdf)
#include "test_ticket_pdf.moc"

// A sale's rows against its totals on every document it prints: the ESC/POS
// ticket as the printer receives it, and its preview, the PDF ticket and the
// letter invoice as their text reads. A receipt carries no ISV, so its rows show the prices
// charged and add up to its subtotal, whatever the company's pricing and the
// row-price option; an invoice's rows add up to its subtotal without the tax
// and to its total with it.
#include "documents/escpos_preview_pdf.h"
#include "documents/escpos_stream.h"
#include "documents/escpos_ticket.h"
#include "documents/factura_carta_pdf.h"
#include "documents/ticket_pdf.h"
#include "pdf_support/pdf_read.h"

#include "letter_fixtures.h"
#include "ticket_lines.h"

#include <QRegularExpression>
#include <QTest>

namespace {

enum class SaleDocument { EscPos, EscPosPreview, TicketPdf, Carta };

// Sale #98 of two lines, 45.50 + 25.00, or one line of 2 x 125.00, each
// line under an active 15 % ISV.
Json ventaDeFiguras(const QString &tipo, bool dosLineas)
{
    using letter_fixture::linea;
    return Json { { "id", 98 }, { "tipo_documento", tipo.toStdString() }, { "fecha", "2026-12-17T15:00:00Z" },
        { "cliente", { { "nombre", "Consumidor final" } } },
        { "detalles",
            dosLineas ? Json::array({ linea("Capuchino", 1, 45.50), linea("Café", 1, 25.00) })
                      : Json::array({ linea("Almuerzo ejecutivo", 2, 125.00) }) } };
}

// What a document printed: each product row's amount, and its subtotal and
// total, as texts.
struct Printed {
    QStringList rows;
    QString subtotal;
    QString total;
    QString text; // the whole text, to show when a check fails
};

// The last capture of every line that `re` matches.
QStringList capturedAll(const QStringList &lines, const QRegularExpression &re)
{
    QStringList out;
    for (const QString &line : lines) {
        const auto m = re.match(line);
        if (m.hasMatch())
            out << m.captured(m.lastCapturedIndex());
    }
    return out;
}

QString capturedFirst(const QStringList &lines, const QRegularExpression &re)
{
    const QStringList all = capturedAll(lines, re);
    return all.isEmpty() ? QString() : all.first();
}

const QString kMonto = QStringLiteral("([0-9,]+\\.[0-9]{2})");

Printed escPos(const Json &v, const Json &empresa, const DocumentPrintOptions &options)
{
    const EscPosLines lines = venta_doc::buildEscPosPreviewLines(v, empresa, options);
    const QStringList texts = printedTexts(buildEscPosBytesForLines(lines, true, 4, false));
    return { capturedAll(texts, QRegularExpression(QStringLiteral("^[0-9.]+ x [0-9,.]+ +") + kMonto + u'$')),
        capturedFirst(texts, QRegularExpression(QStringLiteral("^Subtotal +") + kMonto + u'$')),
        capturedFirst(texts, QRegularExpression(QStringLiteral("^Total +") + kMonto + u'$')), texts.join(u'\n') };
}

// The preview draws each amount row's label and value apart, on one line.
Printed escPosPreview(const Json &v, const Json &empresa, const DocumentPrintOptions &options)
{
    const QByteArray pdf = escpos_preview::buildEscPosLinesPdf(venta_doc::buildEscPosPreviewLines(v, empresa, options));
    const QString text = pdftest::pdftotextPages(pdf).join(u'\n');
    const QStringList lines = text.split(u'\n');
    return { capturedAll(
                 lines, QRegularExpression(QStringLiteral("(?:^|\\s)[0-9.]+ x [0-9,.]+\\s+") + kMonto + "\\s*$")),
        capturedFirst(lines, QRegularExpression(QStringLiteral("Subtotal\\s+") + kMonto)),
        capturedFirst(lines, QRegularExpression(QStringLiteral("\\bTotal\\s+") + kMonto)), text };
}

Printed fromPdfText(const QByteArray &pdf, const QString &symbol)
{
    const QString text = pdftest::pdftotextPages(pdf).join(u'\n');
    const QStringList lines = text.split(u'\n');
    const QString monto = QRegularExpression::escape(symbol) + kMonto;
    // A product row is its quantity, the unit price and the amount.
    return { capturedAll(
                 lines, QRegularExpression(QStringLiteral("(?:^|\\s)[0-9.]+\\s+") + monto + "\\s+" + monto + "\\s*$")),
        capturedFirst(lines, QRegularExpression(QStringLiteral("Subtotal:\\s+") + monto)),
        capturedFirst(lines, QRegularExpression(QStringLiteral("\\bTotal:\\s+") + monto)), text };
}

Printed printed(SaleDocument documento, const Json &v, const Json &empresa, bool conIsv)
{
    DocumentPrintOptions options;
    options.showCodigoBarra = false;
    options.mostrarPreciosConIsv = conIsv;
    switch (documento) {
    case SaleDocument::EscPos:
        return escPos(v, empresa, options);
    case SaleDocument::EscPosPreview:
        return escPosPreview(v, empresa, options);
    case SaleDocument::TicketPdf:
        return fromPdfText(venta_doc::buildPdf(v, empresa, options), QString());
    case SaleDocument::Carta: {
        FacturaCartaContent content;
        content.venta = v;
        content.empresa = empresa;
        content.showCodigo = false;
        content.preciosConIsv = conIsv;
        return fromPdfText(renderFacturaCarta(content).bytes, QStringLiteral("L. "));
    }
    }
    return {};
}

qint64 cents(const QString &amount)
{
    return qRound64(QString(amount).remove(u',').toDouble() * 100);
}

} // namespace

class TestDocumentRows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (pdftest::pdftotextPages(venta_doc::buildPdf(Json::object(), Json(), {})).isEmpty())
            QSKIP("pdftotext is not installed");
    }

    void rowsAddUpToTheirTotals_data();
    void rowsAddUpToTheirTotals();
};

void TestDocumentRows::rowsAddUpToTheirTotals_data()
{
    QTest::addColumn<int>("documento");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("dosLineas");
    QTest::addColumn<QString>("modoIsv");
    QTest::addColumn<bool>("conIsv");
    QTest::addColumn<QStringList>("rows"); // the amounts of the product rows
    QTest::addColumn<bool>("sumsToSubtotal"); // else to the total

    struct Case {
        const char *modo;
        bool conIsv;
        const char *tipo;
        QStringList dosRows;
        QStringList unaRows;
        bool sumsToSubtotal;
    };
    const QStringList cobrados { "45.50", "25.00" };
    const QStringList cobrado { "250.00" };
    const Case cases[] = {
        // A receipt shows the prices charged in either mode, with or without the option.
        { "inclusivo", false, "Recibo", cobrados, cobrado, true },
        { "inclusivo", true, "Recibo", cobrados, cobrado, true },
        { "exclusivo", false, "Recibo", cobrados, cobrado, true },
        { "exclusivo", true, "Recibo", cobrados, cobrado, true },
        // An invoice takes its tax out of inclusive prices, or adds it to
        // exclusive ones, by the option.
        { "inclusivo", false, "Factura", { "39.57", "21.74" }, { "217.39" }, true },
        { "inclusivo", true, "Factura", cobrados, cobrado, false },
        { "exclusivo", false, "Factura", cobrados, cobrado, true },
        { "exclusivo", true, "Factura", { "52.33", "28.75" }, { "287.50" }, false },
    };
    const std::pair<SaleDocument, const char *> documentos[]
        = { { SaleDocument::EscPos, "ESC/POS" }, { SaleDocument::EscPosPreview, "ESC/POS preview" },
              { SaleDocument::TicketPdf, "PDF ticket" }, { SaleDocument::Carta, "letter" } };

    for (const auto &[documento, nombre] : documentos) {
        for (const Case &c : cases) {
            const char *opcion = c.conIsv ? "prices with ISV" : "prices without ISV";
            const auto add = [&](const char *figuras, bool dosLineas, const QStringList &rows) {
                QTest::addRow("%s, %s, %s, %s, %s", nombre, c.tipo, c.modo, opcion, figuras)
                    << int(documento) << QString::fromLatin1(c.tipo) << dosLineas << QString::fromLatin1(c.modo)
                    << c.conIsv << rows << c.sumsToSubtotal;
            };
            add("45.50 + 25.00", true, c.dosRows);
            add("2 x 125.00", false, c.unaRows);
        }
    }
}

void TestDocumentRows::rowsAddUpToTheirTotals()
{
    QFETCH(int, documento);
    QFETCH(QString, tipo);
    QFETCH(bool, dosLineas);
    QFETCH(QString, modoIsv);
    QFETCH(bool, conIsv);
    QFETCH(QStringList, rows);
    QFETCH(bool, sumsToSubtotal);

    const Json empresa = { { "razon_social", "Cafetería El Puerto" }, { "modo_isv", modoIsv.toStdString() } };
    const Printed p = printed(SaleDocument(documento), ventaDeFiguras(tipo, dosLineas), empresa, conIsv);
    QVERIFY2(!p.subtotal.isEmpty() && !p.total.isEmpty(), qPrintable(p.text));
    QCOMPARE(p.rows, rows);
    qint64 printedSum = 0;
    for (const QString &r : p.rows)
        printedSum += cents(r);
    QCOMPARE(printedSum, cents(sumsToSubtotal ? p.subtotal : p.total));
    // A receipt's subtotal is its total: nothing stands between them.
    if (tipo == u"Recibo")
        QCOMPARE(p.total, p.subtotal);
}

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestDocumentRows)

#include "test_document_rows.moc"

// The cash screens' tickets: the page height rule, the count receipt's
// lines and the PDFs of both tickets read back.
#include "documents/cash_ticket_pdf.h"

#include "pdf_support/pdf_read.h"

#include <QTest>

using namespace cash_ticket;

using Pieces = QList<QPair<QString, qint64>>;

namespace {

// The total is stored apart from the pieces, so a case can give a total that disagrees with them.
ContarDineroResult count(const Pieces &pieces, double total)
{
    ContarDineroResult r;
    r.total = total;
    for (const auto &p : pieces)
        r.setCantidad(p.first, p.second);
    return r;
}

// The afternoon hour shows the 12-hour clock and the differing day and month show their order:
// this prints as 05/03/2024 02:07 PM.
const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7));

// Flattens each ticket line to one string, so a whole ticket compares as a string list and a
// failure names the first differing line. The "*" marks bold on text lines only; a bold label and
// value pair reads the same as a plain one.
QStringList describeTicket(const QList<TicketLine> &lines)
{
    QStringList out;
    for (const TicketLine &l : lines) {
        switch (l.type) {
        case TicketLineType::text:
            out << (l.bold ? QStringLiteral("*") : QString()) + l.text;
            break;
        case TicketLineType::kv:
            out << l.label + QStringLiteral(" = ") + l.value;
            break;
        case TicketLineType::divider:
            out << QStringLiteral("---");
            break;
        case TicketLineType::spacer:
            out << QStringLiteral("(spacer)");
            break;
        }
    }
    return out;
}

} // namespace

// Qt Test runs a slot once for each row of the slot named after it with "_data"; the slots without
// one run once.
class TestCashTicketPdf : public QObject {
    Q_OBJECT
private slots:
    // The rows fit 360 + 18 points a line, held between 520 and 1400. Ten lines give 540 and fifty
    // give 1260; three would give 414 and are raised to 520, while 58 would give 1404 and are cut
    // to 1400, so 58 is the first count to meet the cap.
    void pageHeight_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("height");
        QTest::newRow("0") << 0 << 520.0;
        QTest::newRow("3") << 3 << 520.0;
        QTest::newRow("10") << 10 << 540.0;
        QTest::newRow("50") << 50 << 1260.0;
        QTest::newRow("58") << 58 << 1400.0;
        QTest::newRow("200") << 200 << 1400.0;
    }
    void pageHeight()
    {
        QFETCH(int, lines);
        QFETCH(double, height);
        QCOMPARE(pageHeightPoints(lines), height);
    }

    void money_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("grouping") << 12345.5 << "L. 12,345.50";
        QTest::newRow("zero") << 0.0 << "L. 0.00";
        QTest::newRow("cents") << 0.3 << "L. 0.30";
    }
    void money()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(fmtMoney(amount), text);
    }

    // Each expected list is the full ticket in order, so an added, lost or moved line fails the
    // row. Names are trimmed before use: a blank one drops the "Usuario" line instead of printing
    // it empty.
    void countLines_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<Pieces>("pieces");
        QTest::addColumn<double>("total");
        QTest::addColumn<QStringList>("expected");

        // The pieces go in with 500 before 100 and must come out by rising value. A section with
        // no pieces keeps its heading and says so.
        QTest::newRow("notes in ascending order, no coins")
            << "Marta" << Pieces { { "500", 1 }, { "100", 3 } } << 800.0
            << QStringList { "*CONTEO DE EFECTIVO", "Usuario: Marta", "05/03/2024 02:07 PM", "---", "*BILLETES",
                   "L. 100 x 3: = L. 300.00", "L. 500 x 1: = L. 500.00", "---", "*MONEDAS", "Monedas: (sin conteo)",
                   "---", "TOTAL: = L. 800.00", "(spacer)" };
        // Zero and negative quantities are left out, so both notes vanish and their section falls
        // back to "(sin conteo)". The coins add up to 0.07 + 2.00 = 2.07.
        QTest::newRow("coins only, blank user, zero and negative pieces")
            << "   " << Pieces { { "20", 0 }, { "50", -2 }, { "0.50", 4 }, { "0.01", 7 } } << 2.07
            << QStringList { "*CONTEO DE EFECTIVO", "05/03/2024 02:07 PM", "---", "*BILLETES", "Billetes: (sin conteo)",
                   "---", "*MONEDAS", "L. 0.01 x 7: = L. 0.07", "L. 0.50 x 4: = L. 2.00", "---", "TOTAL: = L. 2.07",
                   "(spacer)" };
        // The pieces add up to 10.30, so 999.99 can only come from the result's own total.
        QTest::newRow("total printed as counted, not summed")
            << "" << Pieces { { "10", 1 }, { "0.10", 3 } } << 999.99
            << QStringList { "*CONTEO DE EFECTIVO", "05/03/2024 02:07 PM", "---", "*BILLETES", "L. 10 x 1: = L. 10.00",
                   "---", "*MONEDAS", "L. 0.10 x 3: = L. 0.30", "---", "TOTAL: = L. 999.99", "(spacer)" };
    }
    void countLines()
    {
        QFETCH(QString, user);
        QFETCH(Pieces, pieces);
        QFETCH(double, total);
        QFETCH(QStringList, expected);
        QCOMPARE(describeTicket(buildConteoLines(count(pieces, total), user, kNow)), expected);
    }

    void morningTimeReadsAm()
    {
        const auto lines
            = buildConteoLines(ContarDineroResult {}, QString(), QDateTime(QDate(2024, 12, 1), QTime(0, 5)));
        // With no user name the date follows the title directly, hence index 1. Five past midnight
        // must read as 12, not 00.
        QCOMPARE(lines.at(1).text, QStringLiteral("01/12/2024 12:05 AM"));
    }

    void countPdfReadsBack()
    {
        // The total matches the pieces here: 3 x 100 + 4 x 0.50 = 302.
        const auto lines = buildConteoLines(count({ { "100", 3 }, { "0.50", 4 } }, 302), QStringLiteral("Marta"), kNow);
        const QByteArray pdf = buildConteoPdf(lines);
        QCOMPARE(pdftest::pdfPageCount(pdf), 1);
        const QSizeF size = pdftest::pdfPageSizePt(pdf, 0);
        QCOMPARE(qRound(size.width()), 213);
        // These pieces and the user name make 12 lines, so the page is 360 + 12 x 18 = 576 points
        // high.
        QCOMPARE(size.height(), pageHeightPoints(lines.size()));
        const QString text = pdftest::pdfPlainText(pdf);
        // The search resumes after the last match, so the texts must appear in this order and not
        // merely somewhere on the page.
        qsizetype at = 0;
        for (const char *expected : { "CONTEO DE EFECTIVO", "Usuario: Marta", "BILLETES", "L. 100 x 3:", "L. 300.00",
                 "MONEDAS", "L. 0.50 x 4:", "L. 2.00", "TOTAL:", "L. 302.00" }) {
            const qsizetype found = text.indexOf(expected, at);
            QVERIFY2(found >= 0, expected);
            at = found + qsizetype(strlen(expected));
        }
        // Courier faces only.
        for (const auto &font : pdftest::pdfFonts(pdf))
            QVERIFY2(font.name.contains(QStringLiteral("Mono")), qPrintable(font.name));
        // At 72 dpi one pixel is one point.
        const QImage page = pdftest::renderPdfPage(pdf, 0, 72);
        page.save(QDir::temp().filePath(QStringLiteral("marva_conteo_ticket.png")));
        // Text can be read from a PDF that draws nothing visible, so the rendered page must also
        // hold some ink.
        QVERIFY(pdftest::darkFraction(page, page.rect()) > 0.01);
    }

    void plainTicketBoldsEveryRepeatOfTheFirstLine()
    {
        // The second row is bold exactly when it repeats the first line.
        const QByteArray repeated = buildPlainTicketPdf({ "APERTURA DE CAJA", "APERTURA DE CAJA" });
        // Only the last character of the first line differs, so the second rows hold the same text
        // and differ in weight alone.
        const QByteArray different = buildPlainTicketPdf({ "APERTURA DE CAJ4", "APERTURA DE CAJA" });
        const QImage a = pdftest::renderPdfPage(repeated, 0, 144);
        const QImage b = pdftest::renderPdfPage(different, 0, 144);
        // At 144 dpi a point is two pixels: the row starts at (11.34 + 12) x 2, cut to 46, and is
        // 24 pixels high.
        const QRect secondRow(0, int((11.34 + 12) * 2), a.width(), int(12 * 2));
        QVERIFY(pdftest::darkFraction(a, secondRow) > pdftest::darkFraction(b, secondRow) * 1.15);
        QCOMPARE(pdftest::pdfPlainText(repeated), QStringLiteral("APERTURA DE CAJA APERTURA DE CAJA"));
    }

    void plainTicketPage()
    {
        const QStringList lines = { "Ticket apertura", "Caja: 1", "Monto inicial: L. 500.00" };
        const QByteArray pdf = buildPlainTicketPdf(lines);
        QCOMPARE(pdftest::pdfPageCount(pdf), 1);
        // Three lines fall under the minimum height, so the page stays at 520.
        QCOMPARE(pdftest::pdfPageSizePt(pdf, 0).height(), 520.0);
        QCOMPARE(pdftest::pdfPlainText(pdf), QStringLiteral("Ticket apertura Caja: 1 Monto inicial: L. 500.00"));
    }

    // At the 1400 pt cap a long ticket would lose its end; the page grows.
    void longPlainTicketKeepsItsLastLine()
    {
        QStringList lines;
        for (int i = 1; i <= 150; ++i)
            lines << QStringLiteral("Linea %1").arg(i);
        const QByteArray pdf = buildPlainTicketPdf(lines);
        QCOMPARE(pdftest::pdfPageCount(pdf), 1);
        QVERIFY(pdftest::pdfPageSizePt(pdf, 0).height() > 1400);
        const QImage page = pdftest::renderPdfPage(pdf, 0, 72);
        // The strip runs from 60 to 20 points above the bottom edge. Ink there shows that the end
        // of the ticket is on the page, and the text check below shows which line comes last.
        QVERIFY(pdftest::darkFraction(page, QRect(0, page.height() - 60, page.width(), 40)) > 0.005);
        QVERIFY(pdftest::pdfPlainText(pdf).endsWith(QStringLiteral("Linea 150")));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestCashTicketPdf)
#include "test_cash_ticket_pdf.moc"

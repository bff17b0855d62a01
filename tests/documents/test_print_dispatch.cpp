/*
 * Covers the decisions made before a ticket is printed and the PDF preview of its lines. The first
 * half feeds printer names, settings and typed network addresses to print_dispatch and checks the
 * chosen route, printer or target. The second half builds EscPosLines by hand and checks height,
 * trimming and separators, then renders a complete PDF and reads its pages back. Small helpers
 * build the inputs, so no installed printer is consulted.
 */
#include "documents/escpos_preview_pdf.h"
#include "documents/print_dispatch.h"

#include "pdf_support/pdf_read.h"

using namespace pdftest;

#include <QTest>

namespace {

SystemPrinter printerNamed(const QString &name, bool isDefault = false)
{
    SystemPrinter printer;
    printer.name = name;
    printer.isDefault = isDefault;
    return printer;
}

// Marks the entry at defaultIndex as the system default; with -1 no index matches and the list has
// no default.
QList<SystemPrinter> printers(const QStringList &names, int defaultIndex = -1)
{
    QList<SystemPrinter> out;
    for (int i = 0; i < names.size(); ++i)
        out.append(printerNamed(names.at(i), i == defaultIndex));
    return out;
}

EscPosPreviewLine previewLine(const QString &text, int size = 0, bool compact = false)
{
    EscPosPreviewLine l;
    l.text = text;
    l.size = size;
    l.compact = compact;
    return l;
}

} // namespace

class PrintDispatchTest : public QObject {
    Q_OBJECT
private slots:
    void receiptPrinterNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("thermal");
        QTest::newRow("tm-t in capitals") << "EPSON TM-T20III" << true;
        QTest::newRow("xp- model") << "Xprinter XP-80C" << true;
        QTest::newRow("receipt") << "Office Receipt" << true;
        // A fragment within a longer word is enough: "Starlight" contains "star", so the name
        // counts as a receipt printer.
        QTest::newRow("star inside a word") << "Mastering Starlight" << true;
        // When a name carries signs of both kinds, the office sign decides and the ticket goes out
        // as a PDF.
        QTest::newRow("pos and laserjet: office wins") << "POS LaserJet Pro" << false;
        QTest::newRow("epson l series") << "EPSON L3250 Series" << false;
        QTest::newRow("no word") << "Oficina segundo piso" << false;
        QTest::newRow("blank") << "   " << false;
    }
    void receiptPrinterNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, thermal);
        QCOMPARE(print_dispatch::looksLikeThermalPrinter(name), thermal);
        QCOMPARE(print_dispatch::posRoute(printerNamed(name)),
            thermal ? print_dispatch::PosRoute::Raw : print_dispatch::PosRoute::PdfOffice);
    }

    void printerResolution_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("defaultIndex");
        QTest::addColumn<bool>("useDefault");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("expected"); // empty: none

        // The order matters: "Caja TM-T20" stands before the exact name "Caja", so a search for
        // "caja" shows that the first entry containing the text wins, even over a later exact
        // match.
        const QStringList three { "Oficina", "Caja TM-T20", "Caja" };
        QTest::newRow("no printers") << QStringList() << -1 << true << "Caja"
                                     << "";
        QTest::newRow("default wins") << three << 0 << true << "Caja"
                                      << "Oficina";
        // The wanted name is compared without its outer blanks and without regard to case.
        QTest::newRow("no default: by name") << three << -1 << true << " CAJA "
                                             << "Caja TM-T20";
        // With useDefault set there are three steps: the marked default, then a name match, then
        // the first printer. The last step makes an unknown name still yield a printer.
        QTest::newRow("no default, no match: first") << three << -1 << true << "Bodega"
                                                     << "Oficina";
        QTest::newRow("no default, no name: first") << three << -1 << true << ""
                                                    << "Oficina";
        QTest::newRow("by name only: part of several, first in order") << three << 0 << false << "caja"
                                                                       << "Caja TM-T20";
        // Without useDefault neither the marked default nor the first printer may stand in for a
        // name that matches nothing.
        QTest::newRow("by name only: no match") << three << 0 << false << "Bodega"
                                                << "";
        // A blank name must count as no name. Trimmed to an empty string it would be contained in
        // every printer name and pick the first.
        QTest::newRow("by name only: empty name") << three << 0 << false << "  "
                                                  << "";
    }
    void printerResolution()
    {
        QFETCH(QStringList, names);
        QFETCH(int, defaultIndex);
        QFETCH(bool, useDefault);
        QFETCH(QString, wanted);
        QFETCH(QString, expected);
        PrinterSettings settings;
        settings.useDefault = useDefault;
        settings.printerName = wanted;
        const auto printer = print_dispatch::resolvePrinter(settings, printers(names, defaultIndex));
        QCOMPARE(printer ? printer->name : QString(), expected);
        // A missing printer must still give a usable route, the PDF one meant for that case.
        if (!printer)
            QCOMPARE(print_dispatch::posRoute(printer), print_dispatch::PosRoute::PdfNoPrinter);
    }

    void networkDialogAddress_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("expectedPort");
        QTest::newRow("typed") << " 192.168.1.50 "
                               << " 9101 "
                               << "192.168.1.50" << 9101;
        // An unreadable or empty port falls back to 9100 instead of being reported as an error.
        QTest::newRow("unreadable port") << "10.0.0.2"
                                         << "abc"
                                         << "10.0.0.2" << 9100;
        QTest::newRow("empty port") << "10.0.0.2"
                                    << ""
                                    << "10.0.0.2" << 9100;
        // A blank address comes back as an empty host, which the caller can test for; the port is
        // still filled in.
        QTest::newRow("blank ip") << "   "
                                  << "9100"
                                  << "" << 9100;
    }
    void networkDialogAddress()
    {
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(QString, host);
        QFETCH(int, expectedPort);
        const auto target = print_dispatch::networkTarget(ip, port);
        QCOMPARE(target.host, host);
        QCOMPARE(target.port, expectedPort);
    }

    void previewHeightEstimate_data()
    {
        QTest::addColumn<EscPosLines>("lines");
        QTest::addColumn<double>("height");
        QTest::newRow("empty ticket gets the minimum") << EscPosLines {} << 72.0;
        QTest::newRow("one of each kind") << EscPosLines { previewLine("A", 1), previewLine("b", 0, true),
            previewLine("c") } << 72.0; // 14 + 14 + 9.5 + 11 + 12 = 60.5, raised to 72
        EscPosLines many;
        for (int i = 0; i < 6; ++i)
            many << previewLine("x");
        // The large line adds 14 points. The two lines after it hold nothing visible and are
        // dropped, so the sum is 14 + 66 + 14 + 12 = 106, above the 72 minimum.
        many << previewLine("grande", 1) << previewLine("  ") << EscPosPreviewLine::blank();
        QTest::newRow("trailing blank lines not counted") << many << 14.0 + 6 * 11 + 14 + 12;
    }
    void previewHeightEstimate()
    {
        QFETCH(EscPosLines, lines);
        QFETCH(double, height);
        QCOMPARE(escpos_preview::estimateEscPosPreviewPdfHeightPoints(lines), height);
    }

    void trailingBlankLinesAreTrimmed()
    {
        // The empty line between "a" and "b" is part of the layout and has to stay; just the run
        // after "b" goes, which leaves three lines.
        const EscPosLines lines { previewLine("a"), previewLine(""), previewLine("b"), previewLine("   "),
            EscPosPreviewLine::blank() };
        const EscPosLines trimmed = escpos_preview::trimTrailingEmptyPreviewLines(lines);
        QCOMPARE(trimmed.size(), 3);
        QCOMPARE(trimmed.last().text, QStringLiteral("b"));
        QVERIFY(escpos_preview::trimTrailingEmptyPreviewLines({ previewLine(" "), previewLine("") }).isEmpty());
    }

    void separatorsAreOnlyDashesAndEquals()
    {
        QVERIFY(escpos_preview::isSeparatorText(QStringLiteral("-----")));
        QVERIFY(escpos_preview::isSeparatorText(QStringLiteral("=-=")));
        QVERIFY(!escpos_preview::isSeparatorText(QString()));
        // A single blank is enough to disqualify a line, and the empty string does not count as a
        // separator either.
        QVERIFY(!escpos_preview::isSeparatorText(QStringLiteral("-- --")));
    }

    void previewDocumentHasOnePagePerTicketAtItsHeight()
    {
        EscPosLines sale;
        for (int i = 0; i < 30; ++i)
            sale << previewLine(QStringLiteral("Linea %1").arg(i));
        // These two empty lines must not add height to the page.
        sale << previewLine(QString()) << previewLine(QString());
        EscPosLines kitchen { previewLine(QStringLiteral("TICKET COCINA"), 1) };
        kitchen.first().align = 1;
        // The row carries its text twice, once padded into a single string and once split into
        // label and value.
        EscPosPreviewLine row = previewLine(QStringLiteral("Total                              110.00"));
        row.label = QStringLiteral("Total");
        row.value = QStringLiteral("110.00");
        // The inserted row brings the sale to 31 visible lines of 11 points, so its page is 14 +
        // 341 + 12 = 367 points high.
        sale.insert(1, row);

        const QByteArray pdf = escpos_preview::buildEscPosMultiDocumentPdf({ sale, kitchen });
        QCOMPARE(pdfPageCount(pdf), 2);
        const QSizeF first = pdfPageSizePt(pdf, 0);
        // Page sizes read back from a PDF may be rounded, so half a point of difference is
        // accepted.
        QVERIFY(qAbs(first.width() - escpos_preview::kPageWidthPt) < 0.5);
        QVERIFY(qAbs(first.height() - (14 + 31 * 11 + 12)) < 0.5);
        // The kitchen ticket needs just 14 + 14 + 12 = 40 points and is raised to the minimum,
        // independently of the taller page before it.
        QVERIFY(qAbs(pdfPageSizePt(pdf, 1).height() - 72) < 0.5);
        const QString text = pdfPlainText(pdf);
        // Finding the last numbered line shows that the text runs to the end of the ticket.
        QVERIFY2(text.contains(QStringLiteral("Linea 29")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("TICKET COCINA")));
        QVERIFY(text.contains(QStringLiteral("110.00")));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(PrintDispatchTest)
#include "test_print_dispatch.moc"

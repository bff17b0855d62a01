// The layout layer read back from the PDFs it writes: texts and their order,
// pages and their sizes, tables continued with their header, grown roll
// pages, wrapping, boxes, pictures, Code 128 bars and embedded fonts.
#include "documents/pdf/pdf_document.h"
#include "documents/pdf/pdf_fonts.h"
#include "pdf_support/pdf_read.h"

#include <QPainter>
#include <QTest>

using namespace pdf;
using namespace pdftest;

namespace {

// Index of each needle in the haystack, in the order given; -1 when missing
// or found before the previous one.
bool inOrder(const QString &haystack, const QStringList &needles)
{
    // The search resumes behind the previous match, so matches cannot overlap and a needle listed
    // twice must occur twice. An empty list of needles counts as in order.
    qsizetype from = 0;
    for (const QString &n : needles) {
        const qsizetype at = haystack.indexOf(n, from);
        if (at < 0)
            return false;
        from = at + n.size();
    }
    return true;
}

// Lengths of the alternating dark/light runs along one pixel row, from the
// first dark pixel to the last.
QList<int> darkLightRuns(const QImage &img, int y)
{
    // Works in two passes: the first finds the outermost dark pixels, the second measures the runs
    // between them. With L for light and D for dark, LLDDLDLL gives 2, 1, 1. The list starts and
    // ends with a dark run, and a row without dark pixels gives an empty list.
    QList<int> runs;
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) < 128) {
            if (first < 0)
                first = x;
            last = x;
        }
    if (first < 0)
        return runs;
    bool dark = true;
    int len = 0;
    for (int x = first; x <= last; ++x) {
        const bool d = qGray(img.pixel(x, y)) < 128;
        if (d == dark) {
            ++len;
        } else {
            runs.append(len);
            dark = d;
            len = 1;
        }
    }
    // The last run has no change of colour after it, so the loop has not stored it yet.
    runs.append(len);
    return runs;
}

// Converts points to pixels at the given resolution. At 288 dpi a point is 4 pixels, so (32, 34,
// 176, 36) becomes (128, 136, 704, 144).
QRect ptRect(double x, double y, double w, double h, double dpi)
{
    const double s = dpi / 72.0;
    return QRect(qRound(x * s), qRound(y * s), qRound(w * s), qRound(h * s));
}

} // namespace

// Most tests build a document, render it and then inspect the finished PDF as text or as a
// picture. The letter pages here have a 32-point margin, so content spans x 32 to 580 and starts
// at y 32. Pictures made at 72 dpi have one pixel per point, which is why many checks use point
// coordinates directly; at other resolutions they are scaled by dpi / 72.
class TestPdfLayout : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before the other tests and skips them if it fails, so no layout is
    // measured without its fonts.
    void initTestCase() { QVERIFY(fonts::ensureRegistered()); }

    void writesTextsInOrderOnALetterPage()
    {
        Document doc(PageFormat::letter(32));
        doc.add(text(QStringLiteral("FACTURA"), TextStyle::noto(18, true), Align::Right));
        doc.add(row({ fixed(300, text(QStringLiteral("Empresa Uno"), TextStyle::noto(12, true))), gap(10),
            flex(1, text(QStringLiteral("Fecha: 01/02/2024"), TextStyle::noto(10), Align::Right)) }));
        doc.add(spacer(10));
        doc.add(text(QStringLiteral("¡Gracias por su compra!"), TextStyle::noto(10), Align::Center));
        const RenderedPdf out = doc.render();

        QCOMPARE(out.pageCount(), 1);
        QCOMPARE(pdfPageCount(out.bytes), 1);
        // Letter paper is 8.5 x 11 inches, at 72 points to the inch.
        QCOMPARE(pdfPageSizePt(out.bytes, 0), QSizeF(612, 792));
        QCOMPARE(out.pageSizes.constFirst(), QSizeF(612, 792));
        const QString all = pdfPlainText(out.bytes);
        QVERIFY2(inOrder(all,
                     { QStringLiteral("FACTURA"), QStringLiteral("Empresa Uno"), QStringLiteral("Fecha: 01/02/2024"),
                         QStringLiteral("¡Gracias por su compra!") }),
            qPrintable(all));
    }

    // The rows set the two modes apart: SinglePage keeps the given height even when 60 lines do
    // not fit, while GrowPage treats it as a minimum. A height of 0 leaves the size to the
    // content.
    void sizesRollPages_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("expectedHeight"); // -1: grown to the content

        QTest::newRow("fixed height, short content") << int(PageMode::SinglePage) << 520.0 << 3 << 520.0;
        QTest::newRow("fixed height cuts long content") << int(PageMode::SinglePage) << 300.0 << 60 << 300.0;
        QTest::newRow("grow keeps the formula height") << int(PageMode::GrowPage) << 394.0 << 3 << 394.0;
        QTest::newRow("grow past the formula height") << int(PageMode::GrowPage) << 300.0 << 60 << -1.0;
        QTest::newRow("height from the content alone") << int(PageMode::GrowPage) << 0.0 << 5 << -1.0;
    }

    void sizesRollPages()
    {
        QFETCH(int, mode);
        QFETCH(double, height);
        QFETCH(int, lines);
        QFETCH(double, expectedHeight);

        const double margin = mm(3);
        // The mode travels through the test table as an int and is turned back into the enum here.
        Document doc(PageFormat::roll(mm(75), height, margin, PageMode(mode)));
        for (int i = 1; i <= lines; ++i)
            doc.add(padded(text(QStringLiteral("Linea %1").arg(i)), QMarginsF(0, 1, 0, 1)));
        const RenderedPdf out = doc.render();

        QCOMPARE(out.pageCount(), 1);
        QCOMPARE(pdfPageCount(out.bytes), 1);
        const QSizeF size = pdfPageSizePt(out.bytes, 0);
        QCOMPARE(size.width(), 213.0); // 212.598 pt, written in whole points
        if (expectedHeight > 0) {
            QCOMPARE(size.height(), expectedHeight);
        } else {
            // The height needed is the content plus the top and bottom margins. The page may
            // exceed it by the rounding up to whole points but must not fall short, or the last
            // line would be cut.
            const double needed = doc.contentHeight() + 2 * margin;
            QVERIFY2(size.height() >= needed && size.height() < needed + 1.01,
                qPrintable(QStringLiteral("%1 for %2").arg(size.height()).arg(needed)));
            // The last line is on the page, inked above the bottom margin.
            const QImage page = renderPdfPage(out.bytes, 0, 72);
            // At 72 dpi this strip reaches from 30 to 8 points above the bottom edge, which is
            // about where the 8.5-point margin begins.
            QVERIFY(darkFraction(page, QRect(0, page.height() - 30, page.width(), 22)) > 0);
        }
        // The size reported beside the bytes must be the one actually written into the PDF.
        QCOMPARE(out.pageSizes.constFirst(), size);
    }

    void continuesATableWithItsHeaderOnTheNextPage()
    {
        Table t;
        // A column is given as title, width, share of the free width and alignment. Producto has
        // no width of its own and takes what the others leave: 548 - (50 + 40 + 75) = 383 points.
        t.columns = { { QStringLiteral("Código"), 50 }, { QStringLiteral("Producto"), 0, 1 },
            { QStringLiteral("Cant"), 40, 0, Align::Center }, { QStringLiteral("Total"), 75, 0, Align::Right } };
        t.style.header = TextStyle::noto(9, true).colored(Qt::white);
        t.style.body = TextStyle::noto(9);
        t.style.headerBackground = QColor(0x1565C0);
        t.style.gridWidth = 0.6;
        for (int i = 1; i <= 70; ++i)
            t.rows.append({ QStringLiteral("C%1").arg(i), QStringLiteral("Fila %1").arg(i), QStringLiteral("1"),
                QStringLiteral("%1.00").arg(i) });
        Document doc(PageFormat::letter(32));
        doc.add(text(QStringLiteral("Detalle de productos"), TextStyle::noto(12, true)));
        doc.add(table(t));
        doc.add(keepTogether({ text(QStringLiteral("Total en letras:"), TextStyle::noto(10)),
            text(QStringLiteral("setenta lempiras"), TextStyle::noto(10).italicized()) }));
        const RenderedPdf out = doc.render();

        QVERIFY2(out.pageCount() >= 2, qPrintable(QString::number(out.pageCount())));
        const QStringList pages = pdfText(out.bytes);
        QCOMPARE(pages.size(), out.pageCount());
        // The header has to be on the last page as well, so this also requires table rows there: a
        // last page holding just the kept group would fail.
        for (const QString &page : pages)
            QVERIFY2(page.contains(QStringLiteral("Código")) && page.contains(QStringLiteral("Producto")),
                qPrintable(page.left(200)));
        // The search is case-sensitive, so "productos" in the title above the table is not counted
        // and the single hit is the header.
        QCOMPARE(pages.first().count(QStringLiteral("Producto")), 1);
        // Every row once, in order, none cut between pages.
        const QString all = pages.join(QLatin1Char('\n'));
        QStringList rows;
        for (int i = 1; i <= 70; ++i) {
            // The word boundaries keep "Fila 1" from matching inside "Fila 10" and being counted
            // more than once.
            QCOMPARE(all.count(QRegularExpression(QStringLiteral("\\bFila %1\\b").arg(i))), 1);
            rows << QStringLiteral("Fila %1").arg(i);
        }
        QVERIFY(inOrder(all, rows));
        QVERIFY(!pages.first().contains(QStringLiteral("Fila 70")));
        QVERIFY(pages.last().contains(QStringLiteral("setenta lempiras")));
    }

    // Table texts are painted without a clip only where they cannot reach
    // past their cell: padded or flush, left or right, wrapped inside a word,
    // italic or with characters of another font, nothing of the text columns
    // shows in the empty columns beside them.
    void keepsTextsInsideTheirCells_data()
    {
        QTest::addColumn<double>("padding");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("odd");
        QTest::newRow("padded") << 3.0 << false << QStringLiteral("Añil Ébano");
        QTest::newRow("padded italic") << 3.0 << true << QStringLiteral("fjord ff");
        QTest::newRow("flush") << 0.0 << false << QStringLiteral("jWAVY Tj");
        QTest::newRow("flush italic") << 0.0 << true << QStringLiteral("fjord ff");
        QTest::newRow("another font") << 0.0 << true << QStringLiteral("f✓ €f");
    }

    void keepsTextsInsideTheirCells()
    {
        QFETCH(double, padding);
        QFETCH(bool, italic);
        QFETCH(QString, odd);
        // Empty columns at x 32..112, 172..252 and 312..580 around the texts'.
        Table t;
        t.columns = { { QStringLiteral("-"), 80 }, { QStringLiteral("L"), 60 }, { QStringLiteral("-"), 80 },
            { QStringLiteral("R"), 60, 0, Align::Right }, { QStringLiteral("-"), 0, 1 } };
        t.style.showHeader = false;
        t.style.gridWidth = 0;
        t.style.cellPadding = QMarginsF(padding, 2, padding, 2);
        t.style.body = TextStyle::helvetica(11).italicized(italic);
        for (int i = 0; i < 12; ++i) {
            // The rows take turns: the odd text of the test row, a long number without blanks, and
            // a short word starting and ending in f, a letter whose strokes can reach beyond its
            // own width.
            const QString value = i % 3 == 0 ? odd
                : i % 3 == 1                 ? QStringLiteral("000-001-01-%1").arg(i)
                                             : QStringLiteral("ff%1f").arg(i);
            t.rows.append({ QString(), value, QString(), value, QString() });
        }
        Document doc(PageFormat::letter(32));
        doc.add(table(t));
        const RenderedPdf out = doc.render();
        const QString texts = pdfPlainText(out.bytes);
        // Just the start of the number is looked for, since the 60-point column may break it over
        // two lines.
        QVERIFY2(texts.contains(QStringLiteral("000-001-0")), qPrintable(texts.left(200)));
        const double dpi = 144;
        const QImage page = renderPdfPage(out.bytes, 0, dpi);
        // Any pixel slightly off white counts, so even the faint edge of a letter outside its cell
        // is noticed.
        auto inked = [&](const QRect &r) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (qGray(page.pixel(x, y)) < 250)
                        return true;
            return false;
        };
        // A pixel inside each empty column's edges (the clip's edge may tint
        // the pixel it crosses).
        const int bottom = qRound(400 * dpi / 72);
        for (const auto &[left, right] : { std::pair { 32, 112 }, std::pair { 172, 252 }, std::pair { 312, 580 } }) {
            // At 144 dpi a point is 2 pixels. The column from 32 to 112 would cover pixels 64 to
            // 223; leaving out one on either side gives 65 to 222.
            const QRect strip(
                qRound(left * dpi / 72) + 1, qRound(32 * dpi / 72), qRound((right - left) * dpi / 72) - 2, bottom);
            QVERIFY2(!inked(strip), qPrintable(QStringLiteral("%1..%2").arg(left).arg(right)));
        }
        // The first text column must show ink, otherwise a blank page would pass the checks above.
        QVERIFY(inked(QRect(qRound(112 * dpi / 72), qRound(32 * dpi / 72), qRound(60 * dpi / 72), bottom)));
    }

    // A drawing of a cell is cut at the cell's edges however far it reaches,
    // next to texts; and a drawing after a coloured text gets the painter's
    // own pen, not the text's colour.
    void keepsDrawingsInTheirCellsAndPen()
    {
        const QColor red(Qt::red);
        Table t;
        t.columns = { { QStringLiteral("A"), 100 }, { QStringLiteral("B"), 100 }, { QStringLiteral("C"), 100 } };
        t.style.showHeader = false;
        t.style.gridWidth = 0;
        t.style.body = TextStyle::helvetica(9).colored(Qt::blue);
        // The block claims 20 points of height but paints 400 x 100 points starting at (-50, -30),
        // so it overruns its 100-point cell on all four sides.
        const Block spill
            = custom(20, [red](QPainter &p, const QSizeF &) { p.fillRect(QRectF(-50, -30, 400, 100), red); });
        t.rows.append({ QStringLiteral("uno"), spill, QStringLiteral("tres") });
        t.rows.append({ QStringLiteral("cuatro"), QStringLiteral("cinco"), QStringLiteral("seis") });
        Document doc(PageFormat::letter(32));
        // This red text comes right before the line on purpose of the check: a pen colour left
        // behind by it would turn the line red.
        doc.add(text(QStringLiteral("Rojo"), TextStyle::helvetica(9).colored(red)));
        // Just the width of the painter's pen is changed, so the line shows whatever colour the
        // painter was handed over with.
        doc.add(custom(20, [](QPainter &p, const QSizeF &size) {
            QPen pen = p.pen();
            pen.setWidthF(6);
            p.setPen(pen);
            p.drawLine(QPointF(0, 10), QPointF(size.width(), 10));
        }));
        doc.add(table(t));
        const QImage page = renderPdfPage(doc.render().bytes, 0, 72);
        auto isRed = [&](int x, int y) {
            // The limits leave room for slight colour shifts when the page is turned into pixels.
            const QColor c = page.pixelColor(x, y);
            return c.red() > 200 && c.green() < 60 && c.blue() < 60;
        };
        // The line: black, across the width at y 32 + 11 + 10.
        const QColor line = page.pixelColor(300, 53);
        QVERIFY2(line.red() < 40 && line.green() < 40 && line.blue() < 40, qPrintable(line.name()));
        // The table starts near y 63; its first row's middle cell (x 132..232)
        // is red inside, nothing red on either side, above or in the row below.
        const int rowMiddle = 63 + 14;
        QVERIFY(isRed(182, rowMiddle));
        // The first two points lie 4 points outside the cell's left and right edges, the third
        // above the table, and the last at y 107 in the row below.
        for (const auto &[x, y] : { std::pair { 128, rowMiddle }, std::pair { 236, rowMiddle }, std::pair { 182, 60 },
                 std::pair { 182, rowMiddle + 30 } })
            QVERIFY2(!isRed(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }

    void movesAKeptGroupWholeToTheNextPage()
    {
        Document doc(PageFormat::letter(32));
        // Fills most of the first page, leaving less than the group needs.
        doc.add(spacer(792 - 64 - 40));
        doc.add(keepTogether({ text(QStringLiteral("Pagos")), text(QStringLiteral("Efectivo: 100.00")),
            text(QStringLiteral("Cambio: 50.00")), text(QStringLiteral("Subtotal: 100.00")) }));
        const RenderedPdf out = doc.render();
        QCOMPARE(out.pageCount(), 2);
        const QStringList pages = pdfText(out.bytes);
        QVERIFY(!pages.at(0).contains(QStringLiteral("Pagos")));
        QVERIFY(inOrder(pages.at(1),
            { QStringLiteral("Pagos"), QStringLiteral("Cambio: 50.00"), QStringLiteral("Subtotal: 100.00") }));
    }

    void splitsALongParagraphBetweenLines()
    {
        // Numbered words make it possible to tell which part of the paragraph is present, missing
        // or repeated.
        QStringList words;
        for (int i = 0; i < 1500; ++i)
            words << QStringLiteral("palabra%1").arg(i);
        Document doc(PageFormat::letter(32));
        doc.add(text(words.join(QLatin1Char(' ')), TextStyle::noto(10)));
        const RenderedPdf out = doc.render();
        QVERIFY(out.pageCount() >= 2);
        const QString all = pdfPlainText(out.bytes);
        // The trailing blank ends the word, and the digit directly after "palabra" rules out words
        // such as palabra10.
        QVERIFY(all.contains(QStringLiteral("palabra0 ")));
        QVERIFY(all.endsWith(QStringLiteral("palabra1499")));
        // No line is drawn twice or dropped at the break.
        QCOMPARE(all.count(QStringLiteral("palabra777 ")), 1);
    }

    void wrapsLongWordsAndLinesInsideTheWidth()
    {
        const double width = mm(75);
        const double margin = mm(3);
        const QString longWord = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOPQRSTUV");
        const QString sentence = QStringLiteral("Un nombre de producto bastante largo que no cabe en una sola linea");
        const TextStyle style = TextStyle::helvetica(10);
        // The height of a single short line serves as the unit for the checks below, so they do
        // not depend on the font's exact line height.
        const double oneLine = text(QStringLiteral("x"), style).heightAt(200);

        const double contentWidth = width - 2 * margin;
        // More than one and a half lines means at least a second one, without fixing how many the
        // font needs. The long word has no blank, so it has to be broken between letters.
        QVERIFY(text(longWord, style).heightAt(contentWidth) > 1.5 * oneLine);
        QVERIFY(text(sentence, style).heightAt(contentWidth) > 1.5 * oneLine);
        // The last argument limits the number of lines: the sentence would need more at 80 points
        // but is measured as two.
        QCOMPARE(text(sentence, style, Align::Left, 2).heightAt(80), 2 * oneLine);
        // An empty text still takes up one line, so leaving a value blank does not move what
        // follows.
        QCOMPARE(text(QString(), style).heightAt(80), oneLine);
        QCOMPARE(text(QStringLiteral("uno\ndos"), style).heightAt(200), 2 * oneLine);

        Document doc(PageFormat::roll(width, 0, margin, PageMode::GrowPage));
        doc.add(text(longWord, style));
        doc.add(text(sentence, style));
        doc.add(text(QStringLiteral("primera segunda tercera cuarta quinta sexta septima octava novena "
                                    "decima undecima duodecima decimotercera decimocuarta ultima"),
            style.sized(9), Align::Left, 2));
        const RenderedPdf out = doc.render();
        const QString all = pdfText(out.bytes).join(QString());
        QString compact = all;
        // A broken word comes back with line breaks inside it; with the white space removed it can
        // be compared as a whole.
        compact.remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(compact.contains(longWord), qPrintable(all)); // every character drawn, in order
        QVERIFY(all.contains(QStringLiteral("bastante")));
        QVERIFY(all.contains(QStringLiteral("primera")));
        QVERIFY(!all.contains(QStringLiteral("ultima"))); // past the second line
        // Nothing inked in the right margin.
        const QImage page = renderPdfPage(out.bytes, 0, 144);
        // At 144 dpi the 8.5-point margin is 17 pixels; two are left out so that the blurred edge
        // of a letter does not count, which leaves 15.
        const int marginPx = qFloor(margin * 2) - 2;
        QCOMPARE(darkFraction(page, QRect(page.width() - marginPx, 0, marginPx, page.height())), 0.0);
        // Makes sure something was drawn, since an empty page would have a clean margin too.
        QVERIFY(darkFraction(page, QRect(0, 0, page.width(), page.height())) > 0);
    }

    void drawsAGreyBorderedBoxWithItsBackground()
    {
        Document doc(PageFormat::letter(32));
        BoxStyle style;
        // The border lies within the width of 200, so the outer left edge is at 580 - 200 = 380: x
        // 382 is border and x 370 is still page.
        style.border = Border::all(4);
        style.background = QColor(Qt::red);
        style.padding = uniform(8);
        style.width = 200;
        style.align = Align::Right;
        doc.add(box(spacer(60), style));
        const RenderedPdf out = doc.render();
        const QImage page = renderPdfPage(out.bytes, 0, 72);
        // The box sits against the right margin: x 380..580, y 32..108.
        QCOMPARE(QColor(page.pixel(382, 70)).rgb(), QColor(0xE0, 0xE0, 0xE0).rgb());
        QCOMPARE(QColor(page.pixel(480, 34)).rgb(), QColor(0xE0, 0xE0, 0xE0).rgb());
        QCOMPARE(QColor(page.pixel(480, 70)).rgb(), QColor(Qt::red).rgb());
        QCOMPARE(QColor(page.pixel(370, 70)).rgb(), QColor(Qt::white).rgb());
        // 8 + 60 + 8 inside a 4-point border: the box ends at y 116.
        QCOMPARE(QColor(page.pixel(480, 114)).rgb(), QColor(0xE0, 0xE0, 0xE0).rgb());
        QCOMPARE(QColor(page.pixel(480, 118)).rgb(), QColor(Qt::white).rgb());
        // No colour was set for the box above, so its grey comes from this default of Border::all.
        QCOMPARE(Border::all(0.5).color.rgba(), 0xFFE0E0E0u);
    }

    void scalesPicturesIntoTheirBox()
    {
        QImage picture(100, 50, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        Document doc(PageFormat::letter(32));
        // With a width alone the height follows the picture's proportions. The picture covers x 32
        // to 152 and y 32 to 92, and the first checks look just inside and just outside these
        // edges.
        doc.add(image(picture, 120)); // scaled up to 120 × 60
        doc.add(spacer(20));
        // The final false forbids enlarging, so 300 acts as an upper limit. Centring gives x = 32
        // + (548 - 100) / 2 = 256.
        doc.add(image(picture, 300, 0, Align::Center, false)); // keeps 100 × 50, centred
        const RenderedPdf out = doc.render();
        const QImage page = renderPdfPage(out.bytes, 0, 72);
        auto blue = [&](int x, int y) { return qBlue(page.pixel(x, y)) > 200 && qRed(page.pixel(x, y)) < 60; };
        QVERIFY(blue(34, 34) && blue(150, 90));
        QVERIFY(!blue(155, 60) && !blue(60, 95));
        // Second picture: y 112..162, x 256..356.
        QVERIFY(blue(260, 115) && blue(352, 158));
        QVERIFY(!blue(250, 130) && !blue(362, 130) && !blue(300, 166));
        // A picture without content takes no height, so a missing logo leaves no gap.
        QCOMPARE(image(QImage(), 100).heightAt(100), 0.0);
    }

    void drawsCode128Bars()
    {
        // At 4 pixels to the point a module of 2 points is 8 pixels wide, enough to measure the
        // bars reliably.
        const double dpi = 288;
        Document doc(PageFormat::letter(32));
        doc.add(code128(QStringLiteral("ABC"), 176, 40, Align::Left, true));
        doc.add(text(QStringLiteral("debajo")));
        const RenderedPdf out = doc.render();
        const QImage page = renderPdfPage(out.bytes, 0, dpi);
        QVERIFY(!page.isNull());

        // Bars between y 32 and 72, x 32 .. 208 (quiet zones included).
        const double barsShare = darkFraction(page, ptRect(32, 34, 176, 36, dpi));
        QVERIFY2(barsShare > 0.3 && barsShare < 0.7, qPrintable(QString::number(barsShare)));
        // The sum is 88 modules, so one is 2 points wide. Each character takes 11 modules, the
        // stop pattern 13 and the two quiet zones 10 each.
        const double module = 176.0 / (20 + 11 + 33 + 11 + 13); // quiet zones, start, 3, check, stop
        // Nine of the ten quiet modules are checked, leaving one for blurring at the first bar.
        QCOMPARE(darkFraction(page, ptRect(32, 34, module * 9, 36, dpi)), 0.0); // left quiet zone
        QCOMPARE(darkFraction(page, ptRect(32 + 176 - module * 9, 34, module * 9, 36, dpi)), 0.0);

        // The row of bars reads as Code 128: start B, the stop pattern at the end.
        const QList<int> runs = darkLightRuns(page, ptRect(0, 52, 1, 1, dpi).top());
        int total = 0;
        for (int r : runs)
            total += r;
        // The module width is taken from the measured bars and not from the expected 8 pixels, so
        // a small overall deviation does not upset the rounding below.
        const double px = total / 68.0; // 11 + 33 + 11 + 13 modules from first bar to last
        QList<int> modules;
        for (int r : runs)
            modules.append(qRound(r / px));
        // Start, three letters and the check character have six runs each, and the stop pattern
        // has seven: 37 in total.
        QCOMPARE(modules.size(), 6 * 5 + 7);
        QCOMPARE(modules.mid(0, 6), QList<int>({ 2, 1, 1, 2, 1, 4 })); // start B
        QCOMPARE(modules.mid(6, 6), QList<int>({ 1, 1, 1, 3, 2, 3 })); // "A"
        QCOMPARE(modules.mid(modules.size() - 7), QList<int>({ 2, 3, 3, 1, 1, 1, 2 })); // stop

        const QString all = pdfPlainText(out.bytes);
        QVERIFY(inOrder(all, { QStringLiteral("ABC"), QStringLiteral("debajo") }));
    }

    void refusesDataCode128CannotCarry_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("encodable");
        QTest::newRow("digits") << QStringLiteral("7501234567890") << true;
        // Letters beyond ASCII are accepted as long as they belong to Latin-1.
        QTest::newRow("latin letters") << QStringLiteral("Niño-Ñ 12") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("beyond latin-1") << QStringLiteral("日本") << false;
    }

    void refusesDataCode128CannotCarry()
    {
        QFETCH(QString, data);
        QFETCH(bool, encodable);
        QCOMPARE(canEncodeCode128(data), encodable);
        // Either way the block keeps its space; only encodable data is inked.
        Document doc(PageFormat::roll(mm(75), 0, mm(3)));
        doc.add(code128(data, 150, 30, Align::Center));
        const RenderedPdf out = doc.render();
        // The margins add 17.008 points to the 30 of the block. Taking off 0.01 before rounding up
        // gives 47; without it the tiny excess of 0.008 would make 48.
        QCOMPARE(out.pageSizes.constFirst().height(), std::ceil(30 + 2 * mm(3) - 0.01));
        const QImage page = renderPdfPage(out.bytes, 0, 72);
        // Both sides are booleans, so the test fails when encodable data leaves no bars as well as
        // when refused data is inked.
        QCOMPARE(darkFraction(page, page.rect()) > 0.05, encodable);
    }

    void placesLabelsLeftAndValuesRight()
    {
        Document doc(PageFormat::letter(32));
        doc.add(labelValue(QStringLiteral("Subtotal:"), QStringLiteral("1,234.50"), TextStyle::helvetica(12)));
        // The cells and the gap add up to 100 + 6 + 72 = 178 points, so the row aligned to the
        // right starts at x 402.
        doc.add(row({ fixed(100, text(QStringLiteral("Total:"), TextStyle::helvetica(10, true), Align::Right)), gap(6),
                        fixed(72, text(QStringLiteral("99.00"), TextStyle::helvetica(10, true), Align::Right)) },
            Align::Right));
        const RenderedPdf out = doc.render();
        const QImage page = renderPdfPage(out.bytes, 0, 72);
        // The 12-point label line is about 14 points high, so the amount row is looked for from y
        // 46.
        const int firstLine = 32 + 14;
        // Label starts at the left margin, value ends at the right one; the
        // middle of the line is empty.
        QVERIFY(darkFraction(page, QRect(32, 32, 20, 14)) > 0);
        QVERIFY(darkFraction(page, QRect(560, 32, 20, 14)) > 0);
        QCOMPARE(darkFraction(page, QRect(150, 32, 300, 14)), 0.0);
        QCOMPARE(darkFraction(page, QRect(582, 32, 30, 14)), 0.0);
        // The amount row sits at the right end: nothing left of x = 580 - 178.
        QCOMPARE(darkFraction(page, QRect(32, firstLine, 580 - 178 - 32, 12)), 0.0);
        QVERIFY(darkFraction(page, QRect(560, firstLine, 20, 12)) > 0);
        // value(0) gives an empty text if no page was read, so the check below fails normally
        // instead of reading past the list.
        const QString layout = pdftotextPages(out.bytes).value(0);
        QVERIFY2(
            layout.contains(QRegularExpression(QStringLiteral("Subtotal:\\s{10,}1,234\\.50"))), qPrintable(layout));
    }

    // A label longer than the line keeps all the width the value leaves,
    // also when there is no value at all.
    void givesTheLabelTheLineTheValueLeaves_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("no value") << QString();
        QTest::newRow("with value") << QStringLiteral("1.00");
    }

    void givesTheLabelTheLineTheValueLeaves()
    {
        QFETCH(QString, value);
        // Repeating the 19 characters 8 times gives 152, too many for one line at 12 points.
        const QString label = QStringLiteral("Etiqueta muy larga ").repeated(8);
        Document doc(PageFormat::letter(32));
        doc.add(labelValue(label, value, TextStyle::helvetica(12)));
        const QImage page = renderPdfPage(doc.render().bytes, 0, 72);
        // The label runs past the middle of the 548-point line, up to where
        // the value (if any) starts.
        QVERIFY(darkFraction(page, QRect(340, 32, 180, 14)) > 0);
    }

    void embedsTheDocumentFonts()
    {
        Document doc(PageFormat::letter(32));
        doc.add(text(QStringLiteral("Helvetica normal"), TextStyle::helvetica(10)));
        doc.add(text(QStringLiteral("Helvetica negrita"), TextStyle::helvetica(10, true)));
        doc.add(text(QStringLiteral("Courier 10"), TextStyle::courier(10)));
        // The two spans differ in weight and so use two fonts, yet the text must read back as one
        // unbroken line.
        doc.add(rich(
            { Span { QStringLiteral("Total: ") }, Span { QStringLiteral("L. 100.00"), true } }, TextStyle::noto(10)));
        const RenderedPdf out = doc.render();
        QVERIFY(inOrder(pdfPlainText(out.bytes), { QStringLiteral("Total: L. 100.00") }));

        // The helvetica and courier styles are expected as Liberation Sans and Liberation Mono,
        // and the noto style as Noto Sans. Embedding makes the PDF independent of the fonts
        // installed where it is opened.
        const QList<PdfFontInfo> fontsUsed = pdfFonts(out.bytes);
        QVERIFY2(!fontsUsed.isEmpty(), "pdffonts listed nothing");
        QStringList names;
        for (const PdfFontInfo &f : fontsUsed) {
            names << f.name;
            QVERIFY2(f.embedded, qPrintable(f.name));
        }
        // Joined just for the failure message. The search below runs on the separate names with a
        // pattern anchored at both ends, so "LiberationSans-Bold" cannot stand in for
        // "LiberationSans".
        const QString joined = names.join(QLatin1Char(' '));
        // Names as written, with or without a subset tag ("ABCDEF+").
        for (const QString &expected :
            { QStringLiteral("LiberationSans"), QStringLiteral("LiberationSans-Bold"), QStringLiteral("LiberationMono"),
                QStringLiteral("NotoSans-Regular"), QStringLiteral("NotoSans-Bold") })
            QVERIFY2(names.indexOf(QRegularExpression(QStringLiteral("^([A-Z]{6}\\+)?%1$").arg(expected))) >= 0,
                qPrintable(joined));
    }

    void writesAnEmptyDocumentAsOnePage()
    {
        // No block is added, and still a page must come out.
        const RenderedPdf out = Document(PageFormat::letter()).render();
        QCOMPARE(out.pageCount(), 1);
        QCOMPARE(pdfPageCount(out.bytes), 1);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestPdfLayout)
#include "test_pdf_layout.moc"

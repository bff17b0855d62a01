// The ticket text rules and the ESC/POS bytes the thermal printer receives.
#include "documents/escpos_stream.h"
#include "documents/escpos_text.h"
#include "support/json_text.h"

#include <QTest>

namespace {

// Turns spaced hex such as "1B 40" into the raw bytes 1B and 40: the blanks go first, then each
// pair of digits becomes one byte.
QByteArray hex(const char *spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

// Opens the expected stream in the rows of buildsLineGroups, even the one with an empty list. In
// ESC/POS, 1B 40 resets the printer, 1B 32 sets the default line spacing and 1B 74 10 picks
// character table 16 (hex 10). The table has to be chosen after the reset, which would undo it.
const QByteArray startGroup = hex("1B 40 1B 32 1B 74 10");

// The arguments go on in the same order, so 1, true, 0x11, true reads as centred, bold, size byte
// 11 and the compact font.
EscPosPreviewLine line(const QString &text, int align, bool bold, int size, bool compact)
{
    return EscPosPreviewLine::make(text, align, bold, size, compact);
}

} // namespace

// Qt Test pairs a slot with the _data slot of the same name: the data slot declares columns and
// rows, and the test slot runs once per row and fetches the columns by name, so a renamed column
// must change in both. The slots follow a ticket's path: text is normalised, wrapped, encoded, set
// between style commands and closed by drawer, feed and cut.
class TestEscPosStream : public QObject {
    Q_OBJECT

private slots:
    void normalisesTypography_data();
    void normalisesTypography();
    void wrapsText_data();
    void wrapsText();
    void encodesForCodeTable16_data();
    void encodesForCodeTable16();
    void buildsLineGroups_data();
    void buildsLineGroups();
    void clampsFeedLines_data();
    void clampsFeedLines();
    void endsWithDrawerFeedAndCut_data();
    void endsWithDrawerFeedAndCut();
    void decidesCashDrawer_data();
    void decidesCashDrawer();
};

void TestEscPosStream::normalisesTypography_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("crlf") << QStringLiteral("a\r\nb") << QStringLiteral("a\nb");
    QTest::newRow("lone cr") << QStringLiteral("a\rb\r") << QStringLiteral("a\nb\n");
    // A CR followed by LF is one break and a CR on its own is another, so this gives two: the
    // first CR stands alone, the second pairs with the LF.
    QTest::newRow("cr cr lf") << QStringLiteral("a\r\r\nb") << QStringLiteral("a\n\nb");
    QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a b");
    QTest::newRow("no-break space") << QStringLiteral("L.\u00A0100") << QStringLiteral("L. 100");
    QTest::newRow("dashes") << QStringLiteral("1\u20132\u20143") << QStringLiteral("1-2-3");
    QTest::newRow("double quotes") << QStringLiteral("\u201Chola\u201D") << QStringLiteral("\"hola\"");
    QTest::newRow("single quotes") << QStringLiteral("\u2018o\u2019") << QStringLiteral("'o'");
    // The ellipsis stays one character here; it becomes three dots later, in encodeEscPosText.
    QTest::newRow("accents kept") << QStringLiteral("Señor Pérez…") << QStringLiteral("Señor Pérez…");
}

void TestEscPosStream::normalisesTypography()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(normalizeEscPosText(input), expected);
}

void TestEscPosStream::wrapsText_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("expected");

    const QString sixty(60, QLatin1Char('N'));
    // Empty input still gives one piece, so a blank ticket line takes up its row instead of
    // vanishing.
    QTest::newRow("empty text gives one empty piece") << QString() << 42 << QStringList { QString() };
    QTest::newRow("blanks only") << QStringLiteral("   ") << 42 << QStringList { QString() };
    QTest::newRow("short text") << QStringLiteral("Gracias por su compra") << 42
                                << QStringList { QStringLiteral("Gracias por su compra") };
    QTest::newRow("trimmed, single blanks")
        << QStringLiteral(" Cliente: Ana ") << 42 << QStringList { QStringLiteral("Cliente: Ana") };
    QTest::newRow("60 chars without blanks") << sixty << 42 << QStringList { sixty.left(42), sixty.mid(42) };
    QTest::newRow("greedy words") << QStringLiteral("aaa bbb ccc") << 7
                                  << QStringList { QStringLiteral("aaa bbb"), QStringLiteral("ccc") };
    QTest::newRow("word filling the width exactly")
        << QStringLiteral("aaaa bb") << 4 << QStringList { QStringLiteral("aaaa"), QStringLiteral("bb") };
    // Trace at width 4: "ab" is emitted because the long word does not fit after it. The nine x's
    // then give two full pieces of four, and the one left over stays open, so "c" joins it as "x
    // c".
    QTest::newRow("long word emits the piece, its tail goes on")
        << QStringLiteral("ab xxxxxxxxx c") << 4
        << QStringList { QStringLiteral("ab"), QStringLiteral("xxxx"), QStringLiteral("xxxx"), QStringLiteral("x c") };
    // 8 letters, 28 blanks and 6 digits make exactly 42. A run of two or more blanks marks a line
    // as padded, and its inner blanks are kept, since joining its words with single blanks would
    // pull the amount out of its column.
    QTest::newRow("padded row of the full width stays whole")
        << (QStringLiteral("Subtotal") + QString(28, QLatin1Char(' ')) + QStringLiteral("100.00")) << 42
        << QStringList { QStringLiteral("Subtotal") + QString(28, QLatin1Char(' ')) + QStringLiteral("100.00") };
    QTest::newRow("padded line keeps leading blanks, loses trailing ones")
        << QStringLiteral("  a  b   ") << 42 << QStringList { QStringLiteral("  a  b") };
    // A padded line is cut by character count, not at blanks: "ab  c" is the first 5 characters,
    // then "defgh", then "ij".
    QTest::newRow("padded line cut at exactly the width") << QStringLiteral(
        "ab  cdefghij") << 5 << QStringList { QStringLiteral("ab  c"), QStringLiteral("defgh"), QStringLiteral("ij") };
    // The tab turns into a blank before the check for padding. With the blank after it that makes
    // two in a row, so both survive.
    QTest::newRow("tab becomes a blank, so the line counts as padded")
        << QStringLiteral("a\t b") << 42 << QStringList { QStringLiteral("a  b") };
    QTest::newRow("separator") << QString(41, QLatin1Char('=')) << 42 << QStringList { QString(41, QLatin1Char('=')) };
    QTest::newRow("source lines, empty one kept") << QStringLiteral(
        "uno\r\n\ndos") << 42 << QStringList { QStringLiteral("uno"), QString(), QStringLiteral("dos") };
    QTest::newRow("normalised before wrapping")
        << QStringLiteral("a\u2013b \u201Cc\u201D") << 42 << QStringList { QStringLiteral("a-b \"c\"") };
    // A width of 0 counts as 1. Taken literally, a piece would hold nothing and the text would
    // never get shorter.
    QTest::newRow("width below one does not hang")
        << QStringLiteral("abc") << 0 << QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") };
}

void TestEscPosStream::wrapsText()
{
    QFETCH(QString, input);
    QFETCH(int, width);
    QFETCH(QStringList, expected);
    const QStringList pieces = wrapEscPosText(input, width);
    QCOMPARE(pieces, expected);
    // The expected list already fixes the pieces; this also holds each row to the width itself,
    // with the same floor of 1 for a width of 0.
    for (const QString &piece : pieces)
        QVERIFY(piece.size() <= qMax(width, 1));
}

void TestEscPosStream::encodesForCodeTable16_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ascii") << QStringLiteral("Total 1.00") << QByteArray("Total 1.00");
    QTest::newRow("spanish letters") << QStringLiteral("ñé") << hex("F1 E9");
    // Latin-1 letters go out as the byte equal to their code point, so U+00F1 becomes F1, up to FF
    // for the last one.
    QTest::newRow("upper latin-1") << QStringLiteral("ÑÁ¿¡ÿ") << hex("D1 C1 BF A1 FF");
    QTest::newRow("euro sign") << QStringLiteral("5\u20AC") << QByteArray("5?");
    QTest::newRow("emoji is one code point") << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
    QTest::newRow("beyond latin-1") << QStringLiteral("\u0100") << QByteArray("?");
    QTest::newRow("ellipsis") << QStringLiteral("Ver\u2026") << QByteArray("Ver...");
    QTest::newRow("en dash") << QStringLiteral("a\u2013b") << QByteArray("a-b");
    QTest::newRow("no-break space") << QStringLiteral("L.\u00A05") << QByteArray("L. 5");
    QTest::newRow("curly quotes") << QStringLiteral("\u201Cx\u2019") << QByteArray("\"x'");
    QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a b");
    // A name read from the backend must not carry printer commands.
    QTest::newRow("escape and group separator") << QStringLiteral("A\x1Bp\x1DV") << QByteArray("A?p?V");
    // The length of 5 is given because the text holds a NUL: without it, fromUtf16 would stop
    // after the "a".
    QTest::newRow("nul and delete") << QString::fromUtf16(u"a\u0000b\u007Fc", 5) << QByteArray("a?b?c");
    // 0x9B is the one-byte CSI and 0x85 the next-line control: raw bytes a
    // printer may act on. The range ends on both sides at printable letters.
    QTest::newRow("c1 controls") << QStringLiteral("a\u0080b\u0085c\u009Bd\u009F") << QByteArray("a?b?c?d?");
    // 7E is the last printable ASCII byte. On the upper side A0, the no-break space, has already
    // become a plain blank, so A1 is the first byte that goes out unchanged.
    QTest::newRow("around the c1 range") << QStringLiteral("\u007E\u00A1\u00BF") << hex("7E A1 BF");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestEscPosStream::encodesForCodeTable16()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(encodeEscPosText(text), expected);
}

void TestEscPosStream::buildsLineGroups_data()
{
    QTest::addColumn<EscPosLines>("lines");
    QTest::addColumn<bool>("autoCut");
    QTest::addColumn<int>("feed");
    QTest::addColumn<bool>("drawer");
    QTest::addColumn<QByteArray>("expected");

    // A group sets font (1B 4D), alignment (1B 61), bold (1B 45) and size (1D 21), then sends the
    // text and 0A. The resets follow in reverse order, and just for what was changed: the font was
    // already 00, so no 1B 4D 00 comes after the text.
    QTest::newRow("bold centred double height")
        << EscPosLines { line(QStringLiteral("AB"), 1, true, 1, false) } << false << 6 << false
        << startGroup + hex("1B 4D 00 1B 61 01 1B 45 01 1D 21 01 41 42 0A 1D 21 00 1B 45 00 1B 61 00")
            + hex("1B 64 06");
    QTest::newRow("compact left normal resets only the font")
        << EscPosLines { line(QStringLiteral("x"), 0, false, 0, true) } << false << 6 << false
        << startGroup + hex("1B 4D 01 1B 61 00 1B 45 00 1D 21 00 78 0A 1B 4D 00") + hex("1B 64 06");
    QTest::newRow("empty list") << EscPosLines {} << false << 6 << false << startGroup + hex("1B 64 06");
    // The blank line sends its four settings and 0A but no resets, as they are all at their
    // defaults. The second line changes all four, so all four are reset. The tail then takes its
    // feed count 03 from the row.
    QTest::newRow("blank line, then every attribute, with drawer and cut")
        << EscPosLines { EscPosPreviewLine::blank(), line(QStringLiteral("ñ"), 1, true, 0x11, true) } << true << 3
        << true
        << startGroup + hex("1B 4D 00 1B 61 00 1B 45 00 1D 21 00 0A")
            + hex("1B 4D 01 1B 61 01 1B 45 01 1D 21 11 F1 0A 1D 21 00 1B 45 00 1B 61 00 1B 4D 00")
            + hex("1B 70 00 19 FA 1B 64 03 1D 56 00");
}

void TestEscPosStream::buildsLineGroups()
{
    QFETCH(EscPosLines, lines);
    QFETCH(bool, autoCut);
    QFETCH(int, feed);
    QFETCH(bool, drawer);
    QFETCH(QByteArray, expected);
    QCOMPARE(buildEscPosBytesForLines(lines, autoCut, feed, drawer).toHex(' '), expected.toHex(' '));
}

void TestEscPosStream::clampsFeedLines_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("sent");
    // The count travels as one byte, so it is held to 2 through 255. Unclamped, 300 would wrap to
    // 44 (300 - 256) and feed far too little paper.
    QTest::newRow("negative") << -4 << 2;
    QTest::newRow("0") << 0 << 2;
    QTest::newRow("1") << 1 << 2;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("6") << 6 << 6;
    QTest::newRow("255") << 255 << 255;
    QTest::newRow("300") << 300 << 255;
}

void TestEscPosStream::clampsFeedLines()
{
    QFETCH(int, stored);
    QFETCH(int, sent);
    QByteArray expected = hex("1B 64");
    expected.append(static_cast<char>(sent));
    QCOMPARE(buildEscPosFinishCommands(false, stored, false), expected);
}

void TestEscPosStream::endsWithDrawerFeedAndCut_data()
{
    QTest::addColumn<bool>("autoCut");
    QTest::addColumn<bool>("drawer");
    QTest::addColumn<QByteArray>("expected");
    // The order is part of the contract: drawer pulse (1B 70), feed (1B 64), then cut (1D 56), so
    // that the last printed lines have moved on before the paper is cut.
    QTest::newRow("drawer, feed, cut") << true << true << hex("1B 70 00 19 FA 1B 64 06 1D 56 00");
    QTest::newRow("cut without drawer") << true << false << hex("1B 64 06 1D 56 00");
    QTest::newRow("no cut ends with the feed") << false << true << hex("1B 70 00 19 FA 1B 64 06");
}

void TestEscPosStream::endsWithDrawerFeedAndCut()
{
    QFETCH(bool, autoCut);
    QFETCH(bool, drawer);
    QFETCH(QByteArray, expected);
    const EscPosLines lines { line(QStringLiteral("Total"), 0, true, 0, false) };
    const QByteArray stream = buildEscPosBytesForLines(lines, autoCut, 6, drawer);
    QVERIFY2(stream.endsWith(expected), stream.toHex(' ').constData());
    // The suffix check alone would still pass if a drawer pulse came before a tail that expects
    // none. Comparing the finish commands exactly rules that out.
    QCOMPARE(buildEscPosFinishCommands(autoCut, 6, drawer), expected);
}

void TestEscPosStream::decidesCashDrawer_data()
{
    QTest::addColumn<QByteArray>("pagos");
    QTest::addColumn<bool>("opens");
    QTest::newRow("cash and card") << QByteArray(R"([{"metodo":"Efectivo"},{"metodo":"Tarjeta"}])") << true;
    QTest::newRow("card only") << QByteArray(R"([{"metodo":"Tarjeta"}])") << false;
    QTest::newRow("no payments") << QByteArray("[]") << false;
    // The method is matched without regard to case or surrounding blanks, and the next row shows
    // that "efectivo" may sit inside a longer name.
    QTest::newRow("blank and upper case") << QByteArray(R"([{"metodo":"  EFECTIVO "}])") << true;
    QTest::newRow("contained in a longer name") << QByteArray(R"([{"metodo":"Pago en efectivo"}])") << true;
    // A payment without a method, or with a null one, counts as not cash.
    QTest::newRow("no method") << QByteArray(R"([{"monto":5},{"metodo":null}])") << false;
    QTest::newRow("not a list") << QByteArray(R"({"metodo":"Efectivo"})") << false;
}

void TestEscPosStream::decidesCashDrawer()
{
    QFETCH(QByteArray, pagos);
    QFETCH(bool, opens);
    QCOMPARE(escPosPaidInCash(j(pagos.toStdString())), opens);
}

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestEscPosStream)
#include "test_escpos_stream.moc"

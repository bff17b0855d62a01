// How the data layer's parser reads replies: which texts it takes and what
// value it builds from them (number kinds, key order, escapes), which texts
// it refuses, and that its time grows linearly with the keys of one object.
#include "data/json.h"

#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

// The kind of a number as the rest of the program tells it apart.
QString kindOf(const Json &value)
{
    // Has to come first: is_number_integer() is also true for unsigned numbers, so the other order
    // would never answer "unsigned".
    if (value.is_number_unsigned())
        return QStringLiteral("unsigned");
    if (value.is_number_integer())
        return QStringLiteral("integer");
    if (value.is_number_float())
        return QStringLiteral("float");
    return jsonTypeName(value);
}

// An object of `keys` members "k0".."k<keys-1>" holding their own position.
QByteArray manyKeys(int keys)
{
    QByteArray text = "{";
    // Sixteen bytes hold the longest member used here: "k63999":63999 with its comma takes 15. The
    // text is then built without regrowing.
    text.reserve(keys * 16);
    for (int i = 0; i < keys; ++i) {
        // The comma goes before each member but the first: manyKeys(2) gives {"k0":0,"k1":1}.
        if (i)
            text += ',';
        text += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i);
    }
    return text + "}";
}

// The best of several timings of one parse: the least disturbed by a busy machine.
double bestParseMs(const QByteArray &text, int runs)
{
    // Starts at the largest double so that the first run replaces it.
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // The value lives until the end of the loop body, after the second clock reading, so
        // freeing it is not part of the time.
        const std::optional<Json> value = parseJson(text);
        const auto end = std::chrono::steady_clock::now();
        // A negative time marks a text that did not parse; the caller checks for it before
        // dividing.
        if (!value)
            return -1;
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
    }
    return best;
}

} // namespace

class TestJson : public QObject {
    Q_OBJECT

private slots:
    void readsValuesAsTheyWereWritten_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("printed");
        // The second column is the answer of kindOf(), the third the text dumpJson() prints. Whole
        // numbers without a minus are stored as unsigned, those with one as signed.
        QTest::newRow("whole number") << QByteArray("7") << "unsigned" << QByteArray("7");
        // A fraction or an exponent makes the number a float even when its value is whole, and it
        // prints with .0 so that the kind survives another reading.
        QTest::newRow("whole number written with a fraction") << QByteArray("7.0") << "float" << QByteArray("7.0");
        QTest::newRow("negative whole number") << QByteArray("-7") << "integer" << QByteArray("-7");
        // An integer has no negative zero, so the sign is lost here; the float in the next row
        // keeps it.
        QTest::newRow("minus zero") << QByteArray("-0") << "integer" << QByteArray("0");
        QTest::newRow("minus zero with a fraction") << QByteArray("-0.0") << "float" << QByteArray("-0.0");
        // A double cannot hold 2^53+1. A parser that went through one would print
        // 9007199254740992.
        QTest::newRow("2^53+1 exactly") << QByteArray("9007199254740993") << "unsigned"
                                        << QByteArray("9007199254740993");
        QTest::newRow("-(2^53+1) exactly")
            << QByteArray("-9007199254740993") << "integer" << QByteArray("-9007199254740993");
        // The magnitude 2^63 does not fit a signed integer, only its negative does, so negating
        // after reading the digits would overflow.
        QTest::newRow("smallest 64-bit integer")
            << QByteArray("-9223372036854775808") << "integer" << QByteArray("-9223372036854775808");
        QTest::newRow("largest 64-bit unsigned")
            << QByteArray("18446744073709551615") << "unsigned" << QByteArray("18446744073709551615");
        // 2^64 is one past the largest unsigned integer. The number is not refused but becomes the
        // nearest double and loses its last digits.
        QTest::newRow("beyond 64 bits") << QByteArray("18446744073709551616") << "float"
                                        << QByteArray("1.8446744073709552e+19");
        QTest::newRow("below the smallest integer")
            << QByteArray("-9223372036854775809") << "float" << QByteArray("-9.223372036854776e+18");
        QTest::newRow("exponent") << QByteArray("12.5E+2") << "float" << QByteArray("1250.0");
        QTest::newRow("largest double") << QByteArray("1.7976931348623157e308") << "float"
                                        << QByteArray("1.7976931348623157e+308");
        // The smallest double above zero; 5e-324 is its shortest spelling.
        QTest::newRow("subnormal") << QByteArray("4.9e-324") << "float" << QByteArray("5e-324");
        // Too small becomes zero and keeps its sign, as the next row shows, while too large is
        // refused outright.
        QTest::newRow("underflow to zero") << QByteArray("1e-400") << "float" << QByteArray("0.0");
        QTest::newRow("negative underflow") << QByteArray("-1e-400") << "float" << QByteArray("-0.0");
        // The keys are not in alphabetical order, so a sorting container would fail here.
        QTest::newRow("key order") << QByteArray(R"({"z":1,"a":2,"m":{"y":1,"b":2}})") << "object"
                                   << QByteArray(R"({"z":1,"a":2,"m":{"y":1,"b":2}})");
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf {\"a\":[]}") << "object"
                                         << QByteArray(R"({"a":[]})");
        QTest::newRow("blanks around") << QByteArray(" \t\r\n[ 1 , \"x\" , null , true , false ] \n") << "array"
                                       << QByteArray(R"([1,"x",null,true,false])");
        QTest::newRow("empty containers")
            << QByteArray(R"({"a":{},"b":[],"c":[{}]})") << "object" << QByteArray(R"({"a":{},"b":[],"c":[{}]})");
        // JSON lets a slash be escaped but does not require it, so it is printed bare. The other
        // escapes come back as they were.
        QTest::newRow("escapes") << QByteArray("\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"") << "string"
                                 << QByteArray("\"\\\"\\\\/\\b\\f\\n\\r\\t\"");
        // Hex digits are taken in either case. The pair d83d, de00 joins into the single code
        // point U+1F600, four bytes in UTF-8.
        QTest::newRow("unicode escapes") << QByteArray("\"\\u00e9\\u20AC\\ud83d\\ude00\"") << "string"
                                         << QByteArray("\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"");
        // An escaped NUL is ordinary content: it must not end the string, and it is escaped again
        // when printed.
        QTest::newRow("escaped nul") << QByteArray("\"a\\u0000b\"") << "string" << QByteArray("\"a\\u0000b\"");
        QTest::newRow("utf-8 as is") << QByteArray("\"Peque\xc3\xb1o \xe2\x82\xac \xf0\x9f\x98\x80\"") << "string"
                                     << QByteArray("\"Peque\xc3\xb1o \xe2\x82\xac \xf0\x9f\x98\x80\"");
        QTest::newRow("largest code point")
            << QByteArray("\"\xf4\x8f\xbf\xbf\"") << "string" << QByteArray("\"\xf4\x8f\xbf\xbf\"");
    }
    void readsValuesAsTheyWereWritten()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, kind);
        QFETCH(QByteArray, printed);
        // Kind and text are checked apart, since "-0" prints as 0 and the text alone would not
        // show that it was stored as signed.
        const std::optional<Json> value = parseJson(text);
        QVERIFY(value);
        QCOMPARE(kindOf(*value), kind);
        QCOMPARE(dumpJson(*value), printed);
    }

    void keepsTheExactValueOfLargeIntegersAndTheSignOfZero()
    {
        // Reads the stored integer directly, so a loss of precision cannot hide behind the
        // printing.
        QCOMPARE(parseJson("9007199254740993")->get<std::uint64_t>(), 9007199254740993ULL);
        QCOMPARE(parseJson("-9007199254740993")->get<std::int64_t>(), -9007199254740993LL);
        // 0.0 and -0.0 compare equal, so only the sign bit tells them apart.
        QVERIFY(std::signbit(parseJson("-0.0")->get<double>()));
        QVERIFY(!std::signbit(parseJson("0.0")->get<double>()));
        // The length 3 keeps the NUL and the b; without it the expected string would be just "a".
        QCOMPARE(parseJson("\"a\\u0000b\"")->get_ref<const std::string &>(), std::string("a\0b", 3));
    }

    void refusesWhatIsNotOneJsonText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("overflow") << QByteArray("1e400");
        QTest::newRow("negative overflow") << QByteArray("-1e400");
        // The largest double is about 1.7977e308.
        QTest::newRow("just past the largest double") << QByteArray("1.8e308");
        // One number out of range refuses the whole text, however deep it stands; no infinity or
        // null takes its place.
        QTest::newRow("overflow inside a list") << QByteArray("[1,1e400]");
        QTest::newRow("overflow as a member") << QByteArray(R"({"total":-1e400})");
        // 401 digits are too many for 64 bits, so the number is read as a double, and 1e400 does
        // not fit there either.
        QTest::newRow("long integer overflowing as a double") << QByteArray("1" + QByteArray(400, '0'));
        QTest::newRow("leading zero") << QByteArray("01");
        QTest::newRow("bare fraction") << QByteArray(".5");
        QTest::newRow("no fraction digits") << QByteArray("1.");
        QTest::newRow("no exponent digits") << QByteArray("1e+");
        QTest::newRow("plus sign") << QByteArray("+1");
        QTest::newRow("lone minus") << QByteArray("-");
        QTest::newRow("NaN") << QByteArray("NaN");
        QTest::newRow("Infinity") << QByteArray("-Infinity");
        QTest::newRow("cut literal") << QByteArray("tru");
        QTest::newRow("capital literal") << QByteArray("Null");
        QTest::newRow("invalid utf-8 byte") << QByteArray("\"\xff\"");
        // C0 AF spells a slash in two bytes and E0 80 AF, in the next row, in three. UTF-8 allows
        // only the shortest form.
        QTest::newRow("overlong utf-8") << QByteArray("\"\xc0\xaf\"");
        QTest::newRow("overlong three bytes") << QByteArray("\"\xe0\x80\xaf\"");
        // These bytes would decode to U+D800, half of a pair, which is no character in UTF-8.
        QTest::newRow("surrogate written as utf-8") << QByteArray("\"\xed\xa0\x80\"");
        // Decodes to U+110000, one past the last code point; F4 8F BF BF, the last one, is
        // accepted in the table above.
        QTest::newRow("past U+10FFFF") << QByteArray("\"\xf4\x90\x80\x80\"");
        // The first two of the three bytes of the euro sign, then the closing quote.
        QTest::newRow("cut utf-8 sequence") << QByteArray("\"\xe2\x82\"");
        QTest::newRow("continuation byte alone") << QByteArray("\"\x80\"");
        QTest::newRow("invalid utf-8 in a key") << QByteArray("{\"\xfe\":1}");
        // An escaped high surrogate needs an escaped low one right after it. This row and the next
        // four break that in turn: nothing follows, the low half stands alone, or a letter, plain
        // text or another high half comes next.
        QTest::newRow("lone high surrogate") << QByteArray("\"\\ud800\"");
        QTest::newRow("lone low surrogate") << QByteArray("\"\\udc00\"");
        QTest::newRow("high surrogate then a letter") << QByteArray("\"\\ud800\\u0041\"");
        QTest::newRow("high surrogate then text") << QByteArray("\"\\ud800abcdef\"");
        QTest::newRow("two high surrogates") << QByteArray("\"\\ud800\\ud800\"");
        QTest::newRow("short unicode escape") << QByteArray("\"\\u12\"");
        QTest::newRow("unknown escape") << QByteArray("\"\\x41\"");
        // Characters below 0x20 must be escaped inside a string, even those that count as blanks
        // between values.
        QTest::newRow("raw tab in a string") << QByteArray("\"a\tb\"");
        QTest::newRow("raw newline in a string") << QByteArray("\"a\nb\"");
        QTest::newRow("unterminated string") << QByteArray("\"abc");
        QTest::newRow("backslash at the end") << QByteArray("\"abc\\");
        QTest::newRow("trailing garbage") << QByteArray("{} x");
        QTest::newRow("second value") << QByteArray("[1] [2]");
        QTest::newRow("extra closing bracket") << QByteArray("[1]]");
        // The length 5 carries the text past the NUL; without it only the valid {} would be
        // tested.
        QTest::newRow("nul after the value") << QByteArray("{}\0{}", 5);
        QTest::newRow("trailing comma in a list") << QByteArray("[1,2,]");
        QTest::newRow("trailing comma in an object") << QByteArray(R"({"a":1,})");
        QTest::newRow("leading comma") << QByteArray("[,1]");
        QTest::newRow("missing colon") << QByteArray(R"({"a" 1})");
        QTest::newRow("key without quotes") << QByteArray("{a:1}");
        QTest::newRow("number as key") << QByteArray("{1:1}");
        QTest::newRow("single quotes") << QByteArray("'a'");
        QTest::newRow("unclosed object") << QByteArray(R"({"a":1)");
        QTest::newRow("unclosed list") << QByteArray("[1,2");
        QTest::newRow("mismatched brackets") << QByteArray("[1}");
        // The mark is skipped only as the very first bytes, and, as the row with two marks shows,
        // only once.
        QTest::newRow("byte order mark after a blank") << QByteArray(" \xef\xbb\xbf{}");
        QTest::newRow("byte order mark alone") << QByteArray("\xef\xbb\xbf");
        QTest::newRow("two byte order marks") << QByteArray("\xef\xbb\xbf\xef\xbb\xbf{}");
        // JSON blanks are space, tab, line feed and carriage return.
        QTest::newRow("form feed as a blank") << QByteArray("\f1");
    }
    void refusesWhatIsNotOneJsonText()
    {
        QFETCH(QByteArray, text);
        QVERIFY2(!parseJson(text), text.constData());
    }

    void repeatedKeysKeepTheirFirstPlaceAndTakeTheLastValue_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("printed");
        QTest::newRow("small object") << QByteArray(R"({"a":1,"b":2,"a":3})") << QByteArray(R"({"a":3,"b":2})");
        // The later value replaces the earlier one whole: the members a and b of the first inner
        // object do not mix with c. The inner key a is also kept apart from the outer one.
        QTest::newRow("nested objects with the same keys")
            << QByteArray(R"({"a":{"a":1,"b":2},"b":{"a":3,"a":4},"a":{"c":5}})")
            << QByteArray(R"({"a":{"c":5},"b":{"a":4}})");
        // Each object tracks its own keys, so the id of the first does not count as a repeat in
        // the second.
        QTest::newRow("repeat inside a list of objects")
            << QByteArray(R"([{"id":1,"id":2},{"id":3}])") << QByteArray(R"([{"id":2},{"id":3}])");
    }
    void repeatedKeysKeepTheirFirstPlaceAndTakeTheLastValue()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, printed);
        const std::optional<Json> value = parseJson(text);
        QVERIFY(value);
        QCOMPARE(dumpJson(*value), printed);
    }

    // Large objects find repeated keys through an index: the same rule holds
    // there, for keys repeated before and after the index grows.
    void repeatedKeysInALargeObject()
    {
        QByteArray text = manyKeys(300);
        // Takes off the closing brace so that more members can follow; the appended text brings
        // its own.
        text.chop(1);
        // Repeats an early key, the last one and two in between. The new value of k17 is an object
        // with a repeated k3 of its own, which must not touch the outer k3.
        text += R"(,"k3":"again","k299":"last","k17":{"k3":1,"k3":2},"k150":null})";
        const std::optional<Json> value = parseJson(text);
        QVERIFY(value);
        // The four repeats add no member.
        QCOMPARE(value->size(), std::size_t(300));
        // ordered_map's operator[] takes keys: index the members through a pointer.
        const auto &object = value->get_ref<const Json::object_t &>();
        const auto *members = object.data();
        // Each key still stands at its first position, although four of them were written again at
        // the end.
        for (std::size_t i = 0; i < object.size(); ++i)
            QCOMPARE(members[i].first, "k" + std::to_string(i));
        QCOMPARE(dumpJson(members[3].second), QByteArray(R"("again")"));
        QCOMPARE(dumpJson(members[299].second), QByteArray(R"("last")"));
        QCOMPARE(dumpJson(members[17].second), QByteArray(R"({"k3":2})"));
        QVERIFY(members[150].second.is_null());
        // The neighbour of a replaced member keeps its own value.
        QCOMPARE(dumpJson(members[151].second), QByteArray("151"));
    }

    // One object of 64,000 keys takes about eight times as long as one of
    // 8,000; a builder that compares each key with every earlier one takes
    // sixty-four times as long. The bound sits between the two, on the best
    // of several runs so that a busy machine does not decide it.
    void timeGrowsLinearlyWithTheKeysOfAnObject()
    {
        const QByteArray small = manyKeys(8'000);
        const QByteArray large = manyKeys(64'000);
        // Checks that the large text is parsed in full before its time is measured; a parser that
        // stopped early would look fast.
        const std::optional<Json> parsed = parseJson(large);
        QVERIFY(parsed);
        QCOMPARE(parsed->size(), std::size_t(64'000));
        QCOMPARE(parsed->get_ref<const Json::object_t &>().back().first, std::string("k63999"));

        // The small text gets more runs because one short parse is more easily disturbed, and an
        // inflated small time would lower the ratio.
        const double smallMs = bestParseMs(small, 7);
        const double largeMs = bestParseMs(large, 3);
        // Stops on the -1 of a failed parse, and keeps the division below from a zero time.
        QVERIFY(smallMs > 0 && largeMs > 0);
        // Eight times the keys: about 8 when linear, about 64 when each key
        // is compared with the earlier ones. 32 leaves a loaded machine (and
        // the caches a larger object misses) room without letting a
        // quadratic builder pass.
        const double ratio = largeMs / smallMs;
        QVERIFY2(ratio < 32,
            qPrintable(QStringLiteral("8,000 keys: %1 ms, 64,000 keys: %2 ms, ratio %3")
                           .arg(smallMs)
                           .arg(largeMs)
                           .arg(ratio)));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestJson)
#include "test_json.moc"

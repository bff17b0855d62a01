/*
 * Pins how loosely typed JSON values become Qt and C++ values, and which inputs end in an empty
 * optional, a default or an exception. Literals go through j, then through the function under
 * test, and the result is compared as a typed value or as compact text. A slot ending in _data
 * fills a table of named rows; Qt Test then runs the slot of the same name once per row, which
 * fetches its columns by name and type. The slots share no state. Similar inputs can have
 * different results by reader: readDecimal takes a decimal comma that readDouble refuses.
 */
#include "data/app_error.h"
#include "data/json_cast.h"
#include "support/json_text.h"

#include <QTest>

// Compares JSON values by their compact text, so key order counts too.
#define QCOMPARE_JSON(actual, expected) QCOMPARE(dumpJson(actual), dumpJson(expected))
// Test tables store their cells by meta type, so the optional types used as columns need one for
// addColumn and QFETCH.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {
}

class TestJsonCast : public QObject {
    Q_OBJECT

private slots:
    void normalizeKeepsEveryShapeAndOrder()
    {
        // Keys run against sorted order on both levels, "2" before "1" and "z" before "a", and the
        // nested null must survive as a value rather than be dropped.
        const Json object = j(R"({"2":"b","1":{"z":1,"a":[{"k":null}]}})");
        const Json normalised = normalizeJson(object);
        QCOMPARE_JSON(normalised, object); // key order kept, not sorted
        const Json list = j(R"([{"1":"a"},{"2":"b"}])");
        QCOMPARE_JSON(normalizeJson(list), list);
        QCOMPARE_JSON(normalizeJson(Json("texto")), Json("texto"));
        QCOMPARE_JSON(normalizeJson(Json()), Json());
    }

    void normalizeGivesAnIndependentCopy()
    {
        const Json original = j(R"({"data":[{"id":1}]})");
        Json copy = normalizeJson(original);
        // The write goes to the deepest level, so a copy that shared its inner array or object
        // with the source would show 2 in the original as well.
        copy["data"][0]["id"] = 2;
        QCOMPARE_JSON(original["data"][0]["id"], Json(1));
    }

    void stringKeyedMapAcceptsOnlyObjects_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("typeName");
        // The second column is the type word expected at the end of the message, so the "list" row
        // must fail with "Expected a Map, got array".
        QTest::newRow("list") << j("[1]") << "array";
        QTest::newRow("null") << Json() << "null";
        QTest::newRow("text") << Json("x") << "string";
        QTest::newRow("number") << Json(3) << "number";
        QTest::newRow("boolean") << Json(true) << "boolean";
    }
    void stringKeyedMapAcceptsOnlyObjects()
    {
        QFETCH(Json, value);
        QFETCH(QString, typeName);
        // Compared with literal bytes rather than another parsed value: if the Json type itself
        // sorted keys, both parsed sides would change alike and the loss of order would not show.
        QCOMPARE(dumpJson(asStringKeyedMap(j(R"({"b":1,"a":2})"))), QByteArray(R"({"b":1,"a":2})"));
        try {
            asStringKeyedMap(value);
            // Reached only if the call above returned. A failure of another type is not caught
            // below and escapes the slot.
            QFAIL("no failure raised");
        } catch (const ArgumentFailure &e) {
            // message() carries the bare reason, while printed() puts "Invalid argument(s): " in
            // front of it; both texts are fixed here.
            QCOMPARE(e.message(), QStringLiteral("Expected a Map, got ") + typeName);
            QCOMPARE(e.printed(), QStringLiteral("Invalid argument(s): Expected a Map, got ") + typeName);
        }
    }

    // A wrong shape gives an empty array, not null and not an exception, so callers can loop over
    // the result directly. An object that wraps a list under "data" is not unwrapped, and the text
    // "[1]" is not parsed.
    void dynamicListIsEmptyForAnythingButAList()
    {
        QCOMPARE_JSON(asDynamicList(j("[1,{\"a\":2}]")), j("[1,{\"a\":2}]"));
        QCOMPARE_JSON(asDynamicList(j(R"({"data":[1]})")), Json::array());
        QCOMPARE_JSON(asDynamicList(Json()), Json::array());
        QCOMPARE_JSON(asDynamicList(Json("[1]")), Json::array());
    }

    void lookupsTreatNullAsAbsent()
    {
        // The first name exists but holds null, so the search moves on to codigoBarra and returns
        // "750". The barcode entry also has a value but is named later: the order of the names
        // sets the priority.
        const Json record = j(R"({"codigo_barra":null,"codigoBarra":"750","barcode":"x"})");
        QCOMPARE_JSON(firstPresent(record, { "codigo_barra", "codigoBarra", "barcode" }), Json("750"));
        QVERIFY(firstPresent(record, { "nada" }).is_null());
        // findValue tells whether the key exists, even with a null value, whereas isPresent also
        // needs a value other than null. Swapping one for the other changes how null fields are
        // handled.
        QVERIFY(findValue(record, "codigo_barra") != nullptr);
        QVERIFY(!isPresent(record, "codigo_barra"));
        QVERIFY(isPresent(record, "barcode"));
        // Lookups on a list or a text must answer "not found" instead of throwing, so callers need
        // not check for an object first.
        QVERIFY(findValue(j("[1]"), "x") == nullptr);
        QVERIFY(valueAt(Json("texto"), "x").is_null());
    }

    void requireObjectNamesWhatItRead_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("message");
        // An empty message column marks a row that must pass without an exception; an object with
        // no keys counts as a valid object.
        QTest::newRow("object") << j(R"({"id":1})") << QString();
        QTest::newRow("empty object") << Json::object() << QString();
        QTest::newRow("list") << j("[{}]") << "Empresa: expected an object, got array";
        QTest::newRow("null") << Json() << "Empresa: expected an object, got null";
        QTest::newRow("text of an object") << Json("{}") << "Empresa: expected an object, got string";
    }
    void requireObjectNamesWhatItRead()
    {
        QFETCH(Json, value);
        QFETCH(QString, message);
        try {
            requireObject(value, u"Empresa");
            // Runs only when nothing was thrown. It passes for rows with an empty message and
            // fails for a row that expected an exception, so one slot covers both outcomes.
            QCOMPARE(QString(), message);
        } catch (const TypeFailure &e) {
            QCOMPARE(e.message(), message);
        }
    }

    void writesOptionalValuesBack()
    {
        // Integers and reals stay apart when written: the backend tells 7 from 7.0.
        QCOMPARE(dumpJson(orNull(std::optional<qint64>(7))), QByteArray("7"));
        QCOMPARE(dumpJson(orNull(std::optional<double>(7))), QByteArray("7.0"));
        // A held false must be written as false. Testing the value instead of the optional would
        // turn it into null.
        QCOMPARE(dumpJson(orNull(std::optional<bool>(false))), QByteArray("false"));
        QCOMPARE(dumpJson(orNull(std::optional<QString>(QStringLiteral("Café")))), QByteArray("\"Café\""));
        // An optional holding an empty text is still a value and is written as "", while the
        // optional without a value below becomes null.
        QCOMPARE(dumpJson(orNull(std::optional<QString>(QString()))), QByteArray("\"\""));
        QVERIFY(orNull(std::optional<qint64>()).is_null());
        QVERIFY(orNull(std::optional<QString>()).is_null());
        QCOMPARE(debugText(std::optional<qint64>(-3)), QStringLiteral("-3"));
        QCOMPARE(debugText(std::optional<qint64>()), QStringLiteral("null"));
        // The same split in debug output: an empty text prints as nothing, a missing one as the
        // word null.
        QCOMPARE(debugText(std::optional<QString>(QString())), QString());
        QCOMPARE(debugText(std::optional<QString>()), QStringLiteral("null"));
    }

    void readInt_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<std::optional<qint64>>("expected");
        const std::optional<qint64> none;
        QTest::newRow("integer") << Json(12) << std::optional<qint64>(12);
        QTest::newRow("negative") << Json(-4) << std::optional<qint64>(-4);
        QTest::newRow("text") << Json("12") << std::optional<qint64>(12);
        QTest::newRow("text with blanks") << Json(" 7 ") << std::optional<qint64>(7);
        QTest::newRow("text with plus") << Json("+5") << std::optional<qint64>(5);
        QTest::newRow("negative text") << Json("-3") << std::optional<qint64>(-3);
        // A real is refused even when it is whole, and so is the text "3.0" below; only integers
        // and integer texts are read, never rounded or cut.
        QTest::newRow("real 7.0") << Json(7.0) << none;
        QTest::newRow("real 2.5") << Json(2.5) << none;
        QTest::newRow("real text") << Json("3.0") << none;
        QTest::newRow("word") << Json("abc") << none;
        QTest::newRow("empty") << Json("") << none;
        QTest::newRow("sign alone") << Json("-") << none;
        QTest::newRow("inner blank") << Json("1 2") << none;
        QTest::newRow("null") << Json() << none;
        QTest::newRow("boolean") << Json(true) << none;
        QTest::newRow("list") << j("[1]") << none;
        // The largest signed 64-bit value, 2^63 - 1, must still be read. One more, in the next
        // row, must give no value instead of wrapping to a negative number.
        QTest::newRow("largest") << Json("9223372036854775807") << std::optional<qint64>(9223372036854775807LL);
        QTest::newRow("text past 64 bits") << Json("9223372036854775808") << none;
        // This is 2^64 - 1, which fits an unsigned 64-bit integer but not qint64; a plain cast
        // would yield -1.
        QTest::newRow("unsigned past 64 bits") << j("18446744073709551615") << none;
        // These are Arabic-Indic digits. Unicode classes them as decimal digits, so a check by
        // character class would let them through; only ASCII digits count here.
        QTest::newRow("other digits") << Json("\u0661\u0662") << none;
    }
    void readInt()
    {
        QFETCH(Json, value);
        QFETCH(std::optional<qint64>, expected);
        // The leading :: is needed because the slot has the same name and would otherwise hide the
        // free function.
        QCOMPARE(::readInt(value), expected);
    }

    void readDouble_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<std::optional<double>>("expected");
        const std::optional<double> none;
        QTest::newRow("real") << Json(12.5) << std::optional<double>(12.5);
        QTest::newRow("integer") << Json(7) << std::optional<double>(7);
        QTest::newRow("text") << Json("12.5") << std::optional<double>(12.5);
        QTest::newRow("text with blanks") << Json(" 12.5 ") << std::optional<double>(12.5);
        QTest::newRow("negative") << Json("-0.5") << std::optional<double>(-0.5);
        QTest::newRow("exponent") << Json("1e3") << std::optional<double>(1000);
        QTest::newRow("leading point") << Json(".5") << std::optional<double>(0.5);
        QTest::newRow("trailing point") << Json("5.") << std::optional<double>(5);
        QTest::newRow("plus") << Json("+2") << std::optional<double>(2);
        // Commas are refused whether they group thousands or mark decimals; "12,5" must not be cut
        // to 12 or read as 125.
        QTest::newRow("grouping comma") << Json("1,234.50") << none;
        QTest::newRow("decimal comma") << Json("12,5") << none;
        // Common number parsers take NaN, Infinity and hexadecimal texts, so these rows make sure
        // such words do not become amounts.
        QTest::newRow("nan") << Json("NaN") << none;
        QTest::newRow("infinity") << Json("Infinity") << none;
        QTest::newRow("hex") << Json("0x10") << none;
        // 1e400 is beyond the largest double, about 1.8e308, and must give no value rather than
        // infinity.
        QTest::newRow("overflow") << Json("1e400") << none;
        QTest::newRow("exponent alone") << Json("e5") << none;
        QTest::newRow("exponent without digits") << Json("1e") << none;
        QTest::newRow("empty") << Json("") << none;
        QTest::newRow("boolean") << Json(true) << none;
        QTest::newRow("null") << Json() << none;
        QTest::newRow("object") << j(R"({"a":1})") << none;
    }
    void readDouble()
    {
        QFETCH(Json, value);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(::readDouble(value), expected);
    }

    // The backend writes prices and quantities as decimal texts; every
    // lookup that fills one reads it by this rule.
    void readDecimal_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<std::optional<double>>("expected");
        const std::optional<double> none;
        QTest::newRow("whole number") << Json(25) << std::optional<double>(25);
        QTest::newRow("real") << Json(25.5) << std::optional<double>(25.5);
        QTest::newRow("decimal text") << Json("25.00") << std::optional<double>(25);
        // A lone comma serves as the decimal mark, so "25,50" is 25.5. With a comma and a point
        // together, as in "1,234.50" below, the text is refused rather than guessed at.
        QTest::newRow("decimal comma") << Json("25,50") << std::optional<double>(25.5);
        QTest::newRow("blanks around") << Json(" 25.00 ") << std::optional<double>(25);
        QTest::newRow("negative text") << Json("-3.5") << std::optional<double>(-3.5);
        QTest::newRow("grouped thousands") << Json("1,234.50") << none;
        QTest::newRow("empty text") << Json("") << none;
        QTest::newRow("blank text") << Json("  ") << none;
        QTest::newRow("words") << Json("abc") << none;
        QTest::newRow("null") << Json() << none;
        // valueAt yields null for a missing key, so an absent price and an explicit null end in
        // the same empty result.
        QTest::newRow("absent") << valueAt(j(R"({"id":1})"), "precio") << none;
        QTest::newRow("boolean") << Json(true) << none;
        QTest::newRow("list") << j(R"([25])") << none;
    }
    void readDecimal()
    {
        QFETCH(Json, value);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(::readDecimal(value), expected);
        // Text rows also go straight to parseDecimalText, which must agree with the JSON reader.
        // The type check comes first because get<std::string>() throws on other JSON types.
        if (value.is_string())
            QCOMPARE(parseDecimalText(toQString(value.get<std::string>())), expected);
    }

    void readBool_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<bool>("keepBlanks");
        QTest::addColumn<std::optional<bool>>("expected");
        const std::optional<bool> none;
        QTest::newRow("true") << Json(true) << false << std::optional<bool>(true);
        QTest::newRow("false") << Json(false) << false << std::optional<bool>(false);
        QTest::newRow("1") << Json(1) << false << std::optional<bool>(true);
        QTest::newRow("0") << Json(0) << false << std::optional<bool>(false);
        QTest::newRow("text 1") << Json("1") << false << std::optional<bool>(true);
        QTest::newRow("text 0") << Json("0") << false << std::optional<bool>(false);
        QTest::newRow("TRUE with blanks") << Json(" TRUE ") << false << std::optional<bool>(true);
        QTest::newRow("False") << Json("False") << false << std::optional<bool>(false);
        QTest::newRow("si") << Json("si") << false << none;
        // Among numbers only the integers 0 and 1 are read; the real 1.0 and the integer 2 leave
        // the result empty instead of counting as true.
        QTest::newRow("real 1.0") << Json(1.0) << false << none;
        QTest::newRow("2") << Json(2) << false << none;
        QTest::newRow("null") << Json() << false << none;
        // With Blanks::Keep the leading blank makes the text unreadable, although " TRUE " passes
        // when trimmed. The next row shows that case is ignored in either mode.
        QTest::newRow("blank kept") << Json(" 1") << true << none;
        QTest::newRow("case still folded") << Json("TRUE") << true << std::optional<bool>(true);
    }
    void readBool()
    {
        QFETCH(Json, value);
        QFETCH(bool, keepBlanks);
        QFETCH(std::optional<bool>, expected);
        QCOMPARE(::readBool(value, keepBlanks ? Blanks::Keep : Blanks::Trim), expected);
    }

    // Unlike readBool, this reader returns a plain bool: null and unlisted words are false, with
    // no third state. The accepted words come from the call in the test slot, so "si" counts here
    // but not in readBool.
    void truthyUsesTheCallersWords_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("si") << Json("si") << true;
        QTest::newRow("YES with blank") << Json("YES ") << true;
        // Accents are not folded: "sí" does not match the listed "si", though case and outer
        // blanks are ignored in the row above.
        QTest::newRow("accented si") << Json("sí") << false;
        QTest::newRow("number 1") << Json(1) << true;
        QTest::newRow("real 1.0") << Json(1.0) << false;
        QTest::newRow("false") << Json(false) << false;
        QTest::newRow("null") << Json() << false;
        QTest::newRow("no") << Json("no") << false;
    }
    void truthyUsesTheCallersWords()
    {
        QFETCH(Json, value);
        QFETCH(bool, expected);
        QCOMPARE(readTruthy(value, { u"1", u"true", u"yes", u"si" }), expected);
    }

    void textReaders()
    {
        QCOMPARE(readString(Json(5)), QStringLiteral("5"));
        // A real keeps its fraction when turned into text, so 5.0 does not collapse into the "5"
        // of the integer.
        QCOMPARE(readString(Json(5.0)), QStringLiteral("5.0"));
        QCOMPARE(readString(Json(true)), QStringLiteral("true"));
        QCOMPARE(readString(Json()), QString());
        QCOMPARE(readString(Json("Café")), QStringLiteral("Café"));
        // The three text readers part ways on null and numbers: readString gives an empty text for
        // null, readText gives no value, and readStrictText gives no value for null but throws for
        // a number.
        QCOMPARE(readText(Json()), std::nullopt);
        QCOMPARE(readText(Json("")), std::optional<QString>(QString()));
        QCOMPARE(readStrictText(Json("x"), QStringLiteral("nombre")), std::optional<QString>(QStringLiteral("x")));
        QCOMPARE(readStrictText(Json(), QStringLiteral("nombre")), std::nullopt);
        try {
            readStrictText(Json(3), QStringLiteral("nombre"));
            QFAIL("no failure raised");
        } catch (const TypeFailure &e) {
            // The name passed as second argument opens the message, so the failure tells which
            // field had the wrong type.
            QCOMPARE(e.message(), QStringLiteral("nombre: expected a string, got number"));
        }
    }
};

#include "runner/test_registry.h"
// The class has Q_OBJECT inside a .cpp file, so its moc output must be included below, after the
// class definition; without it the meta object that lists the slots would be missing at link time.
MARVA_TEST_GUILESS_MAIN(TestJsonCast)
#include "test_json_cast.moc"

// Random and hostile input through every entry point of the data layer: the
// parser, the loose-JSON functions, the reply forms, the error sentence, the
// readers, the formatters and the date parser. Nothing may crash, and only
// the failures each function documents may escape. The seed is fixed so that
// a failure can be replayed.
#include "data/api_error.h"
#include "data/app_error.h"
#include "data/date_format.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

// All draws come from one engine, so every result depends on the whole sequence of calls before
// it. Adding, removing or reordering a draw changes whatever is generated afterwards.
class Generator {
public:
    explicit Generator(std::uint32_t seed)
        : m_rng(seed)
    {
    }

    // Gives 0 to n - 1 and needs n of at least 1: below(0) would ask the distribution for the
    // range 0 to -1, which is undefined.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    std::string bytes(int maxLength)
    {
        // The + 1 lets the length reach maxLength itself, and also 0. The bytes cover 0 to 255, so
        // NUL, control characters and broken UTF-8 all turn up.
        std::string out(size_t(below(maxLength + 1)), '\0');
        for (char &c : out)
            c = char(below(256));
        return out;
    }

    std::string text()
    {
        // Texts at the edge of some reader: a number with blanks or a grouping comma, 1e400 beyond
        // a double, 30 February, a surrogate encoded as UTF-8, and 9223372036854775808, one past
        // the largest signed 64-bit integer.
        static const char *const samples[] = { "", "   ", "1", "0", "true", "FALSE", " 12.5 ", "1,234.50", "-0",
            "1e400", "NaN", "2024-03-05", "2024-02-30T10:00:00Z", "SocketException: x", "HttpError", "XMLHttpRequest",
            "si", "\xc3\xa9", "\xff\xfe", "\xed\xa0\x80", "9223372036854775808", "<html>" };
        switch (below(3)) {
        case 0:
            return samples[below(int(std::size(samples)))];
        case 1:
            return bytes(12);
        default:
            // Whole numbers from -50000 to 49999, written in decimal.
            return std::to_string(below(100000) - 50000);
        }
    }

    std::string key()
    {
        // The list is short so that one object often draws the same key twice, and the empty key
        // is among them. One draw in four takes up to six random bytes instead.
        static const char *const keys[] = { "data", "message", "errors", "output", "result", "meta", "links",
            "current_page", "total", "id", "empleado", "" };
        return below(4) == 0 ? bytes(6) : keys[below(int(std::size(keys)))];
    }

    Json number()
    {
        // The extremes of each number kind. NaN and infinity have no JSON spelling, so only a
        // value built in memory can carry them to the readers.
        switch (below(6)) {
        case 0:
            return Json(std::numeric_limits<std::int64_t>::min());
        case 1:
            return Json(std::numeric_limits<std::uint64_t>::max());
        case 2:
            return Json(std::numeric_limits<double>::max());
        case 3:
            return Json(std::nan(""));
        case 4:
            return Json(-std::numeric_limits<double>::infinity());
        default:
            return Json(std::uniform_real_distribution<double>(-1e6, 1e6)(m_rng));
        }
    }

    Json value(int depth)
    {
        // Kinds 0 to 4 are leaves and 5 to 7 are containers. At depth 0 the draw stops at 4, which
        // ends the recursion: value(6) nests at most six containers.
        const int kind = below(depth > 0 ? 8 : 5);
        switch (kind) {
        case 0:
            return Json();
        case 1:
            return Json(below(2) == 0);
        case 2:
            return number();
        case 3:
            return Json(below(2000) - 1000);
        case 4:
            return Json(text());
        case 5:
        case 6: {
            Json object = Json::object();
            const int n = below(5);
            // A repeated key overwrites its earlier member, so the object can end with fewer than
            // n members.
            for (int i = 0; i < n; ++i)
                object[key()] = value(depth - 1);
            return object;
        }
        default: {
            Json list = Json::array();
            const int n = below(5);
            for (int i = 0; i < n; ++i)
                list.push_back(value(depth - 1));
            return list;
        }
        }
    }

private:
    // Changed by each draw, and never reseeded after construction.
    std::mt19937 m_rng;
};

const QString operationFallback = QStringLiteral("No se pudo completar la operacion.");

// Wraps a reply as the exception apiErrorMessage() takes. With a status of 0 or below the error is
// of kind Unknown and carries no response, so the body is dropped; with 404 it is a BadResponse
// that holds both status and body.
std::exception_ptr httpFailure(int status, const Json &body, const QString &message)
{
    HttpResponseData response;
    response.status = status;
    response.body = body;
    return std::make_exception_ptr(HttpError(status > 0 ? HttpErrorKind::BadResponse : HttpErrorKind::Unknown,
        QStringLiteral("GET"), QStringLiteral("/api/x"), message, status > 0 ? std::optional(response) : std::nullopt));
}

// Runs one value through everything; a documented failure is fine, anything
// else is a fault and fails the test.
void exercise(const Json &value, int status, const QString &message)
{
    // Compares printed texts, because a value holding NaN is not equal even to itself.
    QCOMPARE(dumpJson(normalizeJson(value)), dumpJson(value));
    QVERIFY(asDynamicList(value).is_array());
    try {
        QVERIFY(asStringKeyedMap(value).is_object());
    } catch (const ArgumentFailure &) {
        // An object may never be refused. The reverse is left open: a value of another kind may be
        // refused or turned into an object.
        QVERIFY(!value.is_object());
    }

    (void)rawBody(value);
    try {
        (void)objectBody(value);
    } catch (const TypeFailure &) {
    }
    // These four calls stand outside any try: whatever the kind of the value, an object or a list
    // must come back.
    QVERIFY(objectOrEmpty(value).is_object());
    QVERIFY(objectOrWrapped(value).is_object());
    QVERIFY(listOrDataList(value).is_array());
    QVERIFY(wrappedPage(value).is_object());
    try {
        // Other::Fail is why this call may end in TypeFailure, while the one above with default
        // options may not.
        WrappedPageOptions options;
        options.other = WrappedPageOptions::Other::Fail;
        options.perPage = 20;
        options.addLinks = true;
        (void)wrappedPage(value, options);
    } catch (const TypeFailure &) {
    }
    // contains() is false for anything but an object, so this also checks the kind of the result.
    const Json split = splitPage(value);
    QVERIFY(split.contains("data") && split.contains("meta"));
    (void)normalisedBody(value);
    QVERIFY(normalisedPage(value).is_object());
    QVERIFY(guardedPage(value).is_object());
    (void)recordUnwrap(value, "empleado");
    // size() works on each JSON kind (0 for null, 1 for a number), so the callback itself raises
    // nothing and a failure comes from modelList().
    try {
        (void)modelList(
            value, [](const Json &element) { return element.size(); }, QStringLiteral("x"));
    } catch (const PlainError &) {
    } catch (const TypeFailure &) {
    }

    // A sentence must come out for any mix of status, body and message, including an empty
    // message.
    QVERIFY(!apiErrorMessage(httpFailure(status, value, message), operationFallback).isEmpty());
    (void)dumpJson(value);
    (void)jsonToText(value);

    (void)readInt(value);
    (void)readDouble(value);
    (void)readBool(value);
    (void)readTruthy(value, { u"1", u"si" });
    (void)readString(value);
    (void)parseBackendDateTime(value);
    QVERIFY(!Formatters::formatMoney(value).isEmpty());
    QVERIFY(!Formatters::formatQty(value).isEmpty());
    // The pattern is the first ten bytes of the value's own text. The cut may split a UTF-8
    // sequence, which fromUtf8() turns into replacement characters.
    QVERIFY(!Formatters::formatNumber(value, QString::fromUtf8(jsonToText(value).toUtf8().left(10))).isEmpty());
}

// parseJson builds its value itself; it must give what nlohmann's own parser
// gives for the same bytes, key order included (nesting here stays shallow).
// nlohmann's parser takes a NUL byte outside a string for the end of the
// text, which lets whatever follows through ("1\0garbage"); ours refuses it
// like any other stray byte, so the reference reads it as one.
bool parsesLikeTheLibrary(const QByteArray &bytes)
{
    const std::optional<Json> ours = parseJson(bytes);
    // JSON refuses a raw 0x01 both inside and outside strings, as it does NUL, so the swap cannot
    // make a bad text good.
    QByteArray strayForNul = bytes;
    strayForNul.replace('\0', '\x01');
    // The last argument turns exceptions off: a text that does not parse gives a discarded value.
    const Json reference = Json::parse(strayForNul.constBegin(), strayForNul.constEnd(), nullptr, false);
    if (!ours)
        return reference.is_discarded();
    // Printed texts show the key order and tell 1 from 1.0, which == on two Json numbers treats as
    // equal.
    return !reference.is_discarded() && dumpJson(*ours) == dumpJson(reference);
}

} // namespace

class TestDataBadInput : public QObject {
    Q_OBJECT

private slots:
    void parserRefusesDeepNesting()
    {
        // nested(3) gives [[[]]], well-formed at any depth, so depth alone can be the reason for a
        // refusal.
        const auto nested
            = [](std::size_t depth) { return QByteArray(qsizetype(depth), '[') + QByteArray(qsizetype(depth), ']'); };
        // The limit is inclusive, and the innermost empty list counts as a level.
        QVERIFY(parseJson(nested(maxJsonDepth)).has_value());
        QVERIFY(!parseJson(nested(maxJsonDepth + 1)).has_value());
        // Deep enough to overflow the stack of any recursive copy or print.
        QVERIFY(!parseJson(nested(1'000'000)).has_value());
        QVERIFY(!parseJson(QByteArray(200'000, '{')).has_value());
        // The same limit through objects: one level too many, but otherwise a complete text ending
        // in the value 1.
        QByteArray objects;
        for (std::size_t i = 0; i < maxJsonDepth + 1; ++i)
            objects += "{\"a\":";
        objects += "1" + QByteArray(qsizetype(maxJsonDepth + 1), '}');
        QVERIFY(!parseJson(objects).has_value());
    }

    void parserOnOddTexts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("parses");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("blanks") << QByteArray("  \n") << false;
        QTest::newRow("two values") << QByteArray("1 2") << false;
        QTest::newRow("trailing comma") << QByteArray("[1,]") << false;
        QTest::newRow("comment") << QByteArray("/* x */ 1") << false;
        QTest::newRow("huge exponent") << QByteArray("1e400") << false;
        // Too long for 64 bits but within the range of a double, so it is taken; 1e400 above is
        // beyond both.
        QTest::newRow("huge integer") << QByteArray("123456789012345678901234567890") << true;
        QTest::newRow("invalid utf-8 in string") << QByteArray("\"\xff\"") << false;
        QTest::newRow("lone surrogate escape") << QByteArray("\"\\ud800\"") << false;
        // The length is given because the constructor would otherwise stop at the NUL and test
        // only "[1,".
        QTest::newRow("nul byte") << QByteArray("[1,\0 2]", 7) << false;
        QTest::newRow("duplicate keys") << QByteArray(R"({"a":1,"a":2})") << true;
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf{}") << true;
    }
    void parserOnOddTexts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, parses);
        QCOMPARE(parseJson(bytes).has_value(), parses);
    }

    void duplicateKeysKeepTheFirstPlaceAndTheLastValue()
    {
        const auto value = parseJson(R"({"a":1,"b":2,"a":3})");
        QVERIFY(value);
        QCOMPARE(dumpJson(*value), QByteArray(R"({"a":3,"b":2})"));
    }

    void randomValuesAndBytes()
    {
        Generator gen(0x5eed1234u);
        // 0 and -1 make httpFailure() leave out the response; the others send the body along.
        static const int statuses[] = { 0, 200, 400, 401, 403, 404, 409, 422, 429, 500, 503, -1 };
        // The rounds share one generator, so replaying round 40 means running the 40 rounds before
        // it too.
        for (int round = 0; round < 3000; ++round) {
            const int status = statuses[gen.below(int(std::size(statuses)))];
            const QString message = QString::fromUtf8(gen.text());

            const Json value = gen.value(6);
            exercise(value, status, message);
            // A failed QVERIFY or QCOMPARE returns from exercise() only. Without this check the
            // loop would go on, and the round would not be reported.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(
                    QStringLiteral("round %1, value %2").arg(round).arg(QString::fromUtf8(dumpJson(value)))));

            // The value's own text, cut and corrupted, back through the parser.
            QByteArray text = dumpJson(value);
            // Half the texts get one byte replaced. The empty check keeps below() from being
            // called with 0.
            if (!text.isEmpty() && gen.below(2) == 0)
                text[gen.below(int(text.size()))] = char(gen.below(256));
            // A third are cut, to any length from nothing to the whole text.
            if (gen.below(3) == 0)
                text.truncate(gen.below(int(text.size()) + 1));
            QVERIFY2(parsesLikeTheLibrary(text), text.constData());
            if (const auto parsed = parseJson(text))
                exercise(*parsed, status, message);

            const std::string raw = gen.bytes(64);
            // The size is passed on because the random bytes may contain NUL.
            const QByteArray rawBytes(raw.data(), qsizetype(raw.size()));
            QVERIFY(parsesLikeTheLibrary(rawBytes));
            if (const auto parsed = parseJson(rawBytes))
                exercise(*parsed, status, message);
            exercise(Json(raw), status, message); // a non-JSON reply arrives as its text
            (void)parseBackendDateTime(QString::fromUtf8(rawBytes));
            (void)Formatters::formatNumber(1234.5, QString::fromUtf8(rawBytes));
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("round %1").arg(round)));
        }
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestDataBadInput)
#include "test_data_bad_input.moc"

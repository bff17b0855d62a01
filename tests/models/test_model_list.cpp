// Lists of records inside models: which shapes each reader accepts, what it
// leaves out, the failure texts, and writing the lists back.
#include "data/app_error.h"
#include "data/json_cast.h"
#include "models/model_list.h"
#include "support/json_text.h"

#include <QTest>

#include <stdexcept>

using model_list::Elements;

namespace {

// A record whose reader fails on its own terms: a non-object and a missing id.
struct Row {
    qint64 id = 0;

    static Row fromJson(const Json &json)
    {
        // Anything but an object stops here with a message that names Row. The tables rely on that
        // name to tell this refusal from the list reader's own, which names filas.
        requireObject(json, u"Row");
        // A numeric text counts as an id, so {"id": "1"} gives 1. A missing key gives no value and
        // ends in the failure below.
        const std::optional<qint64> id = readInt(valueAt(json, "id"));
        if (!id)
            throw FormatFailure(QStringLiteral("Row: no id"));
        return Row { *id };
    }
    Json toJson() const { return Json { { "id", id } }; }
};

// An empty list gives an empty text, which stays distinct from the "none" that listOutcome returns
// for an absent list.
QString ids(const QList<Row> &rows)
{
    QStringList out;
    for (const Row &row : rows)
        out << QString::number(row.id);
    return out.join(QLatin1Char(','));
}

// The ids read, "none" for no list, or the printed failure.
QString listOutcome(const QString &reader, const Json &value)
{
    // Turning an AppError into text lets one expected column hold both ids and failures. An
    // exception of an unrelated type is not caught here and would fail the test.
    try {
        if (reader == QLatin1String("list"))
            return ids(model_list::readList(value, u"filas", &Row::fromJson));
        if (reader == QLatin1String("objects"))
            return ids(model_list::readList(value, u"filas", &Row::fromJson, Elements::MustBeObjects));
        if (reader == QLatin1String("optional")) {
            const auto rows = model_list::readOptionalList(value, u"filas", &Row::fromJson);
            return rows ? ids(*rows) : QStringLiteral("none");
        }
        // Every name not matched above lands here, so a row must spell "list", "objects" or
        // "optional" exactly to reach another reader.
        return ids(model_list::readListLeniently(value, &Row::fromJson));
    } catch (const AppError &e) {
        // The printed label is not the C++ type name: the FormatFailure thrown by Row shows up as
        // "FormatException: Row: no id".
        return e.printed();
    }
}

} // namespace

class TestModelList : public QObject {
    Q_OBJECT

private slots:
    void readsEachShape_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");

        QTest::newRow("list in order") << "list"
                                       << R"([{"id": 2}, {"id": "1"}, {"id": 3}])"
                                       << "2,1,3";
        QTest::newRow("list empty") << "list"
                                    << "[]"
                                    << "";
        QTest::newRow("list given an object") << "list"
                                              << R"({"id": 1})"
                                              << "TypeError: filas: expected a list, got object";
        QTest::newRow("list given null") << "list"
                                         << "null"
                                         << "TypeError: filas: expected a list, got null";
        // Without MustBeObjects the list reader hands over the 5 unchecked, so the refusal comes
        // from Row::fromJson and names Row.
        QTest::newRow("list leaves the element to its reader") << "list"
                                                               << R"([{"id": 1}, 5])"
                                                               << "TypeError: Row: expected an object, got number";
        QTest::newRow("list passes the reader's failure on") << "list"
                                                             << R"([{"id": 1}, {}])"
                                                             << "FormatException: Row: no id";

        // The same input as in the "list" case, but the element is now checked before
        // Row::fromJson sees it, so the message names filas.
        QTest::newRow("objects refuses a number") << "objects"
                                                  << R"([{"id": 1}, 5])"
                                                  << "TypeError: filas: expected an object, got number";
        // An inner list is refused even though it holds a valid row; nothing is flattened.
        QTest::newRow("objects refuses a nested list") << "objects"
                                                       << R"([[{"id": 1}]])"
                                                       << "TypeError: filas: expected an object, got array";
        QTest::newRow("objects reads objects") << "objects"
                                               << R"([{"id": 7}])"
                                               << "7";

        // Null means an absent list for this reader, where readList raises a TypeError for the
        // same input.
        QTest::newRow("optional null is no list") << "optional"
                                                  << "null"
                                                  << "none";
        // An empty list is a value of its own and must not collapse into "none".
        QTest::newRow("optional empty is a list") << "optional"
                                                  << "[]"
                                                  << "";
        // The value is a JSON string that happens to contain brackets. It is not parsed a second
        // time, and only null is excused from being a list.
        QTest::newRow("optional given a text") << "optional"
                                               << R"("[]")"
                                               << "TypeError: filas: expected a list, got string";
        QTest::newRow("optional reads the list") << "optional"
                                                 << R"([{"id": 4}])"
                                                 << "4";

        // The 5 and the null are not objects, {} has no id and "x" is not a number, so four of the
        // six elements go and 1 and 3 keep their order.
        QTest::newRow("lenient leaves out the bad rows") << "lenient"
                                                         << R"([{"id": 1}, 5, {}, null, {"id": "x"}, {"id": 3}])"
                                                         << "1,3";
        // The reader does not look inside a wrapping object for the list; a value of the wrong
        // shape gives an empty list instead of a failure.
        QTest::newRow("lenient object") << "lenient"
                                        << R"({"data": [{"id": 1}]})"
                                        << "";
        QTest::newRow("lenient null") << "lenient"
                                      << "null"
                                      << "";
        // After the escapes are resolved this is a JSON string holding the text of a list, and the
        // lenient reader does not unpack it either.
        QTest::newRow("lenient text of a list") << "lenient"
                                                << "\"[{\\\"id\\\": 1}]\""
                                                << "";
    }
    void readsEachShape()
    {
        QFETCH(QString, reader);
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(listOutcome(reader, j(json.toStdString())), expected);
    }

    void lenientReadingStillRaisesWhatIsNoDataFailure()
    {
        // A fault in the program is not a bad row and must not vanish.
        const auto broken = [](const Json &) -> Row { throw std::logic_error("bug"); };
        // The element has to be an object: a non-object would be left out before the callback ran,
        // and nothing would be thrown.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, model_list::readListLeniently(j("[{}]"), broken));
    }

    void lenientReadingLeavesOutNonObjectsEvenForAForgivingReader()
    {
        // Summary rows read every key leniently and never fail; a number in
        // the list must still not become an empty row.
        const auto forgiving = [](const Json &json) { return Row { readInt(valueAt(json, "id")).value_or(0) }; };
        // The 5, "x" and [] are dropped without asking the reader. The final {} is an object, so
        // it is read and gets the fallback id 0, which gives "2,0".
        QCOMPARE(
            ids(model_list::readListLeniently(j(R"([5, {"id": 2}, "x", [], {}])"), forgiving)), QStringLiteral("2,0"));
    }

    void writesListsBack()
    {
        const QList<Row> rows { { 2 }, { 1 } };
        QCOMPARE(dumpJson(model_list::writeList(rows, &Row::toJson)), QByteArray(R"([{"id":2},{"id":1}])"));
        QCOMPARE(dumpJson(model_list::writeList(QList<Row>(), &Row::toJson)), QByteArray("[]"));

        const std::optional<QList<Row>> none;
        const std::optional<QList<Row>> empty = QList<Row>();
        // An absent list is written as null and an empty one as [], which is the difference
        // readOptionalList needs to restore the same state.
        QVERIFY(model_list::writeList(none, &Row::toJson).is_null());
        QCOMPARE(dumpJson(model_list::writeList(empty, &Row::toJson)), QByteArray("[]"));
        // The count comes back as text, so an absent list can say "null" where an empty one says
        // "0".
        QCOMPARE(model_list::countOrNull(none), QStringLiteral("null"));
        QCOMPARE(model_list::countOrNull(empty), QStringLiteral("0"));
        QCOMPARE(model_list::countOrNull(std::optional<QList<Row>>(rows)), QStringLiteral("2"));
    }

    void writtenListsReadBackTheSame()
    {
        const std::optional<QList<Row>> rows = QList<Row> { { 5 }, { 9 } };
        const Json written = model_list::writeList(rows, &Row::toJson);
        // The dereference needs a list to be present, which holds because rows has a value and is
        // therefore written as an array.
        QCOMPARE(ids(*model_list::readOptionalList(written, u"filas", &Row::fromJson)), QStringLiteral("5,9"));
        const std::optional<QList<Row>> none;
        // The way back for an absent list: it is written as null and must be read as no list, not
        // as an empty one.
        QVERIFY(!model_list::readOptionalList(model_list::writeList(none, &Row::toJson), u"filas", &Row::fromJson));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestModelList)
#include "test_model_list.moc"

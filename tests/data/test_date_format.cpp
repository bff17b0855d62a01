/*
 * Checks how dates are printed as day/month/year, how instants are moved to Honduras time, and how
 * backend texts are read into QDateTime values. Slots ending in _data fill the table for the slot
 * named without that ending, which runs once per row. Expected instants are built in UTC, so they
 * do not depend on the machine. Two tests change the TZ variable of the whole process through a
 * scoped object that puts the old value back.
 */
#include "data/date_format.h"

#include <QTest>
#include <QTimeZone>

#include <ctime>

// Lets the type serve as a test column; QFETCH and addColumn() need it registered. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Switches the process's local zone for the lifetime of the object.
class LocalZone {
public:
    // Both members are filled before the body runs, so they hold the state from before the change.
    explicit LocalZone(const char *zone)
        : m_saved(qgetenv("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // Makes the C library read TZ again; setting the variable alone may leave the old zone in
        // use.
        tzset();
    }
    ~LocalZone()
    {
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        // The restored variable also has to be read again, or later tests would keep the temporary
        // zone.
        tzset();
    }

private:
    QByteArray m_saved;
    // Tells an unset TZ from an empty one: qgetenv() gives an empty array for both, yet an empty
    // TZ is a setting of its own.
    bool m_had;
};

} // namespace

class TestDateFormat : public QObject {
    Q_OBJECT

private slots:
    void dayMonthYearUsesTheValuesOwnFields()
    {
        // No value and an invalid date both print as a dash.
        QCOMPARE(formatDateDMY(std::nullopt), QStringLiteral("-"));
        QCOMPARE(formatDateDMY(QDateTime()), QStringLiteral("-"));
        QCOMPARE(formatDateDMY(utc(2024, 3, 5, 2, 30)), QStringLiteral("05/03/2024"));
        // No conversion: a local value late in the day keeps its own date.
        QCOMPARE(
            formatDateDMY(QDateTime(QDate(2024, 12, 31), QTime(23, 59), Qt::LocalTime)), QStringLiteral("31/12/2024"));
    }

    void hondurasTimeIsSixHoursBehindUtc()
    {
        // The result is labelled UTC although its fields show Honduras clock time: 02:30 becomes
        // 20:30 of the day before. It no longer names the same instant, so converting it again
        // would take off another six hours.
        const QDateTime honduras = toHondurasTime(utc(2024, 3, 5, 2, 30));
        QCOMPARE(honduras.timeSpec(), Qt::UTC);
        QCOMPARE(honduras.date(), QDate(2024, 3, 4));
        QCOMPARE(honduras.time(), QTime(20, 30));
        // Tokyo is nine hours ahead, so 11:30 there is 02:30 UTC and the answer is the same.
        const QDateTime tokyo(QDate(2024, 3, 5), QTime(11, 30), QTimeZone("Asia/Tokyo"));
        QCOMPARE(toHondurasTime(tokyo), utc(2024, 3, 4, 20, 30));
        // No daylight saving, whatever the season.
        QCOMPARE(toHondurasTime(utc(2024, 7, 1, 12, 0)), utc(2024, 7, 1, 6, 0));
        QVERIFY(!toHondurasTime(QDateTime()).isValid());
    }

    void hondurasDateTime_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("evening before") << utc(2024, 3, 5, 2, 30) << "04/03/2024 08:30 PM";
        // On the twelve-hour clock midnight is 12 AM and noon is 12 PM, never 00.
        QTest::newRow("midnight") << utc(2024, 3, 5, 6, 0) << "05/03/2024 12:00 AM";
        QTest::newRow("last minute of the day") << utc(2024, 3, 5, 5, 59) << "04/03/2024 11:59 PM";
        QTest::newRow("noon") << utc(2024, 3, 5, 18, 0) << "05/03/2024 12:00 PM";
        QTest::newRow("morning") << utc(2024, 3, 5, 15, 5) << "05/03/2024 09:05 AM";
        QTest::newRow("year boundary") << utc(2024, 1, 1, 3, 0) << "31/12/2023 09:00 PM";
        // 04:30 at two hours ahead is 02:30 UTC, then 20:30 of the day before.
        QTest::newRow("offset value") << QDateTime(QDate(2024, 3, 5), QTime(4, 30), QTimeZone(2 * 3600))
                                      << "04/03/2024 08:30 PM";
    }
    void hondurasDateTime()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, expected);
        QCOMPARE(formatDateTimeHondurasDMYHM(value), expected);
    }

    void hondurasDateTimeDoesNotDependOnTheMachineZone()
    {
        // Declared outside the block so that the text is compared after the machine's own zone is
        // back.
        QString inTokyo;
        {
            LocalZone zone("Asia/Tokyo");
            // A LocalTime value gets its instant from the current zone, so it must be formatted
            // before the guard ends.
            const QDateTime local(QDate(2024, 3, 5), QTime(11, 30), Qt::LocalTime);
            QCOMPARE(local.toUTC(), utc(2024, 3, 5, 2, 30)); // the zone really changed
            inTokyo = formatDateTimeHondurasDMYHM(local);
        }
        QCOMPARE(inTokyo, QStringLiteral("04/03/2024 08:30 PM"));
        QCOMPARE(formatDateTimeHondurasDMYHM(utc(2024, 3, 5, 2, 30)), inTokyo);
    }

    void parsesBackendTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QDateTime>>("expected");
        const std::optional<QDateTime> none;
        // A text without a zone is read as UTC by default, and a date alone as midnight.
        QTest::newRow("date only") << "2024-03-05" << std::optional(utc(2024, 3, 5, 0, 0));
        QTest::newRow("date and time") << "2024-03-05 14:30:00" << std::optional(utc(2024, 3, 5, 14, 30));
        QTest::newRow("without seconds") << "2024-03-05 14:30" << std::optional(utc(2024, 3, 5, 14, 30));
        QTest::newRow("iso utc") << "2024-03-05T14:30:00Z" << std::optional(utc(2024, 3, 5, 14, 30));
        // Digits past the milliseconds are cut off: .123456 gives 123 ms.
        QTest::newRow("microseconds") << "2024-03-05T14:30:00.123456Z"
                                      << std::optional(utc(2024, 3, 5, 14, 30, 0, 123));
        // The digits are a fraction, not a count: .5 is 500 ms.
        QTest::newRow("one fraction digit")
            << "2024-03-05T14:30:00.5Z" << std::optional(utc(2024, 3, 5, 14, 30, 0, 500));
        QTest::newRow("positive offset") << "2024-03-05T14:30:00+02:00" << std::optional(utc(2024, 3, 5, 12, 30));
        // The colon in an offset is optional, and so are its minutes in the next row. There 23:30
        // plus six hours passes into 6 March.
        QTest::newRow("negative offset") << "2024-03-05T14:30:00-0600" << std::optional(utc(2024, 3, 5, 20, 30));
        QTest::newRow("hour offset") << "2024-03-05T23:30:00-06" << std::optional(utc(2024, 3, 6, 5, 30));
        QTest::newRow("blanks around") << "  2024-03-05  " << std::optional(utc(2024, 3, 5, 0, 0));
        // Refused instead of rolling over to 1 March.
        QTest::newRow("impossible day") << "2024-02-30" << none;
        QTest::newRow("month 13") << "2024-13-01" << none;
        QTest::newRow("hour 25") << "2024-03-05T25:00:00" << none;
        QTest::newRow("offset 25 h") << "2024-03-05T14:30:00+25:00" << none;
        QTest::newRow("day first") << "05/03/2024" << none;
        QTest::newRow("trailing words") << "2024-03-05T14:30:00Z tarde" << none;
        QTest::newRow("empty") << "" << none;
        // Arabic-Indic digits spelling 2024: Unicode counts them as digits, but the parser must
        // not.
        QTest::newRow("other digits") << QString::fromUtf8("\u0662\u0660\u0662\u0664-03-05") << none;
    }
    void parsesBackendTexts()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QDateTime>, expected);
        const std::optional<QDateTime> parsed = parseBackendDateTime(text);
        // Compared first, so that neither optional is dereferenced while empty.
        QCOMPARE(parsed.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(*parsed, *expected);
            QCOMPARE(parsed->timeSpec(), Qt::UTC);
        }
    }

    void zoneLessTextsCanBeLocal()
    {
        LocalZone zone("Asia/Tokyo");
        const auto local = parseBackendDateTime(QStringLiteral("2024-03-05 11:30:00"), ZoneLess::Local);
        QVERIFY(local);
        // The value stays in local time; only toUTC() takes off Tokyo's nine hours.
        QCOMPARE(local->timeSpec(), Qt::LocalTime);
        QCOMPARE(local->time(), QTime(11, 30));
        QCOMPARE(local->toUTC(), utc(2024, 3, 5, 2, 30));
        // A zone in the text wins over the caller's choice.
        QCOMPARE(
            *parseBackendDateTime(QStringLiteral("2024-03-05T02:30:00Z"), ZoneLess::Local), utc(2024, 3, 5, 2, 30));
    }

    void readsOnlyJsonStrings()
    {
        QCOMPARE(parseBackendDateTime(Json("2024-03-05")), std::optional(utc(2024, 3, 5, 0, 0)));
        // The number looks like a date but is still refused.
        QVERIFY(!parseBackendDateTime(Json(20240305)));
        QVERIFY(!parseBackendDateTime(Json()));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestDateFormat)
#include "test_date_format.moc"

// Date and date-range fields over a set clock: which day "today" is, where
// the pickers open, what a pick, a cancel and a clear leave in the field.
#include "core/clock.h"
#include "ui/date_fields.h"

#include <QCalendarWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

Q_DECLARE_METATYPE(std::optional<QDate>)

namespace {

QDateTime utc(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone::utc());
}

template<typename Dialog> Dialog *opened(QWidget *field)
{
    return field->findChild<Dialog *>();
}

} // namespace

class TestDateFields : public QObject {
    Q_OBJECT

private slots:
    void hondurasTodayIsSixHoursBehindUtc_data()
    {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QDate>("today");
        QTest::newRow("before six in UTC is still yesterday") << utc(2024, 3, 1, 5, 59) << QDate(2024, 2, 29);
        QTest::newRow("six in UTC is midnight") << utc(2024, 3, 1, 6, 0) << QDate(2024, 3, 1);
        QTest::newRow("new year's eve") << utc(2025, 1, 1, 3, 0) << QDate(2024, 12, 31);
    }
    void hondurasTodayIsSixHoursBehindUtc()
    {
        QFETCH(QDateTime, instant);
        QFETCH(QDate, today);
        QCOMPARE(FixedClock(instant).hondurasToday(), today);
    }

    void datePickerOpensOnTheDateOrTodayWithinItsLimits_data()
    {
        QTest::addColumn<std::optional<QDate>>("date");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("opensOn");
        const QDate first(2000, 1, 1), last(2100, 1, 1);
        QTest::newRow("no date: Honduras today") << std::optional<QDate>() << first << last << QDate(2024, 2, 29);
        QTest::newRow("the field's date") << std::optional(QDate(2023, 7, 4)) << first << last << QDate(2023, 7, 4);
        QTest::newRow("today after the last day")
            << std::optional<QDate>() << QDate(2020, 1, 1) << QDate(2023, 12, 31) << QDate(2023, 12, 31);
        QTest::newRow("a date before the first day")
            << std::optional(QDate(2019, 5, 5)) << QDate(2020, 1, 1) << last << QDate(2020, 1, 1);
    }
    void datePickerOpensOnTheDateOrTodayWithinItsLimits()
    {
        QFETCH(std::optional<QDate>, date);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QDate, opensOn);
        QWidget window;
        DateField field(std::make_shared<FixedClock>(utc(2024, 3, 1, 3, 0)), TodayIn::Honduras, &window);
        field.setDate(date);
        field.setLimits(first, last);
        window.show();
        field.button()->click();
        auto *dialog = opened<DatePickerDialog>(&field);
        QVERIFY(dialog);
        QCOMPARE(dialog->calendar()->selectedDate(), opensOn);
        QCOMPARE(dialog->calendar()->minimumDate(), first);
        QCOMPARE(dialog->calendar()->maximumDate(), last);
        dialog->reject();
    }

    void pickingADayShowsItAndCancellingKeepsIt()
    {
        QWidget window;
        DateField field(std::make_shared<FixedClock>(utc(2024, 3, 10, 15, 0)), TodayIn::Local, &window);
        field.setPlaceholder(QStringLiteral("Fecha vencimiento (opcional)"));
        field.setPrefix(QStringLiteral("Vence: "));
        field.setFormat(QStringLiteral("yyyy-MM-dd"));
        window.show();
        QCOMPARE(field.button()->text(), QStringLiteral("Fecha vencimiento (opcional)"));
        QSignalSpy changed(&field, &DateField::dateChanged);

        field.button()->click();
        auto *dialog = opened<DatePickerDialog>(&field);
        dialog->calendar()->setSelectedDate(QDate(2024, 4, 2));
        dialog->confirmButton()->click();
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(field.date(), std::optional(QDate(2024, 4, 2)));
        QCOMPARE(field.button()->text(), QStringLiteral("Vence: 2024-04-02"));

        QPointer<DatePickerDialog> again;
        field.button()->click();
        again = opened<DatePickerDialog>(&field);
        QCOMPARE(again->calendar()->selectedDate(), QDate(2024, 4, 2));
        again->calendar()->setSelectedDate(QDate(2024, 5, 1));
        again->reject();
        QTRY_VERIFY(!again);
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(field.date(), std::optional(QDate(2024, 4, 2)));
    }

    void clearableDateFieldEmpties()
    {
        QWidget window;
        DateField field(std::make_shared<FixedClock>(utc(2024, 3, 10, 15, 0)), TodayIn::Local, &window);
        field.setClearable(true);
        window.show();
        QVERIFY(!field.clearButton()->isVisible());
        field.setDate(QDate(2024, 1, 31));
        QVERIFY(field.clearButton()->isVisible());
        QCOMPARE(field.text(), QStringLiteral("31/01/2024"));
        QSignalSpy changed(&field, &DateField::dateChanged);
        field.clearButton()->click();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(field.date(), std::nullopt);
        QCOMPARE(field.text(), QStringLiteral("Seleccionar fecha"));
        QVERIFY(!field.clearButton()->isVisible());
    }

    void rangeFieldAppliesAndClears()
    {
        QWidget window;
        DateRangeField field(std::make_shared<FixedClock>(utc(2024, 3, 10, 15, 0)), TodayIn::Honduras, &window);
        window.show();
        QCOMPARE(field.button()->text(), QStringLiteral("Todas las fechas"));
        QVERIFY(!field.clearButton()->isVisible());
        QCOMPARE(field.clearButton()->toolTip(), QStringLiteral("Limpiar fechas"));
        QSignalSpy changed(&field, &DateRangeField::rangeChanged);

        field.button()->click();
        auto *dialog = opened<DateRangePickerDialog>(&field);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Rango de fechas"));
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Aplicar"));
        // Opens on today, offers 2020 to the end of next year.
        QCOMPARE(dialog->calendar()->selectedDate(), QDate(2024, 3, 10));
        QCOMPARE(dialog->calendar()->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(dialog->calendar()->maximumDate(), QDate(2025, 12, 31));
        QVERIFY(!dialog->confirmButton()->isEnabled());
        // Clicked later day first: the earlier one still starts the range.
        dialog->clickDay(QDate(2024, 3, 15));
        dialog->clickDay(QDate(2024, 3, 1));
        dialog->confirmButton()->click();
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(field.range(), std::optional(DateRange { QDate(2024, 3, 1), QDate(2024, 3, 15) }));
        QCOMPARE(field.button()->text(), QStringLiteral("01/03/2024 - 15/03/2024"));
        QVERIFY(field.clearButton()->isVisible());

        // Reopened on the range; one day clicked is a one-day range.
        field.button()->click();
        dialog = opened<DateRangePickerDialog>(&field);
        QCOMPARE(dialog->chosen(), field.range());
        dialog->clickDay(QDate(2024, 2, 20));
        dialog->confirmButton()->click();
        QTRY_COMPARE(changed.size(), 2);
        QCOMPARE(field.range(), std::optional(DateRange { QDate(2024, 2, 20), QDate(2024, 2, 20) }));

        field.clearButton()->click();
        QCOMPARE(changed.size(), 3);
        QCOMPARE(field.range(), std::nullopt);
        QCOMPARE(field.button()->text(), QStringLiteral("Todas las fechas"));
        QVERIFY(!field.clearButton()->isVisible());
    }

    void cancelledRangeChangesNothing()
    {
        QWidget window;
        DateRangeField field(std::make_shared<FixedClock>(utc(2024, 3, 10, 15, 0)), TodayIn::Honduras, &window);
        field.setRange(DateRange { QDate(2024, 1, 1), QDate(2024, 1, 31) });
        window.show();
        QSignalSpy changed(&field, &DateRangeField::rangeChanged);
        field.button()->click();
        QPointer<DateRangePickerDialog> dialog = opened<DateRangePickerDialog>(&field);
        dialog->clickDay(QDate(2024, 2, 2));
        dialog->reject();
        QTRY_VERIFY(!dialog);
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 0);
        QCOMPARE(field.text(), QStringLiteral("01/01/2024 - 31/01/2024"));
    }

    void fieldGoneWhilePickerOpen()
    {
        QWidget window;
        window.show();
        auto *field = new DateField(std::make_shared<FixedClock>(utc(2024, 3, 10, 15, 0)), TodayIn::Local, &window);
        bool told = false;
        connect(field, &DateField::dateChanged, &window, [&] { told = true; });
        field->button()->click();
        QPointer<DatePickerDialog> dialog = opened<DatePickerDialog>(field);
        dialog->confirmButton()->click();
        delete field;
        QTRY_VERIFY(!dialog);
        QTest::qWait(20);
        QVERIFY(!told);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestDateFields)
#include "test_date_fields.moc"

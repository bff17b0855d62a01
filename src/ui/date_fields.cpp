/*
 * Lets the user pick a day or a range of days, through two calendar dialogs and two form fields
 * that open them. A field passes its current value and limits to the dialog's pick(), which waits
 * for the dialog to close and returns the choice, or none when it was dismissed. The dialog's
 * done() writes that choice into a shared answer, because the dialog deletes itself on closing.
 * Back in the field, a choice is stored, the button's text is refreshed and the change signal goes
 * out; values set by code refresh the text without a signal.
 */
#include "ui/date_fields.h"

#include "core/guarded_launch.h"
#include "ui/dialog_wait.h"
#include "ui/key_rules.h"
#include "ui/material_icons.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
}

QString dateRangeText(const DateRange &range)
{
    return dateText(range.start) + QStringLiteral(" - ") + dateText(range.end);
}

namespace {

// An invalid limit leaves that side open. With limits 10/03 and 20/03, 25/03 becomes 20/03 and
// 15/03 stays as it is.
QDate clampDate(const QDate &date, const QDate &first, const QDate &last)
{
    if (first.isValid() && date < first)
        return first;
    if (last.isValid() && date > last)
        return last;
    return date;
}

// Hands the confirm button back through the reference, so that the range dialog can disable it
// while nothing is chosen. The row has no parent until the caller adds it to its layout.
QHBoxLayout *dialogButtons(
    QDialog *dialog, QPushButton *&confirm, const QString &confirmLabel, const QString &cancelLabel)
{
    auto *row = new QHBoxLayout;
    auto *cancel = new QPushButton(cancelLabel, dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    confirm = new QPushButton(confirmLabel, dialog);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    key_rules::bindDialog(dialog, confirm, cancel);
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(confirm);
    return row;
}

// The two clocks can name different days around midnight, so the field's owner says which one
// counts.
QDate todayOf(const Clock &clock, TodayIn zone)
{
    return zone == TodayIn::Honduras ? clock.hondurasToday() : clock.localToday();
}

} // namespace

// ---------------------------------------------------------------------------

DatePickerDialog::DatePickerDialog(const DatePickerSpec &spec, QDate today, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("datePickerDialog"));
    setWindowTitle(spec.title);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setGridVisible(false);
    m_calendar->setDateRange(spec.first, spec.last);
    // Opens on the earlier choice, or on today when there is none, moved inside the limits so that
    // the selected day is one the calendar offers.
    m_calendar->setSelectedDate(clampDate(spec.initial.value_or(today), spec.first, spec.last));
    layout->addWidget(m_calendar);
    layout->addLayout(dialogButtons(this, m_confirm, spec.confirmLabel, spec.cancelLabel));
    // A double click (or Enter) on a day takes it at once.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
}

void DatePickerDialog::done(int result)
{
    // Read while the calendar still exists: the base call closes the dialog, which is marked for
    // deletion on close. Any other result leaves the answer empty.
    if (result == QDialog::Accepted)
        *m_answer = m_calendar->selectedDate();
    QDialog::done(result);
}

QCoro::Task<std::optional<QDate>> DatePickerDialog::pick(QWidget *parent, DatePickerSpec spec, QDate today)
{
    auto *dialog = new DatePickerDialog(spec, today, parent);
    // A second owner of the answer, taken before the wait; the dialog pointer must not be used
    // after it.
    const std::shared_ptr<std::optional<QDate>> answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return *answer;
}

// ---------------------------------------------------------------------------

DateRangePickerDialog::DateRangePickerDialog(const DateRangePickerSpec &spec, QDate today, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dateRangePickerDialog"));
    setWindowTitle(spec.helpText);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *help = new QLabel(spec.helpText, this);
    QFont bold = help->font();
    bold.setBold(true);
    help->setFont(bold);
    layout->addWidget(help);
    m_choice = new QLabel(this);
    m_choice->setObjectName(QStringLiteral("rangeChoice"));
    layout->addWidget(m_choice);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setDateRange(spec.first, spec.last);
    // Each end is moved inside the limits by itself, so a range wholly outside them shrinks to the
    // single day at the nearer limit.
    if (spec.initial) {
        m_start = clampDate(spec.initial->start, spec.first, spec.last);
        m_end = clampDate(spec.initial->end, spec.first, spec.last);
    }
    // This places the calendar's own cursor and does not choose anything: without an initial range
    // m_start stays empty, and confirming waits for a click.
    m_calendar->setSelectedDate(m_start.value_or(clampDate(today, spec.first, spec.last)));
    layout->addWidget(m_calendar);
    layout->addLayout(dialogButtons(this, m_confirm, spec.confirmLabel, spec.cancelLabel));
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateRangePickerDialog::clickDay);
    showChoice();
}

void DateRangePickerDialog::clickDay(const QDate &day)
{
    if (!day.isValid())
        return;
    // The first click starts a range, the second closes it and a third starts over. Clicking 12, 8
    // and 20 gives 12 alone, then 8 to 12, then 20 alone.
    if (!m_start || m_end) {
        m_start = day;
        m_end.reset();
    } else {
        // The end is worked out first because both lines read the old start. With start 12 and a
        // click on 8, the other order would set the start to 8 and then the end to 8 as well,
        // losing the 12.
        m_end = std::max(*m_start, day);
        m_start = std::min(*m_start, day);
    }
    showChoice();
}

std::optional<DateRange> DateRangePickerDialog::chosen() const
{
    // A lone first day already counts as a range of one day, so it can be confirmed without a
    // second click.
    if (!m_start)
        return std::nullopt;
    return DateRange { *m_start, m_end.value_or(*m_start) };
}

void DateRangePickerDialog::showChoice()
{
    // A null date clears the format of every day. Without this, days of the previous range would
    // stay marked.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    const std::optional<DateRange> range = chosen();
    m_confirm->setEnabled(range.has_value());
    if (!range) {
        m_choice->setText(QStringLiteral("Elija el primer día"));
        return;
    }
    QTextCharFormat marked;
    marked.setBackground(palette().color(QPalette::Highlight).lighter(160));
    // Both ends are marked: 8 to 12 colours five days.
    for (QDate d = range->start; d <= range->end; d = d.addDays(1))
        m_calendar->setDateTextFormat(d, marked);
    // The trailing dots tell the user that a second click may still set the end.
    m_choice->setText(m_end ? dateRangeText(*range) : dateText(range->start) + QStringLiteral(" - …"));
}

void DateRangePickerDialog::done(int result)
{
    if (result == QDialog::Accepted)
        *m_answer = chosen();
    QDialog::done(result);
}

QCoro::Task<std::optional<DateRange>> DateRangePickerDialog::pick(
    QWidget *parent, DateRangePickerSpec spec, QDate today)
{
    auto *dialog = new DateRangePickerDialog(spec, today, parent);
    const std::shared_ptr<std::optional<DateRange>> answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return *answer;
}

// ---------------------------------------------------------------------------

namespace {

// The field's row: the button that opens the picker and the one that clears.
struct PickerRow {
    QPushButton *button;
    QToolButton *clear;
};

// Gives the owner its layout, so the owner must not have one yet. Both buttons are the owner's
// children; the caller connects them.
PickerRow pickerRow(QWidget *owner, const QString &buttonName, const QString &icon, const QString &clearName)
{
    auto *row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    const QColor ink = owner->palette().color(QPalette::ButtonText);
    auto *button = new QPushButton(owner);
    button->setObjectName(buttonName);
    button->setIcon(material_icons::icon(icon, ink));
    row->addWidget(button, 1);
    auto *clear = new QToolButton(owner);
    clear->setObjectName(clearName);
    clear->setIcon(material_icons::icon(QStringLiteral("close"), ink, 16));
    clear->setAutoRaise(true);
    row->addWidget(clear);
    return { button, clear };
}

} // namespace

// A null clock is replaced by the system one, so today() can use m_clock without a check.
DateField::DateField(std::shared_ptr<Clock> clock, TodayIn today, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock ? std::move(clock) : Clock::system())
    , m_today(today)
{
    const PickerRow row
        = pickerRow(this, QStringLiteral("dateButton"), QStringLiteral("calendar_today"), QStringLiteral("clearDate"));
    m_button = row.button;
    m_clear = row.clear;
    connect(m_button, &QPushButton::clicked, this, &DateField::openPicker);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // The text is refreshed before the signal, so a listener that reads the field finds it
        // already empty.
        m_date.reset();
        refresh();
        emit dateChanged(std::nullopt);
    });
    // Also does the first refresh(), which gives the button its text and hides the clear button.
    setClearable(false);
}

void DateField::setDate(const std::optional<QDate> &date)
{
    // An invalid date counts as no date, so text() falls back to the placeholder. No signal is
    // sent, which lets a dateChanged listener call this without starting a loop.
    m_date = date && date->isValid() ? date : std::nullopt;
    refresh();
}

void DateField::setPlaceholder(const QString &text)
{
    m_placeholder = text;
    refresh();
}

void DateField::setPrefix(const QString &text)
{
    m_prefix = text;
    refresh();
}

void DateField::setFormat(const QString &format)
{
    m_format = format;
    refresh();
}

void DateField::setLimits(const QDate &first, const QDate &last)
{
    // Takes effect at the next opening of the picker. A date already held stays, even outside the
    // new limits; the picker moves just its own starting day inside them.
    m_first = first;
    m_last = last;
}

void DateField::setClearable(bool clearable, const QString &tooltip)
{
    m_clearable = clearable;
    m_clear->setToolTip(tooltip);
    refresh();
}

QString DateField::text() const
{
    // The prefix goes with a date; the placeholder is shown without it.
    return m_date ? m_prefix + m_date->toString(m_format) : m_placeholder;
}

QDate DateField::today() const
{
    return todayOf(*m_clock, m_today);
}

void DateField::refresh()
{
    m_button->setText(text());
    m_clear->setVisible(m_clearable && m_date.has_value());
}

void DateField::openPicker()
{
    DatePickerSpec spec;
    spec.initial = m_date;
    spec.first = m_first;
    spec.last = m_last;
    launchGuarded(this, DatePickerDialog::pick(this, spec, today()), [this](Outcome<std::optional<QDate>> outcome) {
        // A failed wait and a dismissed dialog both keep the date as it was and send no signal.
        if (!outcome.ok() || !outcome.get())
            return;
        m_date = *outcome.get();
        refresh();
        emit dateChanged(m_date);
    });
}

// ---------------------------------------------------------------------------

DateRangeField::DateRangeField(std::shared_ptr<Clock> clock, TodayIn today, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock ? std::move(clock) : Clock::system())
    , m_today(today)
{
    const PickerRow row = pickerRow(
        this, QStringLiteral("dateRangeButton"), QStringLiteral("date_range"), QStringLiteral("clearDates"));
    m_button = row.button;
    m_clear = row.clear;
    m_clear->setToolTip(QStringLiteral("Limpiar fechas"));
    connect(m_button, &QPushButton::clicked, this, &DateRangeField::openPicker);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_range.reset();
        refresh();
        emit rangeChanged(std::nullopt);
    });
    // Shows the text for no range and hides the clear button from the start.
    refresh();
}

void DateRangeField::setRange(const std::optional<DateRange> &range)
{
    m_range = range;
    // Keeps start no later than end, as the dialog's marking loop counts upwards: 20/03 to 05/03
    // is stored as 05/03 to 20/03.
    if (m_range && m_range->end < m_range->start)
        std::swap(m_range->start, m_range->end);
    refresh();
}

void DateRangeField::setLimits(const QDate &first, const QDate &last)
{
    m_first = first;
    m_last = last;
}

QString DateRangeField::text() const
{
    return m_range ? dateRangeText(*m_range) : QStringLiteral("Todas las fechas");
}

QDate DateRangeField::today() const
{
    return todayOf(*m_clock, m_today);
}

void DateRangeField::refresh()
{
    m_button->setText(text());
    m_clear->setVisible(m_range.has_value());
}

void DateRangeField::openPicker()
{
    // Read once, so that the default last day and the picker's today agree even if midnight passes
    // in between.
    const QDate now = today();
    DateRangePickerSpec spec;
    spec.initial = m_range;
    // These defaults stand in for limits that hold no value: from 1 January 2020 to the end of
    // next year, so a today in 2025 allows days up to 31/12/2026.
    spec.first = m_first.value_or(QDate(2020, 1, 1));
    spec.last = m_last.value_or(QDate(now.year() + 1, 12, 31));
    launchGuarded(
        this, DateRangePickerDialog::pick(this, spec, now), [this](Outcome<std::optional<DateRange>> outcome) {
            // Dismissing the picker is not the same as clearing: the old range stays, and just the
            // clear button removes it here.
            if (!outcome.ok() || !outcome.get())
                return;
            m_range = *outcome.get();
            refresh();
            emit rangeChanged(m_range);
        });
}

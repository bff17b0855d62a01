// Picking dates: a dialog for one day and one for a range, and the two form
// fields built on them (a button showing the date, or the range with its
// clear button). "Today" comes from a Clock, taken on the machine's zone or
// in Honduras time as the caller says; dates are shown day/month/year.
#pragma once

#include "core/clock.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QCalendarWidget;
class QLabel;
class QPushButton;
class QToolButton;

enum class TodayIn { Local, Honduras };

struct DateRange {
    QDate start;
    QDate end; // never before start
    bool operator==(const DateRange &) const = default;
};

// "dd/MM/yyyy"; "-" for an invalid date.
QString dateText(const QDate &date);
// "dd/MM/yyyy - dd/MM/yyyy".
QString dateRangeText(const DateRange &range);

struct DatePickerSpec {
    QString title = QStringLiteral("Seleccionar fecha");
    std::optional<QDate> initial; // none: today
    QDate first { 2000, 1, 1 };
    QDate last { 2100, 1, 1 };
    QString confirmLabel = QStringLiteral("Aceptar");
    QString cancelLabel = QStringLiteral("Cancelar");
};

struct DateRangePickerSpec {
    QString helpText = QStringLiteral("Rango de fechas");
    std::optional<DateRange> initial; // none: nothing chosen, the calendar on today
    QDate first { 2020, 1, 1 };
    QDate last { 2100, 1, 1 };
    QString confirmLabel = QStringLiteral("Aplicar");
    QString cancelLabel = QStringLiteral("Cancelar");
};

// One day: a calendar limited to [first, last], opened on the initial day
// (today when none; brought inside the limits).
class DatePickerDialog : public QDialog {
    Q_OBJECT
public:
    DatePickerDialog(const DatePickerSpec &spec, QDate today, QWidget *parent);
    static QCoro::Task<std::optional<QDate>> pick(QWidget *parent, DatePickerSpec spec, QDate today);

    QCalendarWidget *calendar() const { return m_calendar; }
    QPushButton *confirmButton() const { return m_confirm; }
    void done(int result) override;

private:
    QCalendarWidget *m_calendar = nullptr;
    QPushButton *m_confirm = nullptr;
    std::shared_ptr<std::optional<QDate>> m_answer = std::make_shared<std::optional<QDate>>();
};

// A range: the first day clicked starts it, the second ends it (the earlier
// of the two is the start); a range of one day is confirmed as it stands.
class DateRangePickerDialog : public QDialog {
    Q_OBJECT
public:
    DateRangePickerDialog(const DateRangePickerSpec &spec, QDate today, QWidget *parent);
    static QCoro::Task<std::optional<DateRange>> pick(QWidget *parent, DateRangePickerSpec spec, QDate today);

    QCalendarWidget *calendar() const { return m_calendar; }
    QPushButton *confirmButton() const { return m_confirm; }
    // What a click on the calendar does.
    void clickDay(const QDate &day);
    std::optional<DateRange> chosen() const;
    void done(int result) override;

private:
    void showChoice();

    QCalendarWidget *m_calendar = nullptr;
    QLabel *m_choice = nullptr;
    QPushButton *m_confirm = nullptr;
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    std::shared_ptr<std::optional<DateRange>> m_answer = std::make_shared<std::optional<DateRange>>();
};

// A button with a calendar icon showing the date (or the placeholder text);
// it opens the date picker, and a picked day becomes the date. With
// setClearable, a small cross beside it empties it.
class DateField : public QWidget {
    Q_OBJECT
public:
    explicit DateField(std::shared_ptr<Clock> clock, TodayIn today = TodayIn::Local, QWidget *parent = nullptr);

    std::optional<QDate> date() const { return m_date; }
    void setDate(const std::optional<QDate> &date); // no signal
    void setPlaceholder(const QString &text);
    // Put before the date ("Vence: "); empty by default.
    void setPrefix(const QString &text);
    // How the date is written; "dd/MM/yyyy" by default.
    void setFormat(const QString &format);
    void setLimits(const QDate &first, const QDate &last);
    void setClearable(bool clearable, const QString &tooltip = QStringLiteral("Limpiar fecha"));
    QString text() const;
    QPushButton *button() const { return m_button; }
    QToolButton *clearButton() const { return m_clear; }
    QDate today() const;

    void openPicker();

signals:
    // The user picked a day or cleared the field.
    void dateChanged(std::optional<QDate> date);

private:
    void refresh();

    std::shared_ptr<Clock> m_clock;
    TodayIn m_today;
    std::optional<QDate> m_date;
    QString m_placeholder = QStringLiteral("Seleccionar fecha");
    QString m_prefix;
    QString m_format = QStringLiteral("dd/MM/yyyy");
    QDate m_first { 2000, 1, 1 };
    QDate m_last { 2100, 1, 1 };
    bool m_clearable = false;
    QPushButton *m_button = nullptr;
    QToolButton *m_clear = nullptr;
};

// "Todas las fechas" while no range is set, otherwise the range; a clear
// button ("Limpiar fechas") shows only while a range is set.
class DateRangeField : public QWidget {
    Q_OBJECT
public:
    explicit DateRangeField(std::shared_ptr<Clock> clock, TodayIn today = TodayIn::Local, QWidget *parent = nullptr);

    std::optional<DateRange> range() const { return m_range; }
    void setRange(const std::optional<DateRange> &range); // no signal
    // The picker's limits; by default 1 January 2020 to 31 December of the
    // year after today's.
    void setLimits(const QDate &first, const QDate &last);
    QString text() const;
    QPushButton *button() const { return m_button; }
    QToolButton *clearButton() const { return m_clear; }
    QDate today() const;

    void openPicker();

signals:
    // The user applied a range or cleared it.
    void rangeChanged(std::optional<DateRange> range);

private:
    void refresh();

    std::shared_ptr<Clock> m_clock;
    TodayIn m_today;
    std::optional<DateRange> m_range;
    std::optional<QDate> m_first;
    std::optional<QDate> m_last;
    QPushButton *m_button = nullptr;
    QToolButton *m_clear = nullptr;
};

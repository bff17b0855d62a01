// What every report screen shares, the preview screens and the damaged-stock
// screen alike: the seams a route hands it, the day picker of either end of
// its range (1 January 2000 to today, opened on that end's day), printing a
// document through the print dialog and saving it under its file name.
#pragma once

#include "core/clock.h"
#include "core/preferences.h"
#include "core/print_platform.h"
#include "screens/reportes/report_range_state.h"
#include "ui/date_fields.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QWidget;

struct ReportScreenDeps {
    std::shared_ptr<Preferences> prefs; // the theme colours of the documents
    std::shared_ptr<PrintPlatform> platform; // none: printing and saving do nothing
    std::shared_ptr<Clock> clock = Clock::system(); // "today" and the moment a document is made
    // The day picker; the date dialog by default (tests answer it themselves).
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *parent, DatePickerSpec spec, QDate today)> pickDate;
};

namespace report_frame {

// The picker of the first (`desde`) or last day: titled after its field,
// limited to 1 January 2000 .. today, opened on the day the field shows.
DatePickerSpec pickSpec(const ReportRangeState &range, bool desde, QDate today);

// Asks for a day with the deps' picker (the date dialog when none); none
// when the user cancelled.
QCoro::Task<std::optional<QDate>> askDay(ReportScreenDeps deps, QWidget *parent, DatePickerSpec spec, QDate today);

// Asks for the first (`desde`) or last day of `range` over `owner` and hands
// a confirmed day to `apply`, while `owner` lives; a cancelled pick does
// nothing.
QCoro::Task<void> pickRangeDay(QWidget *owner, const ReportScreenDeps &deps, const ReportRangeState &range, bool desde,
    std::function<void(QDate day)> apply);

// Stores a confirmed pick in the first or last day.
void applyPick(ReportRangeState &range, bool desde, QDate day);

// A filter's drop-down under its caption (the caption its buddy), both in
// one box: the branch and supplier filters of the on-screen reports.
struct LabelledMenu {
    QWidget *box;
    QComboBox *menu;
};
LabelledMenu labelledMenu(const QString &caption, const QString &objectName);

// The print dialog for `pdf`; the platform is held until it is answered.
QCoro::Task<bool> printPdf(std::shared_ptr<PrintPlatform> platform, QByteArray pdf, QString jobName);
// "Compartir" of `bytes` under `fileName`.
QCoro::Task<ShareOutcome> sharePdf(std::shared_ptr<PrintPlatform> platform, QByteArray bytes, QString fileName,
    QString mimeType = QStringLiteral("application/pdf"));

} // namespace report_frame

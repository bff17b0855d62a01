/*
 * Wraps the day picker and the print platform in coroutines for the report screens, and adds small
 * helpers for their range and filters. A pick goes from pickRangeDay through pickSpec and askDay
 * and comes back in the caller's callback; the range is only read on the way. The coroutines take
 * their arguments by value because they can outlive the call that started them. An absent platform
 * becomes a PlainError that surfaces when the task is awaited.
 */
#include "screens/reportes/report_frame.h"

#include "core/guarded_launch.h"
#include "data/app_error.h"
#include "ui/style_roles.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace report_frame {

DatePickerSpec pickSpec(const ReportRangeState &range, bool desde, QDate today)
{
    DatePickerSpec spec;
    spec.title = desde ? QStringLiteral("Fecha inicio") : QStringLiteral("Fecha final");
    spec.initial = desde ? range.desde() : range.hasta();
    spec.first = ReportRangeState::firstPickable();
    spec.last = today;
    return spec;
}

// The copy of `deps` stays in the coroutine, so a custom picker function and what it captured live
// until the answer comes, even if the screen's own deps are gone.
QCoro::Task<std::optional<QDate>> askDay(ReportScreenDeps deps, QWidget *parent, DatePickerSpec spec, QDate today)
{
    // Each call made before its wait: no temporary lives in the awaited expression.
    QCoro::Task<std::optional<QDate>> asked = deps.pickDate ? deps.pickDate(parent, std::move(spec), today)
                                                            : DatePickerDialog::pick(parent, std::move(spec), today);
    co_return co_await std::move(asked);
}

QCoro::Task<void> pickRangeDay(QWidget *owner, const ReportScreenDeps &deps, const ReportRangeState &range, bool desde,
    std::function<void(QDate day)> apply)
{
    // Read once, so that the picker's last day and the `today` beside it agree even around
    // midnight. The clock must be set.
    const QDate today = deps.clock->localToday();
    return launchGuarded(owner, askDay(deps, owner, pickSpec(range, desde, today), today),
        [apply = std::move(apply)](Outcome<std::optional<QDate>> picked) {
            // A failed pick and a cancelled one both stop here: the first is not ok, the second is
            // ok but holds no day.
            if (picked.ok() && picked.get())
                apply(*picked.get());
        });
}

void applyPick(ReportRangeState &range, bool desde, QDate day)
{
    if (desde)
        range.setDesde(day);
    else
        range.setHasta(day);
}

LabelledMenu labelledMenu(const QString &caption, const QString &objectName)
{
    // The box has no parent yet: the caller places it, and its label and menu are then destroyed
    // with it.
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *label = new QLabel(caption);
    style_roles::apply(label, StyleRole::Caption);
    auto *menu = new QComboBox;
    menu->setObjectName(objectName);
    menu->setAccessibleName(caption);
    label->setBuddy(menu);
    layout->addWidget(label);
    layout->addWidget(menu);
    return { box, menu };
}

QCoro::Task<bool> printPdf(std::shared_ptr<PrintPlatform> platform, QByteArray pdf, QString jobName)
{
    if (!platform)
        throw PlainError(QStringLiteral("No hay servicio de impresión"));
    QCoro::Task<bool> dialog = platform->showPrintDialog(std::move(pdf), std::move(jobName), QString());
    co_return co_await std::move(dialog);
}

QCoro::Task<ShareOutcome> sharePdf(
    std::shared_ptr<PrintPlatform> platform, QByteArray bytes, QString fileName, QString mimeType)
{
    if (!platform)
        throw PlainError(QStringLiteral("No hay servicio para guardar archivos"));
    QCoro::Task<ShareOutcome> shared = platform->share(std::move(bytes), std::move(fileName), std::move(mimeType));
    co_return co_await std::move(shared);
}

} // namespace report_frame

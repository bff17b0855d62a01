/*
 * Asks for a format and runs the export apart from the dialog. Either format button closes the
 * dialog and calls exportar() with the Spec; that shows a progress toast, starts the Spec's write
 * and judges its result in a callback: failure, empty list, no path, then success. A written file
 * goes to the opener, and its path is shown instead when there is no opener or opening fails.
 * Messages go to the context widget, because the dialog deletes itself on close.
 */
#include "screens/common/list_export_dialog.h"

#include "core/guarded_launch.h"
#include "core/url_opener.h"
#include "data/api_error.h"
#include "ui/export_path_notice.h"
#include "ui/key_rules.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace list_export {

QCoro::Task<void> exportar(QWidget *context, Spec spec, bool excel)
{
    const QString word = excel ? QStringLiteral("Excel") : QStringLiteral("CSV");
    ToastService::show(context, QStringLiteral("Generando archivo ") + word + QStringLiteral("..."), ToastKind::Plain);
    const QString fileName = spec.fileName(excel);
    // This function is no coroutine, so `spec` does not outlive the call while the write may still
    // be running; the callback therefore holds its own copies of the text and the opener.
    return launchGuarded(context, spec.write(excel, fileName),
        [context, word, empty = spec.emptyText, opener = spec.opener](Outcome<Written> outcome) {
            // A list that could not be had is said, rather than leaving the
            // "Generando" message as the last word.
            if (!outcome.ok())
                return ToastService::show(context,
                    QStringLiteral("Error al exportar: ") + apiErrorMessage(outcome.error(), QString()),
                    ToastKind::Error);
            const Written &done = outcome.get();
            // Tested before the path: an empty list has no path either and would otherwise be told
            // as a failed file.
            if (done.empty)
                return ToastService::show(context, empty, ToastKind::Error);
            if (!done.path || done.path->isEmpty())
                return ToastService::show(context, QStringLiteral("Error al generar ") + word, ToastKind::Error);
            ToastService::show(context, word + QStringLiteral(" descargado en Descargas"), ToastKind::Success);
            // A copy, because `done` refers into this callback's own argument, which is gone by
            // the time a slow opener answers.
            const QString path = *done.path;
            if (!opener)
                return export_notice::showPath(context, path);
            launchGuarded(context, opener->open(QUrl::fromLocalFile(path)), [context, path](Outcome<bool> opened) {
                if (!opened.ok() || !opened.get())
                    export_notice::showPath(context, path);
            });
        });
}

} // namespace list_export

ListExportDialog::ListExportDialog(list_export::Spec spec, QWidget *context)
    : QDialog(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(spec.objectName);
    setWindowTitle(spec.title);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(spec.question, this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancelar = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    // An ActionRole button neither accepts nor rejects the dialog by itself, so both format
    // buttons need their own connections below.
    m_excel = buttons->addButton(QStringLiteral("Excel (.xlsx)"), QDialogButtonBox::ActionRole);
    m_excel->setObjectName(QStringLiteral("exportExcel"));
    m_excel->setIcon(material_icons::themedIcon(QStringLiteral("table_chart")));
    style_roles::apply(m_excel, StyleRole::SuccessButton);
    m_csv = buttons->addButton(QStringLiteral("CSV (.csv)"), QDialogButtonBox::ActionRole);
    m_csv->setObjectName(QStringLiteral("exportCsv"));
    m_csv->setIcon(material_icons::themedIcon(QStringLiteral("description")));
    style_roles::apply(m_csv, StyleRole::PrimaryButton);
    layout->addWidget(buttons);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Two answers of equal rank: Enter presses the focused one, Escape cancels.
    key_rules::setCancel(this, cancelar);
    const auto run = [this, spec, context](bool excel) {
        // With WA_DeleteOnClose this only schedules the deletion, so the captured spec and context
        // can still be read on the next line.
        close();
        list_export::exportar(context, spec, excel);
    };
    connect(m_excel, &QPushButton::clicked, this, [run] { run(true); });
    connect(m_csv, &QPushButton::clicked, this, [run] { run(false); });
}

#include "screens/ingredientes/export_ingredientes_dialog.h"

#include "core/guarded_launch.h"
#include "core/url_opener.h"
#include "data/api_error.h"
#include "screens/ingredientes/ingredientes_state.h"
#include "services/export_service.h"
#include "services/ingredientes_service.h"
#include "ui/export_path_notice.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

struct Exported {
    bool empty = false;
    std::optional<QString> path;
};

const QString title = QStringLiteral("Exportar Ingredientes");

// The whole filtered list in one request, then the file; holds what it needs by value.
QCoro::Task<Exported> writeExport(
    ExportIngredientesDialog::Deps deps, ExportIngredientesDialog::Filtros f, bool excel, QString fileName)
{
    const Json list = co_await deps.service->obtenerIngredientesExport(f.busqueda, f.sucursal, f.tipo);
    if (!list.is_array() || list.empty())
        co_return Exported { true, std::nullopt };
    // One await per statement: a wait inside a conditional expression is not safe with this compiler.
    std::optional<QString> path;
    if (excel)
        path = co_await ExportService::exportIngredientesToExcel(list, fileName, deps.folders);
    else
        path = co_await ExportService::exportIngredientesToCSV(list, fileName, deps.folders);
    co_return Exported { false, std::move(path) };
}

} // namespace

ExportIngredientesDialog::ExportIngredientesDialog(Deps deps, Filtros filtros, QWidget *context)
    : QDialog(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("exportIngredientesDialog"));
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("Los ingredientes se exportarán ordenados por existencias (menor a "
                                           "mayor).\n\n¿Qué formato prefieres?"),
        this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancelar = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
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
    const auto run = [this, deps, filtros, context](bool excel) {
        close();
        exportar(context, deps, filtros, excel);
    };
    connect(m_excel, &QPushButton::clicked, this, [run] { run(true); });
    connect(m_csv, &QPushButton::clicked, this, [run] { run(false); });
}

ExportIngredientesDialog *ExportIngredientesDialog::show(QWidget *context, Deps deps, Filtros filtros)
{
    auto *dialog = new ExportIngredientesDialog(std::move(deps), std::move(filtros), context);
    dialog->open();
    return dialog;
}

QCoro::Task<void> ExportIngredientesDialog::exportar(QWidget *context, Deps deps, Filtros filtros, bool excel)
{
    const QString word = excel ? QStringLiteral("Excel") : QStringLiteral("CSV");
    ToastService::show(context, QStringLiteral("Generando archivo ") + word + QStringLiteral("..."), ToastKind::Plain);
    const QString fileName = ingredientes::exportFileName(deps.today(), excel);
    const std::shared_ptr<UrlOpener> opener = deps.opener;
    return launchGuarded(context, writeExport(std::move(deps), std::move(filtros), excel, fileName),
        [context, word, opener](Outcome<Exported> outcome) {
            // A list that could not be had is said, rather than leaving the
            // "Generando" message as the last word.
            if (!outcome.ok())
                return ToastService::show(context,
                    QStringLiteral("Error al exportar: ") + apiErrorMessage(outcome.error(), QString()),
                    ToastKind::Error);
            const Exported &done = outcome.get();
            if (done.empty)
                return ToastService::show(
                    context, QStringLiteral("No hay ingredientes para exportar"), ToastKind::Error);
            if (!done.path || done.path->isEmpty())
                return ToastService::show(context, QStringLiteral("Error al generar ") + word, ToastKind::Error);
            ToastService::show(context, word + QStringLiteral(" descargado en Descargas"), ToastKind::Success);
            const QString path = *done.path;
            if (!opener)
                return export_notice::showPath(context, title, path);
            launchGuarded(context, opener->open(QUrl::fromLocalFile(path)), [context, path](Outcome<bool> opened) {
                if (!opened.ok() || !opened.get())
                    export_notice::showPath(context, title, path);
            });
        });
}

/*
 * Supplies the ingredient part of the list export: the texts, the file name and the work of
 * fetching the filtered list and writing it as Excel or CSV. ingredientesExport packs these into
 * one Spec, which both the dialog and the direct exportar use, so the two ways in name and write
 * the file alike.
 */
#include "screens/ingredientes/export_ingredientes_dialog.h"

#include "screens/ingredientes/ingredientes_state.h"
#include "services/export_service.h"
#include "services/ingredientes_service.h"

namespace {

// The whole filtered list in one request, then the file; holds what it needs by value.
QCoro::Task<list_export::Written> writeIngredientes(
    ExportIngredientesDialog::Deps deps, ExportIngredientesDialog::Filtros f, bool excel, QString fileName)
{
    const Json list = co_await deps.service->obtenerIngredientesExport(f.busqueda, f.sucursal, f.tipo);
    // true reports that there was nothing to export, and no file is written. An answer that is not
    // an array counts as empty too.
    if (!list.is_array() || list.empty())
        co_return list_export::Written { true, std::nullopt };
    // One await per statement: a wait inside a conditional expression is not safe with this compiler.
    std::optional<QString> path;
    if (excel)
        path = co_await ExportService::exportIngredientesToExcel(list, fileName, deps.folders);
    else
        path = co_await ExportService::exportIngredientesToCSV(list, fileName, deps.folders);
    co_return list_export::Written { false, std::move(path) };
}

list_export::Spec ingredientesExport(ExportIngredientesDialog::Deps deps, ExportIngredientesDialog::Filtros filtros)
{
    list_export::Spec spec;
    spec.objectName = QStringLiteral("exportIngredientesDialog");
    spec.title = QStringLiteral("Exportar Ingredientes");
    spec.question = QStringLiteral("Los ingredientes se exportarán ordenados por existencias (menor a "
                                   "mayor).\n\n¿Qué formato prefieres?");
    spec.emptyText = QStringLiteral("No hay ingredientes para exportar");
    spec.opener = deps.opener;
    // The day is asked for when the name is needed, not when the dialog opens, so a dialog left
    // open past midnight uses the new date.
    spec.fileName = [today = deps.today](bool excel) { return ingredientes::exportFileName(today(), excel); };
    // Holds copies of the dependencies and filters and gives each run its own, because the write
    // goes on after the caller has returned.
    spec.write = [deps, filtros](bool excel, QString fileName) {
        return writeIngredientes(deps, filtros, excel, std::move(fileName));
    };
    return spec;
}

} // namespace

ExportIngredientesDialog::ExportIngredientesDialog(Deps deps, Filtros filtros, QWidget *context)
    : ListExportDialog(ingredientesExport(std::move(deps), std::move(filtros)), context)
{
}

ExportIngredientesDialog *ExportIngredientesDialog::show(QWidget *context, Deps deps, Filtros filtros)
{
    auto *dialog = new ExportIngredientesDialog(std::move(deps), std::move(filtros), context);
    dialog->open();
    return dialog;
}

QCoro::Task<void> ExportIngredientesDialog::exportar(QWidget *context, Deps deps, Filtros filtros, bool excel)
{
    return list_export::exportar(context, ingredientesExport(std::move(deps), std::move(filtros)), excel);
}

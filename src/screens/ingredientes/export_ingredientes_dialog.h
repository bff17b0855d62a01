// The export of the ingredient list (see ListExportDialog): the whole
// filtered list, ordered by stock, to a spreadsheet file.
#pragma once

#include "core/folders.h"
#include "screens/common/list_export_dialog.h"

#include <QDate>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class IngredientesService;
class UrlOpener;

class ExportIngredientesDialog : public ListExportDialog {
    Q_OBJECT
public:
    // What an export needs besides the filters; tests give their own folders,
    // opener and day.
    struct Deps {
        std::shared_ptr<IngredientesService> service;
        std::shared_ptr<UrlOpener> opener;
        Folders folders = Folders::system();
        std::function<QDate()> today = [] { return QDate::currentDate(); };
    };
    // The list's filters as they stand: the search text as typed, the branch
    // and the type ("all" for every one).
    struct Filtros {
        QString busqueda, sucursal, tipo;
    };

    ExportIngredientesDialog(Deps deps, Filtros filtros, QWidget *context);

    // Opens the dialog over the list and returns at once.
    static ExportIngredientesDialog *show(QWidget *context, Deps deps, Filtros filtros);
    // One export in the format, told on `context` while it exists; the
    // returned task ends when it is over (for tests).
    static QCoro::Task<void> exportar(QWidget *context, Deps deps, Filtros filtros, bool excel);
};

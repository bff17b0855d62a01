// The export of the ingredient list: the format asked in a dialog, then the
// whole filtered list in one request, written to a spreadsheet file in the
// downloads folder and handed to the system to open.
#pragma once

#include "core/folders.h"
#include "data/json.h"

#include <QDate>
#include <QDialog>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class IngredientesService;
class QPushButton;
class UrlOpener;

class ExportIngredientesDialog : public QDialog {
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

    QPushButton *excelButton() const { return m_excel; }
    QPushButton *csvButton() const { return m_csv; }

private:
    QPushButton *m_excel;
    QPushButton *m_csv;
};

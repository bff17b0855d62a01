// The product list's footer dialogs: the export of the filtered list to a
// spreadsheet file, and the profit projection over every page of it.
#pragma once

#include "core/folders.h"
#include "data/json.h"
#include "screens/common/list_export_dialog.h"
#include "screens/productos/productos_state.h"

#include <QDate>
#include <QDialog>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class ProductosService;
class QLabel;
class QPushButton;
class UrlOpener;

// What an export needs besides the filters; tests give their own folders,
// opener and day.
struct ExportDeps {
    std::shared_ptr<ProductosService> service;
    std::shared_ptr<UrlOpener> opener;
    Folders folders = Folders::system();
    std::function<QDate()> today = [] { return QDate::currentDate(); };
};

// The export of the product list (see ListExportDialog).
class ExportProductosDialog : public ListExportDialog {
    Q_OBJECT
public:
    ExportProductosDialog(ExportDeps deps, productos::Filtros filtros, QWidget *context);

    // Opens the dialog over the product list and returns at once.
    static ExportProductosDialog *show(QWidget *context, ExportDeps deps, productos::Filtros filtros);
    // One export in the format, told on `context` while it exists; the
    // returned task ends when it is over (for tests).
    static QCoro::Task<void> exportar(QWidget *context, ExportDeps deps, productos::Filtros filtros, bool excel);
};

class GananciaProyeccionDialog : public QDialog {
    Q_OBJECT
public:
    GananciaProyeccionDialog(std::shared_ptr<ProductosService> service, productos::Filtros filtros, QWidget *context);

    // Starts the computation and opens the dialog; ends when it closes.
    static QCoro::Task<void> show(
        QWidget *context, std::shared_ptr<ProductosService> service, productos::Filtros filtros);

    // "loading", "failed" or "done".
    QString shownState() const { return m_state; }
    QLabel *body() const { return m_body; }
    const productos::Proyeccion &result() const { return m_result; }

private:
    void fetch(int page);
    void showResult();

    std::shared_ptr<ProductosService> m_service;
    productos::Filtros m_filtros;
    productos::ProyeccionSuma m_sum;
    productos::Proyeccion m_result;
    QString m_state = QStringLiteral("loading");
    QWidget *m_busy;
    QLabel *m_body;
};

// The print screen of one stored quote ("/cotizaciones/print/:id"): loads
// the quote, shows the letter document's content on screen and hands the PDF
// to the system print dialog. A failed load offers "Reintentar".
#pragma once

#include "data/json.h"
#include "ui/frames/latest_loader.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppBar;
class CotizacionesService;
class LoadStateStack;
class PrintPlatform;
class QAction;
class QTableWidget;
class QVBoxLayout;

class CotizacionPrintScreen : public QWidget {
    Q_OBJECT
public:
    CotizacionPrintScreen(qint64 id, std::shared_ptr<CotizacionesService> service,
        std::shared_ptr<PrintPlatform> platform, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    LoadStateStack *stack() const { return m_stack; }
    // "Imprimir PDF": there only while a quote is held.
    QAction *printAction() const { return m_print; }
    // The on-screen document (none before a quote is held) and its lines table.
    QWidget *sheet() const { return m_sheet; }
    QTableWidget *table() const { return m_table; }
    std::optional<Json> cotizacion() const { return m_cotizacion; }

    QCoro::Task<void> cargar();
    // Builds the PDF of the quote held and opens the print dialog with it;
    // the task ends once the dialog closed or the failure was told.
    QCoro::Task<void> imprimir();

signals:
    void printFinished();

private:
    void mostrar(const Json &cotizacion);

    qint64 m_id;
    std::shared_ptr<CotizacionesService> m_service;
    std::shared_ptr<PrintPlatform> m_platform;
    LatestLoader m_loader;
    std::optional<Json> m_cotizacion;
    bool m_printing = false;
    AppBar *m_bar;
    LoadStateStack *m_stack;
    QWidget *m_sheet = nullptr;
    QTableWidget *m_table = nullptr;
    QAction *m_print;
};

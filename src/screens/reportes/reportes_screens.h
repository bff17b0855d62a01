// The four report screens that preview their document: each is the report
// frame with its title, default range, request, document and file name.
#pragma once

#include "screens/reportes/report_preview_screen.h"

#include <memory>

class ReportesService;

// "Reporte: Detalles de ventas": the last seven days, with the palette button.
class DetallesVentasScreen : public ReportPreviewScreen {
    Q_OBJECT
public:
    DetallesVentasScreen(std::shared_ptr<ReportesService> service, ReportScreenDeps deps, QWidget *parent = nullptr);
};

// "Reporte: Ventas (Facturas)": the month so far.
class VentasFacturasScreen : public ReportPreviewScreen {
    Q_OBJECT
public:
    VentasFacturasScreen(std::shared_ptr<ReportesService> service, ReportScreenDeps deps, QWidget *parent = nullptr);
};

// "Reporte: Compras y Gastos": the month so far.
class ComprasGastosScreen : public ReportPreviewScreen {
    Q_OBJECT
public:
    ComprasGastosScreen(std::shared_ptr<ReportesService> service, ReportScreenDeps deps, QWidget *parent = nullptr);
};

// "Reporte: Ganancias": the last seven days.
class GananciasScreen : public ReportPreviewScreen {
    Q_OBJECT
public:
    GananciasScreen(std::shared_ptr<ReportesService> service, ReportScreenDeps deps, QWidget *parent = nullptr);
};

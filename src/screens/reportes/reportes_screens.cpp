#include "screens/reportes/reportes_screens.h"

#include "documents/compras_gastos_pdf.h"
#include "documents/detalles_ventas_pdf.h"
#include "documents/ganancias_pdf.h"
#include "documents/ventas_facturas_pdf.h"
#include "services/reportes_service.h"

namespace {

using RsRequestMethod = QCoro::Task<Json> (ReportesService::*)(QString, QString);

// The request holds the service, so that it lives as long as the request.
QCoro::Task<Json> rsAsk(std::shared_ptr<ReportesService> service, RsRequestMethod request, QString desde, QString hasta)
{
    QCoro::Task<Json> reply = ((*service).*request)(std::move(desde), std::move(hasta));
    co_return co_await std::move(reply);
}

ReportPreviewSpec::RequestFn rsRequest(std::shared_ptr<ReportesService> service, RsRequestMethod request)
{
    return [service, request](
               QString desde, QString hasta) { return rsAsk(service, request, std::move(desde), std::move(hasta)); };
}

ReportPreviewSpec detallesSpec(std::shared_ptr<ReportesService> service)
{
    ReportPreviewSpec s;
    s.title = QStringLiteral("Reporte: Detalles de ventas");
    s.filePrefix = QStringLiteral("reporte_detalles_ventas_");
    s.start = ReportStart::LastSevenDays;
    s.summaryFilters = true;
    s.paletteButton = true;
    s.request = rsRequest(std::move(service), &ReportesService::obtenerDetallesVentas);
    s.build = [](const Json &reply, const report_pdf::ReportInputs &in, bool classic) {
        return detalles_ventas::buildDetallesVentasPdf(reply, in, classic);
    };
    return s;
}

ReportPreviewSpec facturasSpec(std::shared_ptr<ReportesService> service)
{
    ReportPreviewSpec s;
    s.title = QStringLiteral("Reporte: Ventas (Facturas)");
    s.filePrefix = QStringLiteral("reporte_ventas_facturas_");
    s.start = ReportStart::MonthToDate;
    s.request = rsRequest(std::move(service), &ReportesService::obtenerVentasFacturas);
    s.build = [](const Json &reply, const report_pdf::ReportInputs &in, bool) {
        return ventas_facturas::buildVentasFacturasPdf(reply, in);
    };
    return s;
}

ReportPreviewSpec egresosSpec(std::shared_ptr<ReportesService> service)
{
    ReportPreviewSpec s;
    s.title = QStringLiteral("Reporte: Compras y Gastos");
    s.filePrefix = QStringLiteral("reporte_egresos_");
    s.start = ReportStart::MonthToDate;
    s.request = rsRequest(std::move(service), &ReportesService::obtenerComprasGastos);
    s.build = [](const Json &reply, const report_pdf::ReportInputs &in, bool) {
        return compras_gastos::buildComprasGastosPdf(reply, in);
    };
    return s;
}

ReportPreviewSpec gananciasSpec(std::shared_ptr<ReportesService> service)
{
    ReportPreviewSpec s;
    s.title = QStringLiteral("Reporte: Ganancias");
    s.filePrefix = QStringLiteral("reporte_ganancias_");
    s.start = ReportStart::LastSevenDays;
    s.summaryFilters = true;
    s.request = rsRequest(std::move(service), &ReportesService::obtenerGanancias);
    s.build = [](const Json &reply, const report_pdf::ReportInputs &in, bool) {
        return ganancias::buildGananciasPdf(reply, in);
    };
    return s;
}

} // namespace

DetallesVentasScreen::DetallesVentasScreen(
    std::shared_ptr<ReportesService> service, ReportScreenDeps deps, QWidget *parent)
    : ReportPreviewScreen(detallesSpec(std::move(service)), std::move(deps), parent)
{
}

VentasFacturasScreen::VentasFacturasScreen(
    std::shared_ptr<ReportesService> service, ReportScreenDeps deps, QWidget *parent)
    : ReportPreviewScreen(facturasSpec(std::move(service)), std::move(deps), parent)
{
}

ComprasGastosScreen::ComprasGastosScreen(
    std::shared_ptr<ReportesService> service, ReportScreenDeps deps, QWidget *parent)
    : ReportPreviewScreen(egresosSpec(std::move(service)), std::move(deps), parent)
{
}

GananciasScreen::GananciasScreen(std::shared_ptr<ReportesService> service, ReportScreenDeps deps, QWidget *parent)
    : ReportPreviewScreen(gananciasSpec(std::move(service)), std::move(deps), parent)
{
}

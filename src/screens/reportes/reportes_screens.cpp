/*
 * Turns a report kind into the ReportPreviewSpec its screen hands to ReportPreviewScreen. A
 * constructor names its RsKind, rsReport() gives the values that differ, and rsSpec() joins them
 * with the shared service into the request and build functions. The frame later calls these with
 * the range and the reply.
 */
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
    // Both arguments are taken by value, so the coroutine keeps its own share of the service while
    // it waits for the reply.
    QCoro::Task<Json> reply = ((*service).*request)(std::move(desde), std::move(hasta));
    co_return co_await std::move(reply);
}

// What tells one report screen from another: the rest is the frame's.
struct RsReport {
    // rsReport() fills these by position, so a new field belongs at the end with a default, or
    // each initialiser there must change with it.
    QString title;
    QString filePrefix;
    ReportStart start;
    RsRequestMethod request;
    ReportPreviewSpec::BuildFn build;
    bool summaryFilters = false;
    bool paletteButton = false;
};

ReportPreviewSpec rsSpec(std::shared_ptr<ReportesService> service, RsReport report)
{
    ReportPreviewSpec s;
    s.title = std::move(report.title);
    s.filePrefix = std::move(report.filePrefix);
    s.start = report.start;
    s.summaryFilters = report.summaryFilters;
    s.paletteButton = report.paletteButton;
    // A plain lambda, not a coroutine: the service is passed on as an argument, so a request under
    // way does not depend on this closure. It is copied and not moved because the function can be
    // called again for every refresh.
    s.request = [service, request = report.request](QString desde, QString hasta) {
        return rsAsk(service, request, std::move(desde), std::move(hasta));
    };
    s.build = std::move(report.build);
    return s;
}

// A document that is drawn in one palette only.
template<QByteArray (*build)(const Json &, const report_pdf::ReportInputs &)>
QByteArray rsOnePalette(const Json &reply, const report_pdf::ReportInputs &in, bool)
{
    // The palette flag is dropped here, which lets a two-argument builder fit the three-argument
    // BuildFn.
    return build(reply, in);
}

// The four reports, as their screens differ.
enum class RsKind { DetallesVentas, VentasFacturas, ComprasGastos, Ganancias };

RsReport rsReport(RsKind kind)
{
    switch (kind) {
    case RsKind::DetallesVentas:
        // This builder takes the palette flag itself, so it needs no rsOnePalette wrapper.
        return { QStringLiteral("Reporte: Detalles de ventas"), QStringLiteral("reporte_detalles_ventas_"),
            ReportStart::LastSevenDays, &ReportesService::obtenerDetallesVentas,
            &detalles_ventas::buildDetallesVentasPdf, /*summaryFilters*/ true, /*paletteButton*/ true };
    case RsKind::VentasFacturas:
        // The two flags are left out and stay false: no summary filters and no palette button.
        return { QStringLiteral("Reporte: Ventas (Facturas)"), QStringLiteral("reporte_ventas_facturas_"),
            ReportStart::MonthToDate, &ReportesService::obtenerVentasFacturas,
            &rsOnePalette<&ventas_facturas::buildVentasFacturasPdf> };
    case RsKind::ComprasGastos:
        return { QStringLiteral("Reporte: Compras y Gastos"), QStringLiteral("reporte_egresos_"),
            ReportStart::MonthToDate, &ReportesService::obtenerComprasGastos,
            &rsOnePalette<&compras_gastos::buildComprasGastosPdf> };
    case RsKind::Ganancias:
        return { QStringLiteral("Reporte: Ganancias"), QStringLiteral("reporte_ganancias_"), ReportStart::LastSevenDays,
            &ReportesService::obtenerGanancias, &rsOnePalette<&ganancias::buildGananciasPdf>, /*summaryFilters*/ true };
    }
    // Reached only if a kind has no case above; a new RsKind needs one.
    Q_UNREACHABLE();
    return {};
}

ReportPreviewSpec rsSpec(std::shared_ptr<ReportesService> service, RsKind kind)
{
    return rsSpec(std::move(service), rsReport(kind));
}

} // namespace

DetallesVentasScreen::DetallesVentasScreen(std::shared_ptr<ReportesService> s, ReportScreenDeps deps, QWidget *parent)
    : ReportPreviewScreen(rsSpec(std::move(s), RsKind::DetallesVentas), std::move(deps), parent)
{
}

VentasFacturasScreen::VentasFacturasScreen(std::shared_ptr<ReportesService> s, ReportScreenDeps deps, QWidget *parent)
    : ReportPreviewScreen(rsSpec(std::move(s), RsKind::VentasFacturas), std::move(deps), parent)
{
}

ComprasGastosScreen::ComprasGastosScreen(std::shared_ptr<ReportesService> s, ReportScreenDeps deps, QWidget *parent)
    : ReportPreviewScreen(rsSpec(std::move(s), RsKind::ComprasGastos), std::move(deps), parent)
{
}

GananciasScreen::GananciasScreen(std::shared_ptr<ReportesService> s, ReportScreenDeps deps, QWidget *parent)
    : ReportPreviewScreen(rsSpec(std::move(s), RsKind::Ganancias), std::move(deps), parent)
{
}

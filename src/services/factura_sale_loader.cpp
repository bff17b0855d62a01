/*
 * Asks the service for one sale's invoice reply and copies its sale and company maps into a
 * FacturaSale; the source built here does so again at every call.
 */
#include "services/factura_sale_loader.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "services/ventas_service.h"

QCoro::Task<FacturaSale> loadFacturaSale(std::shared_ptr<VentasService> ventas, qint64 ventaId)
{
    // A source made over a null service fails here, when called, not when it is built.
    if (!ventas)
        throw PlainError(QStringLiteral("No hay servicio de ventas"));
    const Json reply = co_await ventas->obtenerFactura(ventaId);
    const Json &venta = valueAt(reply, "venta");
    if (!venta.is_object())
        throw PlainError(QStringLiteral("La respuesta no trae la venta"));
    FacturaSale sale;
    sale.venta = venta;
    const Json &empresa = valueAt(reply, "empresa");
    if (empresa.is_object())
        sale.empresa = empresa;
    co_return sale;
}

FacturaSaleSource facturaSaleSource(std::shared_ptr<VentasService> ventas)
{
    return [ventas = std::move(ventas)](qint64 ventaId) { return loadFacturaSale(ventas, ventaId); };
}

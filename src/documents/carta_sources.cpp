#include "documents/carta_sources.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "services/ventas_service.h"

QCoro::Task<CartaSale> loadCartaSale(qint64 ventaId, CartaPdfSources sources)
{
    if (!sources.ventas)
        throw PlainError(QStringLiteral("No hay servicio de ventas"));
    const Json reply = co_await sources.ventas->obtenerFactura(ventaId);
    const Json &venta = valueAt(reply, "venta");
    if (!venta.is_object())
        throw PlainError(QStringLiteral("La respuesta no trae la venta"));
    CartaSale sale;
    sale.venta = venta;
    const Json &empresa = valueAt(reply, "empresa");
    if (empresa.is_object())
        sale.empresa = empresa;
    co_return sale;
}

QCoro::Task<std::optional<QImage>> loadCartaLogo(CartaPdfSources sources, Json empresa)
{
    std::optional<QImage> logo;
    if (!sources.loadLogo)
        co_return logo;
    try {
        logo = co_await sources.loadLogo(std::move(empresa));
    } catch (...) {
        logo.reset(); // a logo that cannot be had is left out
    }
    co_return logo;
}

/*
 * Fetches a sale and its company logo through callables supplied by the caller; a missing sale
 * source is an error, a missing logo loader just means no logo.
 */
#include "documents/carta_sources.h"

#include "data/app_error.h"

// The sources are taken by value so that the coroutine's frame owns the callable while it is
// suspended.
QCoro::Task<CartaSale> loadCartaSale(qint64 ventaId, CartaPdfSources sources)
{
    if (!sources.sale)
        throw PlainError(QStringLiteral("No hay servicio de ventas"));
    CartaSale sale = co_await sources.sale(ventaId);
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

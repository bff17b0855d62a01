/*
 * Sets up the general stock ledger screen for a product: a Config of callbacks tells it how to
 * fetch the movements, read the reply and adjust the stock. The screen class adds no behaviour of
 * its own.
 */
#include "screens/productos/movimientos_producto_screen.h"

#include "core/auth_service.h"
#include "data/json_cast.h"
#include "screens/productos/movimientos_producto_state.h"
#include "screens/productos/product_stock_adjust_dialog.h"
#include "services/productos_service.h"

using namespace movimientos_producto;

namespace {

QCoro::Task<Json> fetchLedger(std::shared_ptr<ProductosService> service, qint64 id)
{
    co_return co_await service->obtenerMovimientosInventario(id);
}

// Moves the parts of the parsed reply into the ledger type of the base screen, so the parser need
// not know that type.
StockLedgerScreen::Ledger readLedger(const Json &reply)
{
    Ledger read = movimientos_producto::read(reply);
    StockLedgerScreen::Ledger ledger;
    ledger.record = std::move(read.producto);
    ledger.resumen = std::move(read.resumen);
    ledger.rows = std::move(read.rows);
    ledger.stocks = std::move(read.stocks);
    return ledger;
}

// Without a session or the permission, c.adjust stays unset. The session is consulted just once,
// here, and no callback keeps the pointer.
StockLedgerScreen::Config configOf(std::shared_ptr<ProductosService> service, AuthService *session, qint64 id)
{
    StockLedgerScreen::Config c = StockLedgerScreen::namedFor(QStringLiteral("producto"));
    c.movilText = QStringLiteral("Móvil");
    c.fetch = [service, id] { return fetchLedger(service, id); };
    c.read = readLedger;
    c.facts = facts;
    c.prepare = prepared;
    // An adjustment changes stock and prices: it takes the right that guards editing a product.
    if (!session || !session->hasPermission(QStringLiteral("productos.editar")))
        return c;
    c.adjust = [service, id](QWidget *self, const QString &nombre, const StockLedgerScreen::Ledger &ledger,
                   std::function<void()> reload) {
        // A ledger without a product record yields an empty object, so the price lookups below
        // find no keys instead of reading an empty optional.
        const Json producto = ledger.record.value_or(Json::object());
        ProductStockAdjustDialog::Prices prices { numValue(valueAt(producto, "precio_compra")),
            numValue(valueAt(producto, "precio")), numValue(valueAt(producto, "precio_mayorista")) };
        ProductStockAdjustDialog::show(self, std::move(reload), prices, id, nombre, service, ledger.stocks);
    };
    return c;
}

} // namespace

// The configuration must be complete before the base is constructed, so it is built inside the
// initializer.
MovimientosProductoScreen::MovimientosProductoScreen(
    std::shared_ptr<ProductosService> service, AuthService *session, qint64 id, Navigator nav, QWidget *parent)
    : StockLedgerScreen(configOf(std::move(service), session, id), id, std::move(nav), parent)
{
}

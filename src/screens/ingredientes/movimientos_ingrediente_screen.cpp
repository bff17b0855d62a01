/*
 * Configures the shared ledger page for one ingredient; the screen class itself only passes the
 * configuration on. configOf binds the service and the id into the functions given to the base
 * class: one starts the request, one reads the reply into a ledger, and one hands that ledger's
 * stocks to the adjustment dialog along with the reload callback.
 */
#include "screens/ingredientes/movimientos_ingrediente_screen.h"

#include "data/json_cast.h"
#include "screens/common/stock_ledger.h"
#include "screens/ingredientes/ingredient_stock_adjust_dialog.h"
#include "services/ingredientes_service.h"

namespace {

// Both arguments are taken by value, so the coroutine's own frame keeps the service alive while
// the request is pending, even if the lambda that started it is gone.
QCoro::Task<Json> fetchLedger(std::shared_ptr<IngredientesService> service, qint64 id)
{
    co_return co_await service->obtenerMovimientosIngrediente(id);
}

QStringList factsOf(const std::optional<Json> &ingrediente, const Json &resumen)
{
    // A missing record becomes an empty object, so the lookups below need no separate case. Type
    // and unit are left out when their text is empty, while the stock and movement facts are added
    // regardless.
    const Json record = ingrediente.value_or(Json::object());
    QStringList parts;
    const QString tipo = readString(valueAt(record, "tipo"));
    if (!tipo.isEmpty())
        parts << QStringLiteral("Tipo: ") + tipo;
    const QString unidad = readString(valueAt(record, "unidad"));
    if (!unidad.isEmpty())
        parts << QStringLiteral("Unidad: ") + unidad;
    parts << QStringLiteral("Stock total: ") + stock_ledger::qty(valueAt(record, "existencias_total"));
    parts << stock_ledger::movimientosFact(resumen);
    return parts;
}

StockLedgerScreen::Config configOf(std::shared_ptr<IngredientesService> service, qint64 id)
{
    StockLedgerScreen::Config c = StockLedgerScreen::namedFor(QStringLiteral("ingrediente"));
    c.fetch = [service, id] { return fetchLedger(service, id); };
    // The reply: "ingrediente" (its branch stock under "sucursales"), "resumen", "data".
    c.read = [](const Json &reply) { return stock_ledger::read(reply, "ingrediente", "sucursales", true); };
    c.facts = factsOf;
    c.prepare = stock_ledger::walk;
    c.adjust = [service, id](QWidget *self, const QString &nombre, const StockLedgerScreen::Ledger &ledger,
                   std::function<void()> reload) {
        IngredientStockAdjustDialog::show(self, id, nombre, std::move(reload), service, ledger.stocks);
    };
    return c;
}

} // namespace

MovimientosIngredienteScreen::MovimientosIngredienteScreen(
    std::shared_ptr<IngredientesService> service, qint64 id, Navigator nav, QWidget *parent)
    : StockLedgerScreen(configOf(std::move(service), id), id, std::move(nav), parent)
{
}

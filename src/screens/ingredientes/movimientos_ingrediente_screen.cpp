#include "screens/ingredientes/movimientos_ingrediente_screen.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "screens/common/stock_ledger.h"
#include "screens/ingredientes/ingredient_stock_adjust_dialog.h"
#include "services/ingredientes_service.h"

namespace {

QCoro::Task<Json> fetchLedger(std::shared_ptr<IngredientesService> service, qint64 id)
{
    co_return co_await service->obtenerMovimientosIngrediente(id);
}

void check(bool ok)
{
    if (!ok)
        throw PlainError(QStringLiteral("Respuesta invalida del servidor"));
}

// The reply: "ingrediente" (its branch stock under "sucursales"), "resumen", "data".
StockLedgerScreen::Ledger readLedger(const Json &reply)
{
    const Json &ingrediente = valueAt(reply, "ingrediente");
    const Json &resumen = valueAt(reply, "resumen");
    const Json &data = valueAt(reply, "data");
    check(ingrediente.is_null() || ingrediente.is_object());
    check(resumen.is_null() || resumen.is_object());
    check(data.is_null() || data.is_array());
    if (data.is_array()) {
        for (const Json &row : data)
            check(row.is_object());
    }
    const Json &stocks = valueAt(ingrediente, "sucursales");
    check(stocks.is_null() || stocks.is_array());
    StockLedgerScreen::Ledger ledger;
    if (ingrediente.is_object())
        ledger.record = ingrediente;
    if (resumen.is_object())
        ledger.resumen = resumen;
    if (data.is_array())
        ledger.rows = data;
    if (stocks.is_array())
        ledger.stocks = stocks;
    return ledger;
}

QStringList factsOf(const std::optional<Json> &ingrediente, const Json &resumen)
{
    const Json record = ingrediente.value_or(Json::object());
    QStringList parts;
    const QString tipo = readString(valueAt(record, "tipo"));
    if (!tipo.isEmpty())
        parts << QStringLiteral("Tipo: ") + tipo;
    const QString unidad = readString(valueAt(record, "unidad"));
    if (!unidad.isEmpty())
        parts << QStringLiteral("Unidad: ") + unidad;
    parts << QStringLiteral("Stock total: ") + stock_ledger::qty(valueAt(record, "existencias_total"));
    const Json &total = valueAt(resumen, "total_movimientos");
    parts << QStringLiteral("Movimientos: ") + (total.is_null() ? QStringLiteral("0") : readString(total));
    return parts;
}

StockLedgerScreen::Config configOf(std::shared_ptr<IngredientesService> service, qint64 id)
{
    StockLedgerScreen::Config c;
    c.objectName = QStringLiteral("movimientosIngrediente");
    c.title = QStringLiteral("Movimientos del ingrediente");
    c.emptyText = QStringLiteral("Sin movimientos para este ingrediente");
    c.unnamed = QStringLiteral("Ingrediente #");
    c.backPath = QStringLiteral("/ingredientes");
    c.fetch = [service, id] { return fetchLedger(service, id); };
    c.read = readLedger;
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

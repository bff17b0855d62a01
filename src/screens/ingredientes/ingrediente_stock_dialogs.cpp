/*
 * Turns one ingredient row into the specification that drives a stock dialog, one for production
 * and one for transfer. The row is read once into a plain struct, and the callbacks in the
 * specification hold copies of it, so figures, checks and requests work from the same values for
 * as long as the dialog lives. The dialog classes add only a constructor that passes the
 * specification to their base and a show coroutine that opens the dialog and waits for it.
 */
#include "screens/ingredientes/ingrediente_stock_dialogs.h"

#include "data/formatters.h"
#include "data/json_cast.h"
#include "screens/ingredientes/ingredientes_state.h"
#include "services/ingredientes_service.h"
#include "ui/dialog_wait.h"
#include "ui/style_roles.h"

using namespace ingredientes;

namespace {

// A free coroutine taking its arguments by value: they are copied into its frame and outlive the
// await, whereas the captures of a coroutine lambda would go away with the lambda object.
QCoro::Task<void> sendProduce(std::shared_ptr<IngredientesService> service, qint64 id, qint64 sucursal, double lotes)
{
    co_await service->producir(id, sucursal, lotes);
}

QCoro::Task<void> sendTransfer(std::shared_ptr<IngredientesService> service, qint64 id, qint64 origen, qint64 destino,
    double cantidad, std::optional<QDate> fecha)
{
    std::optional<QDateTime> when;
    if (fecha)
        when = QDateTime(*fecha, QTime(0, 0));
    co_await service->transferir(id, origen, destino, cantidad, when);
}

} // namespace

// --- production ---------------------------------------------------------------------

namespace {

StockProduceSpec ingredientProduction(const Json &row, std::shared_ptr<IngredientesService> service)
{
    const Produccion p = produccionOf(row);
    // A lot quantity of zero or less counts as not configured: the line then reads "No
    // configurada" and the warning below it is shown.
    const bool conLote = p.cantidadLote > 0;
    // Both figures go through this one function, so the total and the new stock cannot disagree.
    const auto total = [p](double lotes) { return totalProduccion(p.cantidadLote, lotes); };
    StockProduceSpec spec;
    spec.objectName = QStringLiteral("produceIngredientDialog");
    spec.title = QStringLiteral("Producir (por lote)");
    spec.lines = {
        { .text = QStringLiteral("Ingrediente: ") + p.nombre },
        { .text = QStringLiteral("Stock actual: ") + withUnit(Formatters::formatQty(p.existencias), p.unidad) },
        { .text = QStringLiteral("Cantidad por lote: ")
                + withUnit(
                    conLote ? Formatters::formatQty(p.cantidadLote) : QStringLiteral("No configurada"), p.unidad),
            .objectName = QStringLiteral("cantidadLote"),
            .role = StyleRole::Strong },
        { .text = QStringLiteral("Configura la cantidad por lote en Crear/Editar Ingrediente."),
            .role = StyleRole::Warning,
            .wrap = true,
            .shown = !conLote },
    };
    spec.fieldLabel = QStringLiteral("Lotes a producir");
    spec.fieldName = QStringLiteral("lotes");
    spec.hint = QStringLiteral("Ej: 1");
    spec.toastsOnOpener = true;
    spec.figures = {
        { QStringLiteral("total"), StyleRole::Strong,
            [p, total](double lotes) {
                return QStringLiteral("Total a producir: ") + withUnit(Formatters::formatQty(total(lotes)), p.unidad);
            } },
        { QStringLiteral("nuevoStock"), std::nullopt,
            [p, total](double lotes) {
                // A preview built on the stock in the row the dialog was opened with; nothing is
                // fetched again while the user types.
                return QStringLiteral("Nuevo stock: ")
                    + withUnit(Formatters::formatQty(p.existencias + total(lotes)), p.unidad);
            } },
    };
    spec.words = produceWords;
    spec.parse = [](const QString &typed) { return parseNum(typed); };
    spec.problem = [p](double lotes) { return produccionProblem(p, lotes); };
    // Capturing the shared pointer keeps the service alive as long as the specification holds this
    // callback.
    spec.send = [service, p](double lotes) { return sendProduce(service, p.ingredienteId, p.sucursalId, lotes); };
    spec.done = [p](double lotes) { return produccionDone(p, lotes); };
    return spec;
}

} // namespace

// The row itself is not kept: ingredientProduction takes what it needs from it before the base is
// constructed.
ProduceIngredientDialog::ProduceIngredientDialog(
    Json row, std::shared_ptr<IngredientesService> service, std::function<void()> onDone, QWidget *parent)
    : StockProduceDialog(ingredientProduction(row, std::move(service)), std::move(onDone), parent)
{
}

QCoro::Task<void> ProduceIngredientDialog::show(
    QWidget *context, std::function<void()> onDone, Json row, std::shared_ptr<IngredientesService> service)
{
    co_await openAndWait(new ProduceIngredientDialog(std::move(row), std::move(service), std::move(onDone), context));
}

// --- transfer ---------------------------------------------------------------------------

namespace {

StockTransferSpec ingredientTransfer(const Json &row, std::shared_ptr<IngredientesService> service)
{
    const Transferencia t = transferenciaOf(row);
    StockTransferSpec spec;
    spec.objectName = QStringLiteral("transferIngredientDialog");
    spec.title = QStringLiteral("Transferir ingrediente");
    spec.itemLine = QStringLiteral("Ingrediente: ") + t.nombre;
    spec.availableText = Formatters::formatQty(t.disponible);
    // The origin comes from the row, so only the destination is left to choose.
    spec.origen = t.origenId;
    spec.toastsOnOpener = true;
    spec.words = transferWords;
    spec.parse = [](const QString &typed) { return parseCantidad(typed); };
    // The check takes optionals because it must also answer while no destination is chosen or the
    // quantity cannot be read; the send callback below takes plain values.
    spec.problem = [t](std::optional<qint64> destino, std::optional<double> cantidad) {
        return transferProblem(t, destino, cantidad);
    };
    spec.send = [service, t](qint64 destino, double cantidad, std::optional<QDate> fecha) {
        return sendTransfer(service, t.ingredienteId, t.origenId, destino, cantidad, fecha);
    };
    spec.failure = [](const std::exception_ptr &failure) {
        return stockWriteFailure(failure, QStringLiteral("Error en transferencia"), transferWords);
    };
    // Captures just the available quantity under its own name, since the closing message needs
    // nothing else of the transfer.
    spec.done = [disponible = t.disponible](double cantidad) { return transferDone(disponible, cantidad); };
    return spec;
}

} // namespace

TransferIngredientDialog::TransferIngredientDialog(Json row, std::shared_ptr<IngredientesService> service,
    const Json &branches, std::function<void()> onDone, QWidget *parent)
    : StockTransferDialog(ingredientTransfer(row, std::move(service)), branches, std::move(onDone), parent)
{
}

QCoro::Task<void> TransferIngredientDialog::show(QWidget *context, std::function<void()> onDone, Json row,
    std::shared_ptr<IngredientesService> service, Json branches)
{
    // The branches are passed by reference to this coroutine's own copy, which stays in its frame
    // until the wait is over; the other arguments are moved into the dialog.
    co_await openAndWait(
        new TransferIngredientDialog(std::move(row), std::move(service), branches, std::move(onDone), context));
}

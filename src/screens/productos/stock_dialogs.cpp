/*
 * Turns a product record into the spec a shared stock dialog runs on, for moving stock to another
 * branch and for recording production. Each static show first turns away records the dialog cannot
 * serve, with an error toast, then waits on the dialog. The spec builders read the record once,
 * and their callbacks keep those values, so the estimate, the checks and the request rest on the
 * stock, id and branch read at opening. Both dialogs end in a coroutine that calls
 * ProductosService.
 */
#include "screens/productos/stock_dialogs.h"

#include "data/formatters.h"
#include "data/json_cast.h"
#include "screens/productos/productos_state.h"
#include "services/productos_service.h"
#include "ui/dialog_wait.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

namespace {

// The service is taken by value, so the coroutine's own copy of the pointer keeps it alive until
// the reply arrives, even if the dialog's spec is gone by then.
QCoro::Task<void> sendTransfer(std::shared_ptr<ProductosService> service, qint64 id, qint64 origen, qint64 destino,
    double cantidad, std::optional<QDate> fecha)
{
    co_await service->transferirStock(id, origen, destino, cantidad, fecha);
}

QCoro::Task<void> sendProduce(std::shared_ptr<ProductosService> service, qint64 id, qint64 sucursal, double cantidad)
{
    co_await service->producirProducto(id, sucursal, cantidad);
}

// What both dialogs read of a product row: its id, its branch and its stock
// there, and the line that names it.
struct EnSucursal {
    qint64 id = 0;
    qint64 sucursal = 0;
    double stock = 0;
    QString linea;
};

// An unreadable id, branch or stock becomes 0 instead of raising. A 0 id or branch is refused
// later, before anything is sent, while a 0 stock simply stands as nothing available.
EnSucursal enSucursal(const Json &product)
{
    return { productos::idOf(product), readInt(valueAt(product, "sucursal_id")).value_or(0),
        productos::existencias(product), QStringLiteral("Producto: ") + readString(valueAt(product, "nombre")) };
}

} // namespace

// --- transfer -----------------------------------------------------------------

namespace {

// The callbacks hold copies of the record's values and of the service pointer, never a reference
// to `product`, because they run long after this function has returned.
StockTransferSpec productTransfer(const Json &product, std::shared_ptr<ProductosService> service)
{
    const EnSucursal p = enSucursal(product);
    StockTransferSpec spec;
    spec.objectName = QStringLiteral("transferStockDialog");
    spec.title = QStringLiteral("Transferir stock");
    spec.itemLine = p.linea;
    spec.availableText = productos::qtyText(p.stock);
    spec.origen = p.sucursal;
    spec.digitsOnly = true;
    spec.role = QDialogButtonBox::AcceptRole;
    spec.words = productos::transferWords;
    spec.parse = [](const QString &typed) { return productos::parseQuantity(typed); };
    // What the user can correct is told first: destination and quantity are checked against the
    // stock read at opening, and only when they pass is the record itself looked at. An id or
    // branch of 0, as enSucursal gives for an unreadable one, stops the transfer here.
    spec.problem = [p](std::optional<qint64> destino, std::optional<double> cantidad) {
        if (auto problem = productos::transferProblem(destino, cantidad, p.stock))
            return problem;
        // A record without a readable product or branch id is not sent.
        if (p.id <= 0 || p.sucursal <= 0)
            return std::optional(QStringLiteral("Producto o sucursal inválidos."));
        return std::optional<QString>();
    };
    spec.send = [service, p](qint64 destino, double cantidad, std::optional<QDate> fecha) {
        return sendTransfer(service, p.id, p.sucursal, destino, cantidad, fecha);
    };
    // The transfer words serve here as well as in spec.words, so that an unknown outcome is told
    // in the same terms.
    spec.failure = [](const std::exception_ptr &failure) {
        return productos::stockWriteFailure(
            failure, QStringLiteral("Error en transferencia"), productos::transferWords);
    };
    // The toasts need the stock from before the transfer, so it is captured here and not read
    // again after the write.
    spec.done = [stock = p.stock](double cantidad) { return productos::transferDoneToasts(stock, cantidad); };
    return spec;
}

} // namespace

TransferStockDialog::TransferStockDialog(Json product, std::shared_ptr<ProductosService> service, const Json &branches,
    std::function<void()> onSuccess, QWidget *parent)
    : StockTransferDialog(productTransfer(product, std::move(service)), branches, std::move(onSuccess), parent)
{
}

QCoro::Task<void> TransferStockDialog::show(QWidget *context, Json product, std::shared_ptr<ProductosService> service,
    Json branches, std::function<void()> onSuccess)
{
    // The test is for exactly -1: a stock of 0 still opens the dialog, where the quantity check
    // decides. A missing stock reads as 0 and opens it too.
    if (productos::tipoOf(product) == QLatin1String("Servicio") || productos::existencias(product) == -1) {
        ToastService::show(
            context, QStringLiteral("Este producto no requiere transferencia de stock."), ToastKind::Error);
        co_return;
    }
    // `branches` is a parameter of this coroutine and so lives in its frame, which keeps the
    // reference given to the constructor valid while the dialog is open.
    co_await openAndWait(
        new TransferStockDialog(std::move(product), std::move(service), branches, std::move(onSuccess), context));
}

// --- produce --------------------------------------------------------------------

namespace {

// Unlike the transfer, this spec does not check the product id or branch:
// ProduceProductDialog::show refuses those before the dialog is built.
StockProduceSpec productProduction(const Json &product, std::shared_ptr<ProductosService> service)
{
    const EnSucursal p = enSucursal(product);
    StockProduceSpec spec;
    spec.objectName = QStringLiteral("produceProductDialog");
    spec.title = QStringLiteral("Producir producto");
    spec.lines = {
        { .text = p.linea },
        { .text = QStringLiteral("Stock actual: ") + Formatters::formatQty(p.stock) },
        { .text = QStringLiteral("Al producir se descuentan los ingredientes de la receta y se suma stock real del "
                                 "producto en esta sucursal."),
            .role = StyleRole::Caption,
            .wrap = true },
    };
    spec.fieldLabel = QStringLiteral("Cantidad a producir");
    spec.fieldName = QStringLiteral("cantidad");
    spec.hint = QStringLiteral("Ej: 8");
    spec.digitsOnly = true;
    // The estimate adds only a positive quantity. With a stock of 5, typing 8 gives 13, while an
    // empty or unreadable field parses to 0 and leaves 5.
    spec.figures
        = { { QStringLiteral("estimado"), StyleRole::Strong, [stock = p.stock](double qty) {
                 return QStringLiteral("Nuevo stock estimado: ") + Formatters::formatQty(stock + (qty > 0 ? qty : 0));
             } } };
    spec.words = productos::produceWords;
    // Unreadable text is folded into 0, which the check below refuses, so "abc" and "0" get the
    // same message. A comma counts as the decimal point: "2,5" is read as 2.5.
    spec.parse = [](const QString &typed) { return productos::parseQuantity(typed).value_or(0); };
    spec.problem = [](double qty) {
        return qty > 0 ? std::optional<QString>() : std::optional(QStringLiteral("Cantidad inválida (>0)."));
    };
    spec.send = [service, p](double qty) { return sendProduce(service, p.id, p.sucursal, qty); };
    spec.done = [](double qty) {
        return QStringLiteral("Producción registrada (+") + Formatters::formatQty(qty) + QLatin1Char(')');
    };
    return spec;
}

} // namespace

ProduceProductDialog::ProduceProductDialog(
    Json product, std::shared_ptr<ProductosService> service, std::function<void()> onDone, QWidget *parent)
    : StockProduceDialog(productProduction(product, std::move(service)), std::move(onDone), parent)
{
}

QCoro::Task<void> ProduceProductDialog::show(
    QWidget *context, std::function<void()> onDone, Json product, std::shared_ptr<ProductosService> service)
{
    // The limits match enSucursal's fallback of 0, so a missing id or branch is caught here along
    // with a negative one. Nothing is opened and onDone is not called.
    if (productos::idOf(product) < 1 || readInt(valueAt(product, "sucursal_id")).value_or(0) < 1) {
        ToastService::show(context, QStringLiteral("Producto o sucursal inválidos."), ToastKind::Error);
        co_return;
    }
    co_await openAndWait(new ProduceProductDialog(std::move(product), std::move(service), std::move(onDone), context));
}

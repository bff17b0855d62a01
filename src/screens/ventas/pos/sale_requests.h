// What the point of sale sends to store, update and invoice a sale, built
// from a SaleModel without widgets: the save map, its multipart form when
// payment receipts travel with it, the invoice map and the new-sale map;
// how the id of a newly stored sale is read back; the checks that come
// before an invoice, and the words of a write whose outcome is unknown.
#pragma once

#include "core/api_request.h"
#include "data/json.h"
#include "data/write_outcome.h"

#include <QString>

#include <exception>
#include <optional>

class SaleModel;

namespace sale_requests {

struct SaveOptions {
    std::optional<QString> editLockToken;
    bool soloActualizar = false; // the save button, not the invoice road
    bool esApartado = false;
};

// The JSON map of "/ventas/store" and "/ventas/update/<id>".
Json saveMap(const SaleModel &model, const SaveOptions &options);
// The same as a multipart form with every picked receipt attached. A
// receipt path that cannot be read fails with PlainError before anything
// is sent, so a payment never loses its receipt silently.
MultipartForm saveForm(const SaleModel &model, const SaveOptions &options);
// The map of "/ventas/facturar/<id>".
Json invoiceMap(const SaleModel &model, const std::optional<QString> &editLockToken);
// The map the new-sale screen posts to "/ventas/store".
Json newSaleMap(const SaleModel &model);

// The id in a store reply: its "id", else "venta"."id", else "data"."id".
std::optional<qint64> extractVentaId(const Json &reply);
// A payment carries a receipt picked on this computer.
bool hayComprobantes(const SaleModel &model);
QString basename(const QString &path);
QString shortenFilename(const QString &name);
// The receipt name of payment `index` as the payments list shows it.
std::optional<QString> nombreComprobante(const SaleModel &model, int index);

// The checks before the confirmation (empty cart, credit without a
// customer, cash without payments) and after it (payments against the
// amount to collect); none when the sale may go on.
std::optional<QString> checkBeforeConfirm(const SaleModel &model);
std::optional<QString> checkAfterConfirm(const SaleModel &model);

// The HTTP status of a failure that came with an answer.
std::optional<int> failureStatus(const std::exception_ptr &error);

inline const QString carritoVacio = QStringLiteral("El carrito está vacío");
inline const QString clienteRequerido = QStringLiteral("El cliente es requerido para ventas al crédito");
inline const QString pagoRequerido = QStringLiteral("Debe registrar al menos un pago");
inline const QString faltaCubrir = QStringLiteral("Para ventas de contado debe cubrir el 100%. Faltan ");
inline const QString pagosExceden = QStringLiteral("El total de pagos no puede exceder el total a cobrar de la venta");
// A store or an invoice whose outcome is unknown (write_outcome).
inline const write_outcome::Words saveWords { QStringLiteral("la venta pudo haberse guardado"),
    QStringLiteral("la lista de ventas") };
inline const write_outcome::Words invoiceWords { QStringLiteral("la venta pudo haberse facturado"),
    QStringLiteral("la lista de ventas") };
inline const QString saveUnknown = write_outcome::unknownText(saveWords);
// An invoice takes a fiscal number: a sale invoiced once is never stored or invoiced again.
inline QString yaFacturada(bool apartado)
{
    return apartado ? QStringLiteral("Este apartado ya se convirtió en factura: no se envió nada.")
                    : QStringLiteral("Esta venta ya está facturada: no se envió nada.");
}
// The store went through on the invoice road, but its reply named no sale to invoice.
inline QString guardadaSinFacturar(bool apartado)
{
    return apartado ? QStringLiteral("El apartado se guardó, pero no se convirtió en factura porque la respuesta "
                                     "no trajo su número: ábrelo desde la lista de apartados para facturarlo.")
                    : QStringLiteral("La venta se guardó, pero no se facturó porque la respuesta no trajo su "
                                     "número: ábrela desde la lista de ventas para facturarla.");
}
inline const QString invoiceUnknown = write_outcome::unknownText(invoiceWords);

} // namespace sale_requests

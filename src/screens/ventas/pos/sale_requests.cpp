/*
 * Turns the state of a SaleModel into the bodies that the sale requests carry and holds the small
 * decisions around them. The builders read the model without changing it and round the shipping,
 * tip and payment amounts they write. hayComprobantes tells the caller whether the save must go
 * out as a form or can stay JSON, the two checks return a text to show when a sale may not be
 * invoiced, and failureStatus picks the HTTP status out of a caught error. Nothing is kept between
 * calls.
 */
#include "screens/ventas/pos/sale_requests.h"

#include "data/app_error.h"
#include "documents/pos_money.h"
#include "screens/ventas/pos/sale_model.h"

#include <QFile>

namespace sale_requests {

namespace {

    using pos_money::round2;

    // Form fields are text, so an amount gets a fixed two decimals: 12.5 becomes "12.50".
    QString twoDecimals(double value)
    {
        return QString::number(round2(value), 'f', 2);
    }

    // An unset id becomes an explicit null, so its key stays in the map instead of going missing.
    Json idOrNull(const std::optional<qint64> &id)
    {
        return id ? Json(*id) : Json(nullptr);
    }

    QString isoDate(const QDate &date)
    {
        return date.toString(Qt::ISODate);
    }

    // The byte list runs by payment index and may be shorter than the payments, so the upper bound
    // is tested before the entry is read. The lower bound is left to the caller: index must be 0
    // or more.
    bool holdsBytes(const SaleModel &model, int index)
    {
        const auto &bytes = model.comprobantesBytes();
        return index < bytes.size() && bytes[index].has_value() && !bytes[index]->isEmpty();
    }

} // namespace

// The lock token, the update flag, the seller and the due date are left out when unset, while the
// table and the customer are sent as null.
Json saveMap(const SaleModel &model, const SaveOptions &options)
{
    Json map = Json::object();
    if (options.editLockToken)
        map["edit_lock_token"] = options.editLockToken->toStdString();
    if (options.soloActualizar)
        map["solo_actualizar"] = true;
    map["mesa_id"] = idOrNull(model.mesaId());
    map["cliente_id"] = idOrNull(model.clienteId());
    if (model.vendedorId())
        map["vendedor_id"] = *model.vendedorId();
    map["tipo_documento"] = model.tipoDocumento().toStdString();
    map["tipo_registro"] = options.esApartado ? "Apartado" : "Venta";
    map["condicion_pago"] = model.condicionPago().toStdString();
    if (model.fechaVencimiento())
        map["fecha_vencimiento"] = isoDate(*model.fechaVencimiento()).toStdString();
    map["costo_envio"] = round2(model.costoEnvio());
    map["propina"] = round2(model.propina());
    map["items"] = model.requestItems();
    // Starting from an array makes a sale without payments send [] and not null.
    Json pagos = Json::array();
    for (const Pago &pago : model.pagos()) {
        Json p = Json::object();
        p["metodo"] = pago.metodo.toStdString();
        p["monto"] = round2(pago.monto);
        p["monto_entregado"] = round2(pago.montoEntregado);
        // Points are left out when the payment has none; a missing reference or receipt below is
        // sent as null instead.
        if (pago.puntos)
            p["puntos"] = round2(*pago.puntos);
        p["referencia"] = pago.referencia ? Json(pago.referencia->toStdString()) : Json(nullptr);
        p["recibo"] = pago.recibo ? Json(pago.recibo->toStdString()) : Json(nullptr);
        pagos.push_back(std::move(p));
    }
    map["pagos"] = std::move(pagos);
    return map;
}

// Writes the head fields of saveMap as text. A form has no null, so an unset table or customer
// becomes an empty field, and the update flag becomes "1".
MultipartForm saveForm(const SaleModel &model, const SaveOptions &options)
{
    MultipartForm form;
    if (options.editLockToken)
        form.addField(QStringLiteral("edit_lock_token"), *options.editLockToken);
    if (options.soloActualizar)
        form.addField(QStringLiteral("solo_actualizar"), QStringLiteral("1"));
    const auto idText = [](const std::optional<qint64> &id) { return id ? QString::number(*id) : QString(); };
    form.addField(QStringLiteral("mesa_id"), idText(model.mesaId()));
    form.addField(QStringLiteral("cliente_id"), idText(model.clienteId()));
    if (model.vendedorId())
        form.addField(QStringLiteral("vendedor_id"), QString::number(*model.vendedorId()));
    form.addField(QStringLiteral("tipo_documento"), model.tipoDocumento());
    form.addField(
        QStringLiteral("tipo_registro"), options.esApartado ? QStringLiteral("Apartado") : QStringLiteral("Venta"));
    form.addField(QStringLiteral("condicion_pago"), model.condicionPago());
    if (model.fechaVencimiento())
        form.addField(QStringLiteral("fecha_vencimiento"), isoDate(*model.fechaVencimiento()));
    form.addField(QStringLiteral("costo_envio"), twoDecimals(model.costoEnvio()));
    form.addField(QStringLiteral("propina"), twoDecimals(model.propina()));

    // The lines come from the same requestItems call as in saveMap, but here each is unpacked into
    // three indexed fields. Every line must hold those keys with numeric values, because get
    // throws on another type.
    const Json items = model.requestItems();
    for (int i = 0; i < int(items.size()); ++i) {
        const Json &item = items[size_t(i)];
        form.addField(MultipartForm::indexedKey(QStringLiteral("items"), i, QStringLiteral("producto_id")),
            QString::number(item["producto_id"].get<qint64>()));
        form.addField(MultipartForm::indexedKey(QStringLiteral("items"), i, QStringLiteral("cantidad")),
            QString::number(item["cantidad"].get<qint64>()));
        form.addField(MultipartForm::indexedKey(QStringLiteral("items"), i, QStringLiteral("precio")),
            twoDecimals(item["precio"].get<double>()));
    }
    const auto &pagos = model.pagos();
    const auto key = [](int i, const char *field) {
        return MultipartForm::indexedKey(QStringLiteral("pagos"), i, QString::fromLatin1(field));
    };
    for (int i = 0; i < pagos.size(); ++i) {
        const Pago &pago = pagos[i];
        form.addField(key(i, "metodo"), pago.metodo);
        form.addField(key(i, "monto"), twoDecimals(pago.monto));
        if (pago.puntos)
            form.addField(key(i, "puntos"), twoDecimals(*pago.puntos));
        // Sent only when positive, whereas saveMap sends the key even for 0.
        if (pago.montoEntregado > 0)
            form.addField(key(i, "monto_entregado"), twoDecimals(pago.montoEntregado));
        if (pago.referencia)
            form.addField(key(i, "referencia"), *pago.referencia);
    }
    // Files go in a second pass, after the text fields of all payments. Bytes held by the model
    // win over a path, so a payment adds at most one file, and one with neither adds none.
    for (int i = 0; i < pagos.size(); ++i) {
        if (holdsBytes(model, i)) {
            const auto &names = model.comprobantesNombres();
            // Without a usable name the file is called after its payment index, so the first
            // payment gives recibo_0.bin.
            const QString name = i < names.size() && names[i] && !names[i]->isEmpty()
                ? *names[i]
                : QStringLiteral("recibo_%1.bin").arg(i);
            form.addFile(key(i, "recibo"), name, *model.comprobantesBytes()[i]);
        } else if (pagos[i].rutaRecibo && !pagos[i].rutaRecibo->isEmpty()) {
            QFile file(*pagos[i].rutaRecibo);
            // Throwing drops the half-built form. guardarFlow builds it inside a try ahead of its
            // request, so the cashier sees this text.
            if (!file.open(QIODevice::ReadOnly))
                throw PlainError(
                    QStringLiteral("No se pudo leer el comprobante %1.").arg(basename(*pagos[i].rutaRecibo)));
            form.addFile(key(i, "recibo"), basename(*pagos[i].rutaRecibo), file.readAll());
        }
    }
    return form;
}

Json invoiceMap(const SaleModel &model, const std::optional<QString> &editLockToken)
{
    Json map = Json::object();
    if (editLockToken)
        map["edit_lock_token"] = editLockToken->toStdString();
    map["cliente_id"] = idOrNull(model.clienteId());
    map["condicion_pago"] = model.condicionPago().toStdString();
    if (model.fechaVencimiento())
        map["fecha_vencimiento"] = isoDate(*model.fechaVencimiento()).toStdString();
    // Without payments the key is left out, unlike the empty array of saveMap.
    if (!model.pagos().isEmpty()) {
        Json pagos = Json::array();
        for (const Pago &pago : model.pagos()) {
            Json p = Json::object();
            p["metodo"] = pago.metodo.toStdString();
            p["monto"] = round2(pago.monto);
            if (pago.puntos)
                p["puntos"] = round2(*pago.puntos);
            // A reference made of spaces alone counts as missing; a real one loses the spaces
            // around it.
            if (pago.referencia && !pago.referencia->trimmed().isEmpty())
                p["referencia"] = pago.referencia->trimmed().toStdString();
            // Only this method sends monto_entregado here. When none was entered the payment's own
            // amount stands in: monto 50 with montoEntregado 0 sends 50.
            if (pago.metodo == QLatin1String("Efectivo"))
                p["monto_entregado"] = round2(pago.montoEntregado > 0 ? pago.montoEntregado : pago.monto);
            pagos.push_back(std::move(p));
        }
        map["pagos"] = std::move(pagos);
    }
    return map;
}

// Carries no payments, payment condition or lock token, so it stores just the cart and its head
// data.
Json newSaleMap(const SaleModel &model)
{
    Json map = Json::object();
    map["mesa_id"] = idOrNull(model.mesaId());
    map["cliente_id"] = idOrNull(model.clienteId());
    if (model.vendedorId())
        map["vendedor_id"] = *model.vendedorId();
    map["notas"] = nullptr;
    map["tipo_documento"] = model.tipoDocumento().toStdString();
    map["propina"] = round2(model.propina());
    map["items"] = model.requestItems();
    return map;
}

// Looks at paths and at bytes, the two sources saveForm can attach from. A payment whose recibo
// text alone is set does not count.
bool hayComprobantes(const SaleModel &model)
{
    for (const Pago &pago : model.pagos())
        if (pago.rutaRecibo && !pago.rutaRecibo->isEmpty())
            return true;
    for (const auto &bytes : model.comprobantesBytes())
        if (bytes && !bytes->isEmpty())
            return true;
    return false;
}

// Cuts after the last separator of either kind: in C:\a\r.png that is index 4, which leaves r.png.
// A name without separators gives -1 and comes back whole.
QString basename(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.mid(cut + 1);
}

// Shortens a long name but keeps its extension: "comprobante.pdf" has a base of 11 characters and
// becomes "comp" + "...." + ".pdf". A dot at the very start or end is not taken as the start of an
// extension.
QString shortenFilename(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString base = name;
    QString ext;
    if (dot > 0 && dot < name.size() - 1) {
        base = name.left(dot);
        ext = name.mid(dot);
    }
    if (base.size() > 10)
        return base.left(4) + QStringLiteral("....") + ext;
    return base + ext;
}

// Prefers the stored name and falls back to the path. Each list is checked against its own size,
// so an index beyond both gives none.
std::optional<QString> nombreComprobante(const SaleModel &model, int index)
{
    const auto &names = model.comprobantesNombres();
    if (index >= 0 && index < names.size() && names[index] && !names[index]->isEmpty())
        return names[index];
    if (index >= 0 && index < model.pagos().size()) {
        const auto &ruta = model.pagos()[index].rutaRecibo;
        if (ruta && !ruta->isEmpty())
            return basename(*ruta);
    }
    return std::nullopt;
}

// The order of the tests decides which text wins when several apply. A credit sale passes without
// payments.
std::optional<QString> checkBeforeConfirm(const SaleModel &model)
{
    if (model.items().isEmpty())
        return carritoVacio;
    const bool credito = model.condicionPago() == QLatin1String("Credito");
    if (credito && !model.clienteId())
        return clienteRequerido;
    if (!credito && model.pagos().isEmpty())
        return pagoRequerido;
    return std::nullopt;
}

// Credit may be paid in part but not above the total, while cash must reach it and may exceed it.
// With 10000 cents to collect, cash payments of 9550 are refused with the missing 450 in the text.
std::optional<QString> checkAfterConfirm(const SaleModel &model)
{
    // In cents throughout: the amount to collect is after the global
    // discount, which the lines as sent carry inside their prices.
    const qint64 pagado = model.totalPagosCents();
    const qint64 cobro = model.totalCobroCents();
    if (model.condicionPago() == QLatin1String("Credito")) {
        if (pagado > cobro)
            return pagosExceden;
        return std::nullopt;
    }
    if (pagado < cobro)
        return faltaCubrir + pos_money::moneyCents(cobro - pagado);
    return std::nullopt;
}

// Rethrowing is how the type behind an exception_ptr is found, so the pointer must hold an
// exception. One that is not an HttpError gives none, which never equals the 409 the callers look
// for.
std::optional<int> failureStatus(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &e) {
        return e.status();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace sale_requests

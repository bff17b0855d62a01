/*
 * Reads one payment and writes it back, refusing numbers given as text. Method and amount are
 * required, and the other members may be absent. The path of a locally picked receipt is neither
 * read nor written, so it is lost when a payment goes through JSON and back.
 */
#include "models/pago.h"

#include "data/app_error.h"
#include "data/json_cast.h"

namespace {

// Null or absent gives none, which lets each caller choose: fromJson fails for the amount, uses 0
// for the amount handed over and keeps none for the points. A text such as "12.50" fails.
std::optional<double> optionalNumber(const Json &json, const char *key)
{
    const Json &value = valueAt(json, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number())
        throw TypeFailure(
            QStringLiteral("Pago.%1: expected a number, got %2").arg(QString::fromLatin1(key), jsonTypeName(value)));
    return value.get<double>();
}

} // namespace

Pago Pago::fromJson(const Json &json)
{
    if (!json.is_object())
        throw TypeFailure(QStringLiteral("Pago: expected an object, got ") + jsonTypeName(json));
    Pago p;
    const std::optional<QString> metodo = readStrictText(valueAt(json, "metodo"), QStringLiteral("Pago.metodo"));
    // The strict reader returns none for null, so a missing method must be turned into a failure
    // here.
    if (!metodo)
        throw TypeFailure(QStringLiteral("Pago.metodo: expected a string, got null"));
    p.metodo = *metodo;
    const std::optional<double> monto = optionalNumber(json, "monto");
    if (!monto)
        throw TypeFailure(QStringLiteral("Pago.monto: expected a number, got null"));
    p.monto = *monto;
    p.montoEntregado = optionalNumber(json, "monto_entregado").value_or(0.0);
    p.puntos = optionalNumber(json, "puntos");
    p.referencia = readStrictText(valueAt(json, "referencia"), QStringLiteral("Pago.referencia"));
    p.recibo = readStrictText(valueAt(json, "recibo"), QStringLiteral("Pago.recibo"));
    return p;
}

Json Pago::toJson() const
{
    Json out = Json::object();
    out["metodo"] = toStd(metodo);
    out["monto"] = monto;
    out["monto_entregado"] = montoEntregado;
    // Points of 0 are still written; only the absence of a value drops the key.
    if (puntos)
        out["puntos"] = *puntos;
    out["referencia"] = referencia ? Json(toStd(*referencia)) : Json();
    out["recibo"] = recibo ? Json(toStd(*recibo)) : Json();
    return out;
}

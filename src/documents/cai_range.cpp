/*
 * Picks each end of a number range by a preferred key with a second key as fallback, and pads a
 * number's text with zeros on the left.
 */
#include "documents/cai_range.h"

#include "data/json_cast.h"

namespace venta_doc {

std::optional<Json> caiNumeroInicial(const Json &cai)
{
    if (!cai.is_object())
        return std::nullopt;
    return firstPresent(cai, { "numero_inicial", "rango_inicial" });
}

std::optional<Json> caiNumeroFinal(const Json &cai)
{
    if (!cai.is_object())
        return std::nullopt;
    return firstPresent(cai, { "numero_final", "rango_final" });
}

QString pad8(const std::optional<Json> &numero)
{
    const QString text = numero ? readString(*numero) : QString();
    // The width is a minimum, as nothing is truncated: "123" gives "00000123".
    return text.rightJustified(8, QLatin1Char('0'));
}

} // namespace venta_doc

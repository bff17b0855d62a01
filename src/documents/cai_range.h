// The authorised range of invoice numbers of a fiscal authorisation (CAI),
// as the sale documents print it: each end padded with zeros to 8 digits.
#pragma once

#include "data/json.h"

#include <QString>

#include <optional>

namespace venta_doc {

// The first number of the range as received: "numero_inicial", else
// "rango_inicial" (JSON null when neither is present). None when `cai` is
// not an object.
std::optional<Json> caiNumeroInicial(const Json &cai);

// The last number of the range: "numero_final", else "rango_final".
std::optional<Json> caiNumeroFinal(const Json &cai);

// The number's text left-padded with "0" to at least 8 characters; a missing
// number gives eight zeros and a longer one is kept whole.
QString pad8(const std::optional<Json> &numero);

} // namespace venta_doc

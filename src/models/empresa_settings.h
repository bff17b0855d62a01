// The company settings that switch features on and off, read from the
// company record (Empresa::recordFromReply of GET "/empresa", or the company
// object that comes with an invoice) with the tolerance each reader needs.
#pragma once

#include "data/json.h"

#include <QString>

namespace empresa_settings {

// "actividad_economica" trimmed and lower-cased is "restaurante" (absent counts as "").
bool esRestaurante(const Json &empresa);
// "modo_isv" trimmed and lower-cased is "inclusivo": prices already include
// the tax. Anything else, absence included, means "exclusivo".
bool isvInclusivo(const Json &empresa);
// "propinas_habilitadas" is true, its text is "1", or its lower-cased text is "true".
bool propinasHabilitadas(const Json &empresa);
// "propinas_modo_pago": "planilla" (tips accumulated and paid with the
// payroll) or, for anything else, "momento".
QString propinasModoPago(const Json &empresa);
// "venta_rapida" is true, or its trimmed, lower-cased text is "1" or "true".
bool ventaRapida(const Json &empresa);

}

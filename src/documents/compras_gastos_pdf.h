// The purchases and expenses listing for the tax declaration of outgoings:
// the company's fiscal heading, the purchases and the expenses of the range
// as the backend sends them, and the backend's three totals, on Letter pages
// in Helvetica with the primary colour.
#pragma once

#include "data/json.h"
#include "documents/report_pdf_parts.h"

#include <QByteArray>

namespace compras_gastos {

// Raises PlainError "Respuesta inválida del reporte" when "compras" or
// "gastos" is not a list of maps.
QByteArray buildComprasGastosPdf(const Json &reply, const report_pdf::ReportInputs &inputs);

} // namespace compras_gastos

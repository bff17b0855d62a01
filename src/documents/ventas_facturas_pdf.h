// The sales and invoices listing for the tax declaration: the company's
// fiscal heading, one row per invoice as the backend sends it and the
// backend's totals, on Letter pages in Helvetica with the primary colour.
#pragma once

#include "data/json.h"
#include "documents/report_pdf_parts.h"

#include <QByteArray>

namespace ventas_facturas {

// Raises PlainError "Respuesta inválida del reporte" when "detalle" is not
// a list of maps.
QByteArray buildVentasFacturasPdf(const Json &reply, const report_pdf::ReportInputs &inputs);

} // namespace ventas_facturas

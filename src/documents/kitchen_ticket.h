// The kitchen ticket of a stored sale: order number and time, who ordered,
// the table, the sale's notes and every item to prepare with its quantity
// and notes. No prices, no company data; every line in the compact font.
#pragma once

#include "data/json.h"
#include "documents/escpos_line.h"
#include "services/document_print_options_service.h"

#include <QString>

namespace venta_doc {

// The sale's lines that the kitchen prepares (copies, in order): the map
// entries of "detalles" that are neither combo header lines nor shipping
// lines ("is_combo_line" / "es_envio" true, 1 or "1"). Raises TypeFailure
// when "detalles" is not a list.
Json kitchenDetalles(const Json &venta);
bool hasKitchenItems(const Json &venta);
// The kitchen ticket joins the print preview: the automatic kitchen ticket
// option is on and the sale has kitchen items.
bool includeKitchenTicketInPrintPreview(const Json &venta, const DocumentPrintOptions &options);

// The customer's "nombre", trimmed; "Cliente mostrador" without one.
QString kitchenClienteNombre(const Json &venta);
// The table's "nombre", trimmed; empty without a table.
QString kitchenMesaNombre(const Json &venta);
// The sale's first non-empty note among "notas", "observacion",
// "observaciones", "comentario", "comentarios", "indicaciones", cleaned of markup.
QString kitchenVentaNotas(const Json &venta);
// The same for one item, "nota" coming first.
QString kitchenItemNotas(const Json &item);

// A row of 56 characters with `left` at the start and `right` at the end;
// under 8 characters of room for the left text it is left, a blank, right.
QString compactRow(const QString &left, const QString &right);

// The kitchen ticket lines of the loaded sale.
EscPosLines buildKitchenEscPosPreviewLines(const Json &venta);

} // namespace venta_doc

// The letter-size quotation ("COTIZACIÓN") of a stored sale: one US Letter
// page in Noto Sans with the company and customer header, the date and the
// due date 15 days later, the product table, the totals box, the total in
// words, the savings and the sale's note. Amounts are expressed in the chosen
// currency, or in the sale's own "moneda" when none is chosen.
#pragma once

#include "documents/factura_carta_pdf.h"

#include <QDateTime>
#include <QString>

#include <optional>

// No chosen currency (`moneda`): the sale's own "moneda".
struct CotizacionCartaContent : carta::Content { };

// One page; what does not fit on it is cut off. Raises only for a "detalles"
// that is there but is not a list.
pdf::RenderedPdf renderCotizacionCarta(const CotizacionCartaContent &content);

// The sale's "updated_at" (its "fecha" when that is missing or null) read as
// an ISO-8601 date or date-time in local time; none when it cannot be read.
std::optional<QDateTime> cotizacionBaseDate(const Json &venta);
// The base date as "dd/MM/yyyy hh:mm AM"; without one, the value's text.
QString cotizacionDateText(const Json &venta);
// The base date plus 15 days as "dd/MM/yyyy"; empty without one.
QString cotizacionDueDateText(const Json &venta);

// The customer's address line: the default (or first) entry of
// "direcciones", its parts joined by ", ", else the customer's "direccion";
// trimmed.
QString cotizacionDireccionCliente(const Json &cliente);

// Requests the sale, reads the template option and the secondary colour,
// fetches the logo and returns the page's bytes. A failed request, or a
// reply whose "venta" is not a map, raises.
QCoro::Task<QByteArray> buildCotizacionPdfCarta(qint64 ventaId, CartaPdfSources sources, std::optional<Json> moneda,
    bool showCodigo, bool showDescripcion, double tasaBase);

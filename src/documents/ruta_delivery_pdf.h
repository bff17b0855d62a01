// The delivery route sheet of a stored sale: one US Letter page with the
// company's header, the date and the customer's name, telephone and main
// address, for the driver who takes the order out. No lines, no amounts.
// The same rules feed the on-screen sheet, which differs only in how it
// writes an address it cannot read (see screenAddress).
#pragma once

#include "data/json.h"
#include "documents/carta_sources.h"
#include "documents/pdf/pdf_document.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace ruta_delivery {

// "updated_at" as the sheet shows it: empty when missing or empty, as
// received when it does not read as a date-time, else "dd/MM/yyyy hh:mm AM"
// of the fields as written (a zone designator gives that instant in UTC; no
// conversion to the machine's time).
QString formatDate(const Json &updatedAt);

// The customer's main address as the PDF prints it: the entry of
// "direcciones" marked "predeterminada" (true, 1 or "1"), else the first,
// its "direccion", "ciudad", "departamento" and "pais" joined by ", "
// (possibly empty); without a non-empty "direcciones" list the customer's
// own "direccion". A null or non-map customer gives the empty text.
QString pdfAddress(const Json &cliente);

// The same for the on-screen sheet: a part that is a map without a usable
// "name", "nombre" or "direccion" shows the map itself, and an address that
// comes out empty falls back to the customer's "direccion".
QString screenAddress(const Json &cliente);

// Everything the page is drawn from.
struct Content {
    Json venta = Json::object();
    Json empresa = Json::object(); // null or not a map: no company line
    QColor primary = QColor::fromRgba(0xFF4B0082u);
    std::optional<QImage> logo;
};

// Lays the sheet out on one page and writes it. Never fails for a missing
// or mistyped value.
pdf::RenderedPdf render(const Content &content);

} // namespace ruta_delivery

// Reads the primary colour, requests the sale ("/ventas/factura/<id>"),
// fetches the logo (a failure leaves it out) and returns the PDF's bytes.
// A failed request, or a reply without a "venta" map, raises.
QCoro::Task<QByteArray> buildRutaDeliveryPdfCarta(qint64 ventaId, CartaPdfSources sources);

// The same sheet from a sale and company already loaded: reads the primary
// colour and fetches the logo afresh.
QCoro::Task<QByteArray> buildRutaDeliveryPdfCarta(Json venta, Json empresa, CartaPdfSources sources);

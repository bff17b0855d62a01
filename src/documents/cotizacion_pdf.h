// The letter-size PDF of a stored quote ("/cotizaciones"), headed
// "COTIZACIÓN", and the texts the quote's detail, print screen and document
// read alike from the record: the currency symbol and labels, the total, the
// line amounts, the date and the due date.
#pragma once

#include "data/json.h"
#include "documents/pdf/pdf_document.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace cotizacion_doc {

// The "simbolo" of the quote's "moneda" when it has non-empty text; "L.".
QString simbolo(const Json &cotizacion);
// The symbol, a blank and the amount in the money format.
QString dinero(const QString &simbolo, double amount);
// "-" when `moneda` is no record; else its "nombre" ("-" when absent), then
// " (" code ")" for a non-empty "codigo", then, when `conPredeterminada`
// and the currency carries the default mark, " — Predeterminada".
QString monedaLabel(const Json &moneda, bool conPredeterminada);
// The quote's "total": a number, numeric text read, anything else 0.
double total(const Json &cotizacion);
// A line's quantity or price: a number, numeric text read, anything else 0.
double numero(const Json &value);
// A quantity without fraction as a whole number (2), else its shortest
// decimal text (2.5).
QString cantidadTexto(double cantidad);

// The quote's "updated_at" when it holds a value, else its "fecha", read as
// an ISO-8601 date or date-time in local time; none when it cannot be read.
std::optional<QDateTime> fechaBase(const Json &cotizacion);
// The base date as "dd/MM/yyyy"; without one, the text of the value taken.
QString fechaTexto(const Json &cotizacion);
// The quote's "validez" when it is a whole number of days (0 or more, as a
// number or as text); 15 otherwise.
int diasValidez(const Json &cotizacion);
// With a base date, that many days after it as "dd/MM/yyyy". Without one,
// the "validez" as a date ("dd/MM/yyyy") when it reads as one, else as
// received; empty when it is absent or empty.
QString venceTexto(const Json &cotizacion);

// One US Letter page (612 × 792 points, 32-point margins) in Helvetica 12;
// a quote whose lines do not fit goes on over further pages, the table's
// header repeated, so that no line and no total is lost.
pdf::RenderedPdf renderCotizacion(const Json &cotizacion);

} // namespace cotizacion_doc

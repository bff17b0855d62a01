// The letter-size PDF of one stock transfer batch, "TRANSFERENCIA DE
// INVENTARIO": the company's logo and legal name, the batch's lot, date,
// branches and state, its totals, and the table of its lines, which runs on
// over further pages with its header row repeated. Quantities and totals
// are printed as the backend wrote them.
#pragma once

#include "data/json.h"
#include "documents/pdf/pdf_document.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <optional>

namespace transferencia_doc {

// The company's "logo" when present and not null, else its "logo_light",
// as text and trimmed; empty when neither is there.
QString logoNombre(const Json &empresa);
// The backend's base address, "/imagenes/" and the logo's name as one
// percent-encoded path segment; none without a name.
std::optional<QUrl> logoUrl(const QString &baseUrl, const Json &empresa);

// The batch's "fecha" as day/month/year ("-" when missing or unreadable): a
// time with a zone by its day in UTC, one without by its own day.
QString fechaTexto(const Json &lote);

// Letter portrait, 28-point margins. Raises TypeFailure for a batch it
// cannot lay out: "detalles" that is no list or holds a line that is no
// object, or a "sucursal_origen"/"sucursal_destino" present but no object.
pdf::RenderedPdf renderTransferencia(const Json &lote, const Json &empresa, const QImage &logo = QImage());

} // namespace transferencia_doc

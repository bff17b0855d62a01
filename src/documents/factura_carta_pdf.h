// The letter-size invoice of a stored sale: a US Letter PDF in Noto Sans with
// the company and customer header, the product table (continued on as many
// pages as it needs, its header row repeated), the totals box with the
// payments, the total in words, the savings and the fiscal authorisation
// block. Every amount is printed in the chosen currency (see carta_moneda.h).
#pragma once

#include "core/preferences.h"
#include "data/json.h"
#include "documents/carta_layout.h"
#include "documents/carta_sources.h"
#include "documents/pdf/pdf_document.h"

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// Everything one invoice page flow is drawn from. No currency record
// (`moneda`): lempiras at factor 1.
struct FacturaCartaContent : carta::Content {
    bool preciosConIsv = false; // row prices with ISV included
};

// Lays the invoice out and writes it. Never fails for a missing value; a
// "detalles" or "pagos" that is not a list raises TypeFailure.
pdf::RenderedPdf renderFacturaCarta(const FacturaCartaContent &content);

// Requests the invoice of the sale, reads the template option and the
// secondary colour, fetches the logo and returns the PDF's bytes. A failed
// request, or a reply without a "venta" map, raises.
QCoro::Task<QByteArray> buildFacturaCartaPdf(qint64 ventaId, CartaPdfSources sources, std::optional<Json> moneda,
    bool preciosConIsv, bool showCodigo, bool showDescripcion, double tasaBase);

// The 75 mm PDF ticket of a stored sale: one portrait page as tall as its
// content, with the company header, the customer, the lines, the amounts, the
// payments, the amount in words and, for a fiscal invoice, the authorisation
// block. Pure: the caller fetches the logo and hands the decoded picture in.
#pragma once

#include "data/json.h"
#include "services/document_print_options_service.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace venta_doc {

inline constexpr double kTicketPageWidthPt = 212.598; // 75 mm
inline constexpr double kTicketMarginPt = 8.504; // 3 mm on every side

// The bytes of the one-page ticket PDF built from the sale map ("venta" of
// the invoice reply), the company map (null when the reply had none), the
// print options in force and the company logo when it could be fetched (a
// null image counts as no logo). The page is at least as tall as
// estimatePosPdfHeightPoints; content that the estimate underrates makes the
// page taller rather than running off its bottom edge.
QByteArray buildPdf(const Json &venta, const Json &empresa, const DocumentPrintOptions &options,
    const std::optional<QImage> &logo = std::nullopt);

// The page height the ticket's content is estimated to need, in points.
double estimatePosPdfHeightPoints(const Json &venta, const Json &empresa, const DocumentPrintOptions &options);

// How many printed lines a text takes at charsPerLine characters a line,
// bounded to maxLines (0 for a blank text).
int estimateWrappedLines(const QString &text, int charsPerLine, int maxLines);

// The texts of the fiscal authorisation block, in print order; the first one
// ("Datos del CAI") is printed bold. Empty when cai is not an object.
QStringList buildPdfCaiTexts(const Json &cai);

// Whether the ticket carries the authorisation block: a "Factura" whose sale
// holds a "cai" object.
bool ticketPrintsCai(const Json &venta);

} // namespace venta_doc

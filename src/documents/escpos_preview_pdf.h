// The ESC/POS tickets drawn as a PDF that looks like the 80 mm roll: one
// page per ticket, as tall as its lines need, every line with the print
// attributes the printer would use. The invoice view shows it as its print
// preview and prints it on printers that do not speak ESC/POS.
#pragma once

#include "documents/escpos_line.h"

#include <QByteArray>
#include <QList>

namespace escpos_preview {

inline constexpr double kPageWidthPt = 226.7716535433071; // 80 mm
inline constexpr double kMarginPt = 7.086614173228347; // 2.5 mm on every side

// The lines without the trailing ones whose text is blank after trimming.
EscPosLines trimTrailingEmptyPreviewLines(const EscPosLines &lines);

// The page height for one ticket, in points: 14, plus 14 per double-size
// line, 9.5 per compact line and 11 per other line (trailing blank lines not
// counted), plus 12; never below 72.
double estimateEscPosPreviewPdfHeightPoints(const EscPosLines &lines);

// Whether a text is a separator: only "-" and "=", at least one.
bool isSeparatorText(const QString &text);

// The PDF of the tickets, one page each, in order.
QByteArray buildEscPosMultiDocumentPdf(const QList<EscPosLines> &tickets);
// The PDF of a single ticket.
QByteArray buildEscPosLinesPdf(const EscPosLines &lines);

} // namespace escpos_preview

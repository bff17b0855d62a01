// The sale ticket of an 80 mm thermal roll as an ordered list of lines with
// their print attributes. The same list becomes the ESC/POS byte stream and
// the print preview, so the preview shows line for line what is printed.
// The line writers below are shared with the kitchen ticket.
#pragma once

#include "data/json.h"
#include "documents/escpos_line.h"
#include "services/document_print_options_service.h"

#include <QString>

namespace venta_doc {

struct EscPosLineStyle {
    int align = 0; // 0 left, 1 centre
    bool bold = false;
    bool compact = false;
    int size = 0;
};

// Wraps `text` to the width its style gives and appends one line per piece.
void writeEscPosLine(EscPosLines &lines, const QString &text, const EscPosLineStyle &style = {});

// `left` at the start and `right` at the end of a row of exactly `width`
// characters. When fewer than `minLeftRoom` characters would remain for the
// left text, the row is simply left, a blank and right (and may wrap).
QString summaryRow(const QString &left, const QString &right, int width = escpos_width::normal, int minLeftRoom = 10);

struct EscPosAmountRowStyle {
    bool bold = false;
    bool compact = false;
    int size = 0;
    int width = escpos_width::normal;
};

// A left-justified two-column row: one line carrying the trimmed texts as
// label and value when it fits on one line, otherwise plain wrapped lines.
void writeAmountRow(
    EscPosLines &lines, const QString &left, const QString &right, const EscPosAmountRowStyle &style = {});

// A shipping line of the ticket: "es_envio" is true or the number 1 (the
// text "1" does not count here).
bool isEnvioTicketLine(const Json &detalle);

// The ticket lines of the stored sale `venta` of company `empresa` (JSON
// null when the invoice reply had none), recomputed on every call. Raises
// TypeFailure when the sale's "detalles" or "pagos" is not a list.
EscPosLines buildEscPosPreviewLines(const Json &venta, const Json &empresa, const DocumentPrintOptions &options);

} // namespace venta_doc

// The 75 mm roll ticket of one cash flow: its opening, its closing, or a
// count and reconciliation while it is open. The figures are the backend's
// record of the flow; the ticket adds only the count's difference and the
// amount of each counted denomination.
#pragma once

#include "data/json.h"
#include "documents/cash_ticket_pdf.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

enum class FlujoCajaTicketTipo { apertura, cierre, conteo };

namespace flujo_ticket {

// "Ticket apertura", "Ticket cierre", "Ticket conteo".
QString titleOf(FlujoCajaTicketTipo tipo);
// "APERTURA DE CAJA", "CIERRE DE CAJA", "CONTEO / CUADRE DE CAJA".
QString headingOf(FlujoCajaTicketTipo tipo);

struct Params {
    qint64 flujoId = 0;
    FlujoCajaTicketTipo tipo = FlujoCajaTicketTipo::apertura;
    bool isAdmin = false;
    // The closing balance typed (closing) or the counted cash (count).
    std::optional<QString> montoContado = std::nullopt;
    // A count's pieces by denomination key; none when nothing was counted.
    std::optional<QList<QPair<QString, qint64>>> cantidades = std::nullopt;
};

// The first ten characters of a "yyyy-MM-dd..." text, else the part before
// the first blank or "T"; empty for none.
QString extractYmd(const Json &value);
// A date or date-time text as "dd/MM/yyyy hh:mm AM": with a zone ("Z",
// "-06:00") shown in the machine's local time, without one as written; a
// text that does not read comes back unchanged.
QString fmtDate(const QString &text);
// A day and an optional time of day. A day written as a moment with a zone
// counts as its day in Honduras time, so that a flow closed at 7 PM does not
// print the next day's date; a day without a time is midnight.
QString fmtFechaHora(const Json &fecha, const Json &hora);
// A stamp stored in UTC shown in Honduras time (six hours earlier).
QString fmtUtcHonduras(const Json &value);

// The opening time of a flow, and its closing time; `now` closes a flow
// that is still open (shown in Honduras time).
QString aperturaDe(const Json &flujo);
QString cierreDe(const Json &flujo, const QDateTime &now);

// The ticket's lines for the flow data; `now` is the count time (shown in
// local time) and the closing time of a flow still open.
QList<cash_ticket::TicketLine> buildItems(const Json &flujo, const Params &params, const QDateTime &now);

// The ticket as a one-page PDF in 10 pt Courier.
QByteArray buildPdf(const QList<cash_ticket::TicketLine> &items);

} // namespace flujo_ticket

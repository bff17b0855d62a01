/*
 * Composes the ticket printed when a cash register is opened, closed or counted. buildItems walks
 * the stored flow and its summary and appends lines in print order, and buildPdf hands that list
 * to the shared cash ticket writer. Optional amounts pass through addIfHas, which leaves out a
 * line without a value. Times follow two readings: a flow's own date and hour without a zone are
 * local time, while its record timestamps without a zone are UTC and are shown in Honduras time.
 * Nothing is kept between calls except compiled patterns.
 */
#include "documents/flujo_caja_ticket.h"

#include "data/date_format.h"
#include "data/json_cast.h"
#include "data/lenient_money.h"

#include <QLocale>
#include <QRegularExpression>

#include <initializer_list>
#include <string_view>

namespace flujo_ticket {

namespace {

    using cash_ticket::TicketLine;

    // Null and white space both come out as an empty string, so callers test for "no value" with
    // isEmpty() alone.
    QString textOf(const Json &value)
    {
        return value.is_null() ? QString() : readString(value).trimmed();
    }

    // Prints the moment's own clock reading without converting it, so callers move it to the
    // wanted zone first. The fixed locale keeps the AM/PM marks the same on every computer: 15:05
    // prints as 03:05 PM.
    QString clock(const QDateTime &moment)
    {
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(moment, QStringLiteral("dd/MM/yyyy hh:mm AP"));
    }

    bool hasZone(const QString &t)
    {
        // Matches only at the end of the text and needs the colon in an offset, so the "-MM-dd"
        // that ends a plain date is not taken for a zone.
        static const QRegularExpression zone(QStringLiteral("(Z|[+-]\\d{2}:\\d{2})$"));
        return zone.match(t).hasMatch();
    }

    // Only the first blank is replaced, the one between date and time. Text that already holds a
    // "T" comes back as it was.
    QString withT(const QString &s)
    {
        if (s.contains(QLatin1Char('T')))
            return s;
        QString t = s;
        const qsizetype blank = t.indexOf(QLatin1Char(' '));
        if (blank >= 0)
            t[blank] = QLatin1Char('T');
        return t;
    }

    QString money(const Json &value)
    {
        return cash_ticket::fmtMoney(lenient_money::parse(value));
    }

    // Drops the whole line when there is no value, so an unknown amount is not printed as if it
    // were zero; a stored 0 is a value and does print. The label is passed without its colon,
    // which is added here.
    void addIfHas(QList<TicketLine> &lines, const QString &label, const Json &value)
    {
        if (value.is_null() || textOf(value).isEmpty())
            return;
        lines << TicketLine::kvLine(label.trimmed() + QLatin1Char(':'), money(value));
    }

    // The first of the keys whose value is not missing or null: in the
    // summary, then at the top level.
    Json firstOf(const Json &resumen, std::initializer_list<std::string_view> keys, const Json &top = Json(),
        std::string_view topKey = {})
    {
        // The order of the keys is their priority. A key that is present but blank still ends the
        // search; addIfHas then drops its line.
        for (std::string_view key : keys) {
            if (isPresent(resumen, key))
                return valueAt(resumen, key);
        }
        // The top level is consulted only when the caller names a key for it, which adminTotals
        // does for the collections but not for sales, expenses or purchases.
        if (!topKey.empty() && isPresent(top, topKey))
            return valueAt(top, topKey);
        return Json();
    }

    // Shared by the closing and the count. The three headings are printed unconditionally, so a
    // section without data shows its heading alone.
    void adminTotals(QList<TicketLine> &lines, const Json &resumen, const Json &flujo)
    {
        lines << TicketLine::dividerLine() << TicketLine::textLine(QStringLiteral("COBROS"), true);
        addIfHas(lines, QStringLiteral("Efectivo"), firstOf(resumen, { "efectivo_total" }, flujo, "efectivo_total"));
        addIfHas(lines, QStringLiteral("Transferencia"),
            firstOf(resumen, { "transferencia_total" }, flujo, "transferencia_total"));
        addIfHas(lines, QStringLiteral("Tarjeta"), firstOf(resumen, { "tarjeta_total" }, flujo, "tarjeta_total"));
        addIfHas(lines, QStringLiteral("Total cobrado"),
            firstOf(resumen, { "total_cobrado", "total_ingresos" }, flujo, "total_ingresos"));
        lines << TicketLine::dividerLine() << TicketLine::textLine(QStringLiteral("VENTAS (REFERENCIA)"), true);
        addIfHas(lines, QStringLiteral("Total ventas"), firstOf(resumen, { "total_ventas", "ventas_total" }));
        addIfHas(lines, QStringLiteral("Ventas contado"), firstOf(resumen, { "ventas_contado_total" }));
        addIfHas(lines, QStringLiteral("Ventas crédito"), firstOf(resumen, { "ventas_credito_total" }));
        lines << TicketLine::dividerLine() << TicketLine::textLine(QStringLiteral("EGRESOS (SI APLICA)"), true);
        addIfHas(lines, QStringLiteral("Gastos"), firstOf(resumen, { "gastos_total", "total_gastos" }));
        addIfHas(
            lines, QStringLiteral("Gastos efectivo"), firstOf(resumen, { "gastos_efectivo_total", "gastos_efectivo" }));
        addIfHas(lines, QStringLiteral("Compras"), firstOf(resumen, { "compras_total", "total_compras" }));
        addIfHas(lines, QStringLiteral("Compras efectivo"),
            firstOf(resumen, { "compras_efectivo_total", "compras_efectivo" }));
    }

    void detalleConteo(QList<TicketLine> &lines, const QList<QPair<QString, qint64>> &cantidades)
    {
        // The quantity counted for a denomination key; the first matching entry wins, and a key
        // that is not in the list counts as 0.
        const auto quantity = [&](const QString &key) -> qint64 {
            for (const auto &[k, q] : cantidades) {
                if (k == key)
                    return q;
            }
            return 0;
        };
        lines << TicketLine::dividerLine() << TicketLine::textLine(QStringLiteral("DETALLE CONTEO"), true);
        // Goes through the full list of denominations and keeps one kind, so the order is that of
        // the list and not the order of counting. For the key "100" with value 100 and quantity 3
        // the line reads "L. 100 x 3:" with an amount of 300. Quantities of 0 or less are skipped.
        const auto group = [&](bool billetes) {
            bool any = false;
            for (double value : ContarDineroResult::denominaciones()) {
                if (ContarDineroResult::esBillete(value) != billetes)
                    continue;
                const QString key = ContarDineroResult::denomKey(value);
                const qint64 q = quantity(key);
                if (q <= 0)
                    continue;
                any = true;
                lines << TicketLine::kvLine(
                    QStringLiteral("L. %1 x %2:").arg(key).arg(q), cash_ticket::fmtMoney(double(q) * value));
            }
            // When nothing of this kind was counted, a line says so, and the section is not left
            // empty.
            if (!any)
                lines << TicketLine::textLine(
                    billetes ? QStringLiteral("Billetes: (sin conteo)") : QStringLiteral("Monedas: (sin conteo)"));
        };
        group(true);
        lines << TicketLine::dividerLine();
        group(false);
    }

} // namespace

QString titleOf(FlujoCajaTicketTipo tipo)
{
    // The count leaves the switch and takes the return after it, which also gives the function a
    // result for a value outside the enumeration. Without a default case, a compiler can warn
    // about a newly added kind.
    switch (tipo) {
    case FlujoCajaTicketTipo::apertura:
        return QStringLiteral("Ticket apertura");
    case FlujoCajaTicketTipo::cierre:
        return QStringLiteral("Ticket cierre");
    case FlujoCajaTicketTipo::conteo:
        break;
    }
    return QStringLiteral("Ticket conteo");
}

QString headingOf(FlujoCajaTicketTipo tipo)
{
    switch (tipo) {
    case FlujoCajaTicketTipo::apertura:
        return QStringLiteral("APERTURA DE CAJA");
    case FlujoCajaTicketTipo::cierre:
        return QStringLiteral("CIERRE DE CAJA");
    case FlujoCajaTicketTipo::conteo:
        break;
    }
    return QStringLiteral("CONTEO / CUADRE DE CAJA");
}

// Takes the day part of a stored date. A leading yyyy-MM-dd is cut at ten characters; other text
// is cut at its first blank, else at its first "T", else returned whole. A "dd/MM/yyyy hh:mm" text
// therefore keeps its first part, in its own format.
QString extractYmd(const Json &value)
{
    const QString t = textOf(value);
    if (t.isEmpty())
        return t;
    static const QRegularExpression ymd(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}"));
    if (ymd.match(t).hasMatch())
        return t.left(10);
    if (const qsizetype blank = t.indexOf(QLatin1Char(' ')); blank >= 0)
        return t.left(blank);
    if (const qsizetype tee = t.indexOf(QLatin1Char('T')); tee >= 0)
        return t.left(tee);
    return t;
}

// Formats a date for the ticket, reading text without a zone as local time. Text that cannot be
// parsed is returned exactly as it came, so the ticket shows the stored value rather than nothing.
QString fmtDate(const QString &s)
{
    if (s.isEmpty())
        return s;
    const QString t = withT(s);
    const std::optional<QDateTime> moment = parseBackendDateTime(t, ZoneLess::Local);
    if (!moment)
        return s;
    // Only text with a zone is shifted to the computer's time; without one, the clock reading is
    // already the one to print.
    return clock(hasZone(t) ? moment->toLocalTime() : *moment);
}

// Joins the day of `fecha` with the clock time of `hora`. An empty result means there was no date,
// and it is what makes aperturaDe and cierreDe turn to a record timestamp; an hour alone is not
// enough.
QString fmtFechaHora(const Json &fecha, const Json &hora)
{
    QString d = extractYmd(fecha);
    if (d.isEmpty())
        return d;
    // A moment with a zone is taken on its Honduras day: the UTC date of an
    // evening closing is already the next day.
    const QString whole = withT(textOf(fecha));
    // Honduras is six hours behind UTC, so 02:00Z belongs to the evening before, at 20:00. If the
    // moment does not parse, the day cut from the text stays.
    if (hasZone(whole)) {
        if (const std::optional<QDateTime> moment = parseBackendDateTime(whole))
            d = toHondurasTime(*moment).date().toString(QStringLiteral("yyyy-MM-dd"));
    }
    const QString time = textOf(hora);
    if (!time.isEmpty())
        d += QLatin1Char('T') + time;
    return fmtDate(d);
}

// For record timestamps: text without a zone is taken as UTC, the opposite of fmtDate. A bare
// 18:30:00 prints as 12:30 PM. Using the wrong one of the two moves the printed time by the zone's
// offset.
QString fmtUtcHonduras(const Json &value)
{
    const QString s = value.is_null() ? QString() : readString(value);
    if (s.trimmed().isEmpty())
        return QString();
    const QString t = withT(s);
    QDateTime utc;
    // Anchored only at the start, so fractions of a second after the seconds are accepted and
    // ignored.
    static const QRegularExpression naive(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})"));
    if (hasZone(t)) {
        const std::optional<QDateTime> moment = parseBackendDateTime(t);
        if (!moment)
            return s;
        utc = moment->toUTC();
    } else if (const QRegularExpressionMatch m = naive.match(t); m.hasMatch()) {
        // Built from its parts with UTC stated, so the computer's zone plays no role. Digits that
        // form no real date or time, such as month 13, give an invalid value and the stored text
        // is returned.
        utc = QDateTime(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
            QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()), Qt::UTC);
        if (!utc.isValid())
            return s;
    } else {
        // Text without a zone and without a full time down to the seconds gets the local reading
        // of fmtDate.
        return fmtDate(s);
    }
    return clock(toHondurasTime(utc));
}

QString aperturaDe(const Json &flujo)
{
    const QString a = fmtFechaHora(valueAt(flujo, "fecha"), valueAt(flujo, "hora_apertura"));
    // The creation timestamp stands in only when the flow has no date of its own.
    return a.isEmpty() ? fmtUtcHonduras(valueAt(flujo, "created_at")) : a;
}

QString cierreDe(const Json &flujo, const QDateTime &now)
{
    // Decides both the source of the day and the fallback below: "closed_at" serves as both when
    // present, otherwise "fecha" gives the day and "updated_at" is the fallback.
    const bool closedAt = isPresent(flujo, "closed_at");
    // A flow still open has no closing time of its own yet (its day alone
    // would print as midnight): the closing ticket previewed before closing
    // closes it as of now, in Honduras time like the opening above it.
    if (!closedAt && textOf(valueAt(flujo, "hora_cierre")).isEmpty()
        && textOf(valueAt(flujo, "estado")) == QLatin1String("Abierta"))
        return clock(toHondurasTime(now));
    const QString c = fmtFechaHora(valueAt(flujo, closedAt ? "closed_at" : "fecha"), valueAt(flujo, "hora_cierre"));
    return c.isEmpty() ? fmtUtcHonduras(valueAt(flujo, closedAt ? "closed_at" : "updated_at")) : c;
}

// Builds the lines in the order they print. `now` is passed in and used for the count's time and
// for the closing of a flow that is still open, so a given flow, parameters and moment decide the
// content.
QList<TicketLine> buildItems(const Json &flujo, const Params &params, const QDateTime &now)
{
    QList<TicketLine> lines;
    const Json &resumenValue = valueAt(flujo, "resumen");
    // Without a summary object the lookups run on an empty one, and the optional lines that depend
    // on it drop out.
    const Json resumen = resumenValue.is_object() ? resumenValue : Json::object();
    const FlujoCajaTicketTipo tipo = params.tipo;

    lines << TicketLine::textLine(headingOf(tipo), true);
    lines << TicketLine::textLine(QStringLiteral("Flujo #") + QString::number(params.flujoId));
    const QString apertura = aperturaDe(flujo);
    switch (tipo) {
    case FlujoCajaTicketTipo::apertura:
        // The opening ticket prints its time without a label, since the heading above already
        // names it; the other two need labels to tell their two times apart.
        if (!apertura.isEmpty())
            lines << TicketLine::textLine(apertura);
        break;
    case FlujoCajaTicketTipo::cierre: {
        if (!apertura.isEmpty())
            lines << TicketLine::textLine(QStringLiteral("Apertura: ") + apertura);
        if (const QString cierre = cierreDe(flujo, now); !cierre.isEmpty())
            lines << TicketLine::textLine(QStringLiteral("Cierre: ") + cierre);
        break;
    }
    case FlujoCajaTicketTipo::conteo:
        if (!apertura.isEmpty())
            lines << TicketLine::textLine(QStringLiteral("Apertura: ") + apertura);
        lines << TicketLine::textLine(QStringLiteral("Conteo: ") + clock(now.toLocalTime()));
        break;
    }
    // A "caja" that is not an object names no register.
    if (const Json &caja = valueAt(flujo, "caja"); caja.is_object()) {
        if (const QString nombre = textOf(valueAt(caja, "nombre")); !nombre.isEmpty())
            lines << TicketLine::textLine(QStringLiteral("Caja: ") + nombre);
    }
    lines << TicketLine::dividerLine();
    // Printed on all three kinds of ticket; on an opening it is the only amount.
    if (isPresent(flujo, "saldo_inicial"))
        lines << TicketLine::kvLine(QStringLiteral("Saldo inicial:"), money(valueAt(flujo, "saldo_inicial")));

    const QString cuadre = params.isAdmin ? QStringLiteral("CUADRE EFECTIVO") : QStringLiteral("CUADRE FINAL");
    const QString esperadoLabel
        = params.isAdmin ? QStringLiteral("Efectivo esperado") : QStringLiteral("Debe tener en caja");
    // No amount and a blank one become the same empty string, which below means that nothing was
    // typed in.
    const QString monto = params.montoContado.value_or(QString()).trimmed();

    if (tipo == FlujoCajaTicketTipo::cierre) {
        // An amount typed for this ticket goes before the stored final balance. It is wrapped as
        // Json so that it passes through the same lenient reading as stored amounts.
        if (!monto.isEmpty())
            lines << TicketLine::kvLine(QStringLiteral("Saldo final:"), money(Json(toStd(monto))));
        else
            addIfHas(lines, QStringLiteral("Saldo final"), valueAt(flujo, "saldo_final"));
        lines << TicketLine::dividerLine() << TicketLine::textLine(cuadre, true);
        addIfHas(lines, esperadoLabel, valueAt(resumen, "efectivo_esperado"));
        // On a closing the difference is the one the summary holds, also when an amount was typed
        // in; only the count works it out itself.
        addIfHas(lines, QStringLiteral("Diferencia"), valueAt(resumen, "diferencia_efectivo"));
        if (params.isAdmin) {
            adminTotals(lines, resumen, flujo);
            bool any = false;
            // Looks for text, not for amounts above zero: a summary full of zeros counts as
            // available, and the note appears only when all of these keys are missing or blank.
            for (const char *key : { "efectivo_total", "transferencia_total", "tarjeta_total", "total_cobrado",
                     "total_ventas", "ventas_total", "efectivo_esperado", "diferencia_efectivo", "gastos_total",
                     "total_gastos", "compras_total", "total_compras" }) {
                if (!textOf(valueAt(resumen, key)).isEmpty())
                    any = true;
            }
            if (!any)
                lines << TicketLine::spacerLine() << TicketLine::textLine(QStringLiteral("Totales: (no disponibles)"));
        }
    } else if (tipo == FlujoCajaTicketTipo::conteo) {
        if (!monto.isEmpty())
            lines << TicketLine::kvLine(QStringLiteral("Efectivo contado:"), money(Json(toStd(monto))));
        lines << TicketLine::dividerLine() << TicketLine::textLine(cuadre, true);
        addIfHas(lines, esperadoLabel, valueAt(resumen, "efectivo_esperado"));
        if (!monto.isEmpty()) {
            // Counted less expected, so a shortage is negative: 950 counted against 1000 expected
            // gives -50. The summary's own difference is used only when no amount was typed.
            const double diferencia
                = lenient_money::parseText(monto) - lenient_money::parse(valueAt(resumen, "efectivo_esperado"));
            lines << TicketLine::kvLine(QStringLiteral("Diferencia:"), cash_ticket::fmtMoney(diferencia));
        } else {
            addIfHas(lines, QStringLiteral("Diferencia"), valueAt(resumen, "diferencia_efectivo"));
        }
        if (params.isAdmin) {
            // The breakdown needs an administrator and a list that is not empty; the first half of
            // the test also guards the dereference.
            if (params.cantidades && !params.cantidades->isEmpty())
                detalleConteo(lines, *params.cantidades);
            adminTotals(lines, resumen, flujo);
        }
        lines << TicketLine::spacerLine()
              << TicketLine::textLine(QStringLiteral("Nota: Conteo de dinero (no cierra caja)."));
    }
    lines << TicketLine::spacerLine();
    return lines;
}

// Takes finished lines and knows nothing of the kind of ticket, so the three share one look, with
// plain values and 20 points of trailing space.
QByteArray buildPdf(const QList<TicketLine> &items)
{
    return cash_ticket::buildLinesPdf(items, cash_ticket::LinesLook { .boldValues = false, .trailingPt = 20 });
}

} // namespace flujo_ticket

/*
 * Holds the logic behind the subscription screens without any widgets: tolerant readers for
 * backend JSON, permissions, list texts, and the form and charge data. A form is built from a
 * record by from(), edited as text, checked by validate() and turned into request data by datos();
 * that order matters, since datos() reports no errors. A charge follows a similar path from
 * Cobro::para to facturaDatos(), and the reply is then turned into a message and a sale id. The
 * readers replace missing or badly typed values with a fallback instead of failing.
 */
#include "screens/suscripciones/suscripciones_state.h"

#include "core/auth_service.h"
#include "data/date_format.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "data/lenient_money.h"

#include <cmath>
#include <limits>

namespace suscripciones {

namespace {

    // Used both to write dates into the forms and to read them back in pickerStart, so the two
    // stay in step. It is ten characters long, the length to which asDate cuts its text.
    const QString dateFormat = QStringLiteral("yyyy-MM-dd");

    // An amount of money as it is sent: to the cent, half away from zero.
    double toCents(double amount)
    {
        // The rounding is done while writing the amount as text; reading that text back gives the
        // double closest to the rounded amount.
        return lenient_money::twoDecimals(amount).toDouble();
    }

    // Reads a typed amount and rounds it for sending: "12,5" becomes 12.5. Empty or unreadable
    // text stays without a value instead of turning into zero.
    std::optional<double> typedMoney(const QString &text)
    {
        const std::optional<double> amount = typedAmount(text);
        return amount ? std::optional(toCents(*amount)) : std::nullopt;
    }

    // Returns a reference so that nothing is copied; the static null stands in for an empty list
    // or a value that is no array. When the list is a temporary, the result must be used within
    // the same expression, as the callers here do.
    const Json &firstOf(const Json &list)
    {
        static const Json none;
        return list.is_array() && !list.empty() ? list.front() : none;
    }

    QString textOr(const Json &value, const QString &missing)
    {
        return readText(value).value_or(missing);
    }

} // namespace

// ---- Readers -----------------------------------------------------------

std::optional<qint64> asIntOrNull(const Json &value)
{
    // Whole numbers are read directly, fractions are cut toward zero (3.9 gives 3 and -3.9 gives
    // -3), and everything else is tried as text. No value means that no number could be read,
    // which callers use to tell a missing id from a real one.
    if (value.is_number_integer())
        return readInt(value);
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        // Converting a double beyond the integer range is undefined behaviour in C++, so
        // infinities, NaN and magnitudes above half the qint64 maximum are rejected before the
        // cast.
        if (!std::isfinite(number) || std::fabs(number) > double(std::numeric_limits<qint64>::max() / 2))
            return std::nullopt;
        return qint64(number);
    }
    return parseIntText(readString(value));
}

qint64 asInt(const Json &value, qint64 fallback)
{
    return asIntOrNull(value).value_or(fallback);
}

double asDouble(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    return parseDoubleText(readString(value)).value_or(0.0);
}

// Keeps the date part of a timestamp by its length alone: "2024-05-03T10:00:00" gives
// "2024-05-03". The text is not checked to be a date.
QString asDate(const Json &value)
{
    if (value.is_null())
        return QString();
    return readString(value).trimmed().left(10);
}

// Has three ends: "-" when there is no date, day-month-year when it can be read, and otherwise the
// text itself, cut to ten characters, so that an odd value remains visible.
QString displayDate(const Json &value)
{
    const QString date = asDate(value);
    if (date.isEmpty())
        return QStringLiteral("-");
    if (const std::optional<QDateTime> read = parseBackendDateTime(date))
        return formatDateDMY(read);
    return date;
}

QString fmtDate(const QDate &date)
{
    return date.toString(dateFormat);
}

QString fmtMoney(const Json &value)
{
    return Formatters::formatMoney(asDouble(value));
}

QString money(const Json &value)
{
    return QStringLiteral("L. ") + fmtMoney(value);
}

// A missing or unreadable flag counts as yes. The forms rely on this for the late-fee and active
// flags of a record that lacks them.
bool flagOrYes(const Json &value)
{
    return readBool(value).value_or(true);
}

// A comma is taken as the decimal mark: "12,50" reads as 12.5, and "1,234" as 1.234, not as a
// thousand. Hence the form's message asks for no thousands separator. Empty text gives no value,
// just like unreadable text, so callers that allow an empty field must test for that first.
std::optional<double> typedAmount(const QString &text)
{
    const QString normalised = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    if (normalised.isEmpty())
        return std::nullopt;
    return parseDoubleText(normalised);
}

// ---- Permissions -------------------------------------------------------

bool canAny(const std::function<bool(const QString &)> &holds, const QStringList &names)
{
    // Stops at the first permission held; an empty list of names grants nothing.
    for (const QString &name : names) {
        if (holds(name))
            return true;
    }
    return false;
}

Permisos Permisos::of(const std::function<bool(const QString &)> &holds)
{
    const auto name
        = [](const char *suffix) { return QStringLiteral("suscripciones_clientes.") + QLatin1String(suffix); };
    Permisos p;
    // Being allowed to create or edit subscriptions is enough to see them, even without the view
    // permission.
    p.verSuscripciones = canAny(holds, { name("ver"), name("crear"), name("editar") });
    // The general view permission opens the plans too, while the plans permission alone does not
    // open the subscriptions.
    p.verPlanes = canAny(holds, { name("planes.ver"), name("ver") });
    p.crearSuscripcion = holds(name("crear"));
    p.editarSuscripcion = holds(name("editar"));
    p.cobrar = canAny(holds, { name("renovar"), name("facturar") });
    p.eliminarSuscripcion = holds(name("eliminar"));
    p.crearPlan = holds(name("planes.crear"));
    p.editarPlan = holds(name("planes.editar"));
    p.eliminarPlan = holds(name("planes.eliminar"));
    // The full name is written out because this permission lies outside the prefix that the name
    // helper adds.
    p.editarCobrosRarerAzo = holds(QStringLiteral("rarerazo_cobros.editar"));
    return p;
}

Permisos Permisos::of(const AuthService *session)
{
    // A null session holds no permission, so each flag comes out false. The pointer is captured as
    // it is and used only during this call.
    return of([session](const QString &name) { return session && session->hasPermission(name); });
}

// ---- Lists -------------------------------------------------------------

Json pagina(const Json &reply)
{
    // Rebuilds a reply into one fixed shape, so that its readers need not check for gaps. Numbers
    // that are missing or unreadable become page 1 of 1 with a total of 0.
    const Json body = asMap(reply);
    const Json meta = asMap(valueAt(body, "meta"));
    return Json { { "data", asMapList(valueAt(body, "data")) },
        { "meta",
            Json { { "current_page", asInt(valueAt(meta, "current_page"), 1) },
                { "last_page", asInt(valueAt(meta, "last_page"), 1) },
                { "total", asInt(valueAt(meta, "total"), 0) } } } };
}

// The subscription's own amount wins over the monthly price of its plan. The result is a reference
// into the argument's data, so the record must outlive its use.
const Json &montoDe(const Json &suscripcion)
{
    if (isPresent(suscripcion, "monto_personalizado"))
        return valueAt(suscripcion, "monto_personalizado");
    return valueAt(valueAt(suscripcion, "plan"), "precio_mensual");
}

QString nombreCliente(const Json &record, const QString &missing)
{
    return readText(valueAt(valueAt(record, "cliente"), "nombre")).value_or(missing);
}

// The state is compared in lower case, so "Activo" and "ACTIVO" get the same colour; an unknown or
// missing state falls through to grey. The leading FF in each value is full opacity.
QColor estadoColor(const Json &estado)
{
    const QString text = readString(estado).toLower();
    if (text == QLatin1String("activo"))
        return QColor::fromRgba(0xFFC8E6C9);
    if (text == QLatin1String("suspendido"))
        return QColor::fromRgba(0xFFFFE0B2);
    if (text == QLatin1String("cancelado"))
        return QColor::fromRgba(0xFFFFCDD2);
    return QColor::fromRgba(0xFFE0E0E0);
}

// Ids are kept as text here, unlike the form options below, and a plan without a readable id is
// not skipped.
QList<QPair<QString, QString>> planesFiltro(const Json &planes)
{
    QList<QPair<QString, QString>> entries;
    for (const Json &plan : asMapList(planes))
        entries.append({ readString(valueAt(plan, "id")), readString(valueAt(plan, "nombre")) });
    return entries;
}

// Here a missing flag counts as inactive, the opposite of flagOrYes, which the plan form uses for
// the same field.
QString planEstado(const Json &plan)
{
    return readBool(valueAt(plan, "activo")).value_or(false) ? QStringLiteral("Activo") : QStringLiteral("Inactivo");
}

// ---- Subscription form --------------------------------------------------

SuscripcionForm SuscripcionForm::from(
    const std::optional<Json> &record, const Json &clientes, const Json &planes, QDate today)
{
    // Without a record the form keeps its default values and editing is not set, which later makes
    // the save a creation.
    SuscripcionForm f;
    if (record) {
        const Json &r = *record;
        f.editing = true;
        f.id = asInt(valueAt(r, "id"));
        // Read without a fallback number, so that a missing id stays empty and the default choice
        // further down can apply.
        f.clienteId = asIntOrNull(valueAt(r, "cliente_id"));
        f.planId = asIntOrNull(valueAt(r, "plan_id"));
        f.fechaInicio = asDate(valueAt(r, "fecha_inicio"));
        f.proximoPago = asDate(valueAt(r, "proximo_pago"));
        f.diaCobro = readString(valueAt(r, "dia_cobro"));
        f.montoPersonalizado = readString(valueAt(r, "monto_personalizado"));
        f.notas = readString(valueAt(r, "notas"));
        f.estado = textOr(valueAt(r, "estado"), QStringLiteral("Activo"));
        f.aplicarMora = flagOrYes(valueAt(r, "aplicar_mora"));
    }
    // The first customer and the first plan are preselected when none is known. This also holds
    // for an edited record whose id could not be read; with empty lists the field stays without a
    // value and validate() reports it.
    if (!f.clienteId)
        f.clienteId = asIntOrNull(valueAt(firstOf(asMapList(clientes)), "id"));
    if (!f.planId)
        f.planId = asIntOrNull(valueAt(firstOf(asMapList(planes)), "id"));
    if (f.fechaInicio.isEmpty())
        f.fechaInicio = fmtDate(today);
    return f;
}

// Picking a start date also proposes the next payment 30 days later, but only while that is empty:
// 2024-01-15 proposes 2024-02-14. A next payment already set is kept, even when the start is
// changed again.
void SuscripcionForm::pickInicio(const QDate &date)
{
    fechaInicio = fmtDate(date);
    if (proximoPago.trimmed().isEmpty())
        proximoPago = fmtDate(date.addDays(30));
}

void SuscripcionForm::pickProximo(const QDate &date)
{
    proximoPago = fmtDate(date);
}

QDate SuscripcionForm::pickerStart(bool inicio, QDate today) const
{
    // The condition groups as (inicio or no next payment): the picker for the next payment opens
    // at the start date until one has been set.
    const QString text = inicio || proximoPago.isEmpty() ? fechaInicio : proximoPago;
    const QDate date = QDate::fromString(text, dateFormat);
    // Stored dates come from the backend and may not be real dates; the picker then opens at
    // today.
    return date.isValid() ? date : today;
}

// Collects all the errors instead of stopping at the first. The first part of each pair is the
// field key under which the dialog added the widget, so the two must be changed together.
FieldErrors SuscripcionForm::validate() const
{
    FieldErrors errors;
    if (!clienteId)
        errors.append({ QStringLiteral("cliente_id"), QStringLiteral("Selecciona un cliente") });
    if (!planId)
        errors.append({ QStringLiteral("plan_id"), QStringLiteral("Selecciona un plan") });
    // The billing day is optional: empty text passes, "31" passes, and "0", "32" or letters are
    // reported.
    if (!diaCobro.trimmed().isEmpty()) {
        const std::optional<qint64> dia = parseIntText(diaCobro.trimmed());
        if (!dia || *dia < 1 || *dia > 31)
            errors.append({ QStringLiteral("dia_cobro"), QStringLiteral("Escribe un día de cobro del 1 al 31.") });
    }
    if (!montoPersonalizado.trimmed().isEmpty() && !typedAmount(montoPersonalizado))
        errors.append({ QStringLiteral("monto_personalizado"),
            QStringLiteral("Escribe el monto con punto decimal y sin separador de miles.") });
    return errors;
}

// Expects a form that passed validate(). The conversions cannot report anything: an unreadable day
// or amount would leave here without a value, just as if the field had been left empty.
SuscripcionDatos SuscripcionForm::datos() const
{
    SuscripcionDatos d;
    d.clienteId = clienteId;
    d.planId = planId;
    d.fechaInicio = fechaInicio;
    d.proximoPago = proximoPago;
    d.diaCobro = parseIntText(diaCobro.trimmed());
    d.montoPersonalizado = typedMoney(montoPersonalizado);
    d.aplicarMora = aplicarMora;
    d.estado = estado;
    d.notas = notas.trimmed();
    return d;
}

// A record without a readable id is left out, since choosing it could not be saved. A missing
// document number shows as a dash, as in "Ana (-)".
QList<QPair<qint64, QString>> clienteOpciones(const Json &clientes)
{
    QList<QPair<qint64, QString>> options;
    for (const Json &cliente : asMapList(clientes)) {
        if (const std::optional<qint64> id = asIntOrNull(valueAt(cliente, "id")))
            options.append({ *id,
                readString(valueAt(cliente, "nombre")) + QStringLiteral(" (")
                    + textOr(valueAt(cliente, "dni"), QStringLiteral("-")) + QLatin1Char(')') });
    }
    return options;
}

// Shows the monthly price beside the name to tell similar plans apart; an unreadable price appears
// as zero, because fmtMoney goes through asDouble.
QList<QPair<qint64, QString>> planOpciones(const Json &planes)
{
    QList<QPair<qint64, QString>> options;
    for (const Json &plan : asMapList(planes)) {
        if (const std::optional<qint64> id = asIntOrNull(valueAt(plan, "id")))
            options.append({ *id,
                readString(valueAt(plan, "nombre")) + QStringLiteral(" (L. ")
                    + fmtMoney(valueAt(plan, "precio_mensual")) + QLatin1Char(')') });
    }
    return options;
}

// ---- Plan form ------------------------------------------------------------

PlanForm PlanForm::from(const std::optional<Json> &plan, const Json &impuestos)
{
    PlanForm f;
    if (plan) {
        const Json &p = *plan;
        f.editing = true;
        f.id = asInt(valueAt(p, "id"));
        f.nombre = readString(valueAt(p, "nombre"));
        f.descripcion = readString(valueAt(p, "descripcion"));
        // Written with two decimals so that the field shows a settled amount: a stored 99.5
        // appears as 99.50. A missing price or late-fee rate appears as zero, which validate()
        // accepts.
        f.precioMensual = lenient_money::twoDecimals(asDouble(valueAt(p, "precio_mensual")));
        f.intervaloMeses = QString::number(asInt(valueAt(p, "intervalo_meses"), 1));
        f.tasaMora = lenient_money::twoDecimals(asDouble(valueAt(p, "tasa_mora")));
        f.impuestoId = asIntOrNull(valueAt(p, "impuesto_id"));
        f.activo = flagOrYes(valueAt(p, "activo"));
    }
    // Preselects the first tax, for new plans and for edited ones whose tax is missing. If no
    // taxes were loaded it stays empty and validate() asks for one.
    if (!f.impuestoId)
        f.impuestoId = asIntOrNull(valueAt(firstOf(asMapList(impuestos)), "id"));
    return f;
}

// Unlike the optional amount of a subscription, the price and the late-fee rate are required here:
// empty text is an error, while 0 is accepted. The interval must be a whole number from 1 to 60.
FieldErrors PlanForm::validate() const
{
    FieldErrors errors;
    const QString invalido = QStringLiteral("Valor invalido");
    if (nombre.trimmed().isEmpty())
        errors.append({ QStringLiteral("nombre"), QStringLiteral("Requerido") });
    const std::optional<double> precio = typedAmount(precioMensual);
    if (!precio || *precio < 0)
        errors.append({ QStringLiteral("precio_mensual"), invalido });
    const std::optional<qint64> intervalo = parseIntText(intervaloMeses.trimmed());
    if (!intervalo || *intervalo < 1 || *intervalo > 60)
        errors.append({ QStringLiteral("intervalo_meses"), QStringLiteral("1-60") });
    const std::optional<double> mora = typedAmount(tasaMora);
    if (!mora || *mora < 0)
        errors.append({ QStringLiteral("tasa_mora"), invalido });
    if (!impuestoId)
        errors.append({ QStringLiteral("impuesto_id"), QStringLiteral("Selecciona un impuesto") });
    return errors;
}

// The counterpart of validate(), to be called after it: names are trimmed, and the price and
// late-fee rate are rounded to two decimals on the way out.
PlanDatos PlanForm::datos() const
{
    PlanDatos d;
    d.nombre = nombre.trimmed();
    d.descripcion = descripcion.trimmed();
    d.precioMensual = typedMoney(precioMensual);
    d.intervaloMeses = parseIntText(intervaloMeses.trimmed());
    d.tasaMora = typedMoney(tasaMora);
    d.impuestoId = impuestoId;
    d.activo = activo;
    return d;
}

// Labels look like "ISV (15.00%)"; a tax without a name is called "Impuesto", and one without a
// readable id is skipped.
QList<QPair<qint64, QString>> impuestoOpciones(const Json &impuestos)
{
    QList<QPair<qint64, QString>> options;
    for (const Json &impuesto : asMapList(impuestos)) {
        if (const std::optional<qint64> id = asIntOrNull(valueAt(impuesto, "id")))
            options.append({ *id,
                textOr(valueAt(impuesto, "nombre"), QStringLiteral("Impuesto")) + QStringLiteral(" (")
                    + QString::number(asDouble(valueAt(impuesto, "porcentaje")), 'f', 2) + QStringLiteral("%)") });
    }
    return options;
}

// ---- Charge -------------------------------------------------------------

Cobro Cobro::para(const Json &suscripcion, QDate today)
{
    // Starts a charge from a subscription row with today as the payment date. The next payment is
    // kept as raw JSON, not cut or formatted here, and fields not set below keep the defaults of
    // Cobro.
    Cobro c;
    c.id = asInt(valueAt(suscripcion, "id"));
    c.cliente = textOr(valueAt(valueAt(suscripcion, "cliente"), "nombre"), QStringLiteral("Cliente"));
    c.plan = textOr(valueAt(valueAt(suscripcion, "plan"), "nombre"), QStringLiteral("Plan"));
    c.proximoPago = valueAt(suscripcion, "proximo_pago");
    c.fechaPago = fmtDate(today);
    return c;
}

QString Cobro::confirmText() const
{
    return soloRenovar() ? QStringLiteral("Solo renovar") : QStringLiteral("Cobrar y generar");
}

std::optional<double> Cobro::entregado() const
{
    // Only cash is handed over: an amount typed before another method was
    // chosen stays in the hidden field and is not sent.
    if (metodoPago != efectivo)
        return std::nullopt;
    return typedMoney(montoEntregado);
}

// Takes the cash through entregado(), so an amount left over from another payment method is
// dropped here and not by the dialog.
RenovacionFacturaDatos Cobro::facturaDatos() const
{
    RenovacionFacturaDatos d;
    d.fechaPago = fechaPago;
    d.registrarMora = aplicarMora;
    d.observacion = observacion.trimmed();
    d.tipoDocumento = tipoDocumento;
    d.metodoPago = metodoPago;
    d.montoEntregado = entregado();
    d.referencia = referencia.trimmed();
    return d;
}

// Each pair is the value to send and the label to show. The value also appears in the message
// built by mensajeCobrado, and for a sale without a document both are the same text.
QList<QPair<QString, QString>> tiposDocumento()
{
    return { { QStringLiteral("Factura"), QStringLiteral("Factura con CAI") },
        { QStringLiteral("Recibo"), QStringLiteral("Recibo sin CAI") }, { sinComprobante, sinComprobante } };
}

// The shared constants are used on purpose: entregado() and the screen compare the chosen method
// with them, so a different spelling in this list would break both checks.
QStringList metodosPago()
{
    return { efectivo, QStringLiteral("Tarjeta"), QStringLiteral("Transferencia"), rarerAzo };
}

// Only the explanation depends on the permission; the screen stops the charge in either case.
QString mensajeRarerAzo(bool editarCobros)
{
    return editarCobros ? QStringLiteral("RarerAzo no está configurado para este tenant.")
                        : QStringLiteral("No tienes permisos para crear/editar cobros RarerAzo.");
}

// The backend's own message is preferred; blank or missing text falls back to the fixed sentence.
QString mensajeRenovado(const Json &reply)
{
    const QString message = readString(valueAt(reply, "message")).trimmed();
    return message.isEmpty() ? QStringLiteral("Renovacion registrada correctamente.") : message;
}

// A missing sale and a blank id both give no value, which tells the screen not to open an invoice
// view.
std::optional<QString> ventaId(const Json &reply)
{
    const QString id = readString(valueAt(asMap(valueAt(reply, "venta")), "id")).trimmed();
    return id.isEmpty() ? std::nullopt : std::optional(id);
}

// Names the document when it has a number, as in "Renovacion cobrada. Factura: 000-123". Otherwise
// it names the sale by id, "Venta #57", or "Venta #-" when the reply has no id either.
QString mensajeCobrado(const Json &reply, const QString &tipoDocumento)
{
    const QString numero = readString(valueAt(asMap(valueAt(reply, "venta")), "numero_factura"));
    if (!numero.isEmpty())
        return QStringLiteral("Renovacion cobrada. ") + tipoDocumento + QStringLiteral(": ") + numero;
    return QStringLiteral("Renovacion cobrada. Venta #") + ventaId(reply).value_or(QStringLiteral("-"));
}

// The scheduled and payment dates each show "-" when missing, so the line keeps its shape for a
// renewal not yet paid.
QString renovacionLinea1(const Json &renovacion)
{
    return QStringLiteral("Programada: ") + displayDate(valueAt(renovacion, "fecha_programada"))
        + QStringLiteral(" | Pago: ") + displayDate(valueAt(renovacion, "fecha_pago"));
}

// Amounts that are missing or unreadable are shown as zero, so this line cannot tell them from a
// real zero.
QString renovacionLinea2(const Json &renovacion)
{
    return QStringLiteral("Total: L. ") + fmtMoney(valueAt(renovacion, "total_cobrado"))
        + QStringLiteral(" | Mora: L. ") + fmtMoney(valueAt(renovacion, "mora_aplicada"));
}

} // namespace suscripciones

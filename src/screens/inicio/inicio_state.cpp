/*
 * Chooses the register and cash flow of the signed-in user from API replies, loads the dashboard
 * summary, and turns both into texts, cards, routes and chart data. Control runs in two stages:
 * the coroutines fetch and keep plain results, then synchronous functions derive what is shown
 * from those results alone. CajaData links the stages: cargarFlujoUsuario fills it through
 * elegirCajaAsignada and elegirFlujos, and cajaCard and cajaContext read it. The summary takes the
 * same path from cargarResumen to the metrics, ring, bars and rankings. No mutable state is
 * shared, so a display function can be called again at any time with the same outcome.
 */
#include "screens/inicio/inicio_state.h"

#include "core/api_client.h"
#include "data/app_error.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "screens/common/caja_asignada.h"
#include "services/cajas_service.h"
#include "services/dashboard_service.h"
#include "services/flujo_caja_service.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace inicio {

namespace {

    // An id or other value as text; none for null or absent.
    std::optional<QString> idText(const Json &value)
    {
        if (value.is_null())
            return std::nullopt;
        const QString text = jsonToText(value);
        // An empty text counts as no id, so it can neither match another id nor end up as the tail
        // of a route.
        return text.isEmpty() ? std::nullopt : std::optional(text);
    }

    // The result refers into the given object, which must outlive it. When the key holds no object
    // the result is a null value, so callers can look up further keys without a test of their own.
    const Json &objectAt(const Json &object, std::string_view key)
    {
        // Static because a reference to it is returned: a local would be gone by the time the
        // caller reads it.
        static const Json none;
        const Json &value = valueAt(object, key);
        return value.is_object() ? value : none;
    }

    // Null and empty text both give the fallback. Passing another textOr as the fallback builds a
    // chain of sources, as cajaCard does for the register name.
    QString textOr(const Json &value, const QString &fallback)
    {
        const QString text = value.is_null() ? QString() : jsonToText(value);
        return text.isEmpty() ? fallback : text;
    }

    // Both thresholds are inclusive and manyFrom is tested first, so it must be the larger one.
    // For the quick actions 1020 gives 4, 1019 gives 2 and 679 gives 1.
    int perRow(int width, int many, int manyFrom, int twoFrom)
    {
        if (width >= manyFrom)
            return many;
        if (width >= twoFrom)
            return 2;
        return 1;
    }

} // namespace

QDate hondurasToday(const QDateTime &nowUtc)
{
    // The shift comes before the date is taken, so the day changes at 06:00 UTC: 05:30 UTC on the
    // 2nd is still the 1st. toUTC first makes a time given in another zone work as well.
    return nowUtc.toUTC().addSecs(-6 * 3600).date();
}

DateRange defaultRange(const QDate &today)
{
    return { QDate(today.year(), today.month(), 1), today };
}

QString formatDateParam(const QDate &date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString formatDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

QString rangeLabel(const DateRange &range)
{
    return formatDate(range.desde) + QStringLiteral(" - ") + formatDate(range.hasta);
}

WidthClass widthClass(int windowWidth)
{
    // The limits belong to the upper class: 720 is already Medium and 1100 already Wide.
    if (windowWidth < 720)
        return WidthClass::Compact;
    return windowWidth < 1100 ? WidthClass::Medium : WidthClass::Wide;
}

int quickActionsPerRow(int width)
{
    return perRow(width, 4, 1020, 680);
}

int summaryPerRow(int width)
{
    return perRow(width, 5, 1080, 720);
}

// --- register and cash flow -------------------------------------------------

bool usuarioPuedeOperarCaja(const std::optional<User> &user, const Json &caja)
{
    return caja_asignada::usuarioPuedeOperarCaja(user, caja);
}

// The result is a copy, so it stays valid after the reply is gone. A reply whose "data" is no
// array gives null.
Json elegirCajaAsignada(const std::optional<User> &user, bool isAdmin, const Json &cajasReply)
{
    const Json &list = valueAt(cajasReply, "data");
    if (!list.is_array())
        return Json();
    for (const Json &caja : list) {
        if (usuarioPuedeOperarCaja(user, caja))
            return caja;
    }
    // Reached only when no register passed the test above. With two or more registers an
    // administrator who operates none gets null, not the first of them.
    if (isAdmin && list.size() == 1 && list[0].is_object())
        return list[0];
    return Json();
}

FlujoChoice elegirFlujos(const std::optional<User> &user, const Json &caja, const Json &flujosReply)
{
    FlujoChoice choice;
    const Json &list = valueAt(flujosReply, "data");
    if (!list.is_array())
        return choice;
    // Ids are compared as text. Without an assigned register this stays empty, and only the second
    // test of the loop can find the user's flow.
    const std::optional<QString> cajaId = caja.is_object() ? idText(valueAt(caja, "id")) : std::nullopt;
    for (const Json &flow : list) {
        if (!flow.is_object())
            continue;
        // The first object in the list is shown, whoever it belongs to; it may differ from the
        // user's flow.
        if (choice.shownFlow.is_null())
            choice.shownFlow = flow;
        if (!choice.userFlow.is_null())
            continue;
        const Json &nested = objectAt(flow, "caja");
        // The flow's own "caja_id" goes first; the id of the nested register is read only when
        // that one is missing.
        std::optional<QString> flowCaja = idText(valueAt(flow, "caja_id"));
        if (!flowCaja)
            flowCaja = idText(valueAt(nested, "id"));
        // Both ids must be present, because two empty optionals compare equal and would match a
        // flow without a register. The two tests run flow by flow, so an earlier flow of another
        // register the user operates wins over a later one of the assigned register.
        if ((cajaId && flowCaja && *flowCaja == *cajaId) || usuarioPuedeOperarCaja(user, nested))
            choice.userFlow = flow;
    }
    return choice;
}

// The parameters are taken by value because the coroutine goes on using them after its caller has
// moved on.
QCoro::Task<CajaData> cargarFlujoUsuario(std::shared_ptr<ApiClient> client, std::optional<User> user, bool isAdmin)
{
    CajaData data;
    // Without a user nothing is requested and all three items stay null.
    if (!user)
        co_return data;
    const std::optional<qint64> sucursal = user->sucursalId;
    CajasService cajas(client);
    FlujoCajaService flujos(client);
    // The open flows ask nothing of the registers: both requests go out
    // together, and the flows are read once the registers are in.
    std::optional<QCoro::Task<Json>> abiertos;
    // Without a branch the list of open flows is not requested, and the shown flow can come only
    // from the last step.
    if (sucursal)
        abiertos.emplace(flujos.obtenerFlujos(QStringLiteral("Abierta"), 1, sucursal, 100));
    try {
        // For an administrator the registers are asked for without a branch, while the flows above
        // still use the administrator's own.
        const Json reply = co_await cajas.obtenerCajas(1, isAdmin ? std::nullopt : sucursal, 100);
        data.caja = elegirCajaAsignada(user, isAdmin, reply);
    } catch (...) {
    }
    if (abiertos) {
        try {
            // Awaited only after the registers because elegirFlujos compares against data.caja. If
            // the registers failed, that is null and the flows can still match through the user's
            // right to operate their register.
            const Json reply = co_await std::move(*abiertos);
            FlujoChoice choice = elegirFlujos(user, data.caja, reply);
            data.userFlow = std::move(choice.userFlow);
            data.shownFlow = std::move(choice.shownFlow);
        } catch (...) {
        }
    }
    // Last resort: when no listed flow was the user's, the assigned register is asked for its
    // current one. It needs an id that reads as an integer; otherwise the request is skipped.
    if (data.userFlow.is_null() && data.caja.is_object() && isPresent(data.caja, "id")) {
        try {
            const std::optional<qint64> id = readInt(valueAt(data.caja, "id"));
            if (id) {
                const Json flow = co_await flujos.obtenerFlujoActual(*id);
                if (flow.is_object()) {
                    data.userFlow = flow;
                    // A flow already chosen from the branch's list stays the shown one; this only
                    // fills a gap.
                    if (data.shownFlow.is_null())
                        data.shownFlow = flow;
                }
            }
        } catch (...) {
        }
    }
    co_return data;
}

QString actividadEconomica(const Json &empresa)
{
    if (!empresa.is_object())
        return QString();
    const Json &actividad = valueAt(empresa, "actividad_economica");
    return actividad.is_null() ? QString() : jsonToText(actividad).trimmed();
}

QCoro::Task<QString> cargarActividadEconomica(std::shared_ptr<ApiClient> client)
{
    // Not caught here, unlike the steps of cargarFlujoUsuario: the exception reaches whoever
    // awaits this task.
    const ApiResponse reply = co_await client->get(QStringLiteral("/empresa"));
    const Json &body = reply.body;
    if (!body.is_object())
        co_return QString();
    // The record may be under "empresa", under "data", or be the body itself, tried in that order.
    // The pointer refers into reply, which lives until the coroutine returns.
    const Json *empresa = &body;
    if (valueAt(body, "empresa").is_object())
        empresa = &valueAt(body, "empresa");
    else if (valueAt(body, "data").is_object())
        empresa = &valueAt(body, "data");
    co_return actividadEconomica(*empresa);
}

QCoro::Task<DashboardResumen> cargarResumen(std::shared_ptr<ApiClient> client, DateRange range)
{
    DashboardService service(std::move(client));
    // Awaiting here, not handing the inner task on, keeps service alive in this coroutine until
    // the reply has arrived.
    co_return co_await service.obtenerResumen(formatDateParam(range.desde), formatDateParam(range.hasta));
}

QString dashboardErrorText(const std::exception_ptr &error)
{
    // Rethrowing is how the stored exception gets its type back for the handlers. The pointer must
    // hold an exception: rethrowing a null one is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &http) {
        QString text = QStringLiteral("No se pudo cargar el dashboard (HTTP ");
        text += http.response() ? QString::number(http.response()->status) : QStringLiteral("sin status");
        text += QStringLiteral(").");
        if (http.response()) {
            const Json &body = http.response()->body;
            // A string body is taken as its raw text, other values go through jsonToText, and a
            // null body adds no "Respuesta" line.
            QString bodyText = body.is_string() ? toQString(body.get<std::string>())
                                                : (body.is_null() ? QString() : jsonToText(body));
            if (!bodyText.isEmpty()) {
                // Caps the message: a body of 2000 characters becomes its first 500 and an
                // ellipsis.
                if (bodyText.size() > 500)
                    bodyText = bodyText.left(500) + QStringLiteral("…");
                text += QStringLiteral("\nRespuesta: ") + bodyText;
            }
        }
        return text;
    } catch (...) {
        return QStringLiteral("No se pudo cargar el dashboard: ") + printedText(std::current_exception());
    }
}

// --- what the cards show ----------------------------------------------------

bool esRestaurante(const QString &actividad)
{
    // The whole text must match, ignoring case and outer spaces: " Restaurante " passes,
    // "Restaurante y bar" does not.
    return actividad.trimmed().toLower() == QStringLiteral("restaurante");
}

bool canOpenKitchen(const std::function<bool(const QString &)> &hasPermission, const QString &actividad)
{
    // Either permission is enough, but only for a restaurant; for other activities the permissions
    // are not even asked.
    return esRestaurante(actividad)
        && (hasPermission(QStringLiteral("cocina.ver")) || hasPermission(QStringLiteral("cocina.actualizar")));
}

// The order of the appends is the order of the list. It holds one to four actions, since the
// refresh is added without any condition. hasPermission must be callable: calling an empty
// std::function throws.
QList<QuickAction> quickActions(
    const std::function<bool(const QString &)> &hasPermission, const QString &actividad, bool isAdmin)
{
    QList<QuickAction> actions;
    if (hasPermission(QStringLiteral("ventas.crear")))
        actions.append({ QStringLiteral("point_of_sale"), QStringLiteral("Ir al POS"),
            QStringLiteral("Crear ventas y cobrar rápido"), colors::indigo, QStringLiteral("/ventas/pos") });
    if (canOpenKitchen(hasPermission, actividad))
        actions.append({ QStringLiteral("restaurant"), QStringLiteral("Abrir Cocina"),
            QStringLiteral("Ver órdenes activas y avanzar estados"), colors::deepOrange,
            QStringLiteral("/ventas/cocina") });
    if (hasPermission(QStringLiteral("productos.ver")))
        actions.append({ QStringLiteral("inventory_2"), QStringLiteral("Productos"),
            QStringLiteral("Consultar catálogo y existencias"), colors::darkCyan, QStringLiteral("/productos") });
    // The empty route marks this action as the refresh. isAdmin changes nothing but its subtitle.
    actions.append({ QStringLiteral("refresh"), QStringLiteral("Actualizar panel"),
        isAdmin ? QStringLiteral("Recargar caja, dashboard y negocio inteligente")
                : QStringLiteral("Recargar bienvenida, accesos y estado actual"),
        colors::purple, QString() });
    return actions;
}

QString moneyText(double amount)
{
    return QStringLiteral("L. ") + Formatters::formatMoney(amount);
}

// Gives five metrics in a fixed order, with or without a summary: missing figures become zeros and
// missing rankings "Sin datos", so the row keeps its shape.
QList<Metric> summaryMetrics(const std::optional<DashboardResumen> &resumen)
{
    const double ingresos = resumen ? resumen->ingresos : 0;
    const double egresos = resumen ? resumen->egresos : 0;
    const double balance = ingresos - egresos;
    QList<Metric> metrics;
    metrics.append({ QStringLiteral("Ingresos"), moneyText(ingresos), QStringLiteral("Ventas cobradas en el rango"),
        colors::green });
    metrics.append(
        { QStringLiteral("Egresos"), moneyText(egresos), QStringLiteral("Gastos registrados"), colors::red });
    // A balance of exactly 0 counts as profitable, which includes the case without a summary.
    // Income 300 and expenses 500 give -200, with the review caption in orange.
    metrics.append({ QStringLiteral("Balance"), moneyText(balance),
        balance >= 0 ? QStringLiteral("Rango rentable") : QStringLiteral("Rango en revisión"),
        balance >= 0 ? colors::blue : colors::deepOrange });
    if (resumen && !resumen->topClientes.isEmpty()) {
        // Nothing is sorted here: the first entry is the top one only if the summary's list comes
        // in that order. The same holds for the products below.
        const DashboardTopCliente &top = resumen->topClientes.first();
        metrics.append({ QStringLiteral("Cliente top"), top.nombre,
            QString::number(top.cantidad) + QStringLiteral(" ventas • L. ") + Formatters::formatMoney(top.total),
            colors::purple });
    } else {
        metrics.append({ QStringLiteral("Cliente top"), QStringLiteral("Sin datos"),
            QStringLiteral("Aún sin ventas facturadas"), colors::purple });
    }
    if (resumen && !resumen->topProductos.isEmpty()) {
        const DashboardTopProducto &top = resumen->topProductos.first();
        metrics.append({ QStringLiteral("Producto top"), top.nombre,
            QString::number(top.cantidad, 'f', 2) + QStringLiteral(" unidades • L. ")
                + Formatters::formatMoney(top.total),
            colors::darkCyan });
    } else {
        metrics.append({ QStringLiteral("Producto top"), QStringLiteral("Sin datos"),
            QStringLiteral("Aún sin productos destacados"), colors::darkCyan });
    }
    return metrics;
}

CajaCard cajaCard(const std::optional<User> &user, bool isAdmin, const CajaData &data)
{
    CajaCard card;
    // The user's own flow goes first; otherwise the card describes the branch's shown flow, which
    // may belong to another register.
    const Json &flow = data.userFlow.is_object() ? data.userFlow : data.shownFlow;
    const Json &flowCaja = objectAt(flow, "caja");
    card.usuario = user ? user->name : QString();
    card.caja = textOr(valueAt(flowCaja, "nombre"), textOr(valueAt(data.caja, "nombre"), QStringLiteral("-")));

    // A pointer, so that it can be turned to the assigned register when the flow names no
    // responsible person.
    const Json *responsable = &valueAt(flowCaja, "responsable");
    if (responsable->is_null())
        responsable = &valueAt(data.caja, "responsable");
    if (responsable->is_object()) {
        // With only one of the two names present the joining space would be left at an end;
        // trimming removes it, and with neither the text becomes empty and turns into "-".
        const QString nombre = (textOr(valueAt(*responsable, "nombre"), QString()) + QLatin1Char(' ')
            + textOr(valueAt(*responsable, "apellido"), QString()))
                                   .trimmed();
        card.responsable = nombre.isEmpty() ? QStringLiteral("-") : nombre;
    } else {
        // Without a responsible object the card falls back to the bare id, from the flow's
        // register first and then the assigned one.
        const Json *id = &valueAt(flowCaja, "responsable_id");
        if (id->is_null())
            id = &valueAt(data.caja, "responsable_id");
        card.responsable = textOr(*id, QStringLiteral("-"));
    }
    // No flow, or one without a state, reads as closed. The comparison below is exact, including
    // case.
    card.estado = textOr(valueAt(flow, "estado"), QStringLiteral("Cerrada"));
    card.abierta = card.estado == QStringLiteral("Abierta");

    // Any flow found blocks opening, even one that is not the user's. An administrator may open
    // without an assigned register; others must be able to operate theirs.
    card.canOpen
        = data.shownFlow.is_null() && data.userFlow.is_null() && (isAdmin || usuarioPuedeOperarCaja(user, data.caja));
    const std::optional<QString> userFlowId
        = data.userFlow.is_object() ? idText(valueAt(data.userFlow, "id")) : std::nullopt;
    card.countRoute = userFlowId ? QStringLiteral("/flujo-caja/conteo/") + *userFlowId
                                 : QStringLiteral("/flujo-caja/contar-dinero");
    // Tests the user's flow, not the shown one: the card can read "Abierta" for someone else's
    // flow and still not offer to close it.
    card.canClose = data.userFlow.is_object() && card.abierta;
    // The close route needs the flow's id: without one there is nothing to close.
    if (card.canClose && userFlowId)
        card.closeRoute = QStringLiteral("/flujo-caja/cerrar/") + *userFlowId;
    // Keeps flag and route in step: canClose is true exactly when closeRoute has text.
    card.canClose = !card.closeRoute.isEmpty();
    if (data.caja.is_object())
        card.pendingCajaId = idText(valueAt(data.caja, "id"));
    return card;
}

// Reads only the user's flow, unlike cajaCard: when the sole open flow is someone else's, that
// card shows it and this one says "Sin flujo abierto".
Metric cajaContext(const CajaData &data)
{
    const Json &flowCaja = objectAt(data.userFlow, "caja");
    Metric metric;
    metric.title = QStringLiteral("Caja");
    metric.value = textOr(
        valueAt(flowCaja, "nombre"), textOr(valueAt(data.caja, "nombre"), QStringLiteral("Sin caja asignada")));
    metric.caption = textOr(valueAt(data.userFlow, "estado"), QStringLiteral("Sin flujo abierto"));
    metric.accent = colors::indigo;
    return metric;
}

// --- charts -----------------------------------------------------------------

QString compactFigure(double value)
{
    // Zero has no logarithm, and NaN or infinity no digits to scale, so they leave before the
    // arithmetic.
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    const bool negative = value < 0;
    double magnitude = std::fabs(value);
    // Three significant digits first, then the unit.
    const int digits = int(std::floor(std::log10(magnitude))) + 1;
    const double scale = std::pow(10.0, digits - 3);
    // Rounding before the unit is chosen lets a carry reach the next unit: 999950 becomes 1000000
    // and shows as "1M", not "1000K".
    magnitude = std::round(magnitude / scale) * scale;
    static const char *const suffixes[] = { "", "K", "M", "B", "T" };
    int unit = 0;
    // Stops at the last suffix, so larger values keep growing in front of it: 1e15 shows as
    // "1000T".
    while (unit < 4 && magnitude >= 1000) {
        magnitude /= 1000;
        ++unit;
    }
    QString text = QString::number(magnitude, 'f', magnitude >= 100 ? 0 : (magnitude >= 10 ? 1 : 2));
    // Zeros are dropped only after a decimal point: "2.50" becomes "2.5" and "1.00" becomes "1",
    // while "100" must keep its zeros.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return (negative ? QStringLiteral("-") : QString()) + text + QLatin1String(suffixes[unit]);
}

int labelStep(int points, bool compact)
{
    const int divisor = compact ? 4 : 6;
    // Division rounded up: 31 points give 36 / 6 = 6 in the wide layout and 34 / 4 = 8 in the
    // compact one.
    const int step = (points + divisor - 1) / divisor;
    // The lower bound matters for zero points, where the division gives 0 and the step could not
    // serve as a divisor.
    return std::clamp(step, 1, 999);
}

BarChartData ventasChart(const DashboardResumen &resumen, bool compact)
{
    // The three lists grow together, so one index addresses the same bar in each of them.
    BarChartData data;
    const int n = int(resumen.series.size());
    const int step = labelStep(n, compact);
    for (int i = 0; i < n; ++i) {
        const DashboardSeriePoint &point = resumen.series[i];
        data.totals.append(point.total);
        // The last bar is labelled even when it is off the step: 30 points in the wide layout have
        // a step of 5, so labels stand at 0, 5, 10, 15, 20, 25 and also 29.
        data.labels.append(i % step == 0 || i == n - 1 ? point.label() : QString());
        data.tooltips.append(point.label() + QLatin1Char('\n') + moneyText(point.total));
    }
    return data;
}

RingData ringChart(const std::optional<DashboardResumen> &resumen)
{
    RingData ring;
    const double ingresos = resumen ? resumen->ingresos : 0;
    const double egresos = resumen ? resumen->egresos : 0;
    const double total = ingresos + egresos;
    ring.ingresosLegend = QStringLiteral("Ingresos: L. ") + Formatters::formatMoney(ingresos);
    ring.egresosLegend = QStringLiteral("Egresos: L. ") + Formatters::formatMoney(egresos);
    // Written as a negation so that NaN also ends here. The legends are already set, the shares
    // stay blank, and the division below cannot meet a zero total.
    if (!(total > 0))
        return ring;
    ring.empty = false;
    // Each share rounds half up on its own, so the two need not add up to 100: 300 and 100 give
    // "75%" and "25%", but 1 and 7 give "13%" and "88%".
    const auto share
        = [total](double part) { return QString::number(std::floor(part / total * 100 + 0.5), 'f', 0) + '%'; };
    ring.ingresosShare = share(ingresos);
    ring.egresosShare = share(egresos);
    return ring;
}

QList<RankingRow> topClientes(const std::optional<DashboardResumen> &resumen)
{
    QList<RankingRow> rows;
    if (!resumen)
        return rows;
    for (const DashboardTopCliente &cliente : resumen->topClientes) {
        // Keeps the first ten in the order given, without sorting. Positions come from the rows
        // already added, so they run from 1 without gaps.
        if (rows.size() == 10)
            break;
        const QString count = QString::number(cliente.cantidad);
        rows.append({ int(rows.size()) + 1, cliente.nombre, count, count + QStringLiteral(" ventas"),
            moneyText(cliente.total) });
    }
    return rows;
}

QList<RankingRow> topProductos(const std::optional<DashboardResumen> &resumen)
{
    QList<RankingRow> rows;
    if (!resumen)
        return rows;
    for (const DashboardTopProducto &producto : resumen->topProductos) {
        if (rows.size() == 10)
            break;
        // Two decimals because a product quantity can be fractional, unlike the sale count of a
        // customer: 2 shows as "2.00".
        const QString count = QString::number(producto.cantidad, 'f', 2);
        rows.append({ int(rows.size()) + 1, producto.nombre, count, count + QStringLiteral(" unidades"),
            moneyText(producto.total) });
    }
    return rows;
}

QList<SocialLink> socialLinks()
{
    // A variable that is unset, empty or only spaces gives the fallback. The environment is read
    // again at each call of socialLinks, not stored.
    const auto setting = [](const char *name, const char *fallback) {
        const QString value = qEnvironmentVariable(name).trimmed();
        return value.isEmpty() ? QString::fromLatin1(fallback) : value;
    };
    return {
        { QStringLiteral("Facebook"), QStringLiteral("thumb_up"),
            setting("MARVA_SOCIAL_FACEBOOK", "https://www.facebook.com/") },
        { QStringLiteral("LinkedIn"), QStringLiteral("work"),
            setting("MARVA_SOCIAL_LINKEDIN", "https://www.linkedin.com/") },
        { QStringLiteral("Instagram"), QStringLiteral("photo_camera"),
            setting("MARVA_SOCIAL_INSTAGRAM", "https://www.instagram.com/") },
        { QStringLiteral("YouTube"), QStringLiteral("smart_display"),
            setting("MARVA_SOCIAL_YOUTUBE", "https://www.youtube.com/") },
    };
}

} // namespace inicio

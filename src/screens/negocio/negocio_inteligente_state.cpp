/*
 * Turns the growth assistant's state Json into display values and decides when a report may be
 * generated. The functions only read their arguments and return new values, so they can be called
 * in any order. Numbers and texts pass through the loose readers asInt, asDouble and textOr, which
 * supply a fallback for missing values. Today's report feeds both reportOf and priorityCustomers;
 * the reply to a generation enters through mergeGenerated, whose result has the same shape as the
 * state.
 */
#include "screens/negocio/negocio_inteligente_state.h"

#include "core/auth_service.h"
#include "data/json_cast.h"
#include "screens/negocio/negocio_lectura.h"

#include <algorithm>

namespace negocio {

bool canGenerate(const AuthService *auth)
{
    // A null auth counts as a user without permissions; the view permission alone is enough.
    return auth && (auth->hasPermission(permisoGenerar) || auth->hasPermission(permisoVer));
}

bool puedeGenerar(const Json &state)
{
    const Json &value = valueAt(state, "puede_generar");
    // The type is tested first because get<bool>() throws on a non-boolean, so 1 or "true" counts
    // as not allowed.
    return value.is_boolean() && value.get<bool>();
}

bool generationEnabled(const Json &state, bool userMayGenerate, bool generating)
{
    return puedeGenerar(state) && userMayGenerate && !generating;
}

Json mergeGenerated(const Json &state, const Json &reply)
{
    // Anything but an object is replaced by an empty one, since writing a key into an array or a
    // number would throw.
    Json merged = state.is_object() ? state : Json::object();
    if (!reply.is_object())
        return merged;
    if (const auto it = reply.find("reporte"); it != reply.end())
        merged["reporte_hoy"] = *it;
    // A key present with null still overwrites the old value; only an absent key keeps it.
    for (const char *key : { "metas", "limite_diario", "usados_hoy", "disponibles_hoy", "puede_generar" }) {
        if (const auto it = reply.find(key); it != reply.end())
            merged[key] = *it;
    }
    return merged;
}

QString quotaLine(const Json &state)
{
    return QStringLiteral("Uso diario de reportes: %1 / %2 (disponibles: %3)")
        .arg(asInt(valueAt(state, "usados_hoy")))
        .arg(asInt(valueAt(state, "limite_diario")))
        .arg(asInt(valueAt(state, "disponibles_hoy")));
}

ReportView reportOf(const Json &state)
{
    const Json reporte = asMap(valueAt(state, "reporte_hoy"));
    ReportView view;
    view.empty = reporte.empty();
    view.contenido = textOr(reporte, "contenido");
    view.generadoLine = QStringLiteral("Generado: ") + textOr(reporte, "fecha_generacion");
    return view;
}

QList<PriorityCustomer> priorityCustomers(const Json &state)
{
    const Json reporte = asMap(valueAt(state, "reporte_hoy"));
    const Json clientes = asMapList(valueAt(asMap(valueAt(reporte, "datos_crudos")), "clientes_prioritarios"));
    QList<PriorityCustomer> out;
    for (const Json &cliente : clientes) {
        if (out.size() == 10)
            break;
        PriorityCustomer c;
        c.name = textOr(cliente, "cliente", QStringLiteral("Cliente"));
        const QString prioridad = textOr(cliente, "prioridad", QStringLiteral("Prioridad"));
        c.vip = prioridad.toUpper() == QLatin1String("VIP");
        c.line = prioridad;
        const qint64 dias = asInt(valueAt(cliente, "dias_sin_compra"));
        // A zero, negative or unreadable count adds nothing, which leaves the priority alone on
        // the line.
        if (dias > 0)
            c.line += QStringLiteral(" • Dias sin compra: ") + QString::number(dias);
        out.append(c);
    }
    return out;
}

QList<GoalSummary> goalsSummary(const Json &state)
{
    QList<GoalSummary> out;
    for (const Json &meta : asMapList(valueAt(state, "metas"))) {
        if (out.size() == 5)
            break;
        GoalSummary g;
        g.name = textOr(meta, "nombre", QStringLiteral("Meta"));
        const double progreso = asDouble(valueAt(meta, "progreso"));
        // A progreso of 150 fills the bar at 1.0 while the line still says 150.0%; -5 gives an
        // empty bar.
        g.fraction = std::clamp(progreso / 100.0, 0.0, 1.0);
        g.line = fixed(progreso, 1) + QStringLiteral("% • ") + fixed(asDouble(valueAt(meta, "valor_actual")), 2)
            + QStringLiteral(" / ") + fixed(asDouble(valueAt(meta, "valor_objetivo")), 2);
        g.tone = estadoTone(textOr(meta, "color_estado"));
        out.append(g);
    }
    return out;
}

} // namespace negocio

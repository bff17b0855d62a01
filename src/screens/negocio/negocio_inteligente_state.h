// What the growth assistant shows of the business-intelligence state: the
// daily quota line, when a new report may be asked for, today's report, the
// priority customers and the goals summary; and how a generation's reply is
// merged into the state. No widgets: the screen draws what these give.
#pragma once

#include "data/json.h"
#include "ui/style_roles.h"

#include <QList>
#include <QString>

class AuthService;

namespace negocio {

inline const QString permisoVer = QStringLiteral("negocio_inteligente.ver");
inline const QString permisoGenerar = QStringLiteral("negocio_inteligente.reporte.generar");

inline const QString cargaFallback = QStringLiteral("No se pudo cargar Negocio Inteligente.");
inline const QString generacionFallback = QStringLiteral("No se pudo generar el reporte de crecimiento.");
inline const QString generado = QStringLiteral("Reporte generado correctamente.");
inline const QString sinPermisoGenerar = QStringLiteral("Tu usuario no tiene permisos para generar reportes.");
inline const QString sinReporte = QStringLiteral("Aun no hay reporte de hoy. Genera uno para recibir recomendaciones.");
inline const QString sinClientes = QStringLiteral("Sin clientes prioritarios por ahora.");
inline const QString sinMetas = QStringLiteral("Aun no hay metas registradas.");

// The user holds one of the two names that allow a generation.
bool canGenerate(const AuthService *auth);
// The backend allows a new report now: "puede_generar" is exactly true.
bool puedeGenerar(const Json &state);
// The generate button: the backend allows it, the user may, none is running.
bool generationEnabled(const Json &state, bool userMayGenerate, bool generating);

// The state after a generation: a copy of `state` in which the reply's
// "reporte" (when the reply has the key) becomes "reporte_hoy" and its
// "metas", "limite_diario", "usados_hoy", "disponibles_hoy" and
// "puede_generar" (those it has) replace the state's; the rest stays.
Json mergeGenerated(const Json &state, const Json &reply);

// "Uso diario de reportes: 1 / 3 (disponibles: 2)".
QString quotaLine(const Json &state);

struct ReportView {
    bool empty = true; // "reporte_hoy" reads as an empty object
    QString contenido;
    QString generadoLine; // "Generado: " and "fecha_generacion"
};
ReportView reportOf(const Json &state);

struct PriorityCustomer {
    QString name;
    QString line; // the priority and, when above 0, the days without a purchase
    bool vip = false;
};
// The first ten priority customers of today's report, in the order received.
QList<PriorityCustomer> priorityCustomers(const Json &state);

struct GoalSummary {
    QString name;
    double fraction = 0; // the bar, 0 to 1
    QString line; // "50.0% • 10000.00 / 20000.00"
    style_roles::Tone tone = style_roles::Tone::Muted;
};
// The first five goals of "metas".
QList<GoalSummary> goalsSummary(const Json &state);

} // namespace negocio

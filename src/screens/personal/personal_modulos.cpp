/*
 * Creates the personnel services on one shared client and turns the employee or nested value of a
 * JSON record into a label. The filter label relies on empleadoDeFila to match rows and on the
 * caller's function to word the name, and it has a fallback so the card has text before rows
 * arrive.
 */
#include "screens/personal/personal_modulos.h"

#include "data/json_cast.h"
#include "screens/personal/personal_reglas.h"
#include "services/asistencias_service.h"
#include "services/beneficios_service.h"
#include "services/contratos_service.h"
#include "services/deducciones_service.h"
#include "services/departamentos_service.h"
#include "services/empleados_service.h"
#include "services/monedas_service.h"
#include "services/planillas_service.h"
#include "services/puestos_service.h"
#include "services/vacaciones_service.h"

#include <cmath>

PersonalServicios PersonalServicios::sobre(std::shared_ptr<ApiClient> client)
{
    // The values fill the struct's fields by position, so this order must follow their
    // declaration.
    return { std::make_shared<DepartamentosService>(client), std::make_shared<PuestosService>(client),
        std::make_shared<ContratosService>(client), std::make_shared<AsistenciasService>(client),
        std::make_shared<VacacionesService>(client), std::make_shared<DeduccionesService>(client),
        std::make_shared<BeneficiosService>(client), std::make_shared<PlanillasService>(client),
        std::make_shared<EmpleadosService>(client), std::make_shared<MonedasService>(client) };
}

namespace personal {

QString etiquetaFiltro(
    const std::vector<Json> &rows, qint64 empleadoId, const std::function<QString(const Json &)> &etiqueta)
{
    for (const Json &row : rows) {
        if (empleadoDeFila(row) != empleadoId)
            continue;
        const QString label = etiqueta(valueAt(row, "empleado")).trimmed();
        if (!label.isEmpty())
            return label;
        // The first match decides: if its label is blank, later rows are not tried and id 7 shows
        // as "#7".
        break;
    }
    return QStringLiteral("#") + QString::number(empleadoId);
}

QString etiquetaAnidada(const Json &value)
{
    if (value.is_object())
        return readString(firstPresent(value, { "nombre", "name", "nombres" }));
    if (value.is_null())
        return {};
    // The cut goes toward zero: 5.9 shows as "#5".
    if (value.is_number())
        return QStringLiteral("#") + QString::number(qint64(std::trunc(value.get<double>())));
    const QString text = readString(value);
    return text == QLatin1String("null") ? QString() : text;
}

} // namespace personal

/*
 * Describes the deductions module by taking the shared payroll concept description and adding a
 * percentage and a fixed amount to its columns, fields and detail rows. Each amount is checked
 * alone as text, then a check over the whole form demands at least one of them. The service calls
 * come last: create and update read the amounts back as numbers from the same form keys that the
 * fields declare, so a renamed key has to change in both places.
 */
#include "data/json_cast.h"
#include "screens/personal/personal_descripciones.h"
#include "screens/personal/personal_reglas.h"
#include "services/deducciones_service.h"

ModuleDescription deduccionesModulo(const PersonalServicios &s, const PersonalContexto &c)
{
    using namespace personal;
    ModuleDescription m
        = conceptoDePlanilla({ QStringLiteral("/deducciones"), QStringLiteral("deducción"),
                                 QStringLiteral("deducciones"), QStringLiteral("Deducción"), Genero::Femenino },
            c, [](const Json &r) { return QStringList { texto(valueAt(r, "nombre")) }; },
            {
                { QStringLiteral("%"), crudo("porcentaje") },
                { QStringLiteral("Monto fijo"), crudo("monto_fijo") },
            },
            {
                { .key = QStringLiteral("porcentaje"),
                    .label = QStringLiteral("Porcentaje (0-100)"),
                    .checks = { numeroValido(QStringLiteral("Porcentaje inválido"),
                        [](double v) {
                            // Both ends are allowed: 0 and 100 pass, while 100.5 gets the message.
                            // An empty string means no error.
                            return v < 0 || v > 100 ? QStringLiteral("Debe estar entre 0 y 100") : QString();
                        }) } },
                { .key = QStringLiteral("monto_fijo"),
                    .label = QStringLiteral("Monto fijo"),
                    .checks = { numeroValido(QStringLiteral("Monto inválido"),
                        [](double v) { return v < 0 ? QStringLiteral("Debe ser >= 0") : QString(); }) } },
            },
            {
                { QStringLiteral("Porcentaje: "), crudo("porcentaje") },
                { QStringLiteral("Monto fijo: "), crudo("monto_fijo") },
            });
    // Neither amount is required by its own field, so this rule has to see both. One is enough and
    // both together pass; a typed "0" also counts as defined, because the test is for empty text
    // and not for the value.
    m.check = [](const ModuleValues &v) {
        if (v.text(QStringLiteral("porcentaje")).isEmpty() && v.text(QStringLiteral("monto_fijo")).isEmpty())
            return QStringLiteral("Debe definir porcentaje o monto fijo");
        return QString();
    };

    auto service = s.deducciones;
    llamadasDe(m.calls, service, &DeduccionesService::listarDeducciones, &DeduccionesService::obtenerDeduccion,
        &DeduccionesService::eliminarDeduccion);
    // The lambda holds its own copy of the service handle, since it runs after this function has
    // returned. An amount may arrive as no value, which is distinct from 0.
    m.calls.create = [service](ModuleValues v) {
        return service->crearDeduccion(v.text("nombre"), numeroDe(v, QStringLiteral("porcentaje")),
            numeroDe(v, QStringLiteral("monto_fijo")), v.flag("activo"));
    };
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return service->actualizarDeduccion(id, v.text("nombre"), numeroDe(v, QStringLiteral("porcentaje")),
            numeroDe(v, QStringLiteral("monto_fijo")), v.flag("activo"));
    };
    return m;
}

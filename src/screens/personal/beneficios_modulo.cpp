/*
 * Builds the description of the benefits module on top of conceptoDePlanilla, which receives the
 * one thing special to a benefit, its amount, as a column, a form field and a detail row. The
 * service calls are attached afterwards and read the form values by key.
 */
#include "data/json_cast.h"
#include "screens/personal/personal_descripciones.h"
#include "screens/personal/personal_reglas.h"
#include "services/beneficios_service.h"

ModuleDescription beneficiosModulo(const PersonalServicios &s, const PersonalContexto &c)
{
    using namespace personal;
    ModuleDescription m = conceptoDePlanilla({ QStringLiteral("/beneficios"), QStringLiteral("beneficio"),
                                                 QStringLiteral("beneficios"), QStringLiteral("Beneficio") },
        c,
        [](const Json &r) {
            return QStringList { texto(valueAt(r, "nombre")), texto(valueAt(r, "monto")) };
        },
        { { QStringLiteral("Monto"), crudo("monto") } },
        { { .key = QStringLiteral("monto"),
            .label = QStringLiteral("Monto"),
            .checks = { numeroValido(QStringLiteral("Monto inválido")) } } },
        { { QStringLiteral("Monto: "), crudo("monto") } });
    // Set after the base description is built, so that this wording replaces whatever text the
    // base gave.
    m.texts.notFound = QStringLiteral("No se encontró el beneficio");

    auto service = s.beneficios;
    llamadasDe(m.calls, service, &BeneficiosService::listarBeneficios, &BeneficiosService::obtenerBeneficio,
        &BeneficiosService::eliminarBeneficio);
    m.calls.create = [service](ModuleValues v) {
        // Only "monto" is declared above; "nombre" and "activo" are read on the understanding that
        // the base form has fields with those keys.
        return service->crearBeneficio(v.text("nombre"), numeroDe(v, QStringLiteral("monto")), v.flag("activo"));
    };
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return service->actualizarBeneficio(
            id, v.text("nombre"), numeroDe(v, QStringLiteral("monto")), v.flag("activo"));
    };
    return m;
}

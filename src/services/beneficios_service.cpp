/*
 * Carries the payroll benefit operations to record_resource under "/beneficios", returning its
 * tasks directly. The methods differ mainly in how a missing value travels: creating leaves its
 * key out, while updating sends some keys as null.
 */
#include "services/beneficios_service.h"

#include "services/body_fields.h"
#include "services/record_resource.h"

using body_fields::Body;

namespace {
const QString beneficiosPath = QStringLiteral("/beneficios");
}

BeneficiosService::BeneficiosService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Loaded<Json>> BeneficiosService::listarBeneficios()
{
    return record_resource::list(m_client, beneficiosPath);
}

QCoro::Task<Json> BeneficiosService::obtenerBeneficio(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/beneficios"), id);
}

QCoro::Task<Json> BeneficiosService::crearBeneficio(
    std::optional<QString> nombre, std::optional<double> monto, std::optional<bool> activo)
{
    Body body;
    body.ifGiven("nombre", nombre);
    body.ifGiven("monto", monto);
    body.ifGiven("activo", activo);
    return record_resource::create(m_client, beneficiosPath, body);
}

QCoro::Task<Json> BeneficiosService::actualizarBeneficio(
    qint64 id, std::optional<QString> nombre, std::optional<double> monto, std::optional<bool> activo)
{
    Body body;
    // An update given only monto 150.5 sends {"nombre": null, "monto": 150.5, "activo": null}. A
    // caller changing just the amount therefore has to pass the name and the active flag as well,
    // or they go out as null.
    body.always("nombre", nombre);
    body.ifGiven("monto", monto);
    body.always("activo", activo);
    return record_resource::update(m_client, beneficiosPath, id, body);
}

QCoro::Task<void> BeneficiosService::eliminarBeneficio(qint64 id)
{
    return record_resource::remove(m_client, beneficiosPath, id);
}

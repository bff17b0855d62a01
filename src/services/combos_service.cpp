/*
 * Forwards combo calls to record_resource, with bodies passed on as the caller built them. The two
 * lists differ only in their path: both send no query and read the reply with listOrDataList, so
 * callers handle one list shape.
 */
#include "services/combos_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

CombosService::CombosService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> CombosService::listarCombos()
{
    return record_resource::list(m_client, QStringLiteral("/combos"), {}, listOrDataList);
}

QCoro::Task<Json> CombosService::obtenerCombo(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/combos"), id);
}

QCoro::Task<Json> CombosService::crearCombo(const Json &data)
{
    return record_resource::create(m_client, QStringLiteral("/combos"), data);
}

QCoro::Task<Json> CombosService::actualizarCombo(qint64 id, const Json &data)
{
    return record_resource::update(m_client, QStringLiteral("/combos"), id, data);
}

QCoro::Task<Json> CombosService::eliminarCombo(qint64 id)
{
    // Passing objectOrEmpty makes the removal yield a reply object, so callers can read what the
    // backend answered.
    return record_resource::remove(m_client, QStringLiteral("/combos"), id, objectOrEmpty);
}

QCoro::Task<Json> CombosService::listarCombosPos()
{
    return record_resource::list(m_client, QStringLiteral("/pos/combos"), {}, listOrDataList);
}

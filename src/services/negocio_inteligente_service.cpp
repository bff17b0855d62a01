#include "services/negocio_inteligente_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"
#include "services/body_fields.h"
#include "services/record_resource.h"

using body_fields::Body;

namespace {

// An optional value that is not given leaves its key out rather than sending null, so an update
// without "asignado_a" does not tell the server to clear it.
Json goalBody(const MetaDatos &meta)
{
    Body body;
    body.always("nombre", meta.nombre).always("valor_objetivo", meta.valorObjetivo);
    body.ifGiven("valor_actual", meta.valorActual);
    body.always("tipo", meta.tipo);
    body.ifGiven("asignado_a", meta.asignadoA);
    body.always("fecha_inicio", meta.fechaInicio).always("fecha_fin", meta.fechaFin);
    const QString estado = meta.estado.trimmed();
    if (!estado.isEmpty())
        body.always("estado", estado);
    return body;
}

}

NegocioInteligenteService::NegocioInteligenteService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Loaded<Json>> NegocioInteligenteService::obtenerEstado()
{
    const ApiResponse response = co_await m_client->get(QStringLiteral("/negocio-inteligente/estado"));
    co_return record_resource::loadedObject(response.body);
}

QCoro::Task<Json> NegocioInteligenteService::generarReporte()
{
    const ApiResponse response = co_await m_client->post(QStringLiteral("/negocio-inteligente/reporte/generar"));
    co_return objectOrEmpty(response.body);
}

QCoro::Task<Loaded<Json>> NegocioInteligenteService::obtenerMetas()
{
    // An exception from this call is not caught here and reaches the caller; the missing result
    // below covers only a reply of the wrong shape.
    const ApiResponse response = co_await m_client->get(QStringLiteral("/negocio-inteligente/metas"));
    // Must stay a named local: metas may refer into it, and a temporary would be gone before the
    // loop runs.
    const Json state = objectOrEmpty(response.body);
    const Json &metas = valueAt(state, "metas");
    if (!metas.is_array())
        co_return Loaded<Json>::missing(Json::array());
    Json goals = Json::array();
    // Skipped elements do not affect the loaded flag: [{...}, null, 5] gives one goal and an empty
    // list gives none, both marked as loaded.
    for (const Json &goal : metas) {
        if (goal.is_object())
            goals.push_back(goal);
    }
    co_return Loaded<Json>::of(std::move(goals));
}

QCoro::Task<Json> NegocioInteligenteService::crearMeta(MetaDatos meta)
{
    return record_resource::create(
        m_client, QStringLiteral("/negocio-inteligente/metas"), goalBody(meta), objectOrEmpty);
}

QCoro::Task<Json> NegocioInteligenteService::actualizarMeta(qint64 id, MetaDatos meta)
{
    return record_resource::update(
        m_client, QStringLiteral("/negocio-inteligente/metas"), id, goalBody(meta), objectOrEmpty);
}

QCoro::Task<Json> NegocioInteligenteService::eliminarMeta(qint64 id)
{
    // Passing a reader makes remove yield the reply body, here an object, instead of a task
    // without a value.
    return record_resource::remove(m_client, QStringLiteral("/negocio-inteligente/metas"), id, objectOrEmpty);
}

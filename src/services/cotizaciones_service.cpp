/*
 * Sends quote requests on one path and shapes the replies: the list is split into data and paging,
 * while the lookup tables come back as Loaded, so a screen can tell an unusable reply from an
 * empty one. Bodies for creating and updating are taken by value and moved on without checks.
 */
#include "services/cotizaciones_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

namespace {
const QString cotizacionesPath = QStringLiteral("/cotizaciones");
}

CotizacionesService::CotizacionesService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> CotizacionesService::listarCotizaciones(QString q, int page, QString estado)
{
    Query query;
    addTrimmedSearch(query, QStringLiteral("q"), q);
    addQuery(query, QStringLiteral("page"), QString::number(page));
    // Unlike the search text, the state is not trimmed: "" is left out, but a single space would
    // be sent.
    if (!estado.isEmpty())
        addQuery(query, QStringLiteral("estado"), estado);
    return record_resource::list(m_client, cotizacionesPath, query, splitPage);
}

QCoro::Task<Json> CotizacionesService::obtenerCotizacion(qint64 id)
{
    return record_resource::one(m_client, cotizacionesPath, id);
}

QCoro::Task<Loaded<Json>> CotizacionesService::obtenerForaneas()
{
    const ApiResponse response = co_await m_client->get(cotizacionesPath + QStringLiteral("/foraneas"));
    co_return record_resource::loadedObject(response.body);
}

QCoro::Task<Json> CotizacionesService::crearCotizacion(Json body)
{
    return record_resource::create(m_client, cotizacionesPath, std::move(body));
}

QCoro::Task<Json> CotizacionesService::actualizarCotizacion(qint64 id, Json body)
{
    return record_resource::update(m_client, cotizacionesPath, id, std::move(body));
}

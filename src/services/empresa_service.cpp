#include "services/empresa_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"

EmpresaService::EmpresaService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> EmpresaService::obtenerEmpresa()
{
    const ApiResponse response = co_await m_client->get(QStringLiteral("/empresa"));
    co_return rawBody(response.body);
}

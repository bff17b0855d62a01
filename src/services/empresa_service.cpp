#include "services/empresa_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"
#include "models/empresa.h"

EmpresaService::EmpresaService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> EmpresaService::obtenerEmpresa()
{
    const ApiResponse response = co_await m_client->get(QStringLiteral("/empresa"));
    co_return rawBody(response.body);
}

std::optional<Json> EmpresaUpdate::record() const
{
    if (!accepted() || !body.is_object())
        return std::nullopt;
    return Empresa::recordFromReply(body);
}

QCoro::Task<EmpresaUpdate> EmpresaService::actualizarEmpresa(MultipartForm form)
{
    const ApiResponse response = co_await m_client->postFormLenient(QStringLiteral("/empresa/update"), form);
    co_return EmpresaUpdate { response.status, rawBody(response.body) };
}

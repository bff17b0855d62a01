#include "services/empresa_service.h"

#include "core/api_client.h"
#include "core/auth_service.h"
#include "data/reply_forms.h"
#include "models/empresa.h"
#include "services/document_logo_loader.h"

namespace {

QCoro::Task<Json> fetchRecord(std::shared_ptr<ApiClient> client)
{
    const Json reply = co_await EmpresaService(std::move(client)).obtenerEmpresa();
    co_return Empresa::recordFromReply(reply);
}

} // namespace

EmpresaService::EmpresaService(std::shared_ptr<ApiClient> client, EmpresaRecord *shared)
    : m_client(std::move(client))
    , m_shared(shared)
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
    // Copies: the service may be gone when the reply is in.
    const std::shared_ptr<ApiClient> client = m_client;
    const QPointer<EmpresaRecord> shared = m_shared;
    const ApiResponse response = co_await client->postFormLenient(QStringLiteral("/empresa/update"), form);
    EmpresaUpdate update { response.status, rawBody(response.body) };
    if (shared) {
        if (std::optional<Json> saved = update.record())
            shared->replace(std::move(*saved));
    }
    co_return update;
}

EmpresaRecord::EmpresaRecord(AuthService *session, std::shared_ptr<ApiClient> client, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_client(std::move(client))
{
    if (session) {
        connect(session, &AuthService::sessionChanged, this, [this] {
            // The next sign-in may be another company's: nothing of this one stays.
            clear();
            if (m_session && m_session->isSignedIn())
                ensureLoaded();
        });
    }
}

EmpresaRecord::~EmpresaRecord() = default;

void EmpresaRecord::ensureLoaded()
{
    if (m_record || m_loading || !m_client)
        return;
    m_loading = true;
    m_settled = false;
    launchLatest(this, m_load, fetchRecord(m_client), [this](Outcome<Json> outcome) {
        m_loading = false;
        m_settled = true;
        if (outcome.ok())
            take(std::move(outcome.get()));
        // A failure leaves the shipped look and no message; the next page asks again.
        emit settled();
    });
}

void EmpresaRecord::reload()
{
    clear();
    ensureLoaded();
}

void EmpresaRecord::replace(Json record)
{
    // A load still on its way would bring the company as it was before the save.
    m_load.drop();
    m_loading = false;
    m_settled = true;
    // The logo may have been replaced under the same name.
    if (m_logoUrl)
        DocumentLogoLoader::forget(*m_logoUrl);
    take(std::move(record));
}

void EmpresaRecord::clear()
{
    m_load.drop();
    m_logoLoad.drop();
    m_loading = false;
    m_settled = false;
    const bool had = m_record || m_logoUrl || !m_logo.isNull();
    m_record.reset();
    m_logoUrl.reset();
    m_logo = QImage();
    if (had)
        emit changed();
}

void EmpresaRecord::take(Json record)
{
    const std::optional<QUrl> url = DocumentLogoLoader::shellLogoUrl(m_client->settings().baseUrl, record);
    if (url != m_logoUrl) {
        m_logoLoad.drop();
        m_logo = QImage();
    }
    m_record = std::move(record);
    m_logoUrl = url;
    emit changed();
    if (m_logoUrl)
        loadLogo();
}

void EmpresaRecord::loadLogo()
{
    const DocumentLogoLoader loader(m_client->settings().baseUrl);
    launchLatest(this, m_logoLoad, loader.load(*m_logoUrl), [this](Outcome<std::optional<QImage>> outcome) {
        // The loader never fails; no image leaves the shipped logo.
        if (!outcome.ok() || !outcome.get())
            return;
        m_logo = std::move(*outcome.get());
        emit changed();
    });
}

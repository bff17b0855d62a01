// The client of the backend's company resource "/empresa", and the company
// record of the signed-in session that every window shell of the run shares.
#pragma once

#include "core/api_request.h"
#include "core/guarded_launch.h"
#include "data/json.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;
class AuthService;
class EmpresaRecord;

// The answer to a company update. The update is lenient: a refusal (4xx)
// comes back with the backend's reasons instead of failing, so the caller
// must tell the two apart before it takes the body for the saved company.
struct EmpresaUpdate {
    int status = 0;
    Json body; // the reply as it came: the saved company, or "message"/"errors"

    bool accepted() const { return status >= 200 && status <= 299; }
    // The saved company as Empresa::recordFromReply finds it; none for a
    // refusal or for an accepted reply that holds no object.
    std::optional<Json> record() const;
};

class EmpresaService {
public:
    // `shared`: the run's company record, told of every accepted update.
    explicit EmpresaService(std::shared_ptr<ApiClient> client, EmpresaRecord *shared = nullptr);

    // GET "/empresa": the decoded reply unchanged; Empresa::recordFromReply
    // finds the company in it. Fails with the client's HttpError.
    QCoro::Task<Json> obtenerEmpresa();
    // POST "/empresa/update" with the company screen's multipart form, unchanged.
    // A 4xx reply does not fail: it comes back as a refusal. A status of 500
    // or more, a time-out or a connection failure raises HttpError. An
    // accepted update replaces the shared record.
    QCoro::Task<EmpresaUpdate> actualizarEmpresa(MultipartForm form);

private:
    std::shared_ptr<ApiClient> m_client;
    QPointer<EmpresaRecord> m_shared;
};

// The company of the signed-in session and its logo, loaded once for the
// whole run rather than by every page: loaded again after a sign-in or a
// sign-out (another company may sign in next) and replaced when the company is
// saved. A failed load is tried again by the next page that asks.
class EmpresaRecord : public QObject {
    Q_OBJECT
public:
    // `client` is the session's configured client; its base address locates the logo.
    EmpresaRecord(AuthService *session, std::shared_ptr<ApiClient> client, QObject *parent = nullptr);
    ~EmpresaRecord() override;

    // The record of GET "/empresa" (Empresa::recordFromReply: an empty object
    // for a reply that holds none); none before it is in, after a failed
    // request and once the session has changed.
    const std::optional<Json> &record() const { return m_record; }
    // The drawer's logo address (DocumentLogoLoader::shellLogoUrl); none without a logo name.
    const std::optional<QUrl> &logoUrl() const { return m_logoUrl; }
    // The logo once fetched; a null image before, and when it cannot be had.
    const QImage &logo() const { return m_logo; }
    // The latest load has ended, whatever its outcome.
    bool isSettled() const { return m_settled; }

    // Loads the record unless it is held or already on its way.
    void ensureLoaded();
    // Forgets the record and loads it again.
    void reload();
    // The company as saved by an accepted update.
    void replace(Json record);

signals:
    // The record, its logo address or the logo changed (or were forgotten).
    void changed();
    // A load has ended, whatever its outcome.
    void settled();

private:
    void clear();
    void take(Json record);
    void loadLogo();

    QPointer<AuthService> m_session;
    std::shared_ptr<ApiClient> m_client;
    LatestRequest m_load;
    LatestRequest m_logoLoad;
    bool m_loading = false;
    bool m_settled = false;
    std::optional<Json> m_record;
    std::optional<QUrl> m_logoUrl;
    QImage m_logo;
};

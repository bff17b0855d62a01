#include "core/auth_service.h"

#include "core/api_client.h"
#include "core/auth_interceptor.h"
#include "data/app_error.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroSignal>

namespace {
Q_LOGGING_CATEGORY(lcSession, "marva.session")
}

namespace {

const QByteArray deviceName = QByteArrayLiteral("macOS");
constexpr qsizetype maxDetailLength = 800;

QString safeToString(const QString &detail)
{
    if (detail.size() <= maxDetailLength)
        return detail;
    return detail.left(maxDetailLength) + QChar(0x2026);
}

bool isCertError(const QString &detail)
{
    const QString lower = detail.toLower();
    return lower.contains(QLatin1String("certificate_verify_failed"))
        || lower.contains(QLatin1String("unable to get local issuer certificate"))
        || lower.contains(QLatin1String("handshake"));
}

QString certHelper(const QString &host)
{
    return QStringLiteral("No se pudo validar el certificado de seguridad de ") + host
        + QStringLiteral(". Posibles causas y soluciones:\n"
                         "1) Verifique que la fecha y hora de su PC sean correctas.\n"
                         "2) Si usa antivirus (Kaspersky, ESET, Avast, Bitdefender, etc.), desactive el "
                         "\"escaneo HTTPS/SSL\" o la \"inspección de protocolos seguros\".\n"
                         "3) Actualice Windows para refrescar los certificados raíz de confianza.\n"
                         "4) Si está en una red corporativa, consulte con TI si hay un proxy/firewall que "
                         "intercepte el tráfico HTTPS.");
}

std::optional<QString> nonBlankText(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = toQString(value.get_ref<const std::string &>()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString extractBackendMessage(const Json &body)
{
    try {
        if (!body.is_object())
            return QString();
        if (const auto it = body.find("message"); it != body.end()) {
            if (auto message = nonBlankText(*it))
                return *message;
        }
        // Only the first entry of "errors" counts: it is the field the
        // backend complains about first.
        const auto errors = body.find("errors");
        if (errors == body.end() || !errors->is_object() || errors->empty())
            return QString();
        const Json &first = errors->begin().value();
        if (!first.is_array() || first.empty())
            return QString();
        return nonBlankText(first.front()).value_or(QString());
    } catch (...) {
        return QString();
    }
}

HeaderList tenantHeaders(const std::optional<QString> &tenant)
{
    HeaderList headers;
    if (tenant && !tenant->isEmpty())
        headers.append({ QByteArrayLiteral("X-Tenant"), tenant->toUtf8() });
    return headers;
}

const QString signInTimeoutText
    = QStringLiteral("Tiempo de espera agotado al intentar iniciar sesión. Si tu ISP es IPv6 y el dominio no "
                     "responde por IPv6, el cliente puede tardar y fallar.");

HeaderList bearer(const QString &token, const std::optional<QString> &tenant)
{
    HeaderList headers;
    headers.append({ QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token.toUtf8() });
    headers.append(tenantHeaders(tenant));
    return headers;
}

// The client for requests that carry a token of their own: the session's
// interceptor would put the session's token in its place.
std::shared_ptr<ApiClient> sessionless(const ApiClient &client)
{
    return ApiClient::createPublic(client.settings(), client.sslConfiguration());
}

// The operator flag of GET "/auth/context" for this token; none when the
// request fails. `client` is sessionless.
QCoro::Task<std::optional<bool>> fetchOperatorFlag(
    std::shared_ptr<ApiClient> client, QString token, std::optional<QString> tenant)
{
    try {
        const ApiResponse reply = co_await client->get(
            AuthInterceptor::prefixedPath(QStringLiteral("/auth/context")), {}, bearer(token, tenant));
        bool superTenant = false;
        const Json &body = reply.body;
        if (body.is_object()) {
            const auto found = body.find("tenant");
            if (found != body.end() && found->is_object()) {
                const auto flag = found->find("super_tenant");
                // Only the boolean itself: 1 or "true" do not make an operator.
                superTenant = flag != found->end() && flag->is_boolean() && flag->get<bool>();
            }
        }
        co_return std::optional<bool>(superTenant);
    } catch (...) {
        co_return std::optional<bool>();
    }
}

// Ends at the backend a session this program will not keep. `client` is sessionless.
QCoro::Task<void> revoke(std::shared_ptr<ApiClient> client, QString token, std::optional<QString> tenant)
{
    try {
        co_await client->post(
            AuthInterceptor::prefixedPath(QStringLiteral("/logout")), Json(), {}, bearer(token, tenant));
    } catch (const std::exception &e) {
        qCWarning(lcSession).noquote() << "Ending the session at the backend failed:" << e.what();
    } catch (...) {
        qCWarning(lcSession, "Ending the session at the backend failed.");
    }
}

// What a sign-in brings, checked whole before anything is kept.
struct SignedIn {
    QString token;
    User user;
    QByteArray userText;
    std::optional<bool> superTenant;
};

SignedIn readSignIn(const Json &body)
{
    if (!body.is_object())
        throw DataError(QStringLiteral("Login reply: expected an object, got ") + jsonTypeName(body));
    const auto tokenIt = body.find("token");
    if (tokenIt == body.end() || tokenIt->is_null())
        throw DataError(QStringLiteral("Login reply: \"token\" is missing"));
    if (!tokenIt->is_string())
        throw DataError(QStringLiteral("Login reply: \"token\" must be a string, got ") + jsonTypeName(*tokenIt));
    const QString token = toQString(tokenIt->get_ref<const std::string &>());
    if (token.isEmpty())
        throw DataError(QStringLiteral("Login reply: \"token\" is empty"));
    // The token goes into a header of every request: a line break in it
    // would let the reply write headers of its own.
    if (hasControlCharacters(token))
        throw DataError(QStringLiteral("Login reply: \"token\" holds control characters"));
    const auto userIt = body.find("user");
    if (userIt == body.end() || !userIt->is_object())
        throw DataError(QStringLiteral("Login reply: \"user\" must be an object, got ")
            + (userIt == body.end() ? QStringLiteral("nothing") : jsonTypeName(*userIt)));
    return SignedIn { token, User::fromJson(*userIt), dumpJson(*userIt), std::nullopt };
}

// Where a sign-in and its limit meet: whichever comes first decides.
class SignInRace : public QObject {
    Q_OBJECT
public:
    bool settled = false; // the exchange ended in time, well or not
    bool abandoned = false; // the limit passed first
    std::exception_ptr error;
    std::optional<SignedIn> result;

    void settle()
    {
        settled = true;
        emit done();
    }

signals:
    void done();
};

// The sign-in request and the operator-flag refresh for its token. Holds
// only copies and the race, so it may outlive the session it was started for.
QCoro::Task<void> runSignIn(std::shared_ptr<ApiClient> client, Json body, HeaderList headers,
    std::optional<QString> tenant, std::shared_ptr<SignInRace> race)
{
    std::optional<SignedIn> signedIn;
    std::exception_ptr error;
    try {
        ApiResponse reply;
        try {
            reply = co_await client->post(QStringLiteral("/login"), body, {}, headers);
        } catch (const HttpError &e) {
            throw PlainError(AuthService::httpErrorToUserMessage(e, client->settings().baseUrl));
        }
        signedIn = readSignIn(reply.body);
    } catch (...) {
        error = std::current_exception();
    }
    const std::shared_ptr<ApiClient> ownToken = sessionless(*client);
    if (signedIn && !race->abandoned)
        signedIn->superTenant = co_await fetchOperatorFlag(ownToken, signedIn->token, tenant);

    if (race->abandoned) {
        // The caller was told the sign-in failed: its session must not live on
        // at the backend either.
        if (signedIn)
            co_await revoke(ownToken, signedIn->token, tenant);
        co_return;
    }
    race->error = error;
    race->result = std::move(signedIn);
    race->settle();
}

} // namespace

bool hasControlCharacters(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F))
            return true;
    }
    return false;
}

std::optional<QString> storedTenantId(Preferences &prefs)
{
    const QString raw = prefs.getString(session_keys::tenantId).value_or(QString());
    if (hasControlCharacters(raw.trimmed())) {
        // It is sent as a header: a stored value that could split it is no tenant.
        qCWarning(lcSession, "The stored tenant id holds control characters; it was cleared.");
        prefs.remove(session_keys::tenantId);
        return std::nullopt;
    }
    return normalizeTenantId(raw);
}

std::optional<QString> normalizeTenantId(const QString &raw)
{
    QString value = raw.trimmed();
    if (value.startsWith(QLatin1String("tenant_"), Qt::CaseInsensitive))
        value = value.mid(7);
    value = value.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

AuthService::AuthService(std::shared_ptr<ApiClient> client, std::shared_ptr<Preferences> prefs,
    std::shared_ptr<SecureStore> secureStore, QObject *parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_prefs(std::move(prefs))
    , m_secure(std::move(secureStore))
{
}

AuthService::~AuthService() = default;

QCoro::Task<void> AuthService::init()
{
    const QPointer<AuthService> self(this);
    const std::shared_ptr<SecureStore> secure = m_secure;
    const std::shared_ptr<Preferences> prefs = m_prefs;

    // The sign-in keeps the user's record among the preferences beside every
    // token it stores, and older versions kept the token itself there: with
    // neither, no session was kept, and the secure store is not asked (asking
    // it wakes the platform's keyring, the dearest step of a start without a
    // session).
    std::optional<QString> token;
    if (prefs->contains(session_keys::user) || prefs->contains(session_keys::token))
        token = co_await secure->read(session_keys::token);
    // Older versions kept the token among the plain preferences: move it
    // into the secure store and leave no copy in the clear.
    if (const std::optional<QString> plain = prefs->getString(session_keys::token)) {
        if ((!token || token->isEmpty()) && !plain->isEmpty()) {
            co_await secure->write(session_keys::token, *plain);
            token = plain;
        }
        prefs->remove(session_keys::token);
    }
    if (token && hasControlCharacters(*token)) {
        qCWarning(lcSession, "The stored token holds control characters; starting signed out.");
        co_await secure->remove(session_keys::token);
        token.reset();
    }
    if (!self)
        co_return;
    m_token = token;

    m_tenantId = storedTenantId(*prefs);
    m_isSuperTenant = prefs->getBool(session_keys::isSuperTenant).value_or(false);

    if (prefs->contains(session_keys::user)) {
        std::optional<User> restored;
        if (const std::optional<QString> text = prefs->getString(session_keys::user)) {
            if (const std::optional<Json> json = parseJson(text->toUtf8())) {
                try {
                    restored = User::fromJson(*json);
                } catch (const DataError &) {
                }
            }
        }
        if (!restored) {
            // A session whose user cannot be read is no session: start signed
            // out rather than fail, and drop the leftovers so the next start
            // is clean.
            qCWarning(lcSession, "The stored session could not be read; starting signed out.");
            m_token.reset();
            m_user.reset();
            m_isSuperTenant = false;
            prefs->remove(session_keys::user);
            prefs->remove(session_keys::isSuperTenant);
            co_await secure->remove(session_keys::token);
            co_return;
        }
        m_user = std::move(restored);
    }
    // The user's record (name, ID number, e-mail) is kept only beside a
    // session: without a token there is nobody signed in to show it for.
    if (!isSignedIn() && prefs->contains(session_keys::user)) {
        m_user.reset();
        m_isSuperTenant = false;
        prefs->remove(session_keys::user);
        prefs->remove(session_keys::isSuperTenant);
    }

    if (isSignedIn() && m_tenantId)
        co_await loadAuthContext();
}

QCoro::Task<void> AuthService::loadAuthContext()
{
    if (!isSignedIn() || !m_client)
        co_return;
    const QPointer<AuthService> self(this);
    const std::shared_ptr<Preferences> prefs = m_prefs;
    const std::optional<bool> superTenant = co_await fetchOperatorFlag(sessionless(*m_client), *m_token, m_tenantId);
    // Without an answer the stored flag stands; the context is refreshed on the next start.
    if (!superTenant || !self)
        co_return;
    m_isSuperTenant = *superTenant;
    prefs->setBool(session_keys::isSuperTenant, *superTenant);
}

QCoro::Task<void> AuthService::login(const QString &login, const QString &password, std::chrono::milliseconds limit)
{
    m_tenantId = storedTenantId(*m_prefs);

    Json body = Json::object();
    body["login"] = toStd(login);
    body["password"] = toStd(password);
    body["device_name"] = deviceName.toStdString();
    HeaderList headers = tenantHeaders(m_tenantId);
    headers.append({ QByteArrayLiteral("X-Device-Name"), deviceName });

    if (!m_client)
        throw PlainError(QStringLiteral("Cliente HTTP no configurado."));

    const QPointer<AuthService> self(this);
    const std::shared_ptr<SecureStore> secure = m_secure;
    const std::shared_ptr<Preferences> prefs = m_prefs;
    const auto race = std::make_shared<SignInRace>();
    // The exchange runs on its own: when the limit passes first it carries on
    // alone, only to revoke the token a late answer brings.
    runSignIn(m_client, std::move(body), std::move(headers), m_tenantId, race);
    if (!race->settled) {
        if (limit.count() > 0)
            co_await qCoro(race.get(), &SignInRace::done, limit);
        else
            co_await qCoro(race.get(), &SignInRace::done);
    }
    if (!race->settled) {
        race->abandoned = true;
        throw SignInTimeout(signInTimeoutText);
    }
    if (race->error)
        std::rethrow_exception(race->error);
    SignedIn result = std::move(*race->result);
    if (!self)
        throw PlainError(QStringLiteral("Solicitud cancelada."));

    m_token = result.token;
    m_user = std::move(result.user);
    co_await secure->write(session_keys::token, result.token);
    prefs->setString(session_keys::user, QString::fromUtf8(result.userText));
    if (result.superTenant)
        prefs->setBool(session_keys::isSuperTenant, *result.superTenant);
    if (!self)
        co_return;
    if (result.superTenant)
        m_isSuperTenant = *result.superTenant;
    emit sessionChanged();
}

QCoro::Task<void> AuthService::logout()
{
    const std::shared_ptr<SecureStore> secure = m_secure;
    const std::optional<QString> token = m_token;
    const std::optional<QString> tenant = m_tenantId;
    const std::shared_ptr<ApiClient> client = m_client ? sessionless(*m_client) : nullptr;

    // The user asked to leave: the session ends here and now, whatever the
    // backend says or however long it takes to say it.
    QCoro::Task<void> removal = secure->remove(session_keys::token);
    m_prefs->remove(session_keys::token);
    m_prefs->remove(session_keys::user);
    m_prefs->remove(session_keys::isSuperTenant);
    m_token.reset();
    m_user.reset();
    m_isSuperTenant = false;
    emit sessionChanged();

    // Telling the backend runs on its own with copies of the old token; a
    // failure there only means the backend ends the session by itself later.
    if (client && token && !token->isEmpty())
        revoke(client, *token, tenant);
    co_await std::move(removal);
}

QCoro::Task<std::optional<QString>> AuthService::getTenant()
{
    // Returned as copies: QCoro's promise moves from an lvalue handed to co_return.
    if (m_tenantId && !m_tenantId->isEmpty())
        co_return std::optional<QString>(m_tenantId);
    m_tenantId = storedTenantId(*m_prefs);
    co_return std::optional<QString>(m_tenantId);
}

bool AuthService::hasPermission(const QString &key) const
{
    if (!m_user)
        return false;
    for (const Role &role : m_user->roles) {
        for (const Permiso &permiso : role.permisos) {
            if (permiso.nombre == key)
                return true;
        }
    }
    return false;
}

bool AuthService::hasRole(const QString &name) const
{
    if (!m_user)
        return false;
    for (const Role &role : m_user->roles) {
        if (role.nombre == name)
            return true;
    }
    return false;
}

bool AuthService::isMasterTenantAdmin() const
{
    return hasRole(QStringLiteral("Admin")) && m_isSuperTenant;
}

QString AuthService::httpErrorToUserMessage(const HttpError &error, const QString &clientBaseUrl)
{
    QString host = QUrl(error.url()).host();
    if (host.isEmpty())
        host = clientBaseUrl;
    const QString rawDetail = error.detail();
    const QString detail = safeToString(rawDetail);
    const auto withDetail = [&detail](QString text) {
        if (!detail.isEmpty())
            text += QStringLiteral(" Detalle: ") + detail;
        return text;
    };

    if (const std::optional<int> status = error.status(); status && (*status < 200 || *status > 299)) {
        const QString code = QString::number(*status);
        QString message = extractBackendMessage(error.response()->body);
        if (message.isEmpty())
            message = QStringLiteral("Respuesta inválida del servidor (HTTP ") + code + QStringLiteral(").");
        return QStringLiteral("Login falló (HTTP ") + code + QStringLiteral("). ") + message;
    }

    // The client has no failure for a reply that took too long to decode, so
    // that case never arises here.
    switch (error.kind()) {
    case HttpErrorKind::ConnectionTimeout:
        return QStringLiteral("Tiempo de espera agotado conectando a ") + host
            + QStringLiteral(". (connectionTimeout)");
    case HttpErrorKind::SendTimeout:
        return QStringLiteral("Tiempo de espera agotado enviando datos a ") + host + QStringLiteral(". (sendTimeout)");
    case HttpErrorKind::ReceiveTimeout:
        return QStringLiteral("Tiempo de espera agotado esperando respuesta de ") + host
            + QStringLiteral(". (receiveTimeout)");
    case HttpErrorKind::BadCertificate:
        return certHelper(host);
    case HttpErrorKind::BadResponse:
        return QStringLiteral("Respuesta inválida del servidor.");
    case HttpErrorKind::Cancel:
        return QStringLiteral("Solicitud cancelada.");
    case HttpErrorKind::ConnectionError:
        if (isCertError(rawDetail))
            return certHelper(host);
        return withDetail(QStringLiteral("Error de conexión con ") + host + QStringLiteral(". (connectionError)"));
    case HttpErrorKind::Unknown:
        break;
    }
    if (isCertError(rawDetail))
        return certHelper(host);
    return withDetail(QStringLiteral("Error desconocido conectando a ") + host + QStringLiteral("."));
}

#include "auth_service.moc"

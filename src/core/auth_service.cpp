#include "core/auth_service.h"

#include "core/api_client.h"
#include "data/app_error.h"

#include <QLoggingCategory>
#include <QUrl>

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

} // namespace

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
    std::optional<QString> token = co_await m_secure->read(SessionKeys::token);
    // Older versions kept the token among the plain preferences: move it
    // into the secure store and leave no copy in the clear.
    if (const std::optional<QString> plain = m_prefs->getString(SessionKeys::token)) {
        if ((!token || token->isEmpty()) && !plain->isEmpty()) {
            co_await m_secure->write(SessionKeys::token, *plain);
            token = plain;
        }
        m_prefs->remove(SessionKeys::token);
    }
    m_token = token;

    m_tenantId = normalizeTenantId(m_prefs->getString(SessionKeys::tenantId).value_or(QString()));
    m_isSuperTenant = m_prefs->getBool(SessionKeys::isSuperTenant).value_or(false);

    if (m_prefs->contains(SessionKeys::user)) {
        std::optional<User> restored;
        if (const std::optional<QString> text = m_prefs->getString(SessionKeys::user)) {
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
            m_prefs->remove(SessionKeys::user);
            m_prefs->remove(SessionKeys::isSuperTenant);
            co_await m_secure->remove(SessionKeys::token);
            co_return;
        }
        m_user = std::move(restored);
    }

    if (isSignedIn() && m_tenantId)
        co_await _loadAuthContext();
}

QCoro::Task<void> AuthService::_loadAuthContext()
{
    if (!isSignedIn() || !m_client)
        co_return;
    try {
        HeaderList headers;
        headers.append({ QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + m_token->toUtf8() });
        headers.append(tenantHeaders(m_tenantId));
        const ApiResponse reply = co_await m_client->get(QStringLiteral("/auth/context"), {}, headers);

        bool superTenant = false;
        const Json &body = reply.body;
        if (body.is_object()) {
            const auto tenant = body.find("tenant");
            if (tenant != body.end() && tenant->is_object()) {
                const auto flag = tenant->find("super_tenant");
                // Only the boolean itself: 1 or "true" do not make an operator.
                superTenant = flag != tenant->end() && flag->is_boolean() && flag->get<bool>();
            }
        }
        m_isSuperTenant = superTenant;
        m_prefs->setBool(SessionKeys::isSuperTenant, superTenant);
    } catch (...) {
        // The stored flag stands; the context is refreshed on the next start.
    }
}

QCoro::Task<void> AuthService::login(const QString &login, const QString &password)
{
    m_tenantId = normalizeTenantId(m_prefs->getString(SessionKeys::tenantId).value_or(QString()));

    Json body = Json::object();
    body["login"] = toStd(login);
    body["password"] = toStd(password);
    body["device_name"] = deviceName.toStdString();
    HeaderList headers = tenantHeaders(m_tenantId);
    headers.append({ QByteArrayLiteral("X-Device-Name"), deviceName });

    if (!m_client)
        throw PlainError(QStringLiteral("Cliente HTTP no configurado."));

    ApiResponse reply;
    try {
        reply = co_await m_client->post(QStringLiteral("/login"), body, {}, headers);
    } catch (const HttpError &e) {
        throw PlainError(httpErrorToUserMessage(e, m_client->settings().baseUrl));
    }

    // Everything is checked before anything is kept, so a bad reply leaves
    // no half-stored session behind.
    if (!reply.body.is_object())
        throw DataError(QStringLiteral("Login reply: expected an object, got ") + jsonTypeName(reply.body));
    const auto tokenIt = reply.body.find("token");
    if (tokenIt == reply.body.end() || tokenIt->is_null())
        throw DataError(QStringLiteral("Login reply: \"token\" is missing"));
    if (!tokenIt->is_string())
        throw DataError(QStringLiteral("Login reply: \"token\" must be a string, got ") + jsonTypeName(*tokenIt));
    const QString token = toQString(tokenIt->get_ref<const std::string &>());
    if (token.isEmpty())
        throw DataError(QStringLiteral("Login reply: \"token\" is empty"));
    const auto userIt = reply.body.find("user");
    if (userIt == reply.body.end() || !userIt->is_object())
        throw DataError(QStringLiteral("Login reply: \"user\" must be an object, got ")
            + (userIt == reply.body.end() ? QStringLiteral("nothing") : jsonTypeName(*userIt)));
    User user = User::fromJson(*userIt);
    const QByteArray userText = dumpJson(*userIt);

    m_token = token;
    m_user = std::move(user);
    co_await m_secure->write(SessionKeys::token, token);
    m_prefs->setString(SessionKeys::user, QString::fromUtf8(userText));

    co_await _loadAuthContext();
    emit sessionChanged();
}

QCoro::Task<void> AuthService::logout()
{
    co_await m_secure->remove(SessionKeys::token);
    m_prefs->remove(SessionKeys::token);
    m_prefs->remove(SessionKeys::user);
    m_prefs->remove(SessionKeys::isSuperTenant);

    // Telling the backend is a courtesy: the user asked to leave, so an
    // unreachable or failing backend must not keep the session alive here.
    if (m_client) {
        try {
            co_await m_client->post(QStringLiteral("/logout"));
        } catch (const std::exception &e) {
            qCWarning(lcSession).noquote() << "Sign-out request failed:" << e.what();
        } catch (...) {
            qCWarning(lcSession, "Sign-out request failed.");
        }
    }

    m_token.reset();
    m_user.reset();
    m_isSuperTenant = false;
    emit sessionChanged();
}

QCoro::Task<std::optional<QString>> AuthService::getTenant()
{
    // Returned as copies: QCoro's promise moves from an lvalue handed to co_return.
    if (m_tenantId && !m_tenantId->isEmpty())
        co_return std::optional<QString>(m_tenantId);
    m_tenantId = normalizeTenantId(m_prefs->getString(SessionKeys::tenantId).value_or(QString()));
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

/*
 * Reads and writes roles through the backend and turns replies into models. A request passes
 * through call(), which converts an HTTP failure into ApiException; the reply body is then
 * unwrapped and parsed outside it, so a reading failure keeps its own type. The lists go through
 * roleList, which can report "not loaded", while single records go through unwrappedObject, which
 * throws. ApiException keeps the details of the failure it was made from and picks the message to
 * show.
 */
#include "services/roles_permisos_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "services/body_fields.h"

using namespace roles_permisos;

namespace {

// An object holding "data" stands for its "data", null included.
Json unwrapResponseData(const Json &body)
{
    // One level is removed: {"data": {"data": []}} becomes {"data": []}, and {"id": 3} stays as it
    // is.
    if (const Json *data = body.is_object() ? findValue(body, "data") : nullptr)
        return *data;
    return body;
}

// Looks for the list in up to two levels. For {"data": {"data": [a, b]}} the unwrapping leaves
// {"data": [a, b]}, and the second branch then finds [a, b]. An empty list found this way is
// loaded; with no list at all the result is missing.
template<typename T> Loaded<QList<T>> roleList(const Json &body)
{
    const Json unwrapped = unwrapResponseData(body);
    // Points into the local copy "unwrapped", which therefore has to stay alive and unchanged
    // until the loop ends.
    const Json *list = nullptr;
    if (unwrapped.is_array())
        list = &unwrapped;
    else if (unwrapped.is_object() && valueAt(unwrapped, "data").is_array())
        list = &valueAt(unwrapped, "data");
    if (!list)
        return Loaded<QList<T>>::missing({});
    QList<T> models;
    for (const Json &element : *list) {
        // One element of the wrong type fails the whole list; it is not skipped, so a list marked
        // loaded is complete.
        if (!element.is_object())
            throw TypeFailure(QStringLiteral("Expected an object in the list, got ") + jsonTypeName(element));
        models.append(T::fromJson(element));
    }
    return Loaded<QList<T>>::of(std::move(models));
}

// {"data": {"id": 3}} and {"id": 3} both give {"id": 3}. {"data": null} throws, because the null
// stands for the body.
Json unwrappedObject(const Json &body)
{
    Json unwrapped = unwrapResponseData(body);
    if (!unwrapped.is_object())
        throw TypeFailure(QStringLiteral("Expected an object, got ") + jsonTypeName(unwrapped));
    return unwrapped;
}

// Shared by creation and update. A blank value is left out and not sent as empty text, so an
// update cannot blank a field through this body.
Json roleBody(const std::optional<QString> &nombre, const std::optional<QString> &descripcion)
{
    return body_fields::Body().ifNotBlank("nombre", nombre).ifNotBlank("descripcion", descripcion).json();
}

// One request of this service, its HTTP failure turned into ApiException.
QCoro::Task<ApiResponse> call(QCoro::Task<ApiResponse> request)
{
    // Filled in the handler and thrown after it. A successful request leaves by co_return, so the
    // throw below is reached only with a value held. Exceptions other than HttpError pass straight
    // through.
    std::optional<ApiException> failure;
    try {
        co_return co_await std::move(request);
    } catch (const HttpError &error) {
        failure = ApiException::fromHttpError(error);
    }
    throw *failure;
}

}

namespace {

// 404 gives a response that holds just that status; 0 or a negative number gives none, which keeps
// "no response" distinct from a real status.
std::optional<HttpResponseData> statusOnly(int statusCode)
{
    if (statusCode <= 0)
        return std::nullopt;
    HttpResponseData response;
    response.status = statusCode;
    return response;
}

} // namespace

// For a failure with no HTTP error behind it, hence the empty method and URL.
ApiException::ApiException(int statusCode, QString message)
    : HttpError(HttpErrorKind::BadResponse, QString(), QString(), std::move(message), statusOnly(statusCode))
    , m_statusCode(statusCode)
{
}

// Replaces the message and copies the rest, so code that catches HttpError can still judge the
// failure by its kind and response.
ApiException::ApiException(const HttpError &from, QString message)
    : HttpError(from.kind(), from.method(), from.url(), std::move(message), from.response(), from.detail())
    , m_statusCode(from.status().value_or(0))
{
    // This mark is no constructor argument and would be lost in the copy if it were not set again
    // here.
    if (from.neverSent())
        markNeverSent();
}

QString ApiException::printed() const
{
    // The message is inserted last, so a "%1" inside it stays as text. Status 404 with "No existe"
    // prints "ApiException(404): No existe".
    return QStringLiteral("ApiException(%1): %2").arg(m_statusCode).arg(m_message);
}

ApiException ApiException::fromHttpError(const HttpError &error)
{
    if (error.response()) {
        const Json &body = error.response()->body;
        const Json &message = valueAt(body, "message");
        // {"message": null}, or an object without the key, falls through to the error's own
        // message below.
        if (body.is_object() && !message.is_null())
            return ApiException(error, jsonToText(message));
        if (body.is_string())
            return ApiException(error, toQString(body.get_ref<const std::string &>()));
    }
    QString message = error.message();
    // Reached when the body offered no message; the fixed text keeps the user from seeing a blank
    // error.
    if (message.trimmed().isEmpty())
        message = QStringLiteral("Error de comunicación con el servidor");
    return ApiException(error, message);
}

RolesPermisosService::RolesPermisosService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Loaded<QList<Permiso>>> RolesPermisosService::getPermisos()
{
    const ApiResponse response = co_await call(m_client->get(QStringLiteral("/rol-permisos/permisos")));
    co_return roleList<Permiso>(response.body);
}

QCoro::Task<Loaded<QList<Role>>> RolesPermisosService::getRoles()
{
    const ApiResponse response = co_await call(m_client->get(QStringLiteral("/rol-permisos/roles")));
    co_return roleList<Role>(response.body);
}

QCoro::Task<RoleDetail> RolesPermisosService::getRole(qint64 id)
{
    const ApiResponse response
        = co_await call(m_client->get(QStringLiteral("/rol-permisos/roles/") + QString::number(id)));
    co_return RoleDetail::fromJson(unwrappedObject(response.body));
}

QCoro::Task<Role> RolesPermisosService::createRole(std::optional<QString> nombre, std::optional<QString> descripcion)
{
    const ApiResponse response
        = co_await call(m_client->post(QStringLiteral("/rol-permisos/roles/store"), roleBody(nombre, descripcion)));
    co_return Role::fromJson(unwrappedObject(response.body));
}

QCoro::Task<Role> RolesPermisosService::updateRole(
    qint64 id, std::optional<QString> nombre, std::optional<QString> descripcion)
{
    const ApiResponse response = co_await call(m_client->post(
        QStringLiteral("/rol-permisos/roles/update/") + QString::number(id), roleBody(nombre, descripcion)));
    co_return Role::fromJson(unwrappedObject(response.body));
}

QCoro::Task<void> RolesPermisosService::assignPermisosToRole(qint64 id, QList<qint64> permisoIds)
{
    // Starts as an array so that an empty selection is sent as {"permisos": []} and not as null.
    // Ids 4 and 9 give {"permisos": [4, 9]}.
    Json ids = Json::array();
    for (qint64 permisoId : permisoIds)
        ids.push_back(permisoId);
    Json body = Json::object();
    body["permisos"] = std::move(ids);
    co_await call(m_client->post(
        QStringLiteral("/rol-permisos/roles/") + QString::number(id) + QStringLiteral("/permisos/assign"), body));
}

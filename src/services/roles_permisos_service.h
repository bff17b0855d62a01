// Roles, their permissions and the permission catalogue ("/rol-permisos").
// Every HTTP failure of these calls reaches the caller as ApiException, with
// the status and the backend's own message; a reading failure (TypeFailure,
// FormatFailure) passes unchanged.
#pragma once

#include "data/app_error.h"
#include "data/json.h"
#include "models/roles_permisos.h"
#include "services/loaded.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

// A failed role or permission request: the HTTP status (0 when no response
// or no status came back) and the message. It stays the HTTP failure it was
// made from, so that a write's outcome is judged by that failure's status.
class ApiException : public HttpError {
public:
    ApiException(int statusCode, QString message);
    ApiException(const HttpError &from, QString message);
    int statusCode() const { return m_statusCode; }
    // "ApiException(<status>): <message>"
    QString printed() const override;

    // The exception for an HTTP error: the body's "message" when present, else
    // a text body, else the error's own message.
    static ApiException fromHttpError(const HttpError &error);

private:
    int m_statusCode;
};

class RolesPermisosService {
public:
    explicit RolesPermisosService(std::shared_ptr<ApiClient> client);

    // GET "/rol-permisos/permisos". A reply {"data": x} is read as x; a list,
    // or an object whose "data" is a list, gives one Permiso per element
    // (TypeFailure for an element that is no object). Anything else gives an
    // empty list marked not loaded, so the role form never assigns
    // permissions from a catalogue it did not get.
    QCoro::Task<Loaded<QList<roles_permisos::Permiso>>> getPermisos();
    // GET "/rol-permisos/roles", read as getPermisos.
    QCoro::Task<Loaded<QList<roles_permisos::Role>>> getRoles();
    // GET "/rol-permisos/roles/<id>": the RoleDetail of the unwrapped body.
    QCoro::Task<roles_permisos::RoleDetail> getRole(qint64 id);
    // POST "/rol-permisos/roles/store" {"nombre", "descripcion"}, each left
    // out when absent or blank (untrimmed otherwise): the unwrapped Role.
    QCoro::Task<roles_permisos::Role> createRole(
        std::optional<QString> nombre, std::optional<QString> descripcion = std::nullopt);
    // POST "/rol-permisos/roles/update/<id>", body and result as createRole.
    QCoro::Task<roles_permisos::Role> updateRole(
        qint64 id, std::optional<QString> nombre, std::optional<QString> descripcion = std::nullopt);
    // POST "/rol-permisos/roles/<id>/permisos/assign" {"permisos": ids}.
    QCoro::Task<void> assignPermisosToRole(qint64 id, QList<qint64> permisoIds);

private:
    std::shared_ptr<ApiClient> m_client;
};

// User accounts ("/users"), the roles that can be given to them and the
// employees that can be linked to them.
#pragma once

#include "data/json.h"
#include "services/loaded.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class UsersService {
public:
    explicit UsersService(std::shared_ptr<ApiClient> client);

    // GET "/users" with "page" and "per_page" 15. An object reply as it is; a
    // bare list as one page (current page P, last page 1, "per_page" 15, its
    // length as total) with "links" all null; any other reply the same over
    // an empty list.
    QCoro::Task<Json> obtenerUsuarios(int page = 1);
    // GET "/users/<id>": the record object (TypeFailure for another body).
    QCoro::Task<Json> obtenerUsuario(qint64 id);
    // POST "/users/store" with the user form's object; an object reply as it
    // is, anything else as {"data": reply}.
    QCoro::Task<Json> crearUsuario(Json body);
    // POST "/users/update/<id>" with the user form's object; as crearUsuario.
    QCoro::Task<Json> actualizarUsuario(qint64 id, Json body);
    // GET "/users/roles": the objects of a list reply, in order; other
    // elements are skipped. Not loaded (an empty list) when the reply is no list,
    // so that a form never saves a user's roles from a list it did not get.
    QCoro::Task<Loaded<Json>> obtenerRoles();
    // GET "/users/empleados" ("usuario_id" only when given): for each object
    // of a list reply, exactly "id", "nombre", "apellido", "identidad" and
    // "usuario_id" (null where missing). Not loaded when the reply is no list.
    QCoro::Task<Loaded<Json>> obtenerEmpleados(std::optional<qint64> usuarioId = std::nullopt);

private:
    std::shared_ptr<ApiClient> m_client;
};

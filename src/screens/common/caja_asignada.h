// Which register a user who is not an administrator may operate: the one
// whose responsible is the user's employee record (or the user himself).
// The home's cash card, the cash-flow list, the opening screen and the
// register list each apply one of these rules. They only choose what the
// client asks for: the backend must refuse another register's flows itself.
#pragma once

#include "core/user.h"
#include "data/json.h"

#include <QString>

#include <optional>

namespace caja_asignada {

// The text of an id ("7" for 7 and for "7"); none for null, a missing value
// or an empty text.
std::optional<QString> idText(const Json &value);

// The register's responsible employee: "responsable_id", or, when that is
// missing or null, the "responsable" object's "id", else its "empleado_id".
std::optional<QString> responsableEmpleado(const Json &caja);

// Whether the user is the register's responsible: his employee id equals
// the responsible employee, or his user id the responsible's "usuario_id".
bool usuarioPuedeOperarCaja(const std::optional<User> &user, const Json &caja);

// The id of the first register of a "/cajas" reply's "data" that passes
// `usuarioPuedeOperarCaja` (an item that is not an object counts as an empty
// register); none when none does or when it has no id.
std::optional<QString> primeraOperable(const std::optional<User> &user, const Json &cajasReply);

// The id of the first register whose responsible employee is the user's
// employee record; the user id plays no part.
std::optional<QString> primeraDelEmpleado(const std::optional<User> &user, const Json &cajasReply);

} // namespace caja_asignada

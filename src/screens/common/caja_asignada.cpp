/*
 * Matches a user against the registers of a backend reply by comparing ids as text, so 7 and "7"
 * are the same person. The two list searches walk "data" in reply order and stop at the first
 * match, one accepting the employee or the user id, the other the employee id alone. No state is
 * kept between calls.
 */
#include "screens/common/caja_asignada.h"

#include "data/json_cast.h"

namespace caja_asignada {

std::optional<QString> idText(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    const QString text = jsonToText(value);
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

std::optional<QString> responsableEmpleado(const Json &caja)
{
    if (std::optional<QString> id = idText(valueAt(caja, "responsable_id")))
        return id;
    const Json &responsable = valueAt(caja, "responsable");
    if (!responsable.is_object())
        return std::nullopt;
    if (std::optional<QString> id = idText(valueAt(responsable, "id")))
        return id;
    return idText(valueAt(responsable, "empleado_id"));
}

bool usuarioPuedeOperarCaja(const std::optional<User> &user, const Json &caja)
{
    if (!caja.is_object() || !user)
        return false;
    const std::optional<QString> empleado = responsableEmpleado(caja);
    // Both employee ids must be present, so two absent ones never count as a match. A mismatch is
    // not final: the user id is tried next.
    if (user->empleadoId && empleado && *empleado == QString::number(*user->empleadoId))
        return true;
    const Json &responsable = valueAt(caja, "responsable");
    const std::optional<QString> usuario
        = responsable.is_object() ? idText(valueAt(responsable, "usuario_id")) : std::nullopt;
    return user->id && usuario && *usuario == QString::number(*user->id);
}

std::optional<QString> primeraOperable(const std::optional<User> &user, const Json &cajasReply)
{
    const Json &list = valueAt(cajasReply, "data");
    if (!list.is_array())
        return std::nullopt;
    for (const Json &caja : list) {
        // The first match ends the search even when that register has no id; the answer is then
        // none and later registers are not tried.
        if (usuarioPuedeOperarCaja(user, caja))
            return idText(valueAt(caja, "id"));
    }
    return std::nullopt;
}

std::optional<QString> primeraDelEmpleado(const std::optional<User> &user, const Json &cajasReply)
{
    const Json &list = valueAt(cajasReply, "data");
    if (!user || !user->empleadoId || !list.is_array())
        return std::nullopt;
    const QString empleado = QString::number(*user->empleadoId);
    for (const Json &caja : list) {
        // A register without a responsible yields none, which never equals a text.
        if (caja.is_object() && responsableEmpleado(caja) == empleado)
            return idText(valueAt(caja, "id"));
    }
    return std::nullopt;
}

} // namespace caja_asignada

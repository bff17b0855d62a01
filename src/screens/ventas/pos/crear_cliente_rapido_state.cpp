/*
 * Checks the quick customer form, turns it into multipart fields and reads the reply or the
 * failure. It keeps no state; the dialog calls nombreError first, then toMultipart, and once the
 * request ends either readCreated or failureMessage.
 */
#include "screens/ventas/pos/crear_cliente_rapido_state.h"

#include "data/api_error.h"
#include "data/json_cast.h"

namespace pos_cliente_rapido {

std::optional<QString> nombreError(const Form &form)
{
    if (form.nombre.trimmed().isEmpty())
        return requerido;
    return std::nullopt;
}

MultipartForm toMultipart(const Form &form)
{
    MultipartForm out;
    // A field of nothing but spaces is left out altogether instead of being sent empty.
    const auto optional = [&out](const QString &name, const QString &value) {
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty())
            out.addField(name, trimmed);
    };
    out.addField(QStringLiteral("nombre"), form.nombre.trimmed());
    optional(QStringLiteral("dni"), form.dni);
    out.addField(QStringLiteral("tipo_dni"), form.tipoDni);
    optional(QStringLiteral("email"), form.email);
    optional(QStringLiteral("telefono"), form.telefono);
    out.addField(QStringLiteral("tipo_cliente"), form.tipoCliente);
    out.addField(QStringLiteral("mayorista"), form.mayorista ? QStringLiteral("1") : QStringLiteral("0"));
    optional(QStringLiteral("rtn"), form.rtn);
    out.addField(QStringLiteral("puntos"), QStringLiteral("0"));
    return out;
}

std::optional<Cliente> readCreated(const Json &reply)
{
    if (!reply.is_object())
        return std::nullopt;
    // A pointer, because the record may move to a nested map while a reference cannot be rebound.
    // The first value that is not null wins: if "cliente" holds plain text the result is none, and
    // "data" is not tried.
    const Json *record = &reply;
    if (const Json &cliente = valueAt(reply, "cliente"); !cliente.is_null())
        record = &cliente;
    else if (const Json &data = valueAt(reply, "data"); !data.is_null())
        record = &data;
    if (!record->is_object())
        return std::nullopt;
    // The customer is already stored at this point, so an unreadable record must not surface as a
    // failed creation.
    try {
        return Cliente::fromJson(*record);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString failureMessage(const std::exception_ptr &error)
{
    // Tested first, because the fallback below says that the creation failed, which is not known
    // after a time-out.
    if (write_outcome::isUnknown(error))
        return sinRespuesta;
    return write_outcome::refusedText(error, noCreado);
}

} // namespace pos_cliente_rapido

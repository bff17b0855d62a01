/*
 * Reads and writes customer records with two levels of strictness. fromJson throws when the id,
 * the name or a text member is unusable, but lets the amounts fall back to none and the wholesale
 * flag to false. The list readers sit on top of it: fromPosReply picks the list out of a reply and
 * hands it to fromJsonList, which applies fromJson to the entries and drops those it cannot read.
 */
#include "models/cliente.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "models/model_list.h"

namespace {

std::optional<QString> clienteText(const Json &json, const char *key)
{
    // The prefixed key names the member in the error, as in "Cliente.email".
    return readStrictText(valueAt(json, key), QStringLiteral("Cliente.") + QLatin1String(key));
}

} // namespace

std::optional<double> Cliente::parseDoubleNullable(const Json &value)
{
    return readDouble(value);
}

bool Cliente::parseBool(const Json &value)
{
    return readTruthy(value, { u"1", u"true", u"si" });
}

Cliente Cliente::fromJson(const Json &json)
{
    if (!json.is_object())
        throw TypeFailure(QStringLiteral("Cliente: expected an object, got ") + jsonTypeName(json));
    Cliente c;
    // The raw value is kept by reference because the failure text below quotes it when no id could
    // be parsed.
    const Json &id = valueAt(json, "id");
    const std::optional<qint64> parsedId = readInt(id);
    if (!parsedId)
        throw FormatFailure(QStringLiteral("Cliente: \"id\" is not a whole number: ")
            + (id.is_null() ? QStringLiteral("null") : jsonToText(id)));
    c.id = *parsedId;
    const std::optional<QString> nombre = clienteText(json, "nombre");
    if (!nombre)
        throw TypeFailure(QStringLiteral("Cliente.nombre: expected a string, got null"));
    c.nombre = *nombre;
    c.dni = clienteText(json, "dni");
    c.tipoDni = clienteText(json, "tipo_dni");
    c.email = clienteText(json, "email");
    c.telefono = clienteText(json, "telefono");
    c.rtn = clienteText(json, "rtn");
    // An amount that does not parse becomes none, not 0, so unknown and zero balances stay apart.
    c.puntos = parseDoubleNullable(valueAt(json, "puntos"));
    c.credito = parseDoubleNullable(valueAt(json, "credito"));
    c.saldo = parseDoubleNullable(valueAt(json, "saldo"));
    c.foto = clienteText(json, "foto");
    c.tipoCliente = clienteText(json, "tipo_cliente");
    c.mayorista = parseBool(valueAt(json, "mayorista"));
    return c;
}

Json Cliente::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["nombre"] = toStd(nombre);
    out["dni"] = orNull(dni);
    out["tipo_dni"] = orNull(tipoDni);
    out["email"] = orNull(email);
    out["telefono"] = orNull(telefono);
    out["rtn"] = orNull(rtn);
    out["puntos"] = orNull(puntos);
    out["credito"] = orNull(credito);
    out["saldo"] = orNull(saldo);
    out["foto"] = orNull(foto);
    out["tipo_cliente"] = orNull(tipoCliente);
    out["mayorista"] = mayorista;
    return out;
}

QList<Cliente> Cliente::fromJsonList(const Json &list)
{
    // One unreadable customer must not empty the whole picker.
    return model_list::readListLeniently(list, &Cliente::fromJson);
}

std::optional<QList<Cliente>> Cliente::fromPosReply(const Json &reply)
{
    const Json &list = valueAt(reply, "clientes");
    // None and an empty list differ: {"clientes": []} gives a list with no customers, {} gives
    // none.
    if (!list.is_array())
        return std::nullopt;
    return fromJsonList(list);
}

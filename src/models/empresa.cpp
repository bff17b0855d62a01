/*
 * Reads the company record into optionals, writes it back and finds it inside a reply. The result
 * of recordFromReply can go straight to fromJson, which insists on an object and on the type of
 * most texts but requires no member to be present. An id or a flag it cannot read becomes none, so
 * a missing value and an unreadable one look alike afterwards.
 */
#include "models/empresa.h"

#include "data/json_cast.h"

namespace {

// A text member: a string or absent; another type fails naming the key.
std::optional<QString> empresaText(const Json &json, const char *key)
{
    return readStrictText(valueAt(json, key), QString::fromLatin1(key));
}

// The company's flags keep blanks: " true" is no flag.
std::optional<bool> flag(const Json &json, const char *key)
{
    return readBool(valueAt(json, key), Blanks::Keep);
}

} // namespace

Empresa Empresa::fromJson(const Json &json)
{
    requireObject(json, u"Empresa");
    Empresa e;
    e.id = readInt(valueAt(json, "id"));
    e.razonSocial = empresaText(json, "razon_social");
    e.nombreComercial = empresaText(json, "nombre_comercial");
    e.direccion = empresaText(json, "direccion");
    e.telefono = empresaText(json, "telefono");
    e.email = empresaText(json, "email");
    e.rtn = empresaText(json, "rtn");
    e.sitioWeb = empresaText(json, "sitio_web");
    e.logo = empresaText(json, "logo");
    e.logoLight = empresaText(json, "logo_light");
    e.logoTicket = empresaText(json, "logo_ticket");
    e.representanteLegal = empresaText(json, "representante_legal");
    e.actividadEconomica = empresaText(json, "actividad_economica");
    e.rarerazoEnabled = flag(json, "rarerazo_enabled");
    e.rarerazoApiKey = empresaText(json, "rarerazo_api_key");
    e.propinasHabilitadas = flag(json, "propinas_habilitadas");
    // Read with readText, not empresaText: a value of another type does not fail the record here,
    // and "modo_isv" below is treated the same way.
    e.propinasModoPago = readText(valueAt(json, "propinas_modo_pago"));
    e.ventaRapida = flag(json, "venta_rapida");
    e.modoIsv = readText(valueAt(json, "modo_isv"));
    return e;
}

Json Empresa::toJson() const
{
    Json out = Json::object();
    // A company without an id omits the key, whereas the other members are written as null when
    // none, so those keys are present in each result.
    if (id)
        out["id"] = *id;
    out["razon_social"] = orNull(razonSocial);
    out["nombre_comercial"] = orNull(nombreComercial);
    out["direccion"] = orNull(direccion);
    out["telefono"] = orNull(telefono);
    out["email"] = orNull(email);
    out["rtn"] = orNull(rtn);
    out["sitio_web"] = orNull(sitioWeb);
    out["logo"] = orNull(logo);
    out["logo_light"] = orNull(logoLight);
    out["logo_ticket"] = orNull(logoTicket);
    out["representante_legal"] = orNull(representanteLegal);
    out["actividad_economica"] = orNull(actividadEconomica);
    out["rarerazo_enabled"] = orNull(rarerazoEnabled);
    out["rarerazo_api_key"] = orNull(rarerazoApiKey);
    out["propinas_habilitadas"] = orNull(propinasHabilitadas);
    out["propinas_modo_pago"] = orNull(propinasModoPago);
    out["venta_rapida"] = orNull(ventaRapida);
    out["modo_isv"] = orNull(modoIsv);
    return out;
}

QString Empresa::toString() const
{
    return QStringLiteral("Empresa(id: %1, razon_social: %2, nombre_comercial: %3)")
        .arg(debugText(id), debugText(razonSocial), debugText(nombreComercial));
}

Json Empresa::recordFromReply(const Json &reply)
{
    // The empty object lets fromJson return a company with no member set instead of throwing
    // TypeFailure.
    if (!reply.is_object())
        return Json::object();
    // The wrapped record comes first, then "data". A member that is no object is passed over:
    // {"empresa": null, "data": {"id": 3}} gives {"id": 3}.
    const Json &empresa = valueAt(reply, "empresa");
    if (empresa.is_object())
        return empresa;
    const Json &data = valueAt(reply, "data");
    if (data.is_object())
        return data;
    // Neither key held an object, so the reply itself counts as the record, as in {"id": 3}.
    return reply;
}

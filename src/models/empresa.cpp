#include "models/empresa.h"

#include "data/app_error.h"
#include "models/company_readers.h"

using namespace CompanyReaders;

Empresa Empresa::fromJson(const Json &json)
{
    if (!json.is_object())
        throw TypeFailure(
            QStringLiteral("type '%1' is not a subtype of type 'Map<String, dynamic>'").arg(jsonTypeName(json)));
    Empresa e;
    e.id = lenientInt(field(json, "id"));
    e.razonSocial = strictText(field(json, "razon_social"), "razon_social");
    e.nombreComercial = strictText(field(json, "nombre_comercial"), "nombre_comercial");
    e.direccion = strictText(field(json, "direccion"), "direccion");
    e.telefono = strictText(field(json, "telefono"), "telefono");
    e.email = strictText(field(json, "email"), "email");
    e.rtn = strictText(field(json, "rtn"), "rtn");
    e.sitioWeb = strictText(field(json, "sitio_web"), "sitio_web");
    e.logo = strictText(field(json, "logo"), "logo");
    e.logoLight = strictText(field(json, "logo_light"), "logo_light");
    e.logoTicket = strictText(field(json, "logo_ticket"), "logo_ticket");
    e.representanteLegal = strictText(field(json, "representante_legal"), "representante_legal");
    e.actividadEconomica = strictText(field(json, "actividad_economica"), "actividad_economica");
    e.rarerazoEnabled = flag(field(json, "rarerazo_enabled"));
    e.rarerazoApiKey = strictText(field(json, "rarerazo_api_key"), "rarerazo_api_key");
    e.propinasHabilitadas = flag(field(json, "propinas_habilitadas"));
    e.propinasModoPago = anyText(field(json, "propinas_modo_pago"));
    e.ventaRapida = flag(field(json, "venta_rapida"));
    e.modoIsv = anyText(field(json, "modo_isv"));
    return e;
}

Json Empresa::toJson() const
{
    Json out = Json::object();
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
        .arg(show(id), show(razonSocial), show(nombreComercial));
}

Json Empresa::recordFromReply(const Json &reply)
{
    if (!reply.is_object())
        return Json::object();
    const Json &empresa = field(reply, "empresa");
    if (empresa.is_object())
        return empresa;
    const Json &data = field(reply, "data");
    if (data.is_object())
        return data;
    return reply;
}

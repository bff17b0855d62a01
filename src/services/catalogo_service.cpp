/*
 * Reads and saves the online catalogue's settings and asks for the catalogue to be sent again.
 * Saving turns each optional setting into a JSON value through one of three small helpers, which
 * differ in how they treat blank text, and every reply is passed through objectBody.
 */
#include "services/catalogo_service.h"

#include "core/api_client.h"
#include "data/reply_forms.h"

namespace {

// "  Mi tienda " becomes "Mi tienda", while "   " and no value both become null.
Json trimmedOrNull(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return Json();
    return Json(toStd(text->trimmed()));
}

// Differs from trimmedOrNull on blank text: "  " is sent as "", and only a missing colour as null.
Json colour(const std::optional<QString> &text)
{
    return text ? Json(toStd(text->trimmed())) : Json();
}

// Tests whether a value is present, not what it is, so a given false or 0 is sent as such and not
// as null.
template<typename T> Json orNull(const std::optional<T> &value)
{
    return value ? Json(*value) : Json();
}

}

CatalogoService::CatalogoService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> CatalogoService::obtenerConfiguracion()
{
    const ApiResponse response = co_await m_client->get(QStringLiteral("/catalogo/configuracion"));
    co_return objectBody(response.body);
}

QCoro::Task<Json> CatalogoService::actualizarConfiguracion(CatalogoConfiguracion c)
{
    // Each key is set on every save: a configuration holding only activo sends the other eleven as
    // null, so callers should start from the full settings.
    Json body = Json::object();
    body["catalogo_plantilla_id"] = orNull(c.catalogoPlantillaId);
    body["nombre_tienda"] = trimmedOrNull(c.nombreTienda);
    body["slug_tienda"] = trimmedOrNull(c.slugTienda);
    body["descripcion"] = trimmedOrNull(c.descripcion);
    body["color_primario"] = colour(c.colorPrimario);
    body["color_secundario"] = colour(c.colorSecundario);
    body["mostrar_precios"] = orNull(c.mostrarPrecios);
    body["mostrar_stock"] = orNull(c.mostrarStock);
    body["aceptar_pedidos_whatsapp"] = orNull(c.aceptarPedidosWhatsapp);
    body["whatsapp"] = trimmedOrNull(c.whatsapp);
    body["mensaje_bienvenida"] = trimmedOrNull(c.mensajeBienvenida);
    body["activo"] = orNull(c.activo);
    const ApiResponse response = co_await m_client->post(QStringLiteral("/catalogo/configuracion"), body);
    co_return objectBody(response.body);
}

QCoro::Task<Json> CatalogoService::reenviarCatalogoOxa()
{
    const ApiResponse response
        = co_await m_client->post(QStringLiteral("/catalogo/configuracion/reenviar-catalogo-oxa"));
    co_return objectBody(response.body);
}

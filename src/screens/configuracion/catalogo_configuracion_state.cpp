/*
 * Converts between the backend's JSON and the values of the catalogue form. apply() reads a reply
 * into CatalogoForm, validate() checks what the user may have mistyped, and toConfiguracion()
 * builds the request from the same members. syncToast() reads the answer to a save or a resend and
 * chooses the message. Replies of the wrong shape raise DataError, while null values fall back to
 * defaults.
 */
#include "screens/configuracion/catalogo_configuracion_state.h"

#include "data/app_error.h"
#include "data/json_cast.h"

#include <QRegularExpression>

namespace catalogo_config {

// An integer is taken as it is and null means no id; any other value goes through its text, so an
// id sent as "7" can be read too.
std::optional<qint64> intValue(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_null())
        return std::nullopt;
    return parseIntText(readString(value));
}

// Surrounding spaces are ignored for the test: " #1A2B3C " passes, while "#FFF", "1A2B3C" and an
// empty text do not.
bool validHex(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return hex.match(text.trimmed()).hasMatch();
}

CatalogoForm::CatalogoForm()
{
    for (const QString &key : textKeys)
        texts[key] = QString();
    // Follows the loop, which would otherwise blank both colours again.
    texts[QStringLiteral("color_primario")] = defaultPrimario;
    texts[QStringLiteral("color_secundario")] = defaultSecundario;
}

// Checks the shape of both parts before changing a member, but a value read later may still raise
// midway, so callers that need all or nothing apply it to a copy. A null "data" is accepted and
// resets the settings to their defaults.
void CatalogoForm::apply(const Json &reply)
{
    if (!reply.is_object())
        throw DataError(QStringLiteral("la respuesta no es un objeto"));
    const Json &data = valueAt(reply, "data");
    const Json &list = valueAt(reply, "plantillas");
    if (!data.is_null() && !data.is_object())
        throw DataError(QStringLiteral("\"data\" no es un objeto"));
    if (!list.is_null() && !list.is_array())
        throw DataError(QStringLiteral("\"plantillas\" no es una lista"));
    for (const QString &key : textKeys) {
        const Json &value = valueAt(data, toStd(key));
        // A null value replaces the earlier text with the default, so nothing from a previous
        // reply remains.
        if (!value.is_null())
            texts[key] = readString(value);
        else if (key == QStringLiteral("color_primario"))
            texts[key] = defaultPrimario;
        else if (key == QStringLiteral("color_secundario"))
            texts[key] = defaultSecundario;
        else
            texts[key] = QString();
    }
    plantillaId = intValue(valueAt(data, "catalogo_plantilla_id"));
    // Flags through the one lenient reader: a switch the backend sends as 1
    // or "true" must not be shown off and then saved off.
    const auto flag
        = [&data](std::string_view key, bool otherwise) { return readBool(valueAt(data, key)).value_or(otherwise); };
    // The fallbacks differ: without a value, publishing and stock are off while prices and
    // WhatsApp orders are on.
    activo = flag("activo", false);
    mostrarPrecios = flag("mostrar_precios", true);
    mostrarStock = flag("mostrar_stock", false);
    pedidosWhatsapp = flag("aceptar_pedidos_whatsapp", true);
    // The list is replaced as a whole, and a null "plantillas" leaves it empty.
    plantillas.clear();
    if (list.is_array()) {
        for (const Json &p : list) {
            const QString nombre = readString(valueAt(p, "nombre"));
            plantillas.append({ intValue(valueAt(p, "id")), nombre.isEmpty() ? QStringLiteral("Plantilla") : nombre });
        }
    }
}

// Only the colours are checked. Each error carries the key under which the screen registered the
// field, and an empty list means the form may be sent.
FieldErrors CatalogoForm::validate() const
{
    FieldErrors errors;
    for (const QString &key : { QStringLiteral("color_primario"), QStringLiteral("color_secundario") }) {
        if (!validHex(text(key)))
            errors.append({ key, QStringLiteral("Use #RRGGBB") });
    }
    return errors;
}

CatalogoConfiguracion CatalogoForm::toConfiguracion() const
{
    CatalogoConfiguracion c;
    // Sent as stored, even when the id matches none of the offered templates.
    c.catalogoPlantillaId = plantillaId;
    c.nombreTienda = text(QStringLiteral("nombre_tienda"));
    c.slugTienda = text(QStringLiteral("slug_tienda"));
    c.descripcion = text(QStringLiteral("descripcion"));
    c.colorPrimario = text(QStringLiteral("color_primario"));
    c.colorSecundario = text(QStringLiteral("color_secundario"));
    c.mostrarPrecios = mostrarPrecios;
    c.mostrarStock = mostrarStock;
    c.aceptarPedidosWhatsapp = pedidosWhatsapp;
    c.whatsapp = text(QStringLiteral("whatsapp"));
    c.mensajeBienvenida = text(QStringLiteral("mensaje_bienvenida"));
    c.activo = activo;
    return c;
}

// Success is tested first and wins over any message; it must be a real JSON true, so 1 or "true"
// does not count. For a save, success false with the message "timeout" gives "Catalogo
// actualizado, pero sincronizacion fallo: timeout" as an error.
SyncToast syncToast(const Json &reply, bool reenvio)
{
    const Json &sync = valueAt(reply, "sync");
    if (!sync.is_null() && !sync.is_object())
        throw DataError(QStringLiteral("\"sync\" no es un objeto"));
    const bool success = valueAt(sync, "success").is_boolean() && valueAt(sync, "success").get<bool>();
    const QString message = readString(valueAt(sync, "message"));
    using K = SyncToast::Kind;
    if (success)
        return reenvio
            ? SyncToast { QStringLiteral("Catalogo sincronizado correctamente con Catalogo OXA."), K::Success }
            : SyncToast { QStringLiteral("Catalogo actualizado. Sincronizacion exitosa con Catalogo OXA."),
                  K::Success };
    if (!message.isEmpty())
        return reenvio
            ? SyncToast { QStringLiteral("Sincronizacion fallo: ") + message, K::Error }
            : SyncToast { QStringLiteral("Catalogo actualizado, pero sincronizacion fallo: ") + message, K::Error };
    return reenvio ? SyncToast { QStringLiteral("Reenvio completado"), K::Error }
                   : SyncToast { QStringLiteral("Catalogo actualizado"), K::Neutral };
}

} // namespace catalogo_config

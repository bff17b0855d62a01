/*
 * Turns loosely typed JSON and the lists' filters into the plain texts a page request and its rows
 * are made of. The word "all" is shared by the whole file: it is the value of the first branch
 * option, what ListaState falls back to, and what argsOf puts in place of an empty branch or
 * state, so these places must change together.
 */
#include "screens/common/document_list.h"

#include "data/json_cast.h"

namespace document_list {

namespace {

    QString textBeforeT(const QString &text)
    {
        // "2024-05-03T10:20:00" gives "2024-05-03"; a text that starts with "T" gives an empty
        // one.
        const qsizetype at = text.indexOf(QLatin1Char('T'));
        return at < 0 ? text : text.left(at);
    }

} // namespace

const QList<Choice> &ordenes()
{
    static const QList<Choice> list = {
        { QStringLiteral("Fecha creado Desc"), QStringLiteral("Fecha creado Desc") },
        { QStringLiteral("Fecha creado Asc"), QStringLiteral("Fecha creado Asc") },
    };
    return list;
}

QList<Choice> sucursalOptions(const Json &sucursales)
{
    QList<Choice> options { { QStringLiteral("all"), QStringLiteral("Todas las Sucursales") } };
    // Anything but an array still yields the "all" entry, so the options are never empty.
    if (!sucursales.is_array())
        return options;
    for (const Json &entry : sucursales) {
        if (entry.is_object())
            options.append({ readString(valueAt(entry, "id")), readString(valueAt(entry, "nombre")) });
        else
            options.append({ jsonToText(entry), jsonToText(entry) });
    }
    return options;
}

std::optional<QString> ListaState::adminSucursalId(bool admin, std::optional<qint64> userSucursal)
{
    if (!admin || !userSucursal)
        return std::nullopt;
    return QString::number(*userSucursal);
}

void ListaState::aplicarSucursalAdminPorDefecto(bool admin, std::optional<qint64> userSucursal)
{
    // A deliberate choice of "all" looks the same as the untouched default, so a later call
    // replaces it with the user's own branch too.
    const auto own = adminSucursalId(admin, userSucursal);
    if (sucursal == QLatin1String("all") && own && !own->isEmpty())
        sucursal = *own;
}

void ListaState::elegirSucursal(const std::optional<QString> &value)
{
    sucursal = value.value_or(QStringLiteral("all"));
}

void ListaState::elegirEstado(const std::optional<QString> &value)
{
    estado = value.value_or(QStringLiteral("all"));
}

void ListaState::elegirOrden(const std::optional<QString> &value)
{
    orden = value.value_or(QStringLiteral("Fecha creado Desc"));
}

ListaArgs argsOf(const ListRequest &request)
{
    const auto chosen = [&request](const char *key) {
        const QString value = request.filter(QLatin1String(key));
        return value.isEmpty() ? QStringLiteral("all") : value;
    };
    // The values follow the order in which ListaArgs declares its fields. An empty order goes out
    // empty, since "all" names no order.
    return { request.search, chosen("estado"), request.filter(QStringLiteral("orden")), request.page,
        chosen("sucursal") };
}

QString idText(const Json &row)
{
    return readString(valueAt(row, "id"));
}

QString fechaText(const Json &row)
{
    return textBeforeT(readString(valueAt(row, "fecha")));
}

} // namespace document_list

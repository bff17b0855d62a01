// The readers of what the backend answers to a sale's store and to its edit
// lock, kept apart from the classes that send them so that they can be tried
// on any reply (the fuzz targets do): they never raise and read only what
// is there.
#include "screens/ventas/pos/sale_edit_lock.h"
#include "screens/ventas/pos/sale_requests.h"

#include "data/json_cast.h"

namespace sale_requests {

namespace {

    std::optional<qint64> integerOf(const Json &value)
    {
        if (value.is_number_integer())
            return value.get<qint64>();
        QString text;
        if (value.is_string())
            text = QString::fromStdString(value.get<std::string>());
        else if (value.is_number_float()) {
            // A number with a fraction is no id; 58.0 is read as its text "58.0", which is no integer either.
            text = QString::number(value.get<double>(), 'g', 17);
        } else if (value.is_boolean() || value.is_null() || value.is_object() || value.is_array())
            return std::nullopt;
        bool ok = false;
        const qint64 id = text.trimmed().toLongLong(&ok);
        return ok ? std::optional(id) : std::nullopt;
    }

    const Json *member(const Json &map, const char *key)
    {
        if (!map.is_object())
            return nullptr;
        const auto it = map.find(key);
        return it == map.end() || it->is_null() ? nullptr : &*it;
    }

} // namespace

std::optional<qint64> extractVentaId(const Json &reply)
{
    if (!reply.is_object())
        return std::nullopt;
    const Json *id = member(reply, "id");
    if (!id) {
        for (const char *wrapper : { "venta", "data" }) {
            if (const Json *inner = member(reply, wrapper); inner && inner->is_object()) {
                if ((id = member(*inner, "id")))
                    break;
            }
        }
    }
    return id ? integerOf(*id) : std::nullopt;
}

} // namespace sale_requests

LockGrant readLockReply(const Json &reply)
{
    const Json &nested = valueAt(reply, "lock");
    const Json &lock = nested.is_object() ? nested : reply;
    LockGrant grant;
    grant.token = readText(valueAt(lock, "token"));
    const Json &expires = valueAt(lock, "expires_at");
    if (expires.is_string()) {
        const QDateTime parsed = QDateTime::fromString(toQString(expires.get<std::string>()), Qt::ISODateWithMs);
        if (parsed.isValid())
            grant.expiresAt = parsed;
    }
    return grant;
}

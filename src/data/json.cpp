#include "data/json.h"

std::optional<Json> parseJson(const QByteArray &bytes)
{
    Json value = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

QByteArray dumpJson(const Json &value)
{
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString jsonToText(const Json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_string())
        return toQString(value.get_ref<const std::string &>());
    return QString::fromUtf8(dumpJson(value));
}

QString jsonTypeName(const Json &value)
{
    return QString::fromLatin1(value.type_name());
}

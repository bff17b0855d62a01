/*
 * Reads single JSON values into optionals for record readers. A caller takes a member with field,
 * which stands in null for a missing one, and passes it to the reader that fits. The readers test
 * for null first, so absent and null members end alike. On a wrong type strictText throws, whereas
 * the number and flag readers answer none.
 */
#include "models/company_readers.h"

#include "data/app_error.h"

namespace CompanyReaders {

const Json &field(const Json &object, const char *key)
{
    // The result is a reference, so the missing case needs an object that outlives the call; a
    // found member stays valid only as long as the object it came from.
    static const Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

std::optional<qint64> lenientInt(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_integer()) {
        // A larger unsigned number does not fit the signed result: 9223372036854775808 gives none
        // here.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            return std::nullopt;
        return value.get<qint64>();
    }
    bool ok = false;
    const qint64 parsed = jsonToText(value).trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

std::optional<double> lenientDouble(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number())
        return value.get<double>();
    bool ok = false;
    const double parsed = jsonToText(value).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(parsed) : std::nullopt;
}

std::optional<QString> strictText(const Json &value, const char *key)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw TypeFailure(QStringLiteral("type '%1' is not a subtype of type 'String?' (key \"%2\")")
                              .arg(jsonTypeName(value), QString::fromLatin1(key)));
    return toQString(value.get_ref<const std::string &>());
}

std::optional<QString> anyText(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return jsonToText(value);
}

std::optional<bool> flag(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_boolean())
        return value.get<bool>();
    // Numbers are compared as text too, so 1 is true, 0 is false and 2 is none.
    const QString text = jsonToText(value).toLower();
    if (text == QLatin1String("1") || text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("0") || text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

QString show(const std::optional<qint64> &v)
{
    return v ? QString::number(*v) : QStringLiteral("null");
}

QString show(const std::optional<QString> &v)
{
    return v ? *v : QStringLiteral("null");
}

}

/*
 * Reads a flag by its JSON type first and, for a string, by a short list of words; isYes puts the
 * caller's default wherever readYesNo recognises nothing.
 */
#include "data/yes_no.h"

#include "data/json_cast.h"

std::optional<bool> readYesNo(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0;
    if (!value.is_string())
        return std::nullopt;
    const QString word = readString(value).trimmed().toLower();
    if (word == u"1" || word == u"true" || word == u"yes")
        return true;
    if (word == u"0" || word == u"false")
        return false;
    return std::nullopt;
}

bool isYes(const Json &value, bool otherwise)
{
    return readYesNo(value).value_or(otherwise);
}

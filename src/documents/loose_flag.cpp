/*
 * Sorts a loosely typed JSON value into four states, then folds them into a yes or no.
 * isLooseFlagSet relies on readLooseFlag for every reading and adds only the caller's default for
 * undecided values.
 */
#include "documents/loose_flag.h"

LooseFlag readLooseFlag(const Json &value, FlagText text)
{
    if (value.is_null())
        return LooseFlag::Absent;
    // Booleans are settled before the text comparison, because the word "true" is not among the
    // accepted forms there.
    if (value.is_boolean())
        return value.get<bool>() ? LooseFlag::Set : LooseFlag::Cleared;
    if (value.is_string() && text == FlagText::Ignore)
        return LooseFlag::Unknown;
    const QString word = jsonToText(value).trimmed().toLower();
    if (word == u"1")
        return LooseFlag::Set;
    if (word == u"0" || word == u"false" || word == u"no")
        return LooseFlag::Cleared;
    return LooseFlag::Unknown;
}

bool isLooseFlagSet(const Json &value, bool otherwise, FlagText text)
{
    switch (readLooseFlag(value, text)) {
    case LooseFlag::Set:
        return true;
    case LooseFlag::Cleared:
        return false;
    case LooseFlag::Absent:
    case LooseFlag::Unknown:
        break;
    }
    return otherwise;
}

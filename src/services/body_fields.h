// Building the JSON bodies of writes whose keys follow per-key rules: sent
// always (null when the caller has no value), only when given, or only when
// not blank. Keys keep the order in which they are added.
#pragma once

#include "data/json.h"

#include <QString>

#include <optional>

namespace body_fields {

inline Json value(const QString &v)
{
    return Json(toStd(v));
}
inline Json value(const char *v)
{
    return Json(v);
}
inline Json value(qint64 v)
{
    return Json(v);
}
inline Json value(int v)
{
    return Json(qint64(v));
}
inline Json value(double v)
{
    return Json(v);
}
inline Json value(bool v)
{
    return Json(v);
}
inline Json value(const Json &v)
{
    return v;
}
template<typename T> Json value(const std::optional<T> &v)
{
    return v ? value(*v) : Json();
}

class Body {
public:
    // The key goes whatever the value, JSON null for none.
    template<typename T> Body &always(const char *key, const T &v)
    {
        m_body[key] = value(v);
        return *this;
    }
    // The key goes only when the value is given.
    template<typename T> Body &ifGiven(const char *key, const std::optional<T> &v)
    {
        if (v)
            m_body[key] = value(*v);
        return *this;
    }
    // The key goes, untrimmed, only when the text is not empty after trimming.
    Body &ifNotBlank(const char *key, const std::optional<QString> &v)
    {
        if (v && !v->trimmed().isEmpty())
            m_body[key] = value(*v);
        return *this;
    }
    Body &ifNotBlank(const char *key, const QString &v) { return ifNotBlank(key, std::optional<QString>(v)); }

    const Json &json() const { return m_body; }
    operator Json() const { return m_body; }

private:
    Json m_body = Json::object();
};

}

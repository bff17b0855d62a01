// An id as a multipart form sends it: decimal text, or the empty field when
// nothing was chosen (the backend reads an empty field as no value).
#pragma once

#include <QString>

#include <optional>

inline QString formIdText(std::optional<qint64> id)
{
    return id ? QString::number(*id) : QString();
}

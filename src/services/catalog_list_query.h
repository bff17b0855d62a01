// The query of the product catalog's small lists (categories, units): the
// trimmed search "q" when not blank, the page when given, "per_page" always.
#pragma once

#include "core/api_request.h"

#include <optional>

inline Query catalogListQuery(int perPage, const std::optional<QString> &busqueda, std::optional<int> page)
{
    Query query;
    addTrimmedSearch(query, QStringLiteral("q"), busqueda);
    if (page)
        addQuery(query, QStringLiteral("page"), QString::number(*page));
    addQuery(query, QStringLiteral("per_page"), QString::number(perPage));
    return query;
}

// The query of the item searches of the stock forms: the branch and the
// search text, which goes even when empty (the backend then lists everything).
#pragma once

#include "core/api_request.h"

inline Query itemSearchQuery(qint64 sucursalId, const QString &q)
{
    Query query;
    addQuery(query, QStringLiteral("sucursal_id"), QString::number(sucursalId));
    addQuery(query, QStringLiteral("q"), q);
    return query;
}

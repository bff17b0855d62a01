// The extra value of a navigation to "/ventas/pos": the customer to start
// with and the lines to start with (the maps the invoice view writes, passed
// through unchanged). No extra value gives neither.
#pragma once

#include "ui/route_resolver.h"

#include <QVariantList>

#include <optional>

struct PosExtra {
    std::optional<qint64> clienteId;
    std::optional<QVariantList> items;

    static PosExtra fromState(const RouteState &state);
};

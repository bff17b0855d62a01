// The loose readers of the business-intelligence screens: the growth
// assistant and the goals list read every value of the backend's state
// through these, so that a missing or ill-typed value shows its fallback and
// never fails. The goal status colour is one rule for both screens.
#pragma once

#include "data/json.h"
#include "data/json_objects.h"
#include "ui/style_roles.h"

#include <QString>

#include <string_view>

namespace negocio {

// A number as it is; anything else through its text (null as "0"); 0 when
// that text is not a decimal number.
double asDouble(const Json &value);
// An integer as it is; any other number cut toward zero (12.9 gives 12);
// anything else through its text, parsed as a whole number ("12.5" gives 0).
qint64 asInt(const Json &value);
// The value under `key` as text; `fallback` when absent or null.
QString textOr(const Json &record, std::string_view key, const QString &fallback = QString());

// The colour of a goal's "color_estado", compared whole in lower case:
// "verde" green, "amarillo" orange, "rojo" red, anything else blue-grey.
style_roles::Tone estadoTone(const QString &colorEstado);

// A number with `decimals` decimals, a point and no grouping.
QString fixed(double value, int decimals);

} // namespace negocio

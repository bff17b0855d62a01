// What the accounting screens share: the paged-table reply read leniently,
// a column's text with "-" for a missing or empty value, and a record that
// may come wrapped in "data".
#pragma once

#include "data/json.h"
#include "ui/frames/module_frame.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace contabilidad {

// A list reply as the paged table reads it: the rows of "data" (none when it
// is not a list) and "meta"'s "current_page", "last_page" and "total", each
// an integer or integer text, else 1, 1 and 0.
Json pagina(const Json &reply);

// The look of the paged accounting lists: a table at every width with both
// scroll bars, its heading row and the footer on the secondary colour, the
// table's heading alone for an empty page, and "Editar" greyed for a user
// who may not edit.
void tablaPaginada(ModuleListLook &list);

// The text of a value, "-" when it is missing, null or empty.
QString oGuion(const Json &value);
std::function<QString(const Json &)> texto(std::string key);

// The reply's "data" when that is an object; else the reply itself when it
// is one; else an empty object.
Json registro(const Json &reply);

// An active flag: a boolean as it is, a number when not 0, the texts "1" and
// "true" (any case); missing or null keeps the default, true.
bool activo(const Json &value);

// A rate or a percentage typed by the user: a whole number stays an integer,
// anything else a decimal; none for what is no finite number ("1,5", "inf").
std::optional<Json> numeroTecleado(const QString &text);

} // namespace contabilidad

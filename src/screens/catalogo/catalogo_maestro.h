// What the catalog's small master modules (categories, brands, units) share:
// their page size and reply form, the catalog flag rule, their column texts,
// the name field, and the description every one of them starts from.
#pragma once

#include "data/json.h"
#include "ui/frames/module_frame.h"

#include <QString>

#include <functional>
#include <string>

namespace catalogo {

constexpr int pageSize = 25;

// A category is hidden from the online catalog only when its flag is the
// JSON boolean false; any other value, or none, counts as shown.
bool publicadoEnCatalogo(const Json &record);

// The list page a service gave ({"data", "meta"}) checked and completed:
// "data" must be a list and each paging key present must be a JSON integer
// (DataError otherwise); a missing "current_page" or "last_page" is 1 and a
// missing "total" the number of rows. The paging keys are read in "meta".
Json pagina(const Json &servicePage);

// A column's text: the value's text, `missing` when it is absent, null or
// (when told) empty.
std::function<QString(const Json &)> texto(std::string key, QString missing = QString(), bool emptyIsMissing = false);

// "Nombre", required ("Requerido").
ModuleField nombre();

// The module at `base` ("/marcas"): its paths and permissions, moves that
// replace the location, and the list's search on each change, paging and
// cards titled by the name.
ModuleDescription maestro(const QString &name);

} // namespace catalogo

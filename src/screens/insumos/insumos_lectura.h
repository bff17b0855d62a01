// How the supplies pages read a supply row and build what they send: the
// stock and its pill, the category and unit as the backend may give them,
// the date of the last change, the catalog entries of the form's two
// drop-downs, the stock number the form accepts and the supply map. Pure,
// so that the rules are tested by tables without a window.
#pragma once

#include "core/api_request.h"
#include "data/json.h"

#include <QString>

#include <optional>

class ModuleValues;
struct ModuleChoice;

namespace insumos {

// Below this stock a supply is low.
constexpr double stockBajo = 100.0;
// The list's page size, and the first page of each catalog the form reads.
constexpr int porPagina = 20;
constexpr int catalogoMaximo = 500;

// "stock_actual" as a number: its text form parsed, 0 when absent or not a number.
double stockDe(const Json &row);
bool esStockBajo(const Json &row);
// The category's name: an object's "nombre", any other value as text; none,
// or an object without a name, gives "Sin categoría".
QString categoriaDe(const Json &row);
// The unit's name (an object's "nombre" or the value as text; empty for none).
QString unidadNombre(const Json &row);
// The unit chip's text: the name, or "N/D".
QString unidadChip(const Json &row);
// The pill's unit: the symbol, else the name, else "N/D".
QString unidadEtiqueta(const Json &row);
// "Stock bajo: 12.50 kg" or "Stock ok: 150.00 und".
QString pillTexto(const Json &row);
// The last change ("fecha_actualizacion", else "updated_at") as dd/MM/yyyy in
// the computer's time; "--/--/----" without one; an unreadable text as it is.
QString fechaDe(const Json &row);

// A list reply as a page: an object whose "data" is a list (absent: no rows)
// and whose "meta" is an object (absent: none); paging values must be
// numbers (a decimal is cut). Each row also carries its "id_insumo" as "id".
// Raises DataError for any other shape.
Json pagina(const Json &reply);

// The entries of the drop-downs: one per catalog object with a whole "id";
// a category named by its "nombre" ("Sin nombre" without one), a unit by its
// "nombre" and, when it has one, " (" symbol ")".
QList<ModuleChoice> categorias(const Json &lookups);
QList<ModuleChoice> unidades(const Json &lookups);

// The record an edit form reads: the reply's "insumo" object, else the reply.
// Raises DataError when it holds nothing or its category or unit id is not
// a whole number.
Json registroDe(const Json &reply);

// The stock the form accepts: an optional sign, digits with an optional
// point and an optional exponent, blanks around ignored; none otherwise.
std::optional<double> numero(const QString &text);

// {"sucursal_id": 1, "nombre", "categoria_id", "unidad_id", "stock_actual"}
// from values that passed the form's checks. Raises DataError when a chosen
// id is not whole.
Json mapaInsumo(const ModuleValues &values);

// A lenient write's reply: its body on 2xx; anything else raised as the
// client's failure, so that a refusal is told in the backend's words.
Json exigirExito(const ApiResponse &reply, const QString &method, const QString &path);

} // namespace insumos

// The restaurant tables without any widget: the rows of the list reply, what
// a row, the detail and the form show of a table, and the form's values with
// their check and the multipart fields of a save.
#pragma once

#include "core/api_request.h"
#include "data/field_errors.h"
#include "data/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace mesas {

inline const QString listPath = QStringLiteral("/mesas");
// The states the form offers, in this order.
const QStringList &estados();

// The list reply (a list, as MesasService gives it) as {"data": rows}: each
// map read loosely as a table, anything else left out.
Json listPage(const Json &reply);
// A row of the list: "-" without a capacity, "Libre" without a state.
QString capacidadEnLista(const Json &row);
QString estadoEnLista(const Json &row);
// A detail value: the text of the key, "-" when missing or empty.
QString detalle(const Json &record, std::string_view key);
// Where "Ver" and "Editar" go; none without a readable id.
std::optional<QString> verPath(const Json &row);
std::optional<QString> editarPath(const Json &row);

} // namespace mesas

// The create and edit form's values. The create form has no state; the
// edit form keeps the stored one, even outside the four it offers, until
// the user picks another.
struct MesaFormState {
    QString nombre;
    QString capacidad;
    QString comentarios;
    std::optional<QString> estado;

    // Fills the values from a table's record; a value that is not a map changes nothing.
    void fill(const Json &record);
    // "Ingrese nombre" under "nombre" for a blank name.
    FieldErrors validate() const;
    // "nombre", "capacidad", "estado" (edit only) and "comentarios", trimmed;
    // a blank capacity or comment, and a state that is none, are left out.
    MultipartForm toForm(bool withEstado) const;
};

// The restaurant tables without any widget: the rows of the list reply, what
// a row and the detail show of a table, the states the form offers and the
// multipart fields of a save.
#pragma once

#include "core/api_request.h"
#include "data/json.h"

#include <QString>
#include <QStringList>

class ModuleValues;

namespace mesas {

// The states the form offers, in this order.
const QStringList &estados();

// The list reply (a list, as MesasService gives it) as {"data": rows}: each
// map read loosely as a table, anything else left out.
Json listPage(const Json &reply);
// A row of the list: "-" without a capacity, "Libre" without a state.
QString capacidadEnLista(const Json &row);
QString estadoEnLista(const Json &row);
// The line under a row's name: "Capacidad: 4 • Estado: Libre".
QString lineaEnLista(const Json &row);
// A detail value: the text of the key, "-" when missing or empty.
QString detalle(const Json &record, std::string_view key);

// "nombre", "capacidad", "estado" (edit only) and "comentarios", trimmed; a
// blank capacity or comment, and a state that is none, are left out.
MultipartForm toForm(const ModuleValues &values, bool withEstado);

} // namespace mesas

// The rules of the product edit form, without widgets: a stored product
// read into the form (the lookups, the product in either of its reply
// shapes and the company's activity), its stock in its own branch, the
// checks of "Actualizar" in their order with their messages, the multipart
// update and the addresses of the online catalogue's pictures.
#pragma once

#include "core/api_request.h"
#include "data/field_errors.h"
#include "data/json.h"
#include "screens/productos/producto_form_state.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace editar_producto {

// What a stored product puts into the form besides the shared state.
struct Cargado {
    producto_form::ProductoCampos campos;
    Json stocks = Json::array(); // "stocks_por_sucursal"
    Json imagenes = Json::array(); // the catalogue's pictures
    QString fotoGuardada; // the stored photo's name or address; empty when none
};

// The branch and category a stored product holds (the reply's product read
// as the form reads it), to ask for their lookups before the form fills.
struct Referencias {
    std::optional<qint64> sucursal;
    std::optional<qint64> categoria;
};
Referencias referenciasOf(const Json &reply);

// Fills the state's lookup lists, selected ids, recipe and attribute rows
// and the restaurant flag from the three replies, and answers the fields.
// Raises a data failure when the product reply or its "producto" is no
// object, or a lookup list is no list.
Cargado cargar(const Json &lookups, const Json &reply, const Json &empresa, producto_form::ProductoFormState &state);

// The stock of one branch in "stocks_por_sucursal": 0 for a blank id, no
// entry or an unreadable number.
double stockSucursal(const Json &stocks, const std::optional<QString> &sucursalId);
// A stock as shown: without decimals when whole, else with two.
QString stockText(double stock);
// The stock field: empty for unlimited stock or a service, else the branch's stock.
QString stockCampo(
    const producto_form::ProductoCampos &campos, const Json &stocks, const std::optional<QString> &sucursalId);
// The name of the branch with that id in the lookups; empty when none matches.
QString nombreSucursal(const Json &sucursales, const std::optional<QString> &sucursalId);
// One chip of the stock-per-branch card: "<branch>: <stock>", "Sucursal" for
// an entry without its branch's name.
QString stockChip(const Json &entry);

// The checks of the fields themselves, shown under them (the create form's,
// without the stock, which this form only shows).
FieldErrors fieldProblems(const producto_form::ProductoCampos &campos);
// The checks after the fields pass, in order; the first message, or none.
// The availability pass maps a recipe row's id that is no ingredient of the
// branch to the ingredient it stands for, in the state's rows.
std::optional<QString> saveProblem(
    const producto_form::ProductoCampos &campos, producto_form::ProductoFormState &state);

// The update request of POST "/productos/update/<id>", its fields in the
// backend's order, or the message of a recipe row whose branch record
// cannot be found (nothing is then sent).
struct Formulario {
    MultipartForm form;
    std::optional<QString> problem;
};
Formulario formulario(const producto_form::ProductoCampos &campos, const producto_form::ProductoFormState &state);

// ---- The online catalogue's pictures --------------------------------------

inline constexpr int maxImagenes = 5;
// Where a catalogue picture is: its "url", else its "ruta", trimmed; none
// when blank or when the name would climb the path.
std::optional<QUrl> catalogoImagenUrl(const QString &baseUrl, const Json &imagen);
// A picture's id; none when it does not read as a whole number (it cannot be deleted).
std::optional<qint64> catalogoImagenId(const Json &imagen);
// "Principal" for the main picture (the boolean true), else "Catalogo".
QString catalogoImagenEtiqueta(const Json &imagen);
// The list without the pictures of that id.
Json sinImagen(const Json &imagenes, qint64 id);

} // namespace editar_producto

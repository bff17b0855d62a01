// The rules of the product create form, without widgets: a stored product
// read into the form as a copy, the checks of "Guardar" in their order with
// their messages, and the multipart request that creates the product.
#pragma once

#include "core/api_request.h"
#include "data/field_errors.h"
#include "data/json.h"
#include "screens/productos/producto_form_state.h"

#include <QString>

#include <optional>

namespace crear_producto {

// Fills the fields and the selected ids from the stored product (the
// product itself, not the reply around it) as a copy: the name with
// " + Copia", no barcode, no photo, not published, the stock not copied.
void fillFromDuplicate(
    const Json &producto, producto_form::ProductoCampos &campos, producto_form::ProductoFormState &state);

// The checks of the fields themselves, shown under them: "Nombre" and
// "Precio" required, the name's length, and every number field that will be
// sent a plain non-negative decimal of a sensible size.
FieldErrors fieldProblems(const producto_form::ProductoCampos &campos);

// The checks after the fields pass, in order; the first message, or none.
std::optional<QString> saveProblem(
    const producto_form::ProductoCampos &campos, const producto_form::ProductoFormState &state);

// The request of POST "/productos/store", its fields in the backend's order.
MultipartForm formulario(const producto_form::ProductoCampos &campos, const producto_form::ProductoFormState &state);

} // namespace crear_producto

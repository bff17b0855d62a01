// What the create and the edit form of an ingredient share besides their
// fields (screens/common/form_widgets.h): the loads of the branch and unit
// choices and of the simple ingredients a component may be.
#pragma once

#include "data/json.h"

#include <QCoro/QCoroTask>

#include <memory>

class IngredientesService;
class ProductosService;

namespace ingrediente_form {

// The units ("/ingredientes/unidades"; empty on any failure).
QCoro::Task<Json> cargarUnidades(std::shared_ptr<IngredientesService> service);
// The branches of the product lookups: empty when the lookups failed or
// have none; a failure when "sucursales" is there and no list.
QCoro::Task<Json> cargarSucursales(std::shared_ptr<ProductosService> service);
// The first 500 simple ingredients of the branch as component options,
// each with its stock there when known.
QCoro::Task<Json> cargarSimples(std::shared_ptr<IngredientesService> service, QString branch);

} // namespace ingrediente_form

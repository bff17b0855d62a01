// What the create and the edit form of an ingredient share besides the
// fields of screens/common/form_widgets.h: the loads of the branch and unit
// choices and of the simple ingredients a component may be, and the rows
// both forms show.
#pragma once

#include "data/json.h"

#include <QCoro/QCoroTask>

#include <memory>

class ComponentesEditor;
class FormView;
class IngredientesService;
class ProductosService;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ingrediente_form {

// The units ("/ingredientes/unidades"; empty on any failure).
QCoro::Task<Json> cargarUnidades(std::shared_ptr<IngredientesService> service);
// The branches of the product lookups: empty when the lookups failed or
// have none; a failure when "sucursales" is there and no list.
QCoro::Task<Json> cargarSucursales(std::shared_ptr<ProductosService> service);
// The first 500 simple ingredients of the branch as component options,
// each with its stock there when known.
QCoro::Task<Json> cargarSimples(std::shared_ptr<IngredientesService> service, QString branch);

// The rows both forms open with, added to `form`: the name, the unit
// drop-down and the type drop-down ("Simple", "Compuesto").
struct Encabezado {
    QLineEdit *nombre;
    QComboBox *unidad;
    QComboBox *tipo;
};
Encabezado encabezado(FormView *form);

// A composed ingredient's components: "Agregar componente" above the rows,
// whose pickers are named after `keyPrefix`.
struct SeccionComponentes {
    QWidget *box;
    QPushButton *agregar;
    ComponentesEditor *editor;
};
SeccionComponentes seccionComponentes(const QString &keyPrefix);

} // namespace ingrediente_form

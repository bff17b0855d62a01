/*
 * Loads the choices the ingredient forms offer and builds the widget rows they have in common. The
 * loaders are coroutines that take their service as a shared pointer by value, so the coroutine
 * frame keeps it alive across the await. The two builders create widgets and return plain pointers
 * to them in a small struct, for the calling form to fill and read.
 */
#include "screens/ingredientes/ingrediente_form_parts.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "screens/common/form_widgets.h"
#include "screens/ingredientes/componentes_editor.h"
#include "screens/ingredientes/ingredientes_state.h"
#include "services/ingredientes_service.h"
#include "services/productos_service.h"
#include "ui/frames/form_view.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ingrediente_form {

QCoro::Task<Json> cargarUnidades(std::shared_ptr<IngredientesService> service)
{
    co_return co_await service->obtenerUnidades();
}

QCoro::Task<Json> cargarSucursales(std::shared_ptr<ProductosService> service)
{
    const Json reply = co_await service->obtenerTablasForaneas();
    const Json &list = valueAt(reply, "sucursales");
    if (list.is_null())
        co_return Json::array();
    if (!list.is_array())
        throw PlainError(QStringLiteral("Respuesta invalida del servidor"));
    co_return list;
}

QCoro::Task<Json> cargarSimples(std::shared_ptr<IngredientesService> service, QString branch)
{
    // The branch serves twice: the request gets it, and opcionesSimples uses it to pick that
    // branch's stock out of an option's "sucursales".
    const Json reply = co_await service->obtenerIngredientes(1, branch, QStringLiteral("Simple"), QString(), 500);
    co_return ingredientes::opcionesSimples(reply, branch);
}

Encabezado encabezado(FormView *form)
{
    Encabezado out;
    out.nombre = new QLineEdit;
    out.nombre->setObjectName(QStringLiteral("nombre"));
    form->addField(QStringLiteral("nombre"), QStringLiteral("Nombre"), out.nombre);
    out.unidad = form_widgets::combo(QStringLiteral("unidad"), QStringLiteral("Unidad"));
    form->addField(QStringLiteral("unidad_id"), QStringLiteral("Unidad"), out.unidad);
    out.tipo = form_widgets::combo(QStringLiteral("tipo"), QStringLiteral("Tipo"));
    // The item data matters as well as the label: the checks compare the type with the literal
    // "Compuesto" and treat any other value as simple.
    out.tipo->addItem(QStringLiteral("Simple"), QStringLiteral("Simple"));
    out.tipo->addItem(QStringLiteral("Compuesto"), QStringLiteral("Compuesto"));
    form->addField(QStringLiteral("tipo"), QStringLiteral("Tipo"), out.tipo);
    return out;
}

SeccionComponentes seccionComponentes(const QString &keyPrefix)
{
    SeccionComponentes out;
    // The box starts without a parent, so the caller has to place it in a form or layout; the
    // button and the editor are its children and are destroyed with it.
    out.box = new QWidget;
    auto *column = new QVBoxLayout(out.box);
    column->setContentsMargins(0, 0, 0, 0);
    out.agregar = new QPushButton(
        material_icons::themedIcon(QStringLiteral("add")), QStringLiteral("Agregar componente"), out.box);
    out.agregar->setObjectName(QStringLiteral("agregarComponente"));
    style_roles::apply(out.agregar, StyleRole::OutlineButton);
    column->addWidget(out.agregar, 0, Qt::AlignLeft);
    out.editor = new ComponentesEditor(keyPrefix, out.box);
    column->addWidget(out.editor);
    return out;
}

} // namespace ingrediente_form

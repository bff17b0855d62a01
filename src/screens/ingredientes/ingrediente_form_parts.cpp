#include "screens/ingredientes/ingrediente_form_parts.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "screens/ingredientes/ingredientes_state.h"
#include "services/ingredientes_service.h"
#include "services/productos_service.h"
#include "ui/frames/form_view.h"
#include "ui/style_roles.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace ingrediente_form {

void fillChoices(QComboBox *box, const Json &records, const std::optional<QString> &current,
    const std::optional<std::pair<QString, QString>> &first)
{
    const QSignalBlocker quiet(box);
    box->clear();
    if (first)
        box->addItem(first->second, first->first);
    if (records.is_array()) {
        for (const Json &record : records)
            box->addItem(readString(valueAt(record, "nombre")), readString(valueAt(record, "id")));
    }
    box->setCurrentIndex(current ? box->findData(*current) : -1);
}

std::optional<QString> chosen(const QComboBox *box)
{
    if (box->currentIndex() < 0)
        return std::nullopt;
    return box->currentData().toString();
}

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
    const Json reply = co_await service->obtenerIngredientes(1, branch, QStringLiteral("Simple"), QString(), 500);
    co_return ingredientes::opcionesSimples(reply, branch);
}

QWidget *withNote(QWidget *field, const QString &note, QLabel **noteLabel)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(field);
    auto *label = new QLabel(note, box);
    label->setWordWrap(true);
    style_roles::apply(label, StyleRole::Caption);
    column->addWidget(label);
    if (noteLabel)
        *noteLabel = label;
    return box;
}

void setRowShown(FormView *form, const QString &key, bool shown)
{
    if (QWidget *field = form->field(key))
        field->setVisible(shown);
    if (auto *label = form->findChild<QLabel *>(QStringLiteral("label:") + key))
        label->setVisible(shown);
    if (QLabel *error = form->errorLabel(key); error && !shown)
        error->hide();
}

QComboBox *combo(const QString &name, const QString &tip)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setToolTip(tip);
    return box;
}

} // namespace ingrediente_form

// What the create and the edit form of an ingredient share: the branch and
// unit choices, the load of the simple ingredients a component may be, and
// rows of the form shown only for one type.
#pragma once

#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class FormView;
class IngredientesService;
class ProductosService;
class QComboBox;
class QLabel;
class QWidget;

namespace ingrediente_form {

// The entries of `records` ("id" as text for the value, "nombre" for the
// label), after `first` when given ({value, label}); `current` chosen, or
// none chosen when no entry carries it.
void fillChoices(QComboBox *box, const Json &records, const std::optional<QString> &current,
    const std::optional<std::pair<QString, QString>> &first = std::nullopt);
// The value of the chosen entry, none when none is chosen.
std::optional<QString> chosen(const QComboBox *box);
// An empty drop-down named `name`, with `tip` as its tooltip.
QComboBox *combo(const QString &name, const QString &tip);

// The units ("/ingredientes/unidades"; empty on any failure).
QCoro::Task<Json> cargarUnidades(std::shared_ptr<IngredientesService> service);
// The branches of the product lookups: empty when the lookups failed or
// have none; a failure when "sucursales" is there and no list.
QCoro::Task<Json> cargarSucursales(std::shared_ptr<ProductosService> service);
// The first 500 simple ingredients of the branch as component options,
// each with its stock there when known.
QCoro::Task<Json> cargarSimples(std::shared_ptr<IngredientesService> service, QString branch);

// A field with a small note under it.
QWidget *withNote(QWidget *field, const QString &note, QLabel **noteLabel = nullptr);
// Shows or hides a row of the form (its label, its field and its message).
void setRowShown(FormView *form, const QString &key, bool shown);

} // namespace ingrediente_form

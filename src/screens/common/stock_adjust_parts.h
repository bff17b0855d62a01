// What the manual stock adjustments of a product and of an ingredient are
// made of alike: the "Entrada" / "Salida" choice and the red message line
// under a field.
#pragma once

#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace stock_adjust {

struct Segmentos {
    QPushButton *entrada;
    QPushButton *salida;
};
// The two exclusive segments on a row of `column`, "Entrada" chosen;
// `onTipo` hears "entrada" or "salida" when the choice changes.
Segmentos segmentos(QWidget *content, QVBoxLayout *column, std::function<void(const QString &tipo)> onTipo);

// A red message line named `name` (a FieldErrorLine): it says nothing
// until told, and has its room from the start.
QLabel *lineaError(QWidget *parent, const QString &name);
void mostrarError(QLabel *label, const QString &text);

} // namespace stock_adjust

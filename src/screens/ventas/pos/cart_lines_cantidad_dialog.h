// "Editar cantidad": the quantity of one cart line typed as a whole number,
// within the product's stock. The answer is the accepted quantity; the
// caller puts it into the sale.
#pragma once

#include "models/producto.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class FieldErrorLine;
class QLabel;
class QLineEdit;

class CantidadItemDialog : public QDialog {
    Q_OBJECT
public:
    CantidadItemDialog(const Producto &producto, int cantidad, QWidget *parent);

    // Opens the dialog over `parent` (read only before the wait): the
    // quantity applied, or none when cancelled or closed.
    static QCoro::Task<std::optional<int>> ask(QWidget *parent, Producto producto, int cantidad);

private:
    void aplicar();

    Producto m_producto;
    std::shared_ptr<std::optional<int>> m_answer = std::make_shared<std::optional<int>>();
    QLineEdit *m_cantidad = nullptr;
    FieldErrorLine *m_error = nullptr;
};

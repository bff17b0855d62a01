// "Editar precio": the administrator's unit price of one cart line, never
// below the product's cost, with the list price a press away and, in the
// sale editor, a price worked out from a percentage off the list price. The
// answer is the new unit price rounded to two decimals; the caller puts it
// into the sale with its manual-price flag.
#pragma once

#include "models/producto.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class FieldErrorLine;
class QLabel;
class QLineEdit;

class PrecioItemDialog : public QDialog {
    Q_OBJECT
public:
    struct Options {
        // The editor's dialog scrolls, and its list-price buttons also empty the percentage.
        bool editor = false;
        // The percentage section (editor only).
        bool porcentaje = false;
    };

    PrecioItemDialog(const Producto &producto, double precio, Options options, QWidget *parent);

    // Opens the dialog over `parent` (read only before the wait): the new
    // unit price, or none when cancelled or closed.
    static QCoro::Task<std::optional<double>> ask(QWidget *parent, Producto producto, double precio, Options options);

private:
    void usarPrecioLista();
    void recalcularDesdePorcentaje();
    void aplicar();

    Producto m_producto;
    Options m_options;
    std::shared_ptr<std::optional<double>> m_answer = std::make_shared<std::optional<double>>();
    QLineEdit *m_precio = nullptr;
    QLineEdit *m_porcentaje = nullptr;
    FieldErrorLine *m_error = nullptr;
};

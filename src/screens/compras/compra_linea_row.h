// One line of the purchase form: its kind ("Ingrediente" offered only to a
// restaurant or a line already of that kind), the item it names (chosen in
// the search dialog), the quantity and price with their subtotal, and the
// delete button; each part's message under it.
#pragma once

#include "screens/compras/compras_state.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class CompraLineaRow : public QFrame {
    Q_OBJECT
public:
    CompraLineaRow(const compras::LineaForm &linea, bool restaurante, QWidget *parent = nullptr);

    QComboBox *tipoBox() const { return m_tipo; }
    QPushButton *itemButton() const { return m_item; }
    QLineEdit *cantidadField() const { return m_cantidad; }
    QLineEdit *precioField() const { return m_precio; }
    QToolButton *deleteButton() const { return m_delete; }
    QLabel *subtotalLabel() const { return m_subtotal; }
    // The message under a part ("item", "cantidad", "precio"); empty clears it.
    void setError(const QString &part, const QString &message);
    QString errorOf(const QString &part) const;
    // The line as the form now holds it (after a kind or an item changed).
    void display(const compras::LineaForm &linea);

signals:
    void tipoChosen(LineaCompra::Tipo tipo);
    void buscar();
    void eliminar();
    void cantidadEdited(const QString &text);
    void precioEdited(const QString &text);

private:
    QLabel *errorLabel(const QString &part) const;

    QComboBox *m_tipo;
    QPushButton *m_item;
    QLineEdit *m_cantidad;
    QLineEdit *m_precio;
    QToolButton *m_delete;
    QLabel *m_subtotal;
    QLabel *m_itemError;
    QLabel *m_cantidadError;
    QLabel *m_precioError;
};

// The rows of a money count: "Billetes" and "Monedas", each denomination with
// its quantity field, the line under it that tells a refused quantity, and
// the row's amount, over a ContarDineroState. Shared by the count dialog and
// the count screen.
#pragma once

#include "screens/flujo_caja/contar_dinero_state.h"

#include <QList>
#include <QScrollArea>

class FieldErrorLine;
class QLabel;
class QLineEdit;

class ContarDineroRows : public QScrollArea {
    Q_OBJECT
public:
    explicit ContarDineroRows(ContarDineroState state, QWidget *parent = nullptr);

    const ContarDineroState &state() const { return m_state; }
    ContarDineroState &state() { return m_state; }
    // The quantity field of a denomination, in the one order.
    QLineEdit *quantityField(int index) const { return m_fields.value(index); }
    QLabel *amountLabel(int index) const { return m_amounts.value(index); }
    // The message line under a quantity field.
    FieldErrorLine *errorLine(int index) const { return m_errors.value(index); }
    // Whether every quantity may be used; when one may not, the first
    // refused field takes the keyboard and is scrolled into view with its
    // message (what "Usar total" does before it uses the count).
    bool acceptCount();
    // Writes the state's quantities back into the fields (after "Limpiar").
    void refill();

signals:
    // A quantity changed: the totals follow.
    void changed();

private:
    void update(int index);

    ContarDineroState m_state;
    QList<QLineEdit *> m_fields;
    QList<QLabel *> m_amounts;
    QList<FieldErrorLine *> m_errors;
};

// The stock movements the backend booked for one operative item, as it
// wrote them: date, type, quantity, stock before and after, user and reason.
#pragma once

#include "data/json.h"

#include <QDialog>

class QLabel;
class QTableWidget;

class MovimientosOperativoDialog : public QDialog {
    Q_OBJECT
public:
    // `movimientos` is the reply's list (anything else shows none).
    MovimientosOperativoDialog(const QString &nombre, const Json &movimientos, QWidget *parent);

    // None while there are no movements.
    QTableWidget *table() const { return m_table; }
    QLabel *emptyLabel() const { return m_empty; }

private:
    QTableWidget *m_table = nullptr;
    QLabel *m_empty = nullptr;
};

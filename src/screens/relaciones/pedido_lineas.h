// The lines of the order form: a bold heading, one row per line with its
// "Cantidad" and "Precio" boxes and a red button that removes the line, the
// estimated total while there is a line, and "Agregar línea". Each box keeps
// its own line's value: a change is stored in that line at once, a text that
// is no number as 0. The widget's value (the form's "detalles") is the lines
// as compact JSON text, each {"id" (a stored line's only), "producto_id",
// "cantidad", "precio"}.
#pragma once

#include "data/json.h"
#include "screens/common/lineas_editor.h"

#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QToolButton;

class PedidoLineas : public LineasEditor {
    Q_OBJECT
    Q_PROPERTY(QString lineas READ lineas WRITE setLineas NOTIFY changed USER true)
public:
    explicit PedidoLineas(const QString &heading, QWidget *parent = nullptr);

    QString lineas() const;
    // Shows these lines (a JSON list as `lineas` gives it; anything else: none).
    void setLineas(const QString &lineas);

    int count() const { return int(m_lineas.size()); }
    QLineEdit *cantidad(int line) const { return m_lineas.at(line).cantidadBox; }
    QLineEdit *precio(int line) const { return m_lineas.at(line).precioBox; }
    QToolButton *quitar(int line) const { return m_lineas.at(line).quitarButton; }
    QLabel *total() const { return summary(); }

private:
    struct Linea {
        Json id; // null for a line added here
        Json producto; // null: none
        double cantidad = 1;
        double precio = 0;
        QWidget *row = nullptr;
        QLineEdit *cantidadBox = nullptr;
        QLineEdit *precioBox = nullptr;
        QToolButton *quitarButton = nullptr;
    };
    void append(Json id, Json producto, double cantidad, double precio);
    QWidget *appendEmpty() override;
    void dropLine(QWidget *row) override;
    void showSummary() override;

    QList<Linea> m_lineas;
};

namespace pedidos {
// A line's number in its box (1.0, 0.0, 12.5), as every line editor writes it.
using lineas_editor::decimalText;
} // namespace pedidos

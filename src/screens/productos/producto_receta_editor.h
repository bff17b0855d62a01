// The recipe lines of a composed product ("Compuesto") in the product
// forms: per line the ingredient picker (two thirds of the width), its
// quantity ("Cantidad", one third) and a delete button. The editor holds no
// rows: the owner gives it the lines (setLines, built from its state with
// linesCrear or linesEditar) and hears of each action through its callbacks.
// A typed quantity is reported without a redraw.
//
// The create form's pickers are valued by the ingredient's id; the edit
// form's by the id of the ingredient's record in the branch.
#pragma once

#include "screens/productos/producto_form_state.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;
template<typename T> class SearchableSelectField;

class RecetaRowsEditor : public QWidget {
    Q_OBJECT
public:
    struct Line {
        std::optional<qint64> value;
        QList<producto_form::IngredienteOpcion> options;
        double cantidad = 0;
        QString key; // the picker's identity: a new key makes a new picker
    };
    struct Actions {
        std::function<void(int row, qint64 value)> ingredienteElegido;
        std::function<void(int row, const QString &text)> cantidadCambiada;
        std::function<void(int row)> quitar;
    };

    explicit RecetaRowsEditor(Actions actions, QWidget *parent = nullptr);

    void setLines(const QList<Line> &lines);

    // The lines of each form's recipe rows.
    static QList<Line> linesCrear(const producto_form::ProductoFormState &state);
    static QList<Line> linesEditar(const producto_form::ProductoFormState &state);

    int lineCount() const { return m_lines.size(); }
    SearchableSelectField<qint64> *picker(int row) const;
    QLineEdit *cantidadField(int row) const;
    QPushButton *quitarButton(int row) const;

private:
    Actions m_actions;
    QVBoxLayout *m_column;
    QList<QWidget *> m_lines;
};

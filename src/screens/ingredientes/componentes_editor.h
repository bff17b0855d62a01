// The component rows of a composed ingredient's form: one line per row with
// the simple ingredient chosen in a searchable picker, its quantity and
// "Quitar", and "Sin componentes aún" while there is none. The create and
// the edit form hold one each; the rows are the editor's, the options (the
// simple ingredients of the components branch) the form's.
#pragma once

#include "data/json.h"
#include "screens/ingredientes/ingredientes_state.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
template<typename T> class SearchableSelectField;

class ComponentesEditor : public QWidget {
    Q_OBJECT
public:
    // `keyPrefix` names each row's picker ("componente-create-"), so that a
    // picker starts again from its row's choice when the row moves.
    explicit ComponentesEditor(QString keyPrefix, QWidget *parent = nullptr);

    const QList<ingredientes::Componente> &rows() const { return m_rows; }
    // Replaces the rows, and their quantity fields with new ones holding
    // each quantity as number text.
    void setRows(const QList<ingredientes::Componente> &rows);
    // The simple ingredients the pickers offer (objects with "id", "nombre",
    // "unidades" and perhaps "existencias").
    void setOptions(const Json &options);
    const Json &options() const { return m_options; }
    void addRow();
    void removeRow(int index);
    // Takes an ingredient for a row as the picker does (the keyboard, tests).
    void choose(int index, qint64 ingredienteId);

    int count() const { return int(m_rows.size()); }
    QLineEdit *quantityField(int index) const;
    SearchableSelectField<qint64> *picker(int index) const;
    QToolButton *removeButton(int index) const;
    QLabel *emptyLabel() const { return m_empty; }

signals:
    void changed();

private:
    struct Line {
        QWidget *box;
        SearchableSelectField<qint64> *picker;
        QLineEdit *cantidad;
        QToolButton *quitar;
    };
    void rebuild();
    void refreshPickers();
    QString keyOf(int index) const;

    QString m_prefix;
    QList<ingredientes::Componente> m_rows;
    QList<Line> m_lines;
    Json m_options = Json::array();
    QVBoxLayout *m_column;
    QLabel *m_empty;
};

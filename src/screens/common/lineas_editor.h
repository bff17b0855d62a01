// What the line editors of the module forms share (an order's lines, a
// journal entry's lines): a bold heading, the rows one under the other,
// "Agregar línea", a red button per row that removes its line, the number
// boxes with their decimals, and one `changed()` for every edit. Each box
// stores into its own line, found by its row: removing a line moves the
// others' places, not their values. An editor keeps its lines and says how
// a row is built and what its summary line shows.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace lineas_editor {
// A line's number in its box: a plain decimal with at least one decimal
// place (1.0, 0.0, 12.5).
QString decimalText(double value);
// A box's number: its text as a decimal, 0 when empty or not a number.
double numberOf(const QString &text);
// A number box showing `value`, named by `label` (placeholder, tooltip,
// accessible name).
QLineEdit *numberBox(const QString &label, double value, QWidget *parent);
} // namespace lineas_editor

class LineasEditor : public QWidget {
    Q_OBJECT
public:
    QPushButton *agregar() const { return m_agregar; }

signals:
    void changed();

protected:
    // The summary line (a total) stands under the rows, before or after "Agregar línea".
    enum class Summary { BeforeAdd, AfterAdd };
    LineasEditor(const QString &heading, Summary summary, QWidget *parent);

    QLabel *summary() const { return m_summary; }
    // A new row's widget, placed under the others.
    QWidget *addRow();
    // The red button that removes the row's line.
    QToolButton *removeButton(QWidget *row);
    // Takes every row away (before showing other lines).
    void clearRows(const QList<QWidget *> &rows);

    // A line added from "Agregar línea"; the box to focus on it.
    virtual QWidget *appendEmpty() = 0;
    // Forgets the line of `row` (its widget is taken away afterwards).
    virtual void dropLine(QWidget *row) = 0;
    // Writes the summary line again.
    virtual void showSummary() = 0;

private:
    void remove(QWidget *row);

    QVBoxLayout *m_rows;
    QLabel *m_summary;
    QPushButton *m_agregar;
};

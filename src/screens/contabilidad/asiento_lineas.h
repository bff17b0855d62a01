// The lines of a journal entry's form: the bold heading "Detalles", one
// block per line (the account, "Debe", "Haber", a red button that removes
// the line, and the line's own "Descripción (opcional)"), "Agregar línea",
// and the running totals "Debe: 0.00 | Haber: 0.00". Each box stores into
// its own line at once; an amount that is no number (a decimal comma,
// letters, empty) counts as 0. The widget's value (the form's "detalles") is
// the lines as compact JSON text, each {"id" (a stored line's only),
// "cuenta_contable_id" (the account id as text, or null), "debe", "haber",
// "descripcion" (as typed)}.
#pragma once

#include "data/json.h"
#include "screens/common/lineas_editor.h"
#include "ui/frames/module_frame.h"

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class AsientoLineas : public LineasEditor {
    Q_OBJECT
    Q_PROPERTY(QString lineas READ lineas WRITE setLineas NOTIFY changed USER true)
public:
    explicit AsientoLineas(QWidget *parent = nullptr);

    QString lineas() const;
    void setLineas(const QString &lineas);
    // The accounts to choose from; each line keeps its own account, also one
    // not among them (its box then shows nothing).
    void setCuentas(const QList<ModuleChoice> &cuentas);

    int count() const { return int(m_lineas.size()); }
    QComboBox *cuenta(int line) const { return m_lineas.at(line).cuentaBox; }
    QLineEdit *debe(int line) const { return m_lineas.at(line).debeBox; }
    QLineEdit *haber(int line) const { return m_lineas.at(line).haberBox; }
    QLineEdit *descripcion(int line) const { return m_lineas.at(line).descripcionBox; }
    QToolButton *quitar(int line) const { return m_lineas.at(line).quitarButton; }
    QLabel *totales() const { return summary(); }
    // Where the keyboard goes when the form refuses the lines: the account of
    // the first line without one, else the first line's "Debe" (the sums do
    // not hold), else "Agregar línea" (no line at all).
    Q_INVOKABLE QWidget *refusalFocus() const;

private:
    struct Linea {
        Json id; // null for a line added here
        Json cuenta; // the account id as text, null: none
        double debe = 0;
        double haber = 0;
        QString descripcion;
        QWidget *block = nullptr;
        QComboBox *cuentaBox = nullptr;
        QLineEdit *debeBox = nullptr;
        QLineEdit *haberBox = nullptr;
        QLineEdit *descripcionBox = nullptr;
        QToolButton *quitarButton = nullptr;
    };
    void append(Linea linea);
    QWidget *appendEmpty() override;
    void dropLine(QWidget *block) override;
    void showSummary() override;
    void fillCuentaBox(const Linea &linea);
    Linea *lineaOf(QWidget *block);

    QList<ModuleChoice> m_cuentas;
    QList<Linea> m_lineas;
};

// "Descuento global": the sale's discount typed as a percentage of the
// products' subtotal, from 0 to 100 with at most two decimals, with chips
// for the usual figures and "Quitar" while a discount is set. The answer is
// the new fraction (0 for "Quitar"); the caller puts it into the sale.
#pragma once

#include <QDialog>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLineEdit;

class DescuentoDialog : public QDialog {
    Q_OBJECT
public:
    // `fraction` is the discount now (0.1 is 10 %); `subtotalLine` the grey line above the field.
    DescuentoDialog(double fraction, const QString &subtotalLine, QWidget *parent);

    // Opens the dialog over `parent` (read only before the wait): the new
    // fraction, or none when cancelled or closed.
    static QCoro::Task<std::optional<double>> ask(QWidget *parent, double fraction, QString subtotalLine);

private:
    void guardar();

    std::shared_ptr<std::optional<double>> m_answer = std::make_shared<std::optional<double>>();
    QLineEdit *m_porcentaje = nullptr;
};

// "Costo de envío" of the sale editor: the shipping cost typed in lempiras,
// 0 or more, with "Quitar" while a cost is set. The answer is the new cost
// (0 for "Quitar"); the caller puts it into the sale.
#pragma once

#include <QDialog>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLineEdit;

class EnvioDialog : public QDialog {
    Q_OBJECT
public:
    EnvioDialog(double costo, QWidget *parent);

    // Opens the dialog over `parent` (read only before the wait): the new
    // cost, or none when cancelled or closed.
    static QCoro::Task<std::optional<double>> ask(QWidget *parent, double costo);

private:
    void guardar();

    std::shared_ptr<std::optional<double>> m_answer = std::make_shared<std::optional<double>>();
    QLineEdit *m_monto = nullptr;
};

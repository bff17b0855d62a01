// "Propina" of the new-sale screen: the tip typed in lempiras, with
// "Quitar" while a tip is set. It never refuses: what is not a number of 0
// or more is a tip of 0. The answer is the new tip; the caller puts it into
// the sale. (The sale editor's tip is PropinaDialog, which refuses such text.)
#pragma once

#include <QDialog>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLineEdit;

class PropinaVentaDialog : public QDialog {
    Q_OBJECT
public:
    PropinaVentaDialog(double propina, QWidget *parent);

    // Opens the dialog over `parent` (read only before the wait): the new
    // tip, or none when cancelled or closed.
    static QCoro::Task<std::optional<double>> ask(QWidget *parent, double propina);

private:
    void guardar();

    std::shared_ptr<std::optional<double>> m_answer = std::make_shared<std::optional<double>>();
    QLineEdit *m_monto = nullptr;
};

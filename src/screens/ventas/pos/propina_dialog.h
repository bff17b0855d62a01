// "Propina": the tip of the sale being edited, typed in lempiras (a comma
// counts as a point), saved rounded to two decimals, or taken away. The tip
// is written into the sale model when saved; it is never taxed or discounted.
#pragma once

#include <QDialog>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <memory>

class QLineEdit;
class SaleModel;

class PropinaDialog : public QDialog {
    Q_OBJECT
public:
    PropinaDialog(SaleModel *model, QWidget *parent);

    // Opens a dialog over `parent` for `model` (both read only before the
    // wait) and waits for it: true when the tip was saved or taken away.
    static QCoro::Task<bool> ask(QWidget *parent, SaleModel *model);

private:
    void guardar();
    void quitar();

    QPointer<SaleModel> m_model;
    std::shared_ptr<bool> m_changed = std::make_shared<bool>(false);
    QLineEdit *m_monto = nullptr;
};

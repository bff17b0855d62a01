// The adjustment of a stored sale's payments: one card per payment with its
// method, amount and, by method, the delivered amount or the reference. The
// rows are copied when the dialog is accepted, so that whoever awaits them
// never reads the dialog again.
#pragma once

#include "screens/ventas/factura_corrections.h"

#include <QDialog>
#include <QList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;

class AjustePagosDialog : public QDialog {
    Q_OBJECT
public:
    AjustePagosDialog(QList<factura_corrections::AjusteRow> rows, QWidget *parent);

    // Opens a dialog on `parent` (read only before the first wait) and waits
    // for it: the edited rows, or none when it was cancelled or closed.
    static QCoro::Task<std::optional<QList<factura_corrections::AjusteRow>>> ask(
        QWidget *parent, QList<factura_corrections::AjusteRow> rows);

    void done(int result) override;

private:
    struct RowFields {
        QComboBox *metodo;
        QLineEdit *monto;
        QLineEdit *entregado;
        QLineEdit *referencia;
    };
    QList<factura_corrections::AjusteRow> m_rows;
    QList<RowFields> m_fields;
    std::shared_ptr<std::optional<QList<factura_corrections::AjusteRow>>> m_answer
        = std::make_shared<std::optional<QList<factura_corrections::AjusteRow>>>();
};

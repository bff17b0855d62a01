// The charge of a subscription's next period: the payment date, whether a
// late fee applies, the document (an invoice, a receipt, or none for a plain
// renewal), the payment method with the cash handed over, a reference and a
// remark. It validates nothing and sends nothing: its answer is the charge
// as confirmed, or none when it was cancelled.
#pragma once

#include "screens/suscripciones/suscripciones_state.h"

#include <QDate>
#include <QDialog>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CobroDialog : public QDialog {
    Q_OBJECT
public:
    CobroDialog(suscripciones::Cobro cobro, QDate today, QWidget *parent);

    // Opens the dialog on `parent` and waits for its answer.
    static QCoro::Task<std::optional<suscripciones::Cobro>> ask(
        QWidget *parent, suscripciones::Cobro cobro, QDate today);

    const suscripciones::Cobro &cobro() const { return m_cobro; }
    QPushButton *fechaButton() const { return m_fecha; }
    QCheckBox *moraSwitch() const { return m_mora; }
    QComboBox *tipoField() const { return m_tipo; }
    QComboBox *metodoField() const { return m_metodo; }
    QLineEdit *montoField() const { return m_monto; }
    QLineEdit *referenciaField() const { return m_referencia; }
    QPlainTextEdit *observacionField() const { return m_observacion; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The payment date as the date picker would give it.
    void setFechaPago(const QDate &date);

private:
    void pickFecha();
    void refresh();
    void confirmar();

    suscripciones::Cobro m_cobro;
    QDate m_today;
    QPushButton *m_fecha;
    QCheckBox *m_mora;
    QComboBox *m_tipo;
    QWidget *m_metodoBox;
    QComboBox *m_metodo;
    QWidget *m_montoBox;
    QLineEdit *m_monto;
    QLineEdit *m_referencia;
    QPlainTextEdit *m_observacion;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
    std::shared_ptr<std::optional<suscripciones::Cobro>> m_answer
        = std::make_shared<std::optional<suscripciones::Cobro>>();
};

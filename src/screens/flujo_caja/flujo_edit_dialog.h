// "Editar flujo #": corrects a flow's balances and state. The amounts are
// read leniently; an unreadable one is shown under its field and the dialog
// keeps what was typed until the backend confirmed the change.
#pragma once

#include "data/json.h"
#include "ui/resend_guard.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class FieldErrorLine;
class QComboBox;
class QLineEdit;
class QPushButton;

class FlujoEditDialog : public QDialog {
    Q_OBJECT
public:
    // `send` carries the body to the backend; the dialog closes (accepted)
    // once it succeeded.
    using Send = std::function<QCoro::Task<Json>(Json body)>;
    FlujoEditDialog(qint64 id, const Json &flujo, Send send, QWidget *parent = nullptr);

    QLineEdit *inicialField() const { return m_inicial; }
    QLineEdit *finalField() const { return m_final; }
    QComboBox *estadoField() const { return m_estado; }
    FieldErrorLine *inicialError() const { return m_inicialError; }
    FieldErrorLine *finalError() const { return m_finalError; }
    QPushButton *guardarButton() const { return m_guardar; }

    void guardar();

private:
    Send m_send;
    QLineEdit *m_inicial;
    QLineEdit *m_final;
    QComboBox *m_estado;
    FieldErrorLine *m_inicialError;
    FieldErrorLine *m_finalError;
    QPushButton *m_guardar;
    ResendGuard m_resend;
    bool m_sending = false;
};

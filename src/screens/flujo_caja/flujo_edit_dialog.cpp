/*
 * Lets the user correct a flow's two balances and its state, and keeps the dialog open until the
 * change is confirmed. guardar() has the input checked by flujo_caja::editar(), shows the errors,
 * and otherwise passes the body to the `send` function given by the caller. m_sending spans the
 * time from the start of a send to its outcome and stops a second one. m_resend is told every
 * outcome and is asked before the next send, so that a change whose fate is unknown is not blindly
 * repeated.
 */
#include "screens/flujo_caja/flujo_edit_dialog.h"

#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "screens/flujo_caja/flujo_caja_state.h"
#include "ui/dialog_rules.h"
#include "ui/field_error_line.h"
#include "ui/key_rules.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// No error sends an empty message, which wipes the one left by an earlier attempt.
void setError(FieldErrorLine *line, const std::optional<QString> &error)
{
    line->setMessage(error.value_or(QString()));
}

} // namespace

FlujoEditDialog::FlujoEditDialog(qint64 id, const Json &flujo, Send send, QWidget *parent)
    : QDialog(parent)
    , m_send(std::move(send))
    , m_resend({ QStringLiteral("el flujo pudo haberse actualizado"), QStringLiteral("la lista de flujos") })
{
    setObjectName(QStringLiteral("flujoEditDialog"));
    setWindowTitle(QStringLiteral("Editar flujo #") + QString::number(id));
    resize(360, sizeHint().height());
    // Fills a field with the stored value as text; null leaves it blank, and a blank field is not
    // sent.
    const auto textOf = [&](std::string_view key) {
        const Json &value = valueAt(flujo, key);
        return value.is_null() ? QString() : readString(value);
    };
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(windowTitle());
    style_roles::apply(title, StyleRole::Title);
    layout->addWidget(title);
    auto *form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    m_inicial = new QLineEdit(textOf("saldo_inicial"));
    m_inicial->setObjectName(QStringLiteral("saldoInicial"));
    m_inicial->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_inicialError = new FieldErrorLine;
    m_final = new QLineEdit(textOf("saldo_final"));
    m_final->setObjectName(QStringLiteral("saldoFinal"));
    m_final->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_finalError = new FieldErrorLine;
    m_estado = new QComboBox;
    m_estado->setObjectName(QStringLiteral("estado"));
    m_estado->addItems({ QStringLiteral("Abierta"), QStringLiteral("Cerrada") });
    // estadoOf() gives "Abierta" for a flow without a state, so the box starts on a real choice.
    m_estado->setCurrentText(flujo_caja::estadoOf(flujo));
    auto *inicial = new QWidget;
    auto *inicialBox = new QVBoxLayout(inicial);
    inicialBox->setContentsMargins(0, 0, 0, 0);
    inicialBox->addWidget(m_inicial);
    inicialBox->addWidget(m_inicialError);
    auto *final_ = new QWidget;
    auto *finalBox = new QVBoxLayout(final_);
    finalBox->setContentsMargins(0, 0, 0, 0);
    finalBox->addWidget(m_final);
    finalBox->addWidget(m_finalError);
    form->addRow(QStringLiteral("Saldo inicial"), inicial);
    form->addRow(QStringLiteral("Saldo final"), final_);
    form->addRow(QStringLiteral("Estado"), m_estado);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"));
    // Keeps "Cancelar" from becoming the dialog's default button when it takes the focus.
    cancelar->setAutoDefault(false);
    m_guardar = new QPushButton(QStringLiteral("Guardar"));
    m_guardar->setObjectName(QStringLiteral("guardar"));
    style_roles::apply(m_guardar, StyleRole::PrimaryButton);
    buttons->addStretch(1);
    buttons->addWidget(cancelar);
    buttons->addWidget(m_guardar);
    layout->addLayout(buttons);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    key_rules::bindDialog(this, m_guardar, cancelar);
    connect(m_guardar, &QPushButton::clicked, this, [this] { guardar(); });
}

void FlujoEditDialog::guardar()
{
    // guardar() is public and can be called without the button, so disabling the button alone
    // would not stop a second send.
    if (m_sending)
        return;
    const flujo_caja::Edicion e = flujo_caja::editar(m_inicial->text(), m_final->text(), m_estado->currentText());
    // Both lines are set on every attempt, so a field that has been corrected loses its message
    // even when the other one is still refused.
    setError(m_inicialError, e.errorInicial);
    setError(m_finalError, e.errorFinal);
    // Refused by its checks: the keyboard goes to the first field with a
    // message, not left on "Guardar".
    if (e.ningunSaldo) {
        dialog_rules::focusRefused(this);
        ToastService::show(this, flujo_caja::ningunSaldoText, ToastKind::Error);
        return;
    }
    if (!e.valid()) {
        dialog_rules::focusRefused(this);
        return;
    }
    m_sending = true;
    m_guardar->setEnabled(false);
    // The coroutine below is a lambda without captures that takes copies as parameters. The lambda
    // object is gone at the end of its statement, while the parameters live in the coroutine's
    // frame until the send is over; captures would dangle.
    const ResendGuard resend = m_resend;
    const Send send = m_send;
    const Json body = e.body;
    // Asked first after an unknown outcome; the dialog keeps its input meanwhile.
    auto task = [](QWidget *self, ResendGuard guard, Send sendIt, Json what) -> QCoro::Task<std::optional<Json>> {
        // An empty result means the user was asked and nothing was sent, which the handler tells
        // apart from a reply and from a failure.
        if (!co_await guard.mayResend(self))
            co_return std::nullopt;
        co_return co_await sendIt(what);
    }(this, resend, send, body);
    launchGuarded(this, std::move(task), [this](Outcome<std::optional<Json>> outcome) {
        // Released before the outcome is looked at, so each path that leaves the dialog open also
        // leaves it usable.
        m_sending = false;
        m_guardar->setEnabled(true);
        // Noted before the message is built, since tell() takes its words from m_resend.
        m_resend.note(outcome.error());
        if (outcome.ok() && !outcome.get())
            return; // not sent again
        if (outcome.ok()) {
            // The dialog closes right after this, so the toast is put on the parent where it stays
            // visible; the dialog itself serves when it has no parent.
            ToastService::show(
                parentWidget() ? parentWidget() : this, QStringLiteral("Flujo actualizado"), ToastKind::Success);
            accept();
            return;
        }
        const write_outcome::Told told = write_outcome::tell(outcome.error(), m_resend.words(),
            QStringLiteral("Error al actualizar flujo: "), QStringLiteral("el flujo no se actualizó"));
        dialog_rules::focusRefused(this);
        ToastService::show(this, told.text, ToastKind::Error);
    });
}

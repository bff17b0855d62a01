/*
 * Runs one confirmation from opening to answer. A press of the revert button refuses a blank
 * password, then locks the inputs while the check runs, and either accepts the dialog or unlocks
 * it with a message. Accepting and rejecting both end in done(), which fills the shared answer
 * before it wipes the password field. ask() holds that same answer, so it can still return it when
 * the dialog no longer exists.
 */
#include "screens/ventas/revertir_venta_dialog.h"

#include "core/guarded_launch.h"
#include "ui/dialog_wait.h"
#include "ui/field_error_line.h"
#include "ui/frames/failure_report.h"
#include "ui/key_rules.h"
#include "ui/style_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

RevertirVentaDialog::RevertirVentaDialog(QWidget *parent, Verify verify)
    : QDialog(parent)
    , m_verify(std::move(verify))
{
    setObjectName(QStringLiteral("revertirDialog"));
    setWindowTitle(QStringLiteral("Revertir venta"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Wide enough for the explanation to wrap into a few lines, not a column.
    setMinimumWidth(440);
    auto *layout = new QVBoxLayout(this);
    auto *notice = new QLabel(
        QStringLiteral("Esta acción anulará la venta actual y devolverá los productos al inventario. Luego "
                       "se abrirá el POS con los productos precargados para crear una nueva venta."),
        this);
    notice->setWordWrap(true);
    layout->addWidget(notice);
    layout->addWidget(new QLabel(QStringLiteral("Motivo de anulación"), this));
    m_motivo = new QPlainTextEdit(this);
    m_motivo->setObjectName(QStringLiteral("motivoField"));
    m_motivo->setTabChangesFocus(true);
    // Room for two lines of text plus 14 pixels: a line spacing of 17 gives 2 * 17 + 14 = 48.
    m_motivo->setFixedHeight(m_motivo->fontMetrics().lineSpacing() * 2 + 14);
    layout->addWidget(m_motivo);
    layout->addWidget(new QLabel(QStringLiteral("Contraseña de administrador"), this));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    layout->addWidget(m_password);
    // Shown in the dialog itself (a message of the window would sit behind
    // it), on a line that has its room from the start.
    m_passwordError = new FieldErrorLine(this);
    m_passwordError->setObjectName(QStringLiteral("passwordError"));
    layout->addWidget(m_passwordError);
    // textEdited reports the user's typing only, so changes made by code, such as the clear() in
    // done(), leave the message alone.
    connect(m_password, &QLineEdit::textEdited, m_passwordError, &FieldErrorLine::clearMessage);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("cancelar"));
    auto *revert = new QPushButton(QStringLiteral("Revertir"), this);
    revert->setObjectName(QStringLiteral("revertir"));
    style_roles::apply(revert, StyleRole::DangerButton);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The widgets locked together during a check; a new input or button belongs here too, or it
    // stays usable while the answer is awaited.
    m_inputs = { m_motivo, m_password, cancel, revert };
    connect(revert, &QPushButton::clicked, this, [this] {
        const QString password = m_password->text().trimmed();
        if (password.isEmpty()) {
            m_passwordError->setMessage(QStringLiteral("Ingrese su contraseña"));
            m_password->setFocus();
            return;
        }
        // Without a check to run, any password that is not blank is enough.
        if (!m_verify) {
            accept();
            return;
        }
        // One check per press: the dialog waits for its answer.
        for (QWidget *input : m_inputs)
            input->setEnabled(false);
        m_passwordError->clearMessage();
        launchGuarded(this, m_verify(password), [this](Outcome<void> checked) {
            for (QWidget *input : m_inputs)
                input->setEnabled(true);
            if (checked.ok()) {
                accept();
                return;
            }
            m_passwordError->setMessage(
                failure_report::sentence(checked.error(), QStringLiteral("No se pudo verificar la contraseña.")));
            // Selecting the refused password lets the next key replace it. The focus can only be
            // set now, after the inputs are enabled again, since a disabled widget does not take
            // it.
            m_password->selectAll();
            m_password->setFocus();
        });
    });
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(revert);
    layout->addLayout(buttons);
    // The password is itself the deliberate step: Enter after it reverts,
    // while Enter in the reason starts a new line.
    key_rules::bindDialog(this, revert, cancel);
}

// QDialog's accept() and reject() both come through here, so the answer is written in one place.
// The copy has to be made before the field is cleared, and a rejected dialog leaves the answer
// empty.
void RevertirVentaDialog::done(int result)
{
    if (result == QDialog::Accepted)
        *m_answer = Answer { m_motivo->toPlainText(), m_password->text().trimmed() };
    // The password stays nowhere but in the answer.
    m_password->clear();
    QDialog::done(result);
}

QCoro::Task<std::optional<RevertirVentaDialog::Answer>> RevertirVentaDialog::ask(QWidget *parent, Verify verify)
{
    auto *dialog = new RevertirVentaDialog(parent, std::move(verify));
    // Taken before the wait: the dialog deletes itself on closing, so its members must not be read
    // after co_await.
    const std::shared_ptr<std::optional<Answer>> answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return *answer;
}

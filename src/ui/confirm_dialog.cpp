#include "ui/confirm_dialog.h"

#include "ui/dialog_rules.h"
#include "ui/dialog_wait.h"
#include "ui/field_error_line.h"
#include "ui/key_rules.h"
#include "ui/style_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ConfirmDialog::ConfirmDialog(const ConfirmTexts &texts, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("confirmDialog"));
    build(texts.title, texts.text, texts.confirmLabel, texts.cancelLabel, texts.destructive, std::nullopt);
}

ConfirmDialog::ConfirmDialog(const PasswordTexts &texts, QWidget *parent)
    : QDialog(parent)
    , m_emptyError(texts.emptyError)
    , m_trim(texts.trim)
{
    setObjectName(QStringLiteral("passwordDialog"));
    build(texts.title, texts.text, texts.confirmLabel, texts.cancelLabel, texts.destructive, texts.fieldLabel);
}

void ConfirmDialog::build(const QString &title, const QString &text, const QString &confirmLabel,
    const QString &cancelLabel, bool destructive, const std::optional<QString> &passwordLabel)
{
    const bool asksPassword = passwordLabel.has_value();
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(360);
    auto *layout = new QVBoxLayout(this);
    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("confirmText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setVisible(!text.isEmpty());
    layout->addWidget(m_text);

    m_cancel = new QPushButton(cancelLabel, this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_confirm = new QPushButton(confirmLabel, this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    if (destructive)
        style_roles::apply(m_confirm, StyleRole::DangerButton);

    if (asksPassword) {
        if (!passwordLabel->isEmpty())
            layout->addWidget(new QLabel(*passwordLabel, this));
        m_password = new QLineEdit(this);
        m_password->setObjectName(QStringLiteral("passwordField"));
        m_password->setEchoMode(QLineEdit::Password);
        // Asked for once: Escape answers no at once, typed or not.
        dialog_rules::notInput(m_password);
        layout->addWidget(m_password);
        // Shown in the dialog itself: a message of the window would sit behind it.
        m_passwordError = new FieldErrorLine(this);
        m_passwordError->setObjectName(QStringLiteral("passwordError"));
        layout->addWidget(m_passwordError);
        connect(m_password, &QLineEdit::textEdited, m_passwordError, &FieldErrorLine::clearMessage);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &ConfirmDialog::tryAccept);

    // The question opens on the answer Enter gives: yes, unless that would
    // destroy something. Enter presses whichever button has the focus, so a
    // Tab to the red one and Enter deletes; the typed password is the one
    // field, and Enter there confirms, as the user asked for that action.
    const bool enterCancels = destructive && !asksPassword;
    key_rules::bindDialog(this, enterCancels ? m_cancel : m_confirm, m_cancel);
    if (m_password)
        m_password->setFocus();
    else if (enterCancels)
        m_cancel->setFocus();
    else
        m_confirm->setFocus();
}

void ConfirmDialog::tryAccept()
{
    if (m_password && m_password->text().trimmed().isEmpty()) {
        m_passwordError->setMessage(m_emptyError);
        m_password->setFocus();
        return;
    }
    accept();
}

void ConfirmDialog::done(int result)
{
    if (result == QDialog::Accepted)
        *m_answer = m_password ? (m_trim ? m_password->text().trimmed() : m_password->text()) : QString();
    // The password stays nowhere but in the answer.
    if (m_password)
        m_password->clear();
    QDialog::done(result);
}

QCoro::Task<bool> confirm(QWidget *parent, ConfirmTexts texts)
{
    auto *dialog = new ConfirmDialog(texts, parent);
    const std::shared_ptr<std::optional<QString>> answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return answer->has_value();
}

QCoro::Task<std::optional<QString>> askPassword(QWidget *parent, PasswordTexts texts)
{
    auto *dialog = new ConfirmDialog(texts, parent);
    const std::shared_ptr<std::optional<QString>> answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return *answer;
}

// The yes-or-no question before an action, and its variant that also asks for
// a password. Both are opened with open() and awaited; the answer is copied
// out when the dialog closes, so the awaiting coroutine never reads the
// dialog again (it may be gone with the view that opened it).
#pragma once

#include <QDialog>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class FieldErrorLine;
class QLabel;
class QLineEdit;
class QPushButton;

struct ConfirmTexts {
    QString title;
    QString text;
    QString confirmLabel = QStringLiteral("Aceptar");
    QString cancelLabel = QStringLiteral("Cancelar");
    // A red confirm button, and Enter no longer answers yes.
    bool destructive = false;
};

struct PasswordTexts {
    QString title;
    QString text; // empty: no text above the field
    QString fieldLabel = QStringLiteral("Contraseña");
    QString confirmLabel = QStringLiteral("Confirmar");
    QString cancelLabel = QStringLiteral("Cancelar");
    // Shown in the dialog, which stays open, when the field is blank.
    QString emptyError = QStringLiteral("Ingrese su contraseña");
    bool destructive = false;
    // Whether the answer is the typed text trimmed (a blank one is refused either way).
    bool trim = false;
};

class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmDialog(const ConfirmTexts &texts, QWidget *parent);
    ConfirmDialog(const PasswordTexts &texts, QWidget *parent);

    void done(int result) override;

    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLineEdit *passwordField() const { return m_password; }

private:
    friend QCoro::Task<bool> confirm(QWidget *, ConfirmTexts);
    friend QCoro::Task<std::optional<QString>> askPassword(QWidget *, PasswordTexts);

    void build(const QString &title, const QString &text, const QString &confirmLabel, const QString &cancelLabel,
        bool destructive, const std::optional<QString> &passwordLabel);
    void tryAccept();

    QLabel *m_text = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
    QLineEdit *m_password = nullptr;
    FieldErrorLine *m_passwordError = nullptr;
    QString m_emptyError;
    bool m_trim = false;
    // Written once, when the dialog closes.
    std::shared_ptr<std::optional<QString>> m_answer = std::make_shared<std::optional<QString>>();
};

// Opens the question on `parent` (read only before the first wait): true only
// when the confirm button was pressed; false for cancel, Escape, closing the
// window or the parent going away.
QCoro::Task<bool> confirm(QWidget *parent, ConfirmTexts texts);

// The password typed (trimmed when asked), or none when cancelled or closed.
QCoro::Task<std::optional<QString>> askPassword(QWidget *parent, PasswordTexts texts);

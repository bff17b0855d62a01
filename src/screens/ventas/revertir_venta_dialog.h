// The administrator's confirmation of a sale's reversal: the reason and the
// administrator's password, which must not be blank and is checked while the
// dialog stays open, so that a wrong one is said there and nothing typed is
// lost. The answer is copied when the dialog is accepted, so that whoever
// awaits it never reads the dialog again (it may be gone with the view that
// opened it).
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class FieldErrorLine;
class QLineEdit;
class QPlainTextEdit;

class RevertirVentaDialog : public QDialog {
    Q_OBJECT
public:
    struct Answer {
        QString motivo; // as typed
        QString password; // trimmed
    };

    // Checks the trimmed password; a failure is shown in the dialog. It must
    // hold copies only: the dialog may close while the check runs.
    using Verify = std::function<QCoro::Task<void>(QString password)>;

    RevertirVentaDialog(QWidget *parent, Verify verify);

    // Opens a dialog on `parent` (read only before the first wait) and
    // waits for it; none when it was cancelled or closed with its parent.
    // An answer always carries a password that `verify` accepted.
    static QCoro::Task<std::optional<Answer>> ask(QWidget *parent, Verify verify);

    void done(int result) override;

private:
    QPlainTextEdit *m_motivo = nullptr;
    QLineEdit *m_password = nullptr;
    FieldErrorLine *m_passwordError = nullptr;
    QList<QWidget *> m_inputs;
    Verify m_verify;
    std::shared_ptr<std::optional<Answer>> m_answer = std::make_shared<std::optional<Answer>>();
};

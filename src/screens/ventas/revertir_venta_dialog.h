// The administrator's confirmation of a sale's reversal: the reason and the
// administrator's password, which must not be blank. The answer is copied
// when the dialog is accepted, so that whoever awaits it never reads the
// dialog again (it may be gone with the view that opened it).
#pragma once

#include <QDialog>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

class RevertirVentaDialog : public QDialog {
    Q_OBJECT
public:
    struct Answer {
        QString motivo; // as typed
        QString password; // trimmed
    };

    explicit RevertirVentaDialog(QWidget *parent);

    // Opens a dialog on `parent` (read only before the first wait) and
    // waits for it; none when it was cancelled or closed with its parent.
    static QCoro::Task<std::optional<Answer>> ask(QWidget *parent);

    void done(int result) override;

private:
    QPlainTextEdit *m_motivo = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_passwordError = nullptr;
    std::shared_ptr<std::optional<Answer>> m_answer = std::make_shared<std::optional<Answer>>();
};

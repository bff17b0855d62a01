// The frame of a dialog that books one stock operation of an item (a
// transfer, a production): its fields in a column, "Cancelar" and the button
// that sends. One request per press (the button stays off until the backend
// answered); the input stays when the write was refused or its outcome is
// unknown, and the next press after an unknown outcome asks first; the
// opener learns of a booked operation only through its callback.
#pragma once

#include "data/write_outcome.h"
#include "ui/resend_guard.h"
#include "ui/toast_service.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QList>
#include <QPair>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

class StockWriteDialog : public QDialog {
    Q_OBJECT
public:
    QPushButton *sendButton() const { return m_send; }

protected:
    // `toastsOnOpener`: checks and failures are told over the opener, not the dialog.
    StockWriteDialog(const QString &objectName, const QString &title, int width, write_outcome::Words words,
        bool toastsOnOpener, std::function<void()> onDone, QWidget *parent);

    // Where the fields go, in order.
    QVBoxLayout *column() const { return m_column; }
    // Under the column: "Cancelar" and the sending button, `name` its object name.
    void addButtons(const QString &text, const QString &name, QDialogButtonBox::ButtonRole role);
    QWidget *toastPlace();
    // The dialog's own check refused the press: `problem` is told, and the
    // keyboard goes to the first field.
    void refuse(const QString &problem);
    // A quantity field that takes only digits and one decimal point or comma.
    static void digitsOnly(QLineEdit *field);

    // One press whose checks passed: `send` makes the request once the user
    // agreed to send it again after an unknown outcome. A failure is told in
    // the words of `failure`; a booked one closes the dialog, then tells
    // `done`'s toasts over the opener and calls the opener back.
    using Toasts = QList<QPair<QString, ToastKind>>;
    void write(std::function<QCoro::Task<void>()> send, std::function<QString(const std::exception_ptr &)> failure,
        std::function<Toasts()> done);

private:
    bool m_toastsOnOpener;
    std::function<void()> m_onDone;
    ResendGuard m_resend;
    QVBoxLayout *m_layout;
    QVBoxLayout *m_column;
    QPushButton *m_send = nullptr;
};

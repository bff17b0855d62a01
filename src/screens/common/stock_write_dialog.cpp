/*
 * Builds the frame of a stock dialog and runs its send cycle. The constructor lays out a
 * fixed-width column for the subclass's fields, and addButtons() puts the button row under it and
 * sets m_send. That call has to come before write(), which uses m_send without a null check.
 * write() chains two guarded tasks, the question about resending and then the request, and their
 * callbacks either hand the button back or close the dialog.
 */
#include "screens/common/stock_write_dialog.h"

#include "core/guarded_launch.h"
#include "ui/dialog_rules.h"
#include "ui/key_rules.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

StockWriteDialog::StockWriteDialog(const QString &objectName, const QString &title, int width,
    write_outcome::Words words, bool toastsOnOpener, std::function<void()> onDone, QWidget *parent)
    : QDialog(parent)
    , m_toastsOnOpener(toastsOnOpener)
    , m_onDone(std::move(onDone))
    , m_resend(std::move(words))
{
    // Closing destroys the dialog, so a caller's plain pointer to it doesn't outlive accept() or
    // reject().
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(objectName);
    setWindowTitle(title);
    m_layout = new QVBoxLayout(this);
    auto *content = new QWidget(this);
    content->setFixedWidth(width);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(content);
}

void StockWriteDialog::addButtons(const QString &text, const QString &name, QDialogButtonBox::ButtonRole role)
{
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancelar = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    // Without this, QDialog could make "Cancelar" the default button on focus, and Enter would
    // cancel.
    cancelar->setAutoDefault(false);
    m_send = buttons->addButton(text, role);
    m_send->setObjectName(name);
    m_layout->addWidget(buttons);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    key_rules::bindDialog(this, m_send, cancelar);
    // The press sends; the dialog closes only once the backend booked it.
    disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);
}

// With toasts on the opener this is the parent widget, so it is null for a dialog built without a
// parent.
QWidget *StockWriteDialog::toastPlace()
{
    return m_toastsOnOpener ? parentWidget() : this;
}

void StockWriteDialog::refuse(const QString &problem)
{
    dialog_rules::focusRefused(this);
    ToastService::show(toastPlace(), problem, ToastKind::Error);
}

void StockWriteDialog::digitsOnly(QLineEdit *field)
{
    // "12,5" and ".5" pass and a second mark as in "1.2.3" can't be typed, but an empty text or a
    // lone "." also matches, so the value still has to be parsed and checked.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*[.,]?[0-9]*")), field));
}

void StockWriteDialog::write(std::function<QCoro::Task<void>()> send,
    std::function<QString(const std::exception_ptr &)> failure, std::function<Toasts()> done)
{
    m_send->setEnabled(false);
    // After a write whose outcome is unknown the next press asks first.
    launchGuarded(this, m_resend.mayResend(this), [this, send, failure, done](Outcome<bool> again) {
        // A failed question counts as a "no": nothing is sent and the button comes back on.
        if (!again.ok() || !again.get()) {
            m_send->setEnabled(true);
            dialog_rules::focusRefused(this);
            return;
        }
        launchGuarded(this, send(), [this, failure, done](Outcome<void> outcome) {
            // Runs before the success check, so the resend guard hears of each outcome that
            // arrives, a booked write included.
            m_resend.note(outcome.error());
            if (!outcome.ok()) {
                m_send->setEnabled(true);
                // The keyboard left the button while it was off: back to the fields.
                dialog_rules::focusRefused(this);
                return ToastService::show(toastPlace(), failure(outcome.error()), ToastKind::Error);
            }
            // What the steps after accept() need is taken out first, because closing schedules
            // this dialog's deletion. The parent is used even when toastsOnOpener is false, since
            // a toast over the closing dialog would go with it.
            QWidget *place = parentWidget();
            const std::function<void()> onDone = m_onDone;
            const Toasts toasts = done();
            accept();
            for (const auto &[text, kind] : toasts)
                ToastService::show(place, text, kind);
            if (onDone)
                onDone();
        });
    });
}

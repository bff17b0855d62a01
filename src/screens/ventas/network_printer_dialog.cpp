/*
 * Asks for a printer's IP and port and hands them to a waiting coroutine. The constructor builds
 * the form and refuses an empty IP in place; done() turns accepted fields into a target, and ask()
 * returns it. Because the dialog deletes itself on closing, the answer lives in a shared optional
 * that both the dialog and ask() hold.
 */
#include "screens/ventas/network_printer_dialog.h"

#include "ui/dialog_wait.h"
#include "ui/field_error_line.h"
#include "ui/key_rules.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

NetworkPrinterDialog::NetworkPrinterDialog(int port, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("networkPrinterDialog"));
    setWindowTitle(QStringLiteral("Impresora térmica (IP:Puerto)"));
    // The dialog frees itself once closed, so nothing may read its members after the wait in
    // ask().
    setAttribute(Qt::WA_DeleteOnClose);
    // Wide enough for the window's title to show whole beside the window
    // manager's buttons, rather than as "Impresora té… ca".
    setMinimumWidth(std::max(380, QFontMetrics(font()).horizontalAdvance(windowTitle()) + 160));
    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(
        QStringLiteral("Configura la impresora en Configuración > Impresoras para no volver a pedir estos datos."),
        this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addWidget(new QLabel(QStringLiteral("IP"), this));
    m_ip = new QLineEdit(this);
    m_ip->setObjectName(QStringLiteral("ipField"));
    layout->addWidget(m_ip);
    // Said in the dialog itself, under the field: closing it without a word
    // would look like a print that went nowhere.
    auto *error = new FieldErrorLine(this);
    error->setObjectName(QStringLiteral("ipError"));
    layout->addWidget(error);
    // The message goes as soon as the user types, so it does not stand beside a field that is
    // being corrected.
    connect(m_ip, &QLineEdit::textEdited, error, &FieldErrorLine::clearMessage);
    layout->addWidget(new QLabel(QStringLiteral("Puerto"), this));
    m_port = new QLineEdit(QString::number(port), this);
    m_port->setObjectName(QStringLiteral("portField"));
    m_port->setInputMethodHints(Qt::ImhDigitsOnly);
    layout->addWidget(m_port);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("cancelar"));
    auto *print = new QPushButton(QStringLiteral("Imprimir"), this);
    print->setObjectName(QStringLiteral("imprimir"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(print, &QPushButton::clicked, this, [this, error] {
        // An IP of only blanks is refused too; returning without accept() keeps the dialog open
        // with the port as typed.
        if (m_ip->text().trimmed().isEmpty()) {
            error->setMessage(QStringLiteral("Ingrese la IP de la impresora."));
            m_ip->setFocus();
            return;
        }
        accept();
    });
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(print);
    layout->addLayout(buttons);
    key_rules::bindDialog(this, print, cancel);
}

// accept() and reject() both end here, so this is the one place that records the answer, while the
// fields still exist.
void NetworkPrinterDialog::done(int result)
{
    if (result == QDialog::Accepted) {
        const print_dispatch::NetworkTarget target = print_dispatch::networkTarget(m_ip->text(), m_port->text());
        // With no host the answer stays empty, which the caller reads the same as a cancel.
        if (!target.host.isEmpty())
            *m_answer = target;
    }
    QDialog::done(result);
}

QCoro::Task<std::optional<print_dispatch::NetworkTarget>> NetworkPrinterDialog::ask(QWidget *parent, int port)
{
    auto *dialog = new NetworkPrinterDialog(port, parent);
    // Taken before the wait: this copy keeps the optional alive after the dialog has gone.
    const auto answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return *answer;
}

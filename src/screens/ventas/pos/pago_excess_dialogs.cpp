/*
 * Builds one of two questions about an overpaid amount and waits for the button pressed. The kind
 * decides the text and the buttons, and each button passes its own result to done(). Since
 * reject() and the close event are disarmed, done() is the way an answer gets out, and ask()
 * returns that number to the caller.
 */
#include "screens/ventas/pos/pago_excess_dialogs.h"

#include "documents/pos_money.h"
#include "ui/dialog_wait.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ExcessDialog::ExcessDialog(Kind kind, qint64 excessCents, QWidget *parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const QString amount = pos_money::moneyCents(excessCents);
    if (kind == Kind::Restaurante) {
        setObjectName(QStringLiteral("excedenteDialog"));
        setWindowTitle(QStringLiteral("Excedente detectado"));
        auto *text = new QLabel(QStringLiteral("En restaurantes este monto no se guarda como saldo a favor. Debe "
                                               "rectificar el cobro o devolver ")
                + amount + QStringLiteral(" al cliente."),
            this);
        text->setObjectName(QStringLiteral("mensaje"));
        text->setWordWrap(true);
        layout->addWidget(text);
        auto *ok = new QPushButton(QStringLiteral("Entendido"), this);
        ok->setObjectName(QStringLiteral("entendido"));
        // Calls done() directly, like the buttons below. Devolver is 2 and GuardarSaldo 3, clear
        // of QDialog's own Rejected (0) and Accepted (1), so the caller can tell the results
        // apart.
        connect(ok, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
        buttons->addWidget(ok);
    } else {
        setObjectName(QStringLiteral("cambioDialog"));
        setWindowTitle(QStringLiteral("Cambio"));
        auto *monto = new QLabel(QStringLiteral("Monto a procesar: ") + amount, this);
        monto->setObjectName(QStringLiteral("montoProcesar"));
        QFont bold = monto->font();
        bold.setBold(true);
        monto->setFont(bold);
        layout->addWidget(monto);
        auto *question = new QLabel(QStringLiteral("¿Qué deseas hacer con este monto?"), this);
        question->setObjectName(QStringLiteral("pregunta"));
        layout->addWidget(question);
        auto *devolver = new QPushButton(QStringLiteral("Devolver al cliente"), this);
        devolver->setObjectName(QStringLiteral("devolver"));
        auto *guardar = new QPushButton(QStringLiteral("Guardar como saldo a favor"), this);
        guardar->setObjectName(QStringLiteral("guardarSaldo"));
        connect(devolver, &QPushButton::clicked, this, [this] { done(Devolver); });
        connect(guardar, &QPushButton::clicked, this, [this] { done(GuardarSaldo); });
        buttons->addWidget(devolver);
        buttons->addWidget(guardar);
    }
    layout->addLayout(buttons);
}

// QDialog sends Escape here; the empty body swallows it. Calling the base class would close the
// question with Rejected, which the payment dialog takes as "add nothing".
void ExcessDialog::reject() { }

void ExcessDialog::closeEvent(QCloseEvent *event)
{
    // Only an answer closes it (done() hides it without a close event).
    event->ignore();
}

// The result comes from the wait itself, so the dialog is not touched afterwards, when it may be
// gone.
QCoro::Task<int> ExcessDialog::ask(QWidget *parent, Kind kind, qint64 excessCents)
{
    auto *dialog = new ExcessDialog(kind, excessCents, parent);
    co_return co_await openAndWait(dialog);
}

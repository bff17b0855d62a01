/*
 * Asks for the shipping cost of the sale and hands back the amount, 0 when "Quitar" removes it, or
 * none when the dialog is cancelled. The answer lives in a shared value that ask keeps beyond the
 * dialog's own life.
 */
#include "screens/ventas/pos/envio_dialog.h"

#include "screens/ventas/pos/cart_lines_dialog_parts.h"
#include "screens/ventas/pos/cart_panel_state.h"
#include "ui/dialog_rules.h"
#include "ui/dialog_wait.h"
#include "ui/toast_service.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

EnvioDialog::EnvioDialog(double costo, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("envioDialog"));
    setWindowTitle(QStringLiteral("Costo de envío"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(320);

    auto *layout = new QVBoxLayout(this);
    m_monto = cart_dialog::amountField(
        this, layout, "monto", QStringLiteral("Monto"), cart_panel::montoText(costo), QStringLiteral("L. "), QString());

    // Filled only for a cost above 0; with no cost set, there is nothing to remove.
    std::function<void()> quitar;
    if (costo > 0) {
        quitar = [this] {
            *m_answer = 0.0;
            accept();
        };
    }
    cart_dialog::answerButtons(this, layout, std::move(quitar), cart_dialog::Tone::Red, [this] { guardar(); });
    m_monto->selectAll();
    m_monto->setFocus();
}

void EnvioDialog::guardar()
{
    // A text in the variant is the reason for refusing the input: it is shown, and the dialog
    // stays open with no answer written.
    const std::variant<double, QString> read = cart_panel::readEnvio(m_monto->text());
    if (const QString *why = std::get_if<QString>(&read)) {
        ToastService::show(this, *why, { .error = true });
        dialog_rules::focusRefused(this);
        return;
    }
    *m_answer = std::get<double>(read);
    accept();
}

QCoro::Task<std::optional<double>> EnvioDialog::ask(QWidget *parent, double costo)
{
    auto *dialog = new EnvioDialog(costo, parent);
    // Taken before the wait, since closing deletes the dialog.
    const std::shared_ptr<std::optional<double>> answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return *answer;
}

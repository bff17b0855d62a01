/*
 * The new-sale tip is asked for without touching any sale: the dialog fills a shared optional and
 * the caller reads it after closing. Saving and taking away both fill it, while cancelling leaves
 * it empty.
 */
#include "screens/ventas/pos/propina_venta_dialog.h"

#include "screens/ventas/pos/cart_lines_dialog_parts.h"
#include "screens/ventas/pos/cart_panel_state.h"
#include "ui/dialog_wait.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PropinaVentaDialog::PropinaVentaDialog(double propina, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("propinaVentaDialog"));
    setWindowTitle(QStringLiteral("Propina"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(320);

    auto *layout = new QVBoxLayout(this);
    m_monto = new QLineEdit(cart_panel::montoText(propina), this);
    m_monto->setObjectName(QStringLiteral("monto"));
    m_monto->setPlaceholderText(QStringLiteral("Monto de propina"));
    m_monto->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(m_monto);

    // Stays empty when there is no tip to take away.
    std::function<void()> quitar;
    if (propina > 0) {
        // An answer of 0.0 means "no tip from now on", which differs from the empty optional of a
        // cancelled dialog.
        quitar = [this] {
            *m_answer = 0.0;
            accept();
        };
    }
    cart_dialog::answerButtons(this, layout, std::move(quitar), cart_dialog::Tone::Normal, [this] { guardar(); });
    // The old amount is selected, so typing replaces it.
    m_monto->selectAll();
    m_monto->setFocus();
}

void PropinaVentaDialog::guardar()
{
    *m_answer = cart_panel::readPropinaVenta(m_monto->text());
    accept();
}

QCoro::Task<std::optional<double>> PropinaVentaDialog::ask(QWidget *parent, double propina)
{
    auto *dialog = new PropinaVentaDialog(propina, parent);
    // This copy outlives the dialog, which is deleted on closing.
    const std::shared_ptr<std::optional<double>> answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return *answer;
}

/*
 * Asks for the global discount and hands it back as a fraction. "Guardar", and "Quitar" when it is
 * offered, write the shared answer and accept; closing in any other way leaves it empty, which ask
 * returns as none. None and 0 are therefore different answers: the first is a cancel, the second
 * removes the discount.
 */
#include "screens/ventas/pos/descuento_dialog.h"

#include "screens/ventas/pos/cart_lines_dialog_parts.h"
#include "screens/ventas/pos/cart_panel_state.h"
#include "ui/dialog_rules.h"
#include "ui/dialog_wait.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DescuentoDialog::DescuentoDialog(double fraction, const QString &subtotalLine, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("descuentoDialog"));
    setWindowTitle(QStringLiteral("Descuento global"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(360);

    auto *layout = new QVBoxLayout(this);
    auto *subtotal = new QLabel(subtotalLine, this);
    subtotal->setObjectName(QStringLiteral("subtotal"));
    style_roles::apply(subtotal, StyleRole::Muted, QStringLiteral("font-size: 12pt;"));
    layout->addWidget(subtotal);
    m_porcentaje = cart_dialog::amountField(this, layout, "porcentaje", QStringLiteral("% de descuento global"),
        cart_panel::descuentoText(fraction), QString(), QStringLiteral("%"));
    // A chip only fills the field; nothing is saved until "Guardar".
    layout->addLayout(cart_dialog::chipsRow(
        this, QStringLiteral("chip"), [this](int value) { m_porcentaje->setText(QString::number(value)); }));

    // Stays empty when there is no discount, so there is nothing for "Quitar" to run.
    std::function<void()> quitar;
    if (fraction > 0) {
        quitar = [this] {
            *m_answer = 0.0;
            accept();
        };
    }
    cart_dialog::answerButtons(this, layout, std::move(quitar), cart_dialog::Tone::Red, [this] { guardar(); });
    // The present figure is selected, so typing replaces it instead of adding digits to it.
    m_porcentaje->selectAll();
    m_porcentaje->setFocus();
}

void DescuentoDialog::guardar()
{
    // The variant holds either the fraction or the text that says why the input was refused. A
    // refusal keeps the dialog open and leaves the answer untouched.
    const std::variant<double, QString> read = cart_panel::readDescuento(m_porcentaje->text());
    if (const QString *why = std::get_if<QString>(&read)) {
        ToastService::show(this, *why, { .error = true });
        dialog_rules::focusRefused(this);
        return;
    }
    *m_answer = std::get<double>(read);
    accept();
}

QCoro::Task<std::optional<double>> DescuentoDialog::ask(QWidget *parent, double fraction, QString subtotalLine)
{
    auto *dialog = new DescuentoDialog(fraction, subtotalLine, parent);
    // Held here because the dialog deletes itself on closing, and its member goes with it.
    const std::shared_ptr<std::optional<double>> answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return *answer;
}

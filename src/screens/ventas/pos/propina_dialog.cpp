/*
 * The dialog edits the tip directly in the sale model and reports through a shared flag whether it
 * did. Saving passes the text through the payment rules first, and a refused text leaves model and
 * dialog as they were. Taking the tip away writes 0. The flag is shared with the waiting coroutine
 * because the dialog deletes itself on closing, before the result is read.
 */
#include "screens/ventas/pos/propina_dialog.h"

#include "screens/ventas/pos/pago_rules.h"
#include "screens/ventas/pos/sale_model.h"
#include "ui/dialog_rules.h"
#include "ui/dialog_wait.h"
#include "ui/key_rules.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <variant>

PropinaDialog::PropinaDialog(SaleModel *model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("propinaDialog"));
    setWindowTitle(QStringLiteral("Propina"));
    setAttribute(Qt::WA_DeleteOnClose);
    const double propina = m_model ? m_model->propina() : 0;

    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(QStringLiteral("Monto"), this);
    layout->addWidget(caption);
    auto *row = new QHBoxLayout;
    auto *prefix = new QLabel(QStringLiteral("L. "), this);
    m_monto = new QLineEdit(pos_pago::propinaText(propina), this);
    m_monto->setObjectName(QStringLiteral("monto"));
    m_monto->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    caption->setBuddy(m_monto);
    row->addWidget(prefix);
    row->addWidget(m_monto, 1);
    layout->addLayout(row);

    auto *buttons = new QHBoxLayout;
    // Offered only when there is a tip of at least one cent to take away.
    if (m_model && m_model->propinaCents() > 0) {
        auto *quitar = new QPushButton(QStringLiteral("Quitar"), this);
        quitar->setObjectName(QStringLiteral("quitar"));
        style_roles::apply(quitar, StyleRole::Danger);
        // Push buttons in a dialog are autoDefault unless told otherwise; turning it off here and
        // on "Cancelar" leaves "Guardar" as the one that Enter can fall to.
        quitar->setAutoDefault(false);
        connect(quitar, &QPushButton::clicked, this, &PropinaDialog::quitar);
        buttons->addWidget(quitar);
    }
    buttons->addStretch();
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelar"));
    cancelar->setAutoDefault(false);
    auto *guardar = new QPushButton(QStringLiteral("Guardar"), this);
    guardar->setObjectName(QStringLiteral("guardar"));
    buttons->addWidget(cancelar);
    buttons->addWidget(guardar);
    layout->addLayout(buttons);
    key_rules::bindDialog(this, guardar, cancelar);

    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(guardar, &QPushButton::clicked, this, &PropinaDialog::guardar);
    // The sale may go away while the dialog is open. Rejecting then ends the wait, with the flag
    // still false because nothing was written.
    if (m_model)
        connect(m_model, &QObject::destroyed, this, &QDialog::reject);
}

void PropinaDialog::guardar()
{
    // m_model is a QPointer and turns null once the model is destroyed, so it is checked before
    // each write.
    if (!m_model)
        return;
    // Holds either the rounded tip or the reason for refusing it, and the text case must be ruled
    // out before std::get<double> below, which throws on the wrong alternative.
    const std::variant<double, QString> read = pos_pago::readPropina(m_monto->text());
    // The refusal is told once, by the toast; the dialog keeps the text.
    if (std::holds_alternative<QString>(read)) {
        ToastService::show(this, pos_pago::propinaInvalida, { .error = true });
        dialog_rules::focusRefused(this);
        return;
    }
    // The model is written and the flag set before accept(), since closing lets the waiting caller
    // go on and read both.
    m_model->setPropina(std::get<double>(read));
    *m_changed = true;
    accept();
}

void PropinaDialog::quitar()
{
    if (!m_model)
        return;
    m_model->setPropina(0);
    *m_changed = true;
    accept();
}

QCoro::Task<bool> PropinaDialog::ask(QWidget *parent, SaleModel *model)
{
    auto *dialog = new PropinaDialog(model, parent);
    // Copied before the wait: `dialog` may already be deleted when the coroutine resumes and must
    // not be touched after it.
    const std::shared_ptr<bool> changed = dialog->m_changed;
    co_await openAndWait(dialog);
    co_return *changed;
}

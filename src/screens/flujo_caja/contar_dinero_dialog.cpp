/*
 * Wraps the count rows in a dialog and hands the finished count to a waiting coroutine. The rows
 * own the quantities, and each changed signal makes the dialog read the total again. show() shares
 * m_answer with the dialog it creates and returns its content once the dialog has ended. Only
 * "Usar total" fills that answer, so any other way of closing gives the caller none.
 */
#include "screens/flujo_caja/contar_dinero_dialog.h"

#include "screens/flujo_caja/contar_dinero_rows.h"
#include "ui/dialog_wait.h"
#include "ui/key_rules.h"
#include "ui/style_roles.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ContarDineroDialog::ContarDineroDialog(const std::optional<ContarDineroResult> &initial, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("contarDineroDialog"));
    setWindowTitle(QStringLiteral("Contar dinero"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Contar dinero"));
    style_roles::apply(title, StyleRole::Title);
    layout->addWidget(title);
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("totalContado"));
    style_roles::apply(m_total, StyleRole::Strong);
    layout->addWidget(m_total);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    m_rows = new ContarDineroRows(ContarDineroState(initial), this);
    // At most 420 high; a shorter window keeps the buttons in view.
    m_rows->setMinimumHeight(160);
    m_rows->setMaximumHeight(420);
    m_rows->setMinimumWidth(440);
    layout->addWidget(m_rows, 1);

    auto *buttons = new QHBoxLayout;
    m_limpiar = new QPushButton(QStringLiteral("Limpiar"));
    m_limpiar->setObjectName(QStringLiteral("limpiar"));
    // Buttons in a QDialog are auto-default, so without this Enter could press "Limpiar" or
    // "Cancelar" while they have the focus or come first.
    m_limpiar->setAutoDefault(false);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"));
    m_cancelar->setObjectName(QStringLiteral("cancelar"));
    m_cancelar->setAutoDefault(false);
    m_usar = new QPushButton(QStringLiteral("Usar total"));
    m_usar->setObjectName(QStringLiteral("usarTotal"));
    style_roles::apply(m_usar, StyleRole::PrimaryButton);
    buttons->addStretch(1);
    buttons->addWidget(m_limpiar);
    buttons->addWidget(m_cancelar);
    buttons->addWidget(m_usar);
    layout->addLayout(buttons);
    resize(460, sizeHint().height());

    connect(m_rows, &ContarDineroRows::changed, this, [this] { refreshTotal(); });
    connect(m_limpiar, &QPushButton::clicked, this, [this] {
        // The state is cleared first because refill() copies it into the fields. Its changed
        // signal then brings the total up to date.
        m_rows->state().limpiar(false);
        m_rows->refill();
    });
    connect(m_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    key_rules::bindDialog(this, m_usar, m_cancelar);
    connect(m_usar, &QPushButton::clicked, this, [this] {
        // A refused quantity keeps the dialog open on that field.
        if (!m_rows->acceptCount())
            return;
        // total() is used here, not the totalUsado() of the count screen, as this dialog has no
        // field for a typed total. The answer has to be stored before accept(), which ends the
        // wait in show().
        const ContarDineroState &state = m_rows->state();
        *m_answer = state.result(state.total());
        accept();
    });
    // The rows took the initial quantities in their constructor, before changed was connected, so
    // the first total has to be written by hand.
    refreshTotal();
    // Opens ready to type the first quantity.
    m_rows->quantityField(0)->setFocus(Qt::OtherFocusReason);
}

void ContarDineroDialog::refreshTotal()
{
    m_total->setText(QStringLiteral("Total contado: ") + ContarDineroState::amountText(m_rows->state().total()));
}

// `initial` is taken by value, so the coroutine holds its own copy and the caller's may go away.
QCoro::Task<std::optional<ContarDineroResult>> ContarDineroDialog::show(
    QWidget *parent, std::optional<ContarDineroResult> initial)
{
    auto *dialog = new ContarDineroDialog(initial, parent);
    // The dialog deletes itself on closing, so no code here has to free it, and its pointer must
    // not be used after the wait.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The answer outlives the dialog: nothing of it is read after the wait.
    const std::shared_ptr<std::optional<ContarDineroResult>> answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return *answer;
}

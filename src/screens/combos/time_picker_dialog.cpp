/*
 * Shows a time editor with accept and cancel buttons and hands the chosen time to an awaiting
 * caller. pick() opens the dialog, done() stores the answer on acceptance, and a shared holder
 * carries it past the dialog's deletion.
 */
#include "screens/combos/time_picker_dialog.h"

#include "ui/dialog_wait.h"
#include "ui/key_rules.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

TimePickerDialog::TimePickerDialog(QTime initial, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("timePickerDialog"));
    setWindowTitle(QStringLiteral("Seleccionar hora"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    // Built from hour and minute alone, so 14:35:50 starts as 14:35 and no hidden seconds reach
    // the answer.
    m_edit = new QTimeEdit(QTime(initial.hour(), initial.minute()), this);
    m_edit->setObjectName(QStringLiteral("timeEdit"));
    m_edit->setDisplayFormat(QStringLiteral("HH:mm"));
    layout->addWidget(m_edit);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    key_rules::bindDialog(this, buttons);
}

void TimePickerDialog::done(int result)
{
    // Stored before the base class closes the dialog; any other result leaves the holder empty.
    if (result == QDialog::Accepted)
        *m_answer = m_edit->time();
    QDialog::done(result);
}

QCoro::Task<std::optional<QTime>> TimePickerDialog::pick(QWidget *parent, QTime initial)
{
    auto *dialog = new TimePickerDialog(initial, parent);
    // The dialog deletes itself on closing, so the holder is shared beforehand and the dialog is
    // not touched after the wait.
    const std::shared_ptr<std::optional<QTime>> answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return *answer;
}

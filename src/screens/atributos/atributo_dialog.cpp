/*
 * Asks for an attribute's name in a dialog and hands the text back to a waiting coroutine. The
 * dialog deletes itself on closing, so the answer lives in a shared optional: done() fills it on
 * acceptance, and ask() reads it through its own reference once the wait is over.
 */
#include "screens/atributos/atributo_dialog.h"

#include "ui/dialog_wait.h"
#include "ui/key_rules.h"
#include "ui/style_roles.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

AtributoDialog::AtributoDialog(bool rename, const QString &nombre, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("atributoDialog"));
    setWindowTitle(rename ? QStringLiteral("Editar atributo") : QStringLiteral("Nuevo atributo"));
    // After closing, the object is deleted, so nothing may reach into it once the wait in ask()
    // has ended.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(320);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Nombre"), this);
    style_roles::apply(label, StyleRole::Caption);
    m_name = new QLineEdit(nombre, this);
    m_name->setObjectName(QStringLiteral("nameField"));
    layout->addWidget(label);
    layout->addWidget(m_name);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    m_confirm = buttons->addButton(
        rename ? QStringLiteral("Guardar") : QStringLiteral("Crear"), QDialogButtonBox::AcceptRole);
    m_confirm->setDefault(true);
    style_roles::apply(m_confirm, StyleRole::PrimaryButton);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    key_rules::bindDialog(this, buttons);
    // Focus is set on the next turn of the event loop, after the caller has gone on to open the
    // dialog. With the field as context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, m_name, [field = m_name] { field->setFocus(Qt::OtherFocusReason); });
}

// Both accept() and reject() come through here. The text is stored before the base class closes
// the dialog; after a rejection the answer stays empty, which differs from an accepted empty text.
void AtributoDialog::done(int result)
{
    if (result == QDialog::Accepted)
        *m_answer = m_name->text();
    QDialog::done(result);
}

QCoro::Task<std::optional<QString>> AtributoDialog::ask(QWidget *parent, bool rename, QString nombre)
{
    auto *dialog = new AtributoDialog(rename, nombre, parent);
    const std::shared_ptr<std::optional<QString>> answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return *answer;
}

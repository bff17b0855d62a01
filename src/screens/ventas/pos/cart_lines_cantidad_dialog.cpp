/*
 * Edits the quantity of one sale line and returns it to a waiting coroutine. The field limits what
 * can be typed, while aplicar() has the text checked against the product and either shows the
 * reason under the field or stores the number and accepts. The answer sits in a shared optional,
 * because the dialog is deleted on closing before ask() reads it.
 */
#include "screens/ventas/pos/cart_lines_cantidad_dialog.h"

#include "screens/ventas/pos/cart_lines_dialog_parts.h"
#include "screens/ventas/pos/cart_lines_state.h"
#include "ui/dialog_wait.h"
#include "ui/field_error_line.h"
#include "ui/key_rules.h"
#include "ui/style_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

CantidadItemDialog::CantidadItemDialog(const Producto &producto, int cantidad, QWidget *parent)
    : QDialog(parent)
    , m_producto(producto)
{
    setObjectName(QStringLiteral("cantidadItemDialog"));
    setWindowTitle(QStringLiteral("Editar cantidad"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(320);

    auto *layout = new QVBoxLayout(this);
    auto *nombre = new QLabel(producto.nombre, this);
    nombre->setObjectName(QStringLiteral("nombre"));
    style_roles::apply(nombre, StyleRole::Strong);
    nombre->setWordWrap(true);
    layout->addWidget(nombre);

    auto *caption = new QLabel(QStringLiteral("Cantidad"), this);
    layout->addWidget(caption);
    m_cantidad = new QLineEdit(QString::number(cantidad), this);
    m_cantidad->setObjectName(QStringLiteral("cantidad"));
    // This is a hint for on-screen keyboards; the validator below is what keeps other characters
    // out.
    m_cantidad->setInputMethodHints(Qt::ImhDigitsOnly);
    // Digits only, as many as a line takes.
    m_cantidad->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,%1}").arg(QString::number(cart_lines::maxCantidadTecleada).size())),
        m_cantidad));
    caption->setBuddy(m_cantidad);
    layout->addWidget(m_cantidad);
    m_error = cart_dialog::errorLine(this);
    layout->addWidget(m_error);
    auto *stock = new QLabel(cart_lines::stockLine(producto), this);
    stock->setObjectName(QStringLiteral("stockLine"));
    style_roles::apply(stock, StyleRole::Muted);
    layout->addWidget(stock);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *cancelar = cart_dialog::button(this, QStringLiteral("Cancelar"), "cancelar");
    QPushButton *aplicar = cart_dialog::button(this, QStringLiteral("Aplicar"), "aplicar");
    buttons->addWidget(cancelar);
    buttons->addWidget(aplicar);
    layout->addLayout(buttons);
    key_rules::bindDialog(this, aplicar, cancelar);

    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(aplicar, &QPushButton::clicked, this, &CantidadItemDialog::aplicar);
    // With the present quantity selected, the first digit typed replaces it: 3 becomes 5, not 35.
    m_cantidad->selectAll();
    m_cantidad->setFocus();
}

// Reached from the button, so each attempt to apply passes the check before the dialog can close.
void CantidadItemDialog::aplicar()
{
    const std::variant<int, QString> read = cart_lines::readCantidad(m_cantidad->text(), m_producto);
    // The result is either the number or the text of a refusal. A refusal leaves the dialog open
    // and the answer empty, so the user can correct the entry.
    if (const QString *why = std::get_if<QString>(&read)) {
        m_error->setMessage(*why);
        return;
    }
    m_error->clearMessage();
    *m_answer = std::get<int>(read);
    // The answer is written before this, since closing wakes the waiting ask().
    accept();
}

QCoro::Task<std::optional<int>> CantidadItemDialog::ask(QWidget *parent, Producto producto, int cantidad)
{
    auto *dialog = new CantidadItemDialog(producto, cantidad, parent);
    // Held separately from the dialog. It stays empty unless aplicar() filled it, so a cancel
    // returns no quantity and needs no look at the dialog's result.
    const std::shared_ptr<std::optional<int>> answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return *answer;
}

/*
 * Lets the user type a unit price, or fill it from the list price or a percentage, and hands the
 * result back through a coroutine. The price field is the single source of the answer: the
 * shortcuts only rewrite its text, and aplicar() reads and checks it. The answer lives in a shared
 * optional that ask() also holds, because the dialog deletes itself on closing. It stays empty
 * unless aplicar() accepts a price.
 */
#include "screens/ventas/pos/cart_lines_precio_dialog.h"

#include "documents/pos_money.h"
#include "screens/ventas/pos/cart_lines_dialog_parts.h"
#include "screens/ventas/pos/cart_lines_state.h"
#include "ui/dialog_wait.h"
#include "ui/field_error_line.h"
#include "ui/key_rules.h"
#include "ui/style_roles.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

using pos_money::money;

PrecioItemDialog::PrecioItemDialog(const Producto &producto, double precio, Options options, QWidget *parent)
    : QDialog(parent)
    , m_producto(producto)
    , m_options(options)
{
    setObjectName(QStringLiteral("precioItemDialog"));
    setWindowTitle(QStringLiteral("Editar precio"));
    // The dialog frees itself once closed, so nothing may read its members after the wait.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(360);

    auto *outer = new QVBoxLayout(this);
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    // Only the fields go into the scroll area. The Cancelar and Aplicar row is added to `outer`
    // later and stays visible on a low window.
    if (options.editor) {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("contenido"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(content);
        outer->addWidget(scroll, 1);
    } else {
        outer->addWidget(content);
    }

    auto *nombre = new QLabel(producto.nombre, content);
    nombre->setObjectName(QStringLiteral("nombre"));
    style_roles::apply(nombre, StyleRole::Strong);
    nombre->setWordWrap(true);
    layout->addWidget(nombre);
    auto *lista = new QLabel(QStringLiteral("Precio lista: ") + money(producto.precio), content);
    lista->setObjectName(QStringLiteral("precioListaLine"));
    layout->addWidget(lista);
    auto *costo = new QLabel(QStringLiteral("Precio costo: ") + money(producto.precioCompra), content);
    costo->setObjectName(QStringLiteral("precioCostoLine"));
    layout->addWidget(costo);

    m_precio = cart_dialog::amountField(content, layout, "precio", QStringLiteral("Nuevo precio unitario"),
        cart_lines::twoDecimals(pos_money::round2(precio)), QStringLiteral("L. "), QString());
    m_error = cart_dialog::errorLine(content);
    layout->addWidget(m_error);

    // Without this section m_porcentaje stays null, which is why usarPrecioLista() tests it first.
    if (options.editor && options.porcentaje) {
        auto *divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        layout->addWidget(divider);
        auto *heading = new QLabel(QStringLiteral("Descuento por porcentaje"), content);
        style_roles::apply(heading, StyleRole::Strong);
        layout->addWidget(heading);
        m_porcentaje = cart_dialog::amountField(
            content, layout, "porcentaje", QStringLiteral("% de descuento"), QString(), QString(), QStringLiteral("%"));
        auto *helper = new QLabel(QStringLiteral("Calcula el precio a partir del % de descuento"), content);
        style_roles::apply(helper, StyleRole::Caption);
        layout->addWidget(helper);
        // The result is worked out from the list price, not from the price shown, so running it
        // twice gives the same value: 10 on a list price of 100 gives 90.00 both times.
        layout->addLayout(cart_dialog::chipsRow(content, QStringLiteral("chip"), [this](int value) {
            // The same text again emits no change, so the recalculation runs here too.
            m_porcentaje->setText(QString::number(value));
            recalcularDesdePorcentaje();
        }));
        // Connected after the field is created empty, so opening the dialog leaves the line's
        // current price in place.
        connect(m_porcentaje, &QLineEdit::textChanged, this, &PrecioItemDialog::recalcularDesdePorcentaje);
    }

    auto *listRow = new QHBoxLayout;
    QPushButton *usarLista = cart_dialog::button(content, QStringLiteral("Precio lista"), "precioLista");
    listRow->addWidget(usarLista);
    connect(usarLista, &QPushButton::clicked, this, &PrecioItemDialog::usarPrecioLista);
    // Decided once, from the price at opening: 95 against a list price of 100 shows the button,
    // and later typing neither adds nor removes it.
    if (std::abs(precio - producto.precio) > 0.001) {
        QPushButton *reset = cart_dialog::button(content, QStringLiteral("Reset"), "reset", cart_dialog::Tone::Red);
        listRow->addWidget(reset);
        connect(reset, &QPushButton::clicked, this, &PrecioItemDialog::usarPrecioLista);
    }
    listRow->addStretch();
    layout->addLayout(listRow);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *cancelar = cart_dialog::button(this, QStringLiteral("Cancelar"), "cancelar");
    QPushButton *aplicarButton = cart_dialog::button(this, QStringLiteral("Aplicar"), "aplicar");
    buttons->addWidget(cancelar);
    buttons->addWidget(aplicarButton);
    outer->addLayout(buttons);
    key_rules::bindDialog(this, aplicarButton, cancelar);

    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(aplicarButton, &QPushButton::clicked, this, &PrecioItemDialog::aplicar);
    // With the old price selected, the first key typed replaces it.
    m_precio->selectAll();
    m_precio->setFocus();
}

void PrecioItemDialog::usarPrecioLista()
{
    if (m_porcentaje) {
        // Emptying the percentage must not recalculate over the list price.
        const QSignalBlocker quiet(m_porcentaje);
        m_porcentaje->clear();
    }
    m_precio->setText(cart_lines::twoDecimals(m_producto.precio));
    // The blocked signal also skips the clearing done by recalcularDesdePorcentaje(), and the new
    // text makes an earlier message out of date.
    m_error->clearMessage();
}

void PrecioItemDialog::recalcularDesdePorcentaje()
{
    // The message goes even when the percentage cannot be used and the price stays as it was.
    m_error->clearMessage();
    if (const std::optional<QString> precio
        = cart_lines::precioDesdePorcentaje(m_porcentaje->text(), m_producto.precio))
        m_precio->setText(*precio);
}

void PrecioItemDialog::aplicar()
{
    const std::variant<double, QString> read = cart_lines::readPrecio(m_precio->text(), m_producto.precioCompra);
    // The variant holds either the price or the reason for refusing it. On a refusal the dialog
    // stays open with the typed text intact.
    if (const QString *why = std::get_if<QString>(&read)) {
        m_error->setMessage(*why);
        return;
    }
    *m_answer = std::get<double>(read);
    // accept() closes the dialog, so the answer has to be stored before it.
    accept();
}

// The product is taken by value because a coroutine's frame keeps its own copy of it, while a
// reference could dangle across the wait.
QCoro::Task<std::optional<double>> PrecioItemDialog::ask(
    QWidget *parent, Producto producto, double precio, Options options)
{
    auto *dialog = new PrecioItemDialog(producto, precio, options, parent);
    // This second owner keeps the optional alive after the dialog has deleted itself.
    const std::shared_ptr<std::optional<double>> answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return *answer;
}

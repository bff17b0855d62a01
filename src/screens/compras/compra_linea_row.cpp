/*
 * Shows one purchase line as a small form and reports the user's edits as signals, without keeping
 * the line itself. The owner changes its LineaForm on a signal and passes it back through
 * display(), which refreshes the type, item, subtotal and fields. Errors go a separate way:
 * setError() and errorOf() address them by the part names "item", "cantidad" and "precio".
 */
#include "screens/compras/compra_linea_row.h"

#include "ui/field_error_line.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The return type is QLabel, but the object has to be a FieldErrorLine: setError() and errorOf()
// cast it back with static_cast, which checks nothing at run time.
QLabel *makeError(const QString &name)
{
    auto *line = new FieldErrorLine;
    line->setObjectName(name);
    return line;
}

QLineEdit *decimalField(const QString &text, const QString &name)
{
    auto *field = new QLineEdit(text);
    field->setObjectName(name);
    // A hint for on-screen keyboards; it doesn't validate, so any text can still reach the edited
    // signals.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

} // namespace

CompraLineaRow::CompraLineaRow(const compras::LineaForm &linea, bool restaurante, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("compraLinea"));
    style_roles::apply(this, StyleRole::Outline, QStringLiteral("border-radius: 6px;"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);

    m_tipo = new QComboBox;
    m_tipo->setObjectName(QStringLiteral("tipo"));
    m_tipo->addItem(QStringLiteral("Producto"), int(LineaCompra::Tipo::Producto));
    // A line that is already an ingredient gets the entry even when `restaurante` is false.
    // Without it display() would not find the type and would show the line as "Producto".
    if (restaurante || linea.tipo == LineaCompra::Tipo::Ingrediente)
        m_tipo->addItem(QStringLiteral("Ingrediente"), int(LineaCompra::Tipo::Ingrediente));
    m_item = new QPushButton;
    m_item->setObjectName(QStringLiteral("item"));
    m_item->setIcon(material_icons::themedIcon(QStringLiteral("search")));
    m_delete = new QToolButton;
    m_delete->setObjectName(QStringLiteral("eliminar"));
    m_delete->setIcon(material_icons::themedIcon(QStringLiteral("delete")));
    m_delete->setToolTip(QStringLiteral("Eliminar"));
    m_cantidad = decimalField(linea.cantidad, QStringLiteral("cantidad"));
    m_precio = decimalField(linea.precio, QStringLiteral("precio"));
    m_subtotal = new QLabel;
    m_subtotal->setObjectName(QStringLiteral("subtotal"));
    style_roles::apply(m_subtotal, StyleRole::Muted);
    m_itemError = makeError(QStringLiteral("itemError"));
    m_cantidadError = makeError(QStringLiteral("cantidadError"));
    m_precioError = makeError(QStringLiteral("precioError"));

    grid->addWidget(m_tipo, 0, 0);
    grid->addWidget(m_item, 0, 1);
    grid->addWidget(m_delete, 0, 2);
    grid->addWidget(m_itemError, 1, 1);
    auto *cantidadLabel = new QLabel(QStringLiteral("Cantidad"));
    auto *precioLabel = new QLabel(QStringLiteral("Precio"));
    grid->addWidget(cantidadLabel, 2, 0);
    grid->addWidget(precioLabel, 2, 1);
    grid->addWidget(m_cantidad, 3, 0);
    // The price and its error span columns 1 and 2, reaching under the delete button, while the
    // item button takes column 1 alone.
    grid->addWidget(m_precio, 3, 1, 1, 2);
    grid->addWidget(m_cantidadError, 4, 0);
    grid->addWidget(m_precioError, 4, 1, 1, 2);
    grid->addWidget(m_subtotal, 5, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    display(linea);
    // activated, like textEdited below, comes from the user and not from code, so display() can
    // set the widgets without sending signals back to the owner.
    connect(m_tipo, &QComboBox::activated, this, [this] {
        const QVariant value = m_tipo->currentData();
        emit tipoChosen(value.isValid() ? LineaCompra::Tipo(value.toInt()) : LineaCompra::Tipo::Producto);
    });
    connect(m_item, &QPushButton::clicked, this, &CompraLineaRow::buscar);
    connect(m_delete, &QToolButton::clicked, this, &CompraLineaRow::eliminar);
    connect(m_cantidad, &QLineEdit::textEdited, this, &CompraLineaRow::cantidadEdited);
    connect(m_precio, &QLineEdit::textEdited, this, &CompraLineaRow::precioEdited);
}

// Safe to repeat after each edit, but it leaves the error lines as they are; those change through
// setError().
void CompraLineaRow::display(const compras::LineaForm &linea)
{
    // findData() gives -1 for a type the box doesn't offer, and max() turns that into entry 0,
    // "Producto".
    m_tipo->setCurrentIndex(std::max(0, m_tipo->findData(int(linea.tipo))));
    m_item->setText(linea.itemId ? linea.itemNombre : QStringLiteral("Seleccione ") + compras::tipoText(linea.tipo));
    m_subtotal->setText(compras::subtotalText(linea));
    // setText() moves the cursor to the end, so the text is set only when it differs. Otherwise a
    // display() during typing in the middle of "125" would throw the cursor out of place.
    if (m_cantidad->text() != linea.cantidad)
        m_cantidad->setText(linea.cantidad);
    if (m_precio->text() != linea.precio)
        m_precio->setText(linea.precio);
}

// An unknown part gives null, which setError() ignores and errorOf() answers with an empty string,
// so a misspelt part name passes silently.
QLabel *CompraLineaRow::errorLabel(const QString &part) const
{
    if (part == QLatin1String("item"))
        return m_itemError;
    if (part == QLatin1String("cantidad"))
        return m_cantidadError;
    if (part == QLatin1String("precio"))
        return m_precioError;
    return nullptr;
}

void CompraLineaRow::setError(const QString &part, const QString &message)
{
    if (QLabel *label = errorLabel(part))
        static_cast<FieldErrorLine *>(label)->setMessage(message);
}

QString CompraLineaRow::errorOf(const QString &part) const
{
    const QLabel *label = errorLabel(part);
    return label ? static_cast<const FieldErrorLine *>(label)->message() : QString();
}

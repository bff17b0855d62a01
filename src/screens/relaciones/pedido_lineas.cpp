#include "screens/relaciones/pedido_lineas.h"

#include "data/formatters.h"
#include "data/json_cast.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace pedidos {

QString decimalText(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace pedidos

namespace {

QLineEdit *numberBox(const QString &label, double value, QWidget *parent)
{
    auto *box = new QLineEdit(pedidos::decimalText(value), parent);
    box->setPlaceholderText(label);
    box->setAccessibleName(label);
    box->setToolTip(label);
    box->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return box;
}

// A box's number: its text as a decimal, 0 when empty or not a number.
double numberOf(const QString &text)
{
    return parseDoubleText(text).value_or(0);
}

} // namespace

PedidoLineas::PedidoLineas(const QString &heading, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    auto *title = new QLabel(heading, this);
    title->setObjectName(QStringLiteral("lineasHeading"));
    style_roles::apply(title, StyleRole::Strong);
    column->addWidget(title);
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_rows);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("totalEstimado"));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    style_roles::apply(m_total, StyleRole::Strong);
    column->addWidget(m_total);
    m_agregar
        = new QPushButton(material_icons::themedIcon(QStringLiteral("add")), QStringLiteral("Agregar línea"), this);
    m_agregar->setObjectName(QStringLiteral("agregarLinea"));
    style_roles::apply(m_agregar, StyleRole::OutlineButton);
    connect(m_agregar, &QPushButton::clicked, this, [this] {
        append(Json(nullptr), Json(nullptr), 1, 0);
        m_lineas.constLast().cantidadBox->setFocus(Qt::OtherFocusReason);
        emit changed();
    });
    column->addWidget(m_agregar, 0, Qt::AlignLeft);
    showTotal();
}

QString PedidoLineas::lineas() const
{
    Json lineas = Json::array();
    for (const Linea &linea : m_lineas) {
        Json entry = Json::object();
        if (!linea.id.is_null())
            entry["id"] = linea.id;
        entry["producto_id"] = linea.producto;
        entry["cantidad"] = linea.cantidad;
        entry["precio"] = linea.precio;
        lineas.push_back(std::move(entry));
    }
    return QString::fromUtf8(dumpJson(lineas));
}

void PedidoLineas::setLineas(const QString &lineas)
{
    for (const Linea &linea : std::as_const(m_lineas))
        delete linea.row;
    m_lineas.clear();
    const std::optional<Json> parsed = parseJson(lineas.toUtf8());
    for (const Json &entry : parsed && parsed->is_array() ? *parsed : Json::array())
        append(valueAt(entry, "id"), valueAt(entry, "producto_id"), readDouble(valueAt(entry, "cantidad")).value_or(0),
            readDouble(valueAt(entry, "precio")).value_or(0));
    showTotal();
    emit changed();
}

void PedidoLineas::append(Json id, Json producto, double cantidad, double precio)
{
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    Linea linea { std::move(id), std::move(producto), cantidad, precio, row, nullptr, nullptr, nullptr };
    linea.cantidadBox = numberBox(QStringLiteral("Cantidad"), cantidad, row);
    linea.precioBox = numberBox(QStringLiteral("Precio"), precio, row);
    linea.quitarButton = new QToolButton(row);
    linea.quitarButton->setIcon(material_icons::themedIcon(QStringLiteral("delete")));
    linea.quitarButton->setToolTip(QStringLiteral("Quitar línea"));
    linea.quitarButton->setAccessibleName(QStringLiteral("Quitar línea"));
    style_roles::apply(linea.quitarButton, StyleRole::DangerButton);
    for (const auto &[label, box] : { std::pair { QStringLiteral("Cantidad"), linea.cantidadBox },
             std::pair { QStringLiteral("Precio"), linea.precioBox } }) {
        auto *caption = new QLabel(label, row);
        caption->setBuddy(box);
        line->addWidget(caption);
        line->addWidget(box, 1);
    }
    line->addWidget(linea.quitarButton);

    // Each box stores into its own line, found by its row: removing a line
    // moves the others' places, not their values.
    const auto store = [this, row](double Linea::*value) {
        return [this, row, value](const QString &text) {
            for (Linea &l : m_lineas) {
                if (l.row == row)
                    l.*value = numberOf(text);
            }
            showTotal();
            emit changed();
        };
    };
    connect(linea.cantidadBox, &QLineEdit::textChanged, this, store(&Linea::cantidad));
    connect(linea.precioBox, &QLineEdit::textChanged, this, store(&Linea::precio));
    connect(linea.quitarButton, &QToolButton::clicked, this, [this, row] { remove(row); });
    m_rows->addWidget(row);
    m_lineas.append(std::move(linea));
    showTotal();
}

void PedidoLineas::remove(QWidget *row)
{
    for (qsizetype i = 0; i < m_lineas.size(); ++i) {
        if (m_lineas[i].row == row) {
            m_lineas.removeAt(i);
            break;
        }
    }
    // Later: the press that asked for it is still being delivered to its button.
    row->hide();
    row->deleteLater();
    showTotal();
    emit changed();
}

void PedidoLineas::showTotal()
{
    double total = 0;
    for (const Linea &linea : std::as_const(m_lineas))
        total += linea.cantidad * linea.precio;
    m_total->setText(QStringLiteral("Total estimado: L. ") + Formatters::formatMoney(total));
    m_total->setVisible(!m_lineas.isEmpty());
}

/*
 * Keeps the order form's lines in m_lineas, with one row of widgets for each, and turns them to
 * and from the JSON text that the form holds as its value. setLineas rebuilds all rows from such a
 * text, and lineas writes them back. Typing in a box updates its line, then the total, and then
 * emits changed.
 */
#include "screens/relaciones/pedido_lineas.h"

#include "data/formatters.h"
#include "data/json_cast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

PedidoLineas::PedidoLineas(const QString &heading, QWidget *parent)
    : LineasEditor(heading, Summary::BeforeAdd, parent)
{
    summary()->setObjectName(QStringLiteral("totalEstimado"));
    // The base constructor cannot reach this class's override, so the first call is made here.
    // With no lines yet, it hides the total.
    showSummary();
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
    // The row pointers are held only by m_lineas, so they are gathered before it is cleared and
    // then given to clearRows.
    QList<QWidget *> rows;
    for (const Linea &linea : std::as_const(m_lineas))
        rows << linea.row;
    m_lineas.clear();
    clearRows(rows);
    const std::optional<Json> parsed = parseJson(lineas.toUtf8());
    for (const Json &entry : parsed && parsed->is_array() ? *parsed : Json::array())
        append(valueAt(entry, "id"), valueAt(entry, "producto_id"), readDouble(valueAt(entry, "cantidad")).value_or(0),
            readDouble(valueAt(entry, "precio")).value_or(0));
    // Needed for an empty list, where append never runs and the old total would stay on show.
    showSummary();
    emit changed();
}

QWidget *PedidoLineas::appendEmpty()
{
    append(Json(nullptr), Json(nullptr), 1, 0);
    return m_lineas.constLast().cantidadBox;
}

void PedidoLineas::append(Json id, Json producto, double cantidad, double precio)
{
    QWidget *row = addRow();
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    Linea linea { std::move(id), std::move(producto), cantidad, precio, row, nullptr, nullptr, nullptr };
    linea.cantidadBox = lineas_editor::numberBox(QStringLiteral("Cantidad"), cantidad, row);
    linea.precioBox = lineas_editor::numberBox(QStringLiteral("Precio"), precio, row);
    linea.quitarButton = removeButton(row);
    for (const auto &[label, box] : { std::pair { QStringLiteral("Cantidad"), linea.cantidadBox },
             std::pair { QStringLiteral("Precio"), linea.precioBox } }) {
        auto *caption = new QLabel(label, row);
        caption->setBuddy(box);
        line->addWidget(caption);
        line->addWidget(box, 1);
    }
    line->addWidget(linea.quitarButton);

    // Makes the slot for one number of a line, chosen by the member pointer. The line is looked up
    // by its row widget because indexes shift when a line is removed, and the list may move its
    // elements when it grows.
    const auto store = [this, row](double Linea::*value) {
        return [this, row, value](const QString &text) {
            for (Linea &l : m_lineas) {
                if (l.row == row)
                    l.*value = lineas_editor::numberOf(text);
            }
            showSummary();
            emit changed();
        };
    };
    connect(linea.cantidadBox, &QLineEdit::textChanged, this, store(&Linea::cantidad));
    connect(linea.precioBox, &QLineEdit::textChanged, this, store(&Linea::precio));
    m_lineas.append(std::move(linea));
    showSummary();
}

void PedidoLineas::dropLine(QWidget *row)
{
    // Removes only the stored line; the row widget is not deleted here.
    for (qsizetype i = 0; i < m_lineas.size(); ++i) {
        if (m_lineas[i].row == row) {
            m_lineas.removeAt(i);
            break;
        }
    }
}

void PedidoLineas::showSummary()
{
    double total = 0;
    // Lines of 2 at 10.50 and 1 at 4.00 give 21 + 4 = 25. The products are summed unrounded.
    for (const Linea &linea : std::as_const(m_lineas))
        total += linea.cantidad * linea.precio;
    summary()->setText(QStringLiteral("Total estimado: L. ") + Formatters::formatMoney(total));
    summary()->setVisible(!m_lineas.isEmpty());
}

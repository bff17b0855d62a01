/*
 * Keeps the component rows of a form and, at the same index, one line of widgets for each.
 * Setting, adding or removing rows changes the data first and then remakes the lines from it;
 * choosing an ingredient only refreshes the pickers, and a typed quantity goes straight into its
 * row. Each change to the rows ends in the changed signal, while new options refresh the pickers
 * without it, since the rows stay as they were.
 */
#include "screens/ingredientes/componentes_editor.h"

#include "data/json_cast.h"
#include "data/number_text.h"
#include "services/ingredientes_service.h"
#include "ui/material_icons.h"
#include "ui/searchable_select_field.h"
#include "ui/style_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ingredientes;

namespace {

// A row's quantity as its field shows it: a loaded number as number text,
// a typed text as it is.
QString quantityText(const Json &cantidad)
{
    if (cantidad.is_number())
        return decimalNumberText(cantidad.get<double>());
    return readString(cantidad);
}

} // namespace

ComponentesEditor::ComponentesEditor(QString keyPrefix, QWidget *parent)
    : QWidget(parent)
    , m_prefix(std::move(keyPrefix))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_empty = new QLabel(QStringLiteral("Sin componentes aún"), this);
    m_empty->setObjectName(QStringLiteral("sinComponentes"));
    style_roles::apply(m_empty, StyleRole::Muted);
    m_column->addWidget(m_empty);
}

// Row 0 with ingredient 12 and 30 options gives the prefix followed by "0-12-30", and "0-none-30"
// before a choice. The key thus changes with the place, the choice and the number of options. The
// index must be that of an existing row.
QString ComponentesEditor::keyOf(int index) const
{
    const auto &id = m_rows[index].ingredienteId;
    return m_prefix + QString::number(index) + QLatin1Char('-') + (id ? QString::number(*id) : QStringLiteral("none"))
        + QLatin1Char('-') + QString::number(m_options.size());
}

void ComponentesEditor::setRows(const QList<Componente> &rows)
{
    m_rows = rows;
    rebuild();
    emit changed();
}

void ComponentesEditor::setOptions(const Json &options)
{
    // Anything but a list becomes an empty one, so refreshPickers can walk it. A choice the new
    // options lack stays in its row.
    m_options = options.is_array() ? options : Json::array();
    refreshPickers();
}

void ComponentesEditor::addRow()
{
    m_rows.append({ std::nullopt, Json() });
    rebuild();
    emit changed();
}

void ComponentesEditor::removeRow(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    m_rows.removeAt(index);
    rebuild();
    emit changed();
}

void ComponentesEditor::choose(int index, qint64 ingredienteId)
{
    if (index < 0 || index >= m_rows.size())
        return;
    m_rows[index].ingredienteId = ingredienteId;
    refreshPickers();
    emit changed();
}

QLineEdit *ComponentesEditor::quantityField(int index) const
{
    // The pointer holds only until the next rebuild, which replaces the widgets of every line. The
    // same goes for picker and removeButton.
    return index >= 0 && index < m_lines.size() ? m_lines[index].cantidad : nullptr;
}

SearchableSelectField<qint64> *ComponentesEditor::picker(int index) const
{
    return index >= 0 && index < m_lines.size() ? m_lines[index].picker : nullptr;
}

QToolButton *ComponentesEditor::removeButton(int index) const
{
    return index >= 0 && index < m_lines.size() ? m_lines[index].quitar : nullptr;
}

// The old boxes go through deleteLater because removeRow can arrive here from the clicked signal
// of a button inside one of them, which must outlive its own signal.
void ComponentesEditor::rebuild()
{
    // Rows move when one is removed: every line is made again from its row,
    // its picker under a key naming the new place.
    for (const Line &line : m_lines)
        line.box->deleteLater();
    m_lines.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        Line line;
        line.box = new QWidget(this);
        auto *row = new QHBoxLayout(line.box);
        row->setContentsMargins(0, 0, 0, 0);
        SearchableSelectField<qint64>::Config config;
        // Made with an empty configuration: the refreshPickers call at the end of rebuild gives it
        // the options, the choice and the key.
        line.picker = new SearchableSelectField<qint64>(config, line.box);
        line.picker->setObjectName(QStringLiteral("componente%1").arg(i));
        row->addWidget(line.picker, 3);
        line.cantidad = new QLineEdit(quantityText(m_rows[i].cantidad), line.box);
        line.cantidad->setObjectName(QStringLiteral("cantidad%1").arg(i));
        line.cantidad->setPlaceholderText(QStringLiteral("Cantidad"));
        line.cantidad->setToolTip(QStringLiteral("Cantidad"));
        line.cantidad->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        row->addWidget(line.cantidad, 1);
        line.quitar = new QToolButton(line.box);
        line.quitar->setObjectName(QStringLiteral("quitar%1").arg(i));
        line.quitar->setToolTip(QStringLiteral("Quitar"));
        line.quitar->setIcon(material_icons::themedIcon(QStringLiteral("delete")));
        style_roles::apply(line.quitar, StyleRole::Danger);
        row->addWidget(line.quitar);
        // The index can be captured because every rebuild makes the lines and their connections
        // anew. Text equal to what the row already shows is ignored, so a loaded number stays a
        // number until it is really edited; from then on the row holds the typed text.
        connect(line.cantidad, &QLineEdit::textChanged, this, [this, i](const QString &text) {
            if (i < m_rows.size() && quantityText(m_rows[i].cantidad) != text) {
                m_rows[i].cantidad = Json(text.toStdString());
                emit changed();
            }
        });
        connect(line.quitar, &QToolButton::clicked, this, [this, i] { removeRow(i); });
        m_column->addWidget(line.box);
        m_lines.append(line);
    }
    m_empty->setVisible(m_rows.isEmpty());
    refreshPickers();
}

void ComponentesEditor::refreshPickers()
{
    QList<SearchableSelectOption<qint64>> options;
    for (const Json &option : m_options) {
        // An option without a readable id is left out, as a row could not refer to it.
        const std::optional<double> id = readDouble(valueAt(option, "id"));
        if (!id)
            continue;
        options.append({ qint64(*id), optionLabel(option), optionSearch(option) });
    }
    for (int i = 0; i < m_lines.size(); ++i) {
        SearchableSelectField<qint64>::Config config;
        config.emptyText = QStringLiteral("No hay ingredientes simples disponibles");
        config.hint = QStringLiteral("Selecciona un ingrediente");
        config.searchHint = QStringLiteral("Buscar ingrediente simple...");
        config.options = options;
        // The choice comes from the row, which is the record of it; the picker only shows it. All
        // pickers get the same options, with no filter for ingredients chosen in other rows.
        config.initialValue = m_rows[i].ingredienteId;
        config.key = keyOf(i);
        config.onChanged = [this, i](const qint64 &id) {
            if (i >= m_rows.size() || m_rows[i].ingredienteId == id)
                return;
            // The refresh is queued so that this callback returns before update gives the picker a
            // new configuration. With the editor as its context, the queued call is dropped if the
            // editor is destroyed first.
            m_rows[i].ingredienteId = id;
            // The picker's key names the choice: it is made again under the new key.
            QMetaObject::invokeMethod(
                this, [this] { refreshPickers(); }, Qt::QueuedConnection);
            // Sent before the queued refresh runs; the row already holds the new ingredient, so
            // listeners read the right rows.
            emit changed();
        };
        m_lines[i].picker->update(std::move(config));
    }
}

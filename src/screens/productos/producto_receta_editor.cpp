/*
 * Turns a form state's recipe rows into line descriptions and draws each one as an ingredient
 * picker, a quantity field and a delete button. linesCrear and linesEditar read the state, and
 * setLines replaces the row widgets with new ones built from their result. What the user does goes
 * back to the owner through the Actions callbacks, with the row index fixed when the row was
 * built. The owner therefore has to call setLines again after adding or removing recipe rows, or
 * the indexes no longer match its state.
 */
#include "screens/productos/producto_receta_editor.h"

#include "data/number_text.h"
#include "services/ingredientes_service.h"
#include "ui/material_icons.h"
#include "ui/searchable_select_field.h"
#include "ui/style_roles.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using producto_form::IngredienteOpcion;
using producto_form::ProductoFormState;

namespace {

// Joins the row, its value and the size of the state's whole ingredient list, not of the row's own
// choices. Row 1 with value 42 and 10 ingredients gives "ingrediente-1-42-10"; without a value it
// gives "ingrediente-1-none-10". A change in any of the three changes the key.
QString keyOf(int row, const std::optional<qint64> &value, qsizetype optionCount)
{
    return QStringLiteral("ingrediente-%1-%2-%3")
        .arg(row)
        .arg(value ? QString::number(*value) : QStringLiteral("none"))
        .arg(optionCount);
}

} // namespace

RecetaRowsEditor::RecetaRowsEditor(Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("recetaRows"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
}

QList<RecetaRowsEditor::Line> RecetaRowsEditor::linesCrear(const ProductoFormState &state)
{
    QList<Line> out;
    const qsizetype count = state.ingredientes.size();
    for (int i = 0; i < state.receta.size(); ++i) {
        const auto value = state.receta[i].ingredienteId;
        out.append({ value, state.opcionesCrear(i), state.receta[i].cantidad, keyOf(i, value, count) });
    }
    return out;
}

QList<RecetaRowsEditor::Line> RecetaRowsEditor::linesEditar(const ProductoFormState &state)
{
    QList<Line> out;
    const qsizetype count = state.ingredientes.size();
    for (int i = 0; i < state.receta.size(); ++i) {
        // The row stores the ingredient's id, but this form's choices are valued by the branch
        // record's id, so the value has to be translated first to match an option.
        const auto value = state.valorEditar(i);
        out.append({ value, state.opcionesEditar(i), state.receta[i].cantidad, keyOf(i, value, count) });
    }
    return out;
}

void RecetaRowsEditor::setLines(const QList<Line> &lines)
{
    for (QWidget *line : std::as_const(m_lines)) {
        // deleteLater leaves the old row alive until control returns to the event loop, so it is
        // hidden and taken out of the layout now; otherwise it would stay visible beside the new
        // rows.
        line->hide();
        m_column->removeWidget(line);
        line->deleteLater(); // a delete press may still be running inside it
    }
    m_lines.clear();
    for (int i = 0; i < lines.size(); ++i) {
        const Line &line = lines[i];
        auto *row = new QWidget(this);
        row->setObjectName(QStringLiteral("recetaLine"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);

        SearchableSelectField<qint64>::Config c;
        c.label = QStringLiteral("Ingrediente");
        c.hint = QStringLiteral("Selecciona un ingrediente");
        c.emptyText = QStringLiteral("No hay ingredientes disponibles");
        c.searchHint = QStringLiteral("Buscar ingrediente...");
        for (const IngredienteOpcion &option : line.options)
            c.options.append({ option.value, option.label, option.extraSearchText });
        c.initialValue = line.value;
        c.key = line.key;
        // The index is captured by value and stays the row's position at build time. The callback
        // is tested first because calling an empty std::function throws.
        c.onChanged = [this, i](const qint64 &value) {
            if (m_actions.ingredienteElegido)
                m_actions.ingredienteElegido(i, value);
        };
        auto *picker = new SearchableSelectField<qint64>(c, row);
        picker->setObjectName(QStringLiteral("ingredientePicker"));
        layout->addWidget(picker, 2, Qt::AlignTop);

        auto *cantidad = new QLineEdit(decimalNumberText(line.cantidad), row);
        cantidad->setObjectName(QStringLiteral("cantidad"));
        cantidad->setPlaceholderText(QStringLiteral("Cantidad"));
        cantidad->setToolTip(QStringLiteral("Cantidad"));
        cantidad->setAccessibleName(QStringLiteral("Cantidad"));
        cantidad->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // textEdited fires for the user's typing only, not for text set by code. The raw text is
        // passed on, half-typed or empty input included.
        connect(cantidad, &QLineEdit::textEdited, this, [this, i](const QString &text) {
            if (m_actions.cantidadCambiada)
                m_actions.cantidadCambiada(i, text);
        });
        layout->addWidget(cantidad, 1, Qt::AlignTop);

        auto *quitar = new QPushButton(material_icons::themedIcon(QStringLiteral("delete")), QString(), row);
        quitar->setObjectName(QStringLiteral("quitarIngrediente"));
        quitar->setToolTip(QStringLiteral("Eliminar"));
        quitar->setAccessibleName(QStringLiteral("Eliminar"));
        style_roles::apply(quitar, StyleRole::DangerButton);
        connect(quitar, &QPushButton::clicked, this, [this, i] {
            if (m_actions.quitar)
                m_actions.quitar(i);
        });
        layout->addWidget(quitar, 0, Qt::AlignTop);
        m_column->addWidget(row);
        m_lines.append(row);
    }
}

SearchableSelectField<qint64> *RecetaRowsEditor::picker(int row) const
{
    if (row < 0 || row >= m_lines.size())
        return nullptr;
    // A class template cannot have its own Q_OBJECT, so the search goes by the base class. The
    // downcast holds because setLines puts a qint64 picker in each row.
    return static_cast<SearchableSelectField<qint64> *>(m_lines[row]->findChild<SearchableSelectFieldBase *>());
}

QLineEdit *RecetaRowsEditor::cantidadField(int row) const
{
    // Found by the object name given in setLines, so both places must change together. A row out
    // of range gives null.
    return row >= 0 && row < m_lines.size() ? m_lines[row]->findChild<QLineEdit *>(QStringLiteral("cantidad"))
                                            : nullptr;
}

QPushButton *RecetaRowsEditor::quitarButton(int row) const
{
    return row >= 0 && row < m_lines.size()
        ? m_lines[row]->findChild<QPushButton *>(QStringLiteral("quitarIngrediente"))
        : nullptr;
}

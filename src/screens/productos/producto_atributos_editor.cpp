/*
 * Shows a product's attribute rows as cards, with suggestion chips above them and an add button
 * below. It keeps no copy of the rows: `setData` rebuilds chips and cards from the lists it is
 * given, and what the user does goes out through `m_actions` with the row's index. The owner
 * changes its own rows and calls `setData` again to show them. Each card arranges itself by its
 * width.
 */
#include "screens/productos/producto_atributos_editor.h"

#include "ui/frames/flow_layout.h"
#include "ui/material_icons.h"
#include "ui/searchable_select_field.h"
#include "ui/style_roles.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

using producto_form::AtributoRow;

namespace {

// One row's card: the picker, the custom name, the value and the delete
// button, on one line or stacked by the width inside it.
class AtributoCard : public QFrame {
public:
    AtributoCard(QWidget *picker, QLineEdit *nombre, QLineEdit *valor, QPushButton *quitar)
        : m_picker(picker)
        , m_nombre(nombre)
        , m_valor(valor)
        , m_quitar(quitar)
    {
        setObjectName(QStringLiteral("atributoCard"));
        style_roles::apply(this, StyleRole::Card, QStringLiteral("border-radius: 8px;"));
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(10, 10, 10, 10);
        m_grid->setHorizontalSpacing(8);
        m_grid->setVerticalSpacing(6);
        // Needed once here: `resizeEvent` rearranges only on a change, and a card that starts
        // narrow already matches the initial false, so its widgets would never be placed.
        arrange(false);
    }

    bool oneLine() const { return m_oneLine; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        const QMargins m = m_grid->contentsMargins();
        // Measures the room between the margins: with 10 on each side, a card 420 wide compares
        // 400 with the limit.
        const bool wide = event->size().width() - m.left() - m.right() >= ProductoAtributosEditor::oneLineWidth;
        // Rearranges only when the limit is crossed, not at each step of a resize.
        if (wide != m_oneLine)
            arrange(wide);
    }

private:
    void arrange(bool wide)
    {
        m_oneLine = wide;
        // Taking a widget out of the grid neither deletes nor hides it, so the same four are
        // placed again below. The casts give the list a single element type, which the loop needs.
        for (QWidget *w : { m_picker, static_cast<QWidget *>(m_nombre), static_cast<QWidget *>(m_valor),
                 static_cast<QWidget *>(m_quitar) })
            m_grid->removeWidget(w);
        // Column stretches stay when the widgets leave. Without the reset, the stacked form would
        // still give room to the empty columns of the one-line form.
        for (int c = 0; c < 4; ++c)
            m_grid->setColumnStretch(c, 0);
        if (wide) {
            m_grid->addWidget(m_picker, 0, 0, Qt::AlignTop);
            m_grid->addWidget(m_nombre, 0, 1, Qt::AlignTop);
            m_grid->addWidget(m_valor, 0, 2, Qt::AlignTop);
            m_grid->addWidget(m_quitar, 0, 3, Qt::AlignTop);
            // The spare width is shared 2 to 1 to 1 and the button's column takes none: of 400 to
            // share, the picker gets about 200 and each text field 100, as far as their minimum
            // widths allow.
            m_grid->setColumnStretch(0, 2);
            m_grid->setColumnStretch(1, 1);
            m_grid->setColumnStretch(2, 1);
        } else {
            m_grid->addWidget(m_picker, 0, 0);
            m_grid->addWidget(m_nombre, 1, 0);
            m_grid->addWidget(m_valor, 2, 0);
            m_grid->addWidget(m_quitar, 3, 0, Qt::AlignRight);
            m_grid->setColumnStretch(0, 1);
        }
    }

    QWidget *m_picker;
    QLineEdit *m_nombre;
    QLineEdit *m_valor;
    QPushButton *m_quitar;
    QGridLayout *m_grid;
    bool m_oneLine = false;
};

// The placeholder disappears once there is text, so the tooltip and accessible name keep the label
// available. The field has no parent yet; the card's layout gives it one.
QLineEdit *labelledEdit(const QString &label, const QString &text, const QString &name)
{
    auto *edit = new QLineEdit(text);
    edit->setPlaceholderText(label);
    edit->setToolTip(label);
    edit->setAccessibleName(label);
    edit->setObjectName(name);
    return edit;
}

} // namespace

// Builds only the fixed parts, so there are no cards or chips until `setData` runs. Any action may
// be left empty, which is why each one is tested before its call.
ProductoAtributosEditor::ProductoAtributosEditor(Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("productoAtributos"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *heading = new QLabel(QStringLiteral("Atributos"), this);
    style_roles::apply(heading, StyleRole::Strong, QStringLiteral("font-size: 16px; font-weight: bold;"));
    column->addWidget(heading);
    auto *hint = new QLabel(
        QStringLiteral("Selecciona atributos existentes o crea uno personalizado para este producto."), this);
    hint->setWordWrap(true);
    style_roles::apply(hint, StyleRole::Muted);
    column->addWidget(hint);
    m_chips = new QWidget(this);
    m_chips->setObjectName(QStringLiteral("atributosSugeridos"));
    // Creating the layout with `m_chips` as parent installs it there; `setData` gets it back
    // through `m_chips->layout()`.
    new FlowLayout(m_chips, 6);
    m_chips->hide();
    column->addWidget(m_chips);
    m_cardsColumn = new QVBoxLayout;
    m_cardsColumn->setSpacing(8);
    // Placed before the button, so cards added later appear above "Agregar atributo".
    column->addLayout(m_cardsColumn);
    m_agregar
        = new QPushButton(material_icons::themedIcon(QStringLiteral("add")), QStringLiteral("Agregar atributo"), this);
    m_agregar->setObjectName(QStringLiteral("agregarAtributo"));
    style_roles::apply(m_agregar, StyleRole::OutlineButton);
    connect(m_agregar, &QPushButton::clicked, this, [this] {
        if (m_actions.agregar)
            m_actions.agregar();
    });
    column->addWidget(m_agregar, 0, Qt::AlignLeft);
}

// Prefers the name in the list and falls back to the row's own: with id 7 missing from the list
// and a row named "Color", it gives "Color". Without an id there is no label, even if the row has
// a name.
std::optional<QString> ProductoAtributosEditor::selectedLabel(const Json &atributos, const AtributoRow &row)
{
    if (!row.atributoId)
        return std::nullopt;
    if (atributos.is_array()) {
        for (const Json &attribute : atributos) {
            // Compares two optionals. The row's id is known to be set here, so an attribute
            // without an id never matches.
            if (producto_form::atributoId(attribute) == row.atributoId)
                return producto_form::atributoNombre(attribute);
        }
    }
    if (!row.nombre.isEmpty())
        return row.nombre;
    return std::nullopt;
}

// Replaces all the widgets, so a field being typed in would lose focus and cursor. The owner
// should therefore not call it for each letter reported by `nombreCambiado` or `valorCambiado`.
void ProductoAtributosEditor::setData(
    const Json &atributos, const QStringList &sugeridos, const QList<AtributoRow> &rows)
{
    // The chips.
    auto *flow = m_chips->layout();
    // `takeAt` hands over the item but not its widget, so both are disposed of here. The chip goes
    // later because its own click may have led to this call, and it is hidden so that it
    // disappears at once.
    while (QLayoutItem *item = flow->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_chipButtons.clear();
    for (const QString &nombre : sugeridos) {
        auto *chip = new QPushButton(nombre, m_chips);
        chip->setObjectName(QStringLiteral("sugerencia"));
        style_roles::apply(chip, StyleRole::Chip);
        // The name is captured by value, since the caller's list may be gone when the chip is
        // pressed.
        connect(chip, &QPushButton::clicked, this, [this, nombre] {
            if (m_actions.sugerencia)
                m_actions.sugerencia(nombre);
        });
        flow->addWidget(chip);
        m_chipButtons.append(chip);
    }
    m_chips->setVisible(!sugeridos.isEmpty());

    // The cards: made again from the rows, the old ones let go once their
    // own signal (a delete press) has returned.
    for (QFrame *card : std::as_const(m_cards)) {
        card->hide();
        m_cardsColumn->removeWidget(card);
        card->deleteLater();
    }
    m_cards.clear();

    QList<SearchableSelectOption<qint64>> options;
    if (atributos.is_array()) {
        for (const Json &attribute : atributos) {
            // An attribute without an id is not offered, because a choice is reported by id.
            if (const auto id = producto_form::atributoId(attribute))
                options.append({ *id, producto_form::atributoNombre(attribute), std::nullopt });
        }
    }
    const int count = atributos.is_array() ? int(atributos.size()) : 0;
    for (int i = 0; i < rows.size(); ++i) {
        const AtributoRow &row = rows[i];
        SearchableSelectField<qint64>::Config c;
        c.label = QStringLiteral("Atributo existente");
        c.hint = QStringLiteral("Selecciona un atributo");
        c.emptyText = QStringLiteral("No hay atributos registrados");
        c.searchHint = QStringLiteral("Buscar atributo...");
        c.options = options;
        c.initialValue = row.atributoId;
        c.selectedLabel = selectedLabel(atributos, row);
        // Changes with the row, its attribute and the size of the list: row 0 with id 7 among 12
        // attributes gives "atributo-0-7-12", and "atributo-0-nuevo-12" without an id.
        c.key = QStringLiteral("atributo-%1-%2-%3")
                    .arg(i)
                    .arg(row.atributoId ? QString::number(*row.atributoId) : QStringLiteral("nuevo"))
                    .arg(count);
        // The index is fixed when the card is made. After row 1 of three is removed, the old row 2
        // becomes row 1, and the index is right again only because `setData` makes every card
        // anew.
        c.onChanged = [this, i](const qint64 &id) {
            if (m_actions.atributoElegido)
                m_actions.atributoElegido(i, id);
        };
        auto *picker = new SearchableSelectField<qint64>(c);
        picker->setObjectName(QStringLiteral("atributoPicker"));
        auto *nombre
            = labelledEdit(QStringLiteral("Nombre personalizado"), row.nombre, QStringLiteral("atributoNombre"));
        // With an existing attribute chosen, the custom name cannot be edited.
        nombre->setEnabled(!row.atributoId);
        // `textEdited` reports typing only, so a text set by code is not sent back to the owner as
        // a change.
        connect(nombre, &QLineEdit::textEdited, this, [this, i](const QString &text) {
            if (m_actions.nombreCambiado)
                m_actions.nombreCambiado(i, text);
        });
        auto *valor = labelledEdit(QStringLiteral("Valor"), row.valor, QStringLiteral("atributoValor"));
        connect(valor, &QLineEdit::textEdited, this, [this, i](const QString &text) {
            if (m_actions.valorCambiado)
                m_actions.valorCambiado(i, text);
        });
        auto *quitar = new QPushButton(material_icons::themedIcon(QStringLiteral("delete")), QString());
        quitar->setObjectName(QStringLiteral("quitarAtributo"));
        quitar->setToolTip(QStringLiteral("Eliminar atributo"));
        quitar->setAccessibleName(QStringLiteral("Eliminar atributo"));
        style_roles::apply(quitar, StyleRole::DangerButton);
        connect(quitar, &QPushButton::clicked, this, [this, i] {
            if (m_actions.quitar)
                m_actions.quitar(i);
        });
        // The four widgets were made without a parent; the card takes them over when it adds them
        // to its grid.
        auto *card = new AtributoCard(picker, nombre, valor, quitar);
        m_cardsColumn->addWidget(card);
        // Appended in row order, so position i in `m_cards` is row i, which `card` relies on.
        m_cards.append(card);
    }
}

// Gives null for a row out of range, and the lookups below pass that on instead of failing.
QFrame *ProductoAtributosEditor::card(int row) const
{
    return row >= 0 && row < m_cards.size() ? m_cards[row] : nullptr;
}

// Searches by the base class, since a class template cannot carry `Q_OBJECT`. The cast is right
// because `setData` makes only pickers of `qint64`.
SearchableSelectField<qint64> *ProductoAtributosEditor::picker(int row) const
{
    QFrame *c = card(row);
    return c ? static_cast<SearchableSelectField<qint64> *>(c->findChild<SearchableSelectFieldBase *>()) : nullptr;
}

// Searches by object name because the card holds more than one `QLineEdit`; the name must stay the
// same as the one given in `setData`.
QLineEdit *ProductoAtributosEditor::nombreField(int row) const
{
    QFrame *c = card(row);
    return c ? c->findChild<QLineEdit *>(QStringLiteral("atributoNombre")) : nullptr;
}

QLineEdit *ProductoAtributosEditor::valorField(int row) const
{
    QFrame *c = card(row);
    return c ? c->findChild<QLineEdit *>(QStringLiteral("atributoValor")) : nullptr;
}

QPushButton *ProductoAtributosEditor::quitarButton(int row) const
{
    QFrame *c = card(row);
    return c ? c->findChild<QPushButton *>(QStringLiteral("quitarAtributo")) : nullptr;
}

// `m_cards` holds only `AtributoCard` objects, which makes the cast valid. A null card stays null
// through it and gives false.
bool ProductoAtributosEditor::isOneLine(int row) const
{
    const auto *c = static_cast<const AtributoCard *>(card(row));
    return c && c->oneLine();
}

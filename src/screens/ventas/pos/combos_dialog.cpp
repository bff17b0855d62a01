/*
 * Shows the combos as a column of clickable tiles under a search field and hands the chosen one to
 * whoever awaits choose. Each change of the search text makes refill rebuild m_listed and m_tiles
 * together, so a row number means the same combo in both. A tap or key on a tile runs pick, which
 * stores the combo in the shared m_answer and accepts the dialog; choose holds its own reference
 * to that answer and reads it after the wait.
 */
#include "screens/ventas/pos/combos_dialog.h"

#include "screens/ventas/pos/combos_state.h"
#include "ui/dialog_rules.h"
#include "ui/dialog_wait.h"
#include "ui/key_rules.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <functional>

namespace {

// One combo: a rounded card that answers a click anywhere on it, or Enter or
// Space while it has the focus.
class ComboTile : public QFrame {
public:
    ComboTile(const Json &combo, std::function<void()> onTap, QWidget *parent)
        : QFrame(parent)
        , m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("comboTile"));
        setCursor(Qt::PointingHandCursor);
        // Lets Tab and clicks focus the card; without focus keyPressEvent would not be reached.
        setFocusPolicy(Qt::StrongFocus);
        style_roles::apply(this, StyleRole::Outline, QStringLiteral("border-radius: 12px;"));
        auto *row = new QHBoxLayout(this);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto *name = new QLabel(pos_combos::comboName(combo), this);
        name->setObjectName(QStringLiteral("comboName"));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        auto *items = new QLabel(pos_combos::itemsLabel(combo), this);
        items->setObjectName(QStringLiteral("comboItems"));
        items->setWordWrap(true);
        auto *discount = new QLabel(pos_combos::discountLabel(combo), this);
        discount->setObjectName(QStringLiteral("comboDiscount"));
        style_roles::apply(discount, StyleRole::Success);
        texts->addWidget(name);
        texts->addWidget(items);
        texts->addWidget(discount);
        row->addLayout(texts, 1);
        auto *icon = new QLabel(this);
        icon->setPixmap(material_icons::icon(QStringLiteral("add_shopping_cart"), palette().color(QPalette::Text), 22)
                            .pixmap(22, 22));
        row->addWidget(icon);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The button must be released inside the card, so a press dragged off it picks nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Space:
            if (m_onTap)
                m_onTap();
            // Returning without the base call keeps the key accepted, so Enter does not travel on
            // to the dialog. Other keys go to the base class, which lets Escape through to it.
            return;
        default:
            QFrame::keyPressEvent(event);
        }
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

CombosDialog::CombosDialog(Json combos, QWidget *parent)
    : QDialog(parent)
    , m_combos(std::move(combos))
{
    setObjectName(QStringLiteral("combosDialog"));
    setWindowTitle(QStringLiteral("Seleccionar combo"));
    // The dialog destroys itself after closing, which is why the answer lives in a shared pointer
    // and not in a plain member.
    setAttribute(Qt::WA_DeleteOnClose);
    // The width is pinned here, so the resize below really only sets the starting height.
    setFixedWidth(640);
    resize(640, 520);

    auto *layout = new QVBoxLayout(this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchBox"));
    dialog_rules::notInput(m_search);
    m_search->setPlaceholderText(QStringLiteral("Buscar por nombre, descripción o producto..."));
    m_search->addAction(material_icons::icon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 18),
        QLineEdit::LeadingPosition);
    layout->addWidget(m_search);
    layout->addSpacing(12);

    // The list and its empty text share one place, so "Cerrar" stays put.
    auto *place = new QWidget(this);
    auto *placeLayout = new QStackedLayout(place);
    // With StackAll the layout does not hide the page that is not current, so refill has to show
    // one of the two and hide the other.
    placeLayout->setStackingMode(QStackedLayout::StackAll);
    m_empty = new QLabel(QStringLiteral("No se encontraron combos"), place);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    placeLayout->addWidget(m_empty);

    auto *scroll = new QScrollArea(place);
    scroll->setObjectName(QStringLiteral("comboList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_listBox = new QWidget(scroll);
    m_list = new QVBoxLayout(m_listBox);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    // The stretch stays last and takes the spare height, so a few tiles sit at the top instead of
    // spreading out. Refill inserts the tiles before it.
    m_list->addStretch();
    scroll->setWidget(m_listBox);
    placeLayout->addWidget(scroll);
    layout->addWidget(place, 1);
    m_scroll = scroll;

    auto *cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("cerrar"));
    // Keeps Qt from choosing this button by itself as the one Enter presses while the search has
    // the focus.
    cerrar->setAutoDefault(false);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
    key_rules::bindDialog(this, nullptr, cerrar);
    layout->addWidget(cerrar, 0, Qt::AlignRight);

    connect(m_search, &QLineEdit::textChanged, this, &CombosDialog::refill);
    // Down from the search goes into the tiles; Up and Down walk them.
    m_search->installEventFilter(this);
    // textChanged does not fire for the initial empty text, so the first list is filled by hand.
    // This must come after m_list, m_empty and m_scroll are set, since refill uses them.
    refill(QString());
    m_search->setFocus();
}

bool CombosDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // With no tiles listed, Down is left to the search field itself.
    if (watched == m_search && key == Qt::Key_Down && !m_tiles.isEmpty()) {
        focusTile(0);
        return true;
    }
    // The search field and other watched objects give -1 here and fall through to the base class.
    const qsizetype row = m_tiles.indexOf(qobject_cast<QWidget *>(watched));
    if (row >= 0 && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        // Up on the first tile returns to the search. Down on the last one asks for a row past the
        // end: with three tiles, row 2 calls focusTile(3), which finds no tile and leaves the
        // focus where it is. The key is swallowed either way.
        if (key == Qt::Key_Up && row == 0)
            m_search->setFocus(Qt::OtherFocusReason);
        else
            focusTile(int(key == Qt::Key_Up ? row - 1 : row + 1));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CombosDialog::focusTile(int row)
{
    QWidget *tile = this->tile(row);
    if (!tile)
        return;
    tile->setFocus(Qt::OtherFocusReason);
    // Focus set from code does not scroll the area, so a tile outside the view has to be brought
    // in here.
    m_scroll->ensureWidgetVisible(tile, 0, 0);
}

void CombosDialog::refill(const QString &text)
{
    // Deleting a widget also takes it out of its layout, leaving only the stretch, so inserting
    // from position 0 is right again. Immediate deletion works because refill runs from the
    // constructor or the search field, not from a tile's own event handler.
    for (QWidget *tile : std::as_const(m_tiles))
        delete tile;
    m_tiles.clear();
    m_listed = pos_combos::filteredCombos(m_combos, text);
    int position = 0;
    for (const Json &combo : m_listed) {
        // The lambda holds its own copy of the combo, so it does not depend on m_listed, which the
        // next refill replaces.
        auto *tile = new ComboTile(
            combo, [this, combo] { pick(combo); }, m_listBox);
        m_list->insertWidget(position++, tile);
        m_tiles.append(tile);
        tile->installEventFilter(this);
    }
    const bool empty = m_listed.empty();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
}

QStringList CombosDialog::listedNames() const
{
    QStringList names;
    for (const Json &combo : m_listed)
        names << pos_combos::comboName(combo);
    return names;
}

QWidget *CombosDialog::tile(int row) const
{
    return row >= 0 && row < m_tiles.size() ? m_tiles.at(row) : nullptr;
}

bool CombosDialog::showsEmptyText() const
{
    // isHidden reads the label's own flag; isVisible would also be false whenever the dialog is
    // not on screen.
    return !m_empty->isHidden();
}

void CombosDialog::pick(const Json &combo)
{
    *m_answer = combo;
    // The answer is stored before accepting, because accepting ends the wait in choose, which then
    // reads it.
    accept();
}

QCoro::Task<std::optional<Json>> CombosDialog::choose(QWidget *parent, Json combos)
{
    auto *dialog = new CombosDialog(std::move(combos), parent);
    // Taken before the wait, since the dialog may already be destroyed when it ends.
    const std::shared_ptr<std::optional<Json>> answer = dialog->m_answer;
    const int result = co_await openAndWait(dialog);
    // "Cerrar" rejects the dialog, so it ends here with no combo.
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *answer;
}

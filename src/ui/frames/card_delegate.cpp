// The cards of a list on narrow windows, whole in one room: a card's
// height (sizeHint), its painting and its hit tests (the action icons or
// buttons, the menu button, the chips) all read the same places, worked
// out here from the card's rectangle: its text's left and width, the
// chips laid out in that width, the actions' slots. Split apart, each half
// would carry a copy of those measures. The table's cells are in
// table_cells.cpp, the row commands' icons and tooltips in row_actions.cpp.
#include "ui/frames/card_delegate.h"

#include "ui/frames/json_table_model.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/theme.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {

// The margins separate a card from its item's rectangle. In row mode (m_rows) the item's rectangle
// is used whole and they are not applied.
constexpr int cardMarginX = 8;
constexpr int cardMarginY = 4;
constexpr int cardPadding = 10;
constexpr int lineGap = 2;
constexpr int buttonGap = 8; // between two labelled buttons, and above a card's row of them
constexpr int buttonIcon = 18;
constexpr int titleIcon = 20; // an icon at the end of the title's line
constexpr int chipGap = 6; // between two chips, and around the divider above them
constexpr int chipIcon = 14;
constexpr int chipPadding = 8;

// Nine tenths of the point size, so 10 pt becomes 9 pt. Chips and tags are measured and painted
// with this one font, which is why their texts fit the places worked out for them.
QFont smallFontOf(const QFont &font)
{
    QFont small = font;
    small.setPointSizeF(small.pointSizeF() * 0.9);
    return small;
}

// Bold at the size it is given: used on the plain font for titles and on the small one for the
// chips' labels.
QFont titleFontOf(const QFont &font)
{
    QFont bold = font;
    bold.setBold(true);
    return bold;
}

} // namespace

// The application's font stands in until the first sizeHint or paint stores the view's. The hit
// tests get no style option, so they measure with m_font.
CardDelegate::CardDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_font(QApplication::font())
{
}

void CardDelegate::setRowActions(QList<RowAction> actions)
{
    m_actions = std::move(actions);
    // Read from the member, since the parameter has just been moved from. The pixmaps must follow
    // the same list, because paint indexes both with the same number.
    m_pixmaps.setActions(m_actions);
}

// Model order, without the title's column and the hidden ones. Paint calls it again to find the
// cell behind each line, so the order must match the one linesOf uses.
QList<int> CardDelegate::lineColumns(const QAbstractItemModel *model) const
{
    QList<int> columns;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (c != m_titleColumn && !m_hidden.contains(c))
            columns.append(c);
    }
    return columns;
}

// One action that asks for a labelled button turns all of them into buttons, as icons and buttons
// use different places. A menu overrides this, and an empty list gives false.
bool CardDelegate::labelled() const
{
    if (m_menu)
        return false;
    return std::any_of(m_actions.begin(), m_actions.end(),
        [](const RowAction &action) { return action.cardButton != RowAction::CardButton::Icon; });
}

QSize CardDelegate::buttonSize(const QFontMetrics &metrics, int i) const
{
    // Left padding, icon, gap to the text, the text, right padding: a text 60 wide gives 10 + 18 +
    // 6 + 60 + 12 = 106. paintButton uses the same 10 and 6, so change them together.
    const int width = 10 + buttonIcon + 6 + metrics.horizontalAdvance(m_actions[i].text) + 12;
    return QSize(width, std::max(metrics.height() + 12, 30));
}

// Adds up the widths before button i (x) and of the whole group (all). Widths of 100 and 80 give x
// = 108 for the second and all = 188.
QRect CardDelegate::buttonRect(const QRect &rowRect, int i) const
{
    const QFontMetrics metrics(m_font);
    int x = 0;
    int all = 0;
    for (int j = 0; j < m_actions.size(); ++j) {
        if (j < i)
            x += buttonSize(metrics, j).width() + buttonGap;
        all += buttonSize(metrics, j).width() + (j > 0 ? buttonGap : 0);
    }
    const QSize size = buttonSize(metrics, i);
    if (m_rows) {
        // Right-aligned as a group. QRect::right() is the last pixel inside, hence the + 1: in a
        // row from 0 to 399 with all = 188, the group starts at 202 and ends at 389, ten pixels
        // short of the edge.
        const int left = rowRect.right() - cardPadding - all + 1;
        return QRect(QPoint(left + x, rowRect.top() + (rowRect.height() - size.height()) / 2), size);
    }
    // Under the card's lines, from where its text starts.
    const QRect card = rowRect.adjusted(cardMarginX, cardMarginY, -cardMarginX, -cardMarginY);
    const int left = card.left() + cardPadding + (m_tile ? tileSize + cardPadding : 0);
    // Anchored to the card's bottom, not to the text above: sizeHint has added the room for it.
    return QRect(QPoint(left + x, card.bottom() - cardPadding - size.height() + 1), size);
}

// The width the texts must give up. In row mode it includes one padding as the gap between text
// and commands; in a card the icons narrow the title only, and labelled buttons narrow nothing.
int CardDelegate::actionsWidth() const
{
    if (m_actions.isEmpty())
        return 0;
    if (!labelled())
        return actionSlots() * row_actions::cellSize + (m_rows ? cardPadding : 0);
    if (!m_rows)
        return 0; // the buttons stand under the lines
    const QFontMetrics metrics(m_font);
    int all = cardPadding;
    for (int j = 0; j < m_actions.size(); ++j)
        all += buttonSize(metrics, j).width() + (j > 0 ? buttonGap : 0);
    return all;
}

// The one source of places for icons, buttons and the menu's dots: painting, clicks and tooltips
// all ask here, so what is drawn is what reacts. The menu uses slot 0.
QRect CardDelegate::actionRect(const QRect &rowRect, int i) const
{
    if (labelled())
        return buttonRect(rowRect, i);
    if (m_rows) {
        const int left = rowRect.right() - cardPadding - actionSlots() * row_actions::cellSize + 1;
        return QRect(left + i * row_actions::cellSize, rowRect.top() + (rowRect.height() - row_actions::cellSize) / 2,
            row_actions::cellSize, row_actions::cellSize);
    }
    const QRect card = rowRect.adjusted(cardMarginX, cardMarginY, -cardMarginX, -cardMarginY);
    const int left = card.right() - cardPadding - actionSlots() * row_actions::cellSize + 1;
    // Icons start at half the padding, higher than the text, so their cells sit close to the
    // card's top edge.
    return QRect(
        left + i * row_actions::cellSize, card.top() + cardPadding / 2, row_actions::cellSize, row_actions::cellSize);
}

// A column with an entry in m_cardLines takes its label from there, and its value too if the entry
// has a function and the index has a record. Otherwise the value is the cell's text, and a column
// without an entry is labelled with its header, as in "Header: ".
std::pair<QString, QString> CardDelegate::lineOf(const QModelIndex &index, int column) const
{
    const QAbstractItemModel *model = index.model();
    const auto own = m_cardLines.constFind(column);
    const bool worded = own != m_cardLines.constEnd();
    const Json *record = worded && own->value ? row_actions::recordOf(index) : nullptr;
    const QString label
        = worded ? own->label : model->headerData(column, Qt::Horizontal).toString() + QStringLiteral(": ");
    // A card gives each field one line: a value of several lines is joined.
    QString value = record ? own->value(*record) : model->index(index.row(), column).data().toString();
    return { label, value.replace(QLatin1Char('\n'), QStringLiteral(" · ")) };
}

// Own lines replace the columns' lines altogether. They need the record, so an index without one
// gives an empty list.
QList<std::pair<QString, QString>> CardDelegate::linesOf(const QModelIndex &index) const
{
    QList<std::pair<QString, QString>> out;
    if (m_ownLines.isEmpty()) {
        for (int column : lineColumns(index.model()))
            out << lineOf(index, column);
        return out;
    }
    const Json *record = row_actions::recordOf(index);
    if (!record)
        return out;
    for (const CardLine &line : m_ownLines) {
        QString value = line.value ? line.value(*record) : QString();
        // An own line with an empty value is dropped and takes no height, so cards may differ in
        // height. Lines that come from columns stay even when empty.
        if (value.isEmpty())
            continue;
        out.append({ line.labelOf ? line.labelOf(*record) : line.label,
            value.replace(QLatin1Char('\n'), QStringLiteral(" · ")) });
    }
    return out;
}

QStringList CardDelegate::lines(const QModelIndex &index) const
{
    QStringList out;
    for (const auto &[label, value] : linesOf(index))
        out << label + value;
    return out;
}

// The title function is used only when the index has a record; otherwise the title column's text
// stands in, so a row without a record still has a title.
QString CardDelegate::titleOf(const QModelIndex &index) const
{
    const Json *record = m_title ? row_actions::recordOf(index) : nullptr;
    return record ? m_title(*record) : index.model()->index(index.row(), m_titleColumn).data().toString();
}

QString CardDelegate::subtitleOf(const QModelIndex &index) const
{
    const Json *record = m_subtitle ? row_actions::recordOf(index) : nullptr;
    // simplified() folds line breaks and runs of spaces into single spaces, as the subtitle is
    // given the height of exactly one line.
    return record ? m_subtitle(*record).simplified() : QString();
}

std::optional<CardDelegate::Tile> CardDelegate::tileOf(const QModelIndex &index) const
{
    const Json *record = m_tile ? row_actions::recordOf(index) : nullptr;
    return record ? std::optional(m_tile(*record)) : std::nullopt;
}

// Keeps each drawn icon under its name, colour with alpha, and size, so repainting does not render
// it again. A changed theme colour makes a new key rather than a stale hit. The reference points
// into the cache: callers draw with it before asking for another.
const QPixmap &CardDelegate::glyphPixmap(const QString &icon, const QColor &color, int size) const
{
    const QString key
        = icon + QLatin1Char('#') + color.name(QColor::HexArgb) + QLatin1Char('@') + QString::number(size);
    auto it = m_glyphPixmaps.find(key);
    if (it == m_glyphPixmaps.end())
        it = m_glyphPixmaps.insert(key, material_icons::icon(icon, color, size).pixmap(size, size));
    return *it;
}

QString CardDelegate::tagOf(const QModelIndex &index) const
{
    const Json *record = m_tag ? row_actions::recordOf(index) : nullptr;
    return record ? m_tag(*record).simplified() : QString();
}

QList<CardDelegate::Chip> CardDelegate::chipsOf(const QModelIndex &index) const
{
    const Json *record = m_chips ? row_actions::recordOf(index) : nullptr;
    return record ? m_chips(*record) : QList<Chip>();
}

// The painted area inside an item: the whole item in row mode, otherwise the item less its
// margins. An item 400 wide holds a card 384 wide.
QRect CardDelegate::cardOf(const QRect &rowRect) const
{
    return m_rows ? rowRect : rowRect.adjusted(cardMarginX, cardMarginY, -cardMarginX, -cardMarginY);
}

int CardDelegate::textLeft(const QRect &card) const
{
    return card.left() + cardPadding + (m_tile ? tileSize + cardPadding : 0);
}

// Must agree with the width paint gives its lines, since chips are wrapped with this one when
// measured and hit-tested. A card 400 wide without a tile leaves 380.
int CardDelegate::textWidth(const QRect &card) const
{
    // A row's commands stand at its end: its texts take what they leave.
    return card.right() - cardPadding - textLeft(card) + 1 - (m_rows ? actionsWidth() : 0);
}

// Lays the chips from left to right and wraps them, with places relative to (0, 0) for the caller
// to move. In a width of 200, chips of 120 and 70 share a line (120 + 6 + 70 = 196); a third of 50
// would reach 252, so it starts the next line.
QList<QRect> CardDelegate::layChips(const QList<Chip> &chips, int width, const QFont &font) const
{
    const QFontMetrics small(smallFontOf(font));
    const QFontMetrics label(titleFontOf(smallFontOf(font)));
    const int height = small.height() + 8;
    QList<QRect> rects;
    int x = 0;
    int y = 0;
    for (const Chip &chip : chips) {
        // A pixel more per text: the advances are rounded, and eliding
        // measures the unrounded width.
        const int wanted = chipPadding + chipIcon + 4 + label.horizontalAdvance(chip.label + QStringLiteral(": ")) + 1
            + small.horizontalAdvance(chip.value) + 1 + chipPadding;
        // A chip wider than the room is cut to it and its texts are elided when painted. The floor
        // of 1 keeps the rectangle valid when the room is zero or negative.
        const int w = std::max(1, std::min(wanted, width));
        // The x > 0 test keeps a chip that already begins a line where it is, even if the width is
        // less than one pixel, so no blank line comes before it.
        if (x > 0 && x + w > width) {
            x = 0;
            y += height + chipGap;
        }
        rects.append(QRect(x, y, w, height));
        x += w + chipGap;
    }
    return rects;
}

int CardDelegate::chipsPartHeight(const QModelIndex &index, int width, const QFont &font) const
{
    if (!hasChipsPart())
        return 0;
    const QFontMetrics small(smallFontOf(font));
    // Every part adds the gap that follows it, and the return takes the last one off. With a small
    // font 15 high, no divider and no tag, one line of chips gives 6 + 23 + 6 - 6 = 29.
    int height = m_chipsDivider ? chipGap + 1 + chipGap : chipGap;
    if (!tagOf(index).isEmpty())
        height += small.height() + 6 + chipGap;
    const QList<QRect> chips = layChips(chipsOf(index), width, font);
    if (!chips.isEmpty())
        height += chips.last().bottom() + 1 + chipGap;
    return height - chipGap;
}

// The chips' places in the view's coordinates, found by repeating paint's steps down the card. A
// change to the title's height, the line gap or the tag's height must be made in both.
QList<QRect> CardDelegate::chipRects(const QRect &rowRect, const QModelIndex &index) const
{
    const QRect card = cardOf(rowRect);
    const QFontMetrics plain(m_font);
    const QFontMetrics bold(titleFontOf(m_font));
    const bool iconsBesideTitle = !m_actions.isEmpty() && !labelled() && !m_rows;
    const int title = std::max(
        { bold.height(), iconsBesideTitle ? row_actions::cellSize : 0, m_titleIconColumn >= 0 ? titleIcon : 0 });
    const int lines = int(linesOf(index).size()) + (subtitleOf(index).isEmpty() ? 0 : 1);
    // With the card's top at 4, a title 20 high and three lines of 17 + 2, the sum is 4 + 10 + 20
    // + 57 = 91; the gap makes it 97, or 104 with a divider.
    int top = card.top() + cardPadding + title + lines * (plain.height() + lineGap)
        + (m_chipsDivider ? chipGap + 1 + chipGap : chipGap);
    if (!tagOf(index).isEmpty())
        top += QFontMetrics(smallFontOf(m_font)).height() + 6 + chipGap;
    QList<QRect> rects = layChips(chipsOf(index), textWidth(card), m_font);
    for (QRect &rect : rects)
        rect.translate(textLeft(card), top);
    return rects;
}

// Walks down through divider, tag and chips in the steps chipsPartHeight adds up; a step changed
// here alone would paint outside the height sizeHint reserved.
void CardDelegate::paintChipsPart(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index, int top, int left, int width) const
{
    const QPalette &pal = option.palette;
    int y = top + chipGap;
    if (m_chipsDivider) {
        painter->setPen(pal.color(QPalette::Mid));
        painter->drawLine(left, y, left + width - 1, y);
        y += 1 + chipGap;
    }
    const QFont small = smallFontOf(option.font);
    const QFont smallBold = titleFontOf(small);
    const QFontMetrics smallMetrics(small);
    const QFontMetrics boldMetrics(smallBold);
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (const QString tag = tagOf(index); !tag.isEmpty()) {
        const int height = smallMetrics.height() + 6;
        // The extra pixel covers the rounding of the advance, as with the chips. A tag too long
        // for the room gets a pill as wide as the room and is elided.
        const int w = std::min(width, smallMetrics.horizontalAdvance(tag) + 1 + 2 * chipPadding);
        const QRect pill(left, y, w, height);
        painter->setPen(Qt::NoPen);
        painter->setBrush(style_roles::color(style_roles::Tone::PillBackground, pal));
        painter->drawRoundedRect(QRectF(pill), height / 2.0, height / 2.0);
        painter->setFont(small);
        painter->setPen(pal.color(QPalette::Text));
        painter->drawText(pill.adjusted(chipPadding, 0, -chipPadding, 0), Qt::AlignLeft | Qt::AlignVCenter,
            smallMetrics.elidedText(tag, Qt::ElideRight, w - 2 * chipPadding));
        y += height + chipGap;
    }
    const QList<Chip> chips = chipsOf(index);
    // The same call that sizeHint measured with, so the wrapping comes out the same as long as
    // width and font are the same.
    const QList<QRect> rects = layChips(chips, width, option.font);
    for (int i = 0; i < chips.size(); ++i) {
        const QRect chip = rects[i].translated(left, y);
        painter->setPen(QPen(pal.color(QPalette::Mid), 1));
        painter->setBrush(pal.color(QPalette::Window));
        // Half a pixel inwards puts the one-pixel outline on pixel centres, so it is drawn sharp
        // and stays inside the chip.
        painter->drawRoundedRect(QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        const QPixmap &icon = glyphPixmap(chips[i].icon, pal.color(QPalette::PlaceholderText), chipIcon);
        painter->drawPixmap(chip.left() + chipPadding, chip.top() + (chip.height() - chipIcon) / 2, icon);
        int x = chip.left() + chipPadding + chipIcon + 4;
        const QString label = chips[i].label + QStringLiteral(": ");
        painter->setPen(pal.color(QPalette::Text));
        painter->setFont(smallBold);
        // The label has first claim on the chip's width and the value gets the rest.
        const int labelRoom = std::max(0, chip.right() - chipPadding - x + 1);
        painter->drawText(QRect(x, chip.top(), labelRoom, chip.height()), Qt::AlignLeft | Qt::AlignVCenter,
            boldMetrics.elidedText(label, Qt::ElideRight, labelRoom));
        // The smaller of the two is used because an elided label has filled its room: with 40
        // pixels for a label of 60, x moves by 40 and the value's room comes to 0.
        x += std::min(labelRoom, boldMetrics.horizontalAdvance(label) + 1);
        painter->setFont(small);
        const int valueRoom = std::max(0, chip.right() - chipPadding - x + 1);
        painter->drawText(QRect(x, chip.top(), valueRoom, chip.height()), Qt::AlignLeft | Qt::AlignVCenter,
            smallMetrics.elidedText(chips[i].value, Qt::ElideRight, valueRoom));
    }
    painter->setRenderHint(QPainter::Antialiasing, false);
    // The caller's font comes back because paintButton draws its text with whatever font the
    // painter holds.
    painter->setFont(option.font);
}

// Adds up the height that paint will fill; the two must follow the same steps. It also stores the
// font for the methods that get no option.
QSize CardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    m_font = option.font;
    const QFontMetrics plain(option.font);
    const QFontMetrics bold(titleFontOf(option.font));
    // The subtitle is painted in a smaller font but takes a full plain line, so it counts as one
    // more line.
    const int lines = int(linesOf(index).size()) + (subtitleOf(index).isEmpty() ? 0 : 1);
    // Icons at a card's top right share the title's line.
    const bool iconsBesideTitle = !m_actions.isEmpty() && !labelled() && !m_rows;
    const int title = std::max(
        { bold.height(), iconsBesideTitle ? row_actions::cellSize : 0, m_titleIconColumn >= 0 ? titleIcon : 0 });
    int text = title + lines * (plain.height() + lineGap);
    if (hasChipsPart()) {
        // The chips wrap in the card's width, which is the view's.
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        // A view may ask before the item has a width; then the viewport's is taken, and 300 if
        // there is no view. A wrong width here would wrap the chips differently from paint and
        // give a wrong height.
        const int rowWidth = option.rect.width() > 0 ? option.rect.width() : (view ? view->viewport()->width() : 300);
        // Only the width of this rectangle matters to textWidth, so its height of 1 is arbitrary.
        text += chipsPartHeight(index, textWidth(cardOf(QRect(0, 0, rowWidth, 1))), option.font);
    }
    // Height depends on the font alone, so the first button speaks for all; labelled() is true
    // only when there is at least one. The room is kept whatever the record offers.
    const int buttons = labelled() ? buttonSize(plain, 0).height() : 0;
    if (m_rows) {
        const int actions = labelled() ? buttons : (m_actions.isEmpty() ? 0 : row_actions::cellSize);
        // In a row, text, commands and tile stand side by side, so the tallest decides.
        const int height = 2 * cardPadding + std::max({ text, actions, m_tile ? tileSize : 0 });
        return QSize(option.rect.width() > 0 ? option.rect.width() : 300, height);
    }
    if (buttons > 0)
        text += buttonGap + buttons;
    // In a card the buttons have been added to the text, as they stand under it. Text of 77 gives
    // 8 + 20 + 77 = 105; with buttons 30 high it is 8 + 38 + 105 - 8 = 143.
    const int height = 2 * cardMarginY + 2 * cardPadding + (m_tile ? std::max(text, tileSize) : text);
    return QSize(option.rect.width() > 0 ? option.rect.width() : 300, height);
}

void CardDelegate::paintButton(QPainter *painter, const QRect &rect, int i, bool offered, const QPalette &palette) const
{
    const RowAction &action = m_actions[i];
    const bool filled = action.cardButton == RowAction::CardButton::Filled;
    const QColor accent = style_roles::color(style_roles::Tone::Accent, palette);
    // An outline's text in the accent where it reads on the card, else in
    // the palette's link colour (made for text), as an outlined button's.
    const QColor ground
        = m_rows ? style_roles::color(style_roles::Tone::CardBackground, palette) : palette.color(QPalette::Base);
    // A measured contrast of exactly 4.5 keeps the accent; 4.4 falls back to the link colour. It
    // is measured against the ground the button stands on, which differs between rows and cards.
    const QColor outline = theme::contrast(accent, ground) >= 4.5 ? accent : palette.color(QPalette::Link);
    QColor fill = filled ? accent : QColor(Qt::transparent);
    QColor ink = filled ? style_roles::color(style_roles::Tone::OnAccent, palette) : outline;
    QColor border = filled ? accent : outline;
    // A button that is not offered greys its text, icon and border. Only a filled one changes its
    // fill; an outlined one stays transparent.
    if (!offered) {
        ink = palette.color(QPalette::Disabled, QPalette::ButtonText);
        border = palette.color(QPalette::Mid);
        if (filled)
            fill = palette.color(QPalette::Disabled, QPalette::Button);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(border, 1));
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QPixmap &icon = glyphPixmap(action.icon, ink, buttonIcon);
    painter->drawPixmap(rect.left() + 10, rect.top() + (rect.height() - buttonIcon) / 2, icon);
    painter->setPen(ink);
    // Uses the painter's current font, which must be the option's, the one buttonSize measured;
    // paint puts it back after each part for this reason.
    painter->drawText(rect.adjusted(10 + buttonIcon + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, action.text);
    painter->restore();
}

void CardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    m_font = option.font;
    const QAbstractItemModel *model = index.model();
    const QPalette &pal = option.palette;
    const QRect card
        = m_rows ? option.rect : option.rect.adjusted(cardMarginX, cardMarginY, -cardMarginX, -cardMarginY);
    const bool selected = option.state & QStyle::State_Selected;

    painter->save();
    // A tinted row is a tinted card, its text black.
    const QVariant tint = model->index(index.row(), 0).data(Qt::BackgroundRole);
    const bool tinted = tint.canConvert<QColor>() && tint.value<QColor>().isValid();
    const QColor textColor = tinted ? QColor(Qt::black) : pal.color(QPalette::Text);
    if (m_rows) {
        // A row of the one card: filled only when tinted or chosen, a line under it.
        if (tinted)
            painter->fillRect(card, tint.value<QColor>());
        else if (selected)
            painter->fillRect(card, theme::mix(pal.color(QPalette::Base), pal.color(QPalette::Highlight), 0.16));
        // A tint takes the place of the selection's fill, so this bar at the left edge is what
        // still shows that a tinted row is selected.
        if (selected)
            painter->fillRect(QRect(card.left(), card.top(), 3, card.height()), pal.color(QPalette::Highlight));
        // The last row gets no line, as there is no row below to separate it from.
        if (index.row() + 1 < model->rowCount()) {
            painter->setPen(pal.color(QPalette::Mid));
            painter->drawLine(card.left() + cardPadding, card.bottom(), card.right() - cardPadding, card.bottom());
        }
    } else {
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(pal.color(selected ? QPalette::Highlight : QPalette::Mid), selected ? 2 : 1));
        painter->setBrush(tinted ? tint.value<QColor>() : pal.color(QPalette::Base));
        painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter->setRenderHint(QPainter::Antialiasing, false);
    }

    const QFontMetrics plain(option.font);
    const QFont boldFont = titleFontOf(option.font);
    const QFontMetrics bold(boldFont);
    const bool iconsBesideTitle = !m_actions.isEmpty() && !labelled() && !m_rows;
    const int titleHeight = std::max(
        { bold.height(), iconsBesideTitle ? row_actions::cellSize : 0, m_titleIconColumn >= 0 ? titleIcon : 0 });
    const QString subtitle = subtitleOf(index);
    const QList<std::pair<QString, QString>> lines = linesOf(index);
    int left = card.left() + cardPadding;
    if (const std::optional<Tile> tile = tileOf(index)) {
        const QRect square(left, card.top() + cardPadding, tileSize, tileSize);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        // A clear tint of the tone: a notice's own would read as grey on a small square.
        const QColor ink = style_roles::color(tile->tone, pal);
        const QColor base = pal.color(QPalette::Base);
        const double share = style_roles::isDark(pal) ? 0.28 : 0.16;
        // Each channel moves from the base towards the tone by the share: from 1.0 towards 0.5
        // with 0.16 gives 0.92. The result is opaque, so a tinted card does not show through the
        // tile.
        painter->setBrush(QColor::fromRgbF(float(base.redF() + (ink.redF() - base.redF()) * share),
            float(base.greenF() + (ink.greenF() - base.greenF()) * share),
            float(base.blueF() + (ink.blueF() - base.blueF()) * share)));
        painter->drawRoundedRect(QRectF(square), 10, 10);
        painter->setRenderHint(QPainter::Antialiasing, false);
        const QPixmap &icon = glyphPixmap(tile->icon, style_roles::color(tile->iconTone.value_or(tile->tone), pal), 28);
        // For an even side QRect::center() falls short of the true middle, which the added (1, 1)
        // makes up for. With a side of 40 from 0 the centre is 19, and a pixmap 28 wide starts at
        // 19 - 14 + 1 = 6, leaving 6 on both sides.
        painter->drawPixmap(square.center() - QPoint(icon.width() / 2, icon.height() / 2) + QPoint(1, 1), icon);
        left += tileSize + cardPadding;
    }
    // A row's commands stand at its end: its texts take what they leave.
    const int lineWidth = card.right() - cardPadding - left + 1 - (m_rows ? actionsWidth() : 0);
    int top = card.top() + cardPadding;
    if (m_rows) {
        const int text = titleHeight + int(lines.size() + (subtitle.isEmpty() ? 0 : 1)) * (plain.height() + lineGap)
            + chipsPartHeight(index, lineWidth, option.font);
        // When the commands or the tile make the row taller than its text, the text is centred,
        // but it does not rise above the padding: text of 40 in a row of 80 starts 20 down.
        top = card.top() + std::max(cardPadding, (card.height() - text) / 2);
    }
    // Icons beside the title shorten the title alone. In a row the commands have already been
    // taken off lineWidth, so they must not be subtracted twice.
    QRect titleRect(left, top, lineWidth - (iconsBesideTitle ? actionsWidth() : 0), titleHeight);
    if (m_titleIconColumn >= 0) {
        // The record's state at the end of the title's line.
        const QIcon icon = model->index(index.row(), m_titleIconColumn).data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull())
            icon.paint(painter,
                QRect(titleRect.right() - titleIcon + 1, titleRect.top() + (titleHeight - titleIcon) / 2, titleIcon,
                    titleIcon));
        // Done even when this record has no icon, so titles end at the same place on every card:
        // 20 for the icon and 6 for the gap.
        titleRect.setRight(titleRect.right() - titleIcon - 6);
    }
    painter->setPen(textColor);
    painter->setFont(boldFont);
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
        bold.elidedText(titleOf(index), Qt::ElideRight, titleRect.width()));

    painter->setFont(option.font);
    int y = titleRect.bottom() + 1;
    if (!subtitle.isEmpty()) {
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.9);
        painter->setFont(small);
        painter->setPen(pal.color(QPalette::PlaceholderText));
        const QRect line(left, y + lineGap, lineWidth, plain.height());
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(small).elidedText(subtitle, Qt::ElideRight, lineWidth));
        painter->setFont(option.font);
        y += plain.height() + lineGap;
    }
    // Line i belongs to columns[i] only when the lines come from columns, since linesOf then goes
    // through this same list.
    const QList<int> columns = lineColumns(model);
    for (int i = 0; i < lines.size(); ++i) {
        const auto &[label, value] = lines[i];
        const QRect line(left, y + lineGap, lineWidth, plain.height());
        painter->setPen(pal.color(QPalette::PlaceholderText));
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, label);
        const int labelWidth = plain.horizontalAdvance(label);
        // A line of a column takes that cell's colour and weight.
        const QModelIndex cell = m_ownLines.isEmpty() ? model->index(index.row(), columns[i]) : QModelIndex();
        const QVariant color = cell.data(Qt::ForegroundRole);
        // A colour set by the cell wins even on a tinted card, where the text would otherwise be
        // black.
        painter->setPen(color.canConvert<QColor>() ? color.value<QColor>() : textColor);
        // Only the weight is taken from the cell's font. Its size and family are ignored, as the
        // line's height was reserved for the option's font.
        const QVariant font = cell.data(Qt::FontRole);
        if (font.canConvert<QFont>() && font.value<QFont>().bold())
            painter->setFont(boldFont);
        // The label is not elided, so the value gives way; with a label wider than the line, its
        // room is 0.
        painter->drawText(line.adjusted(labelWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
            plain.elidedText(value, Qt::ElideRight, std::max(0, lineWidth - labelWidth)));
        painter->setFont(option.font);
        y += plain.height() + lineGap;
    }
    if (hasChipsPart())
        paintChipsPart(painter, option, index, y, left, lineWidth);

    // With a menu a single icon stands for all the actions, whatever the record offers. This early
    // return, like the next one, must restore the painter saved at the top.
    if (m_menu && !m_actions.isEmpty()) {
        const QRect cell = actionRect(option.rect, 0);
        const QPixmap &dots = glyphPixmap(
            QStringLiteral("more_vert"), row_actions::iconColorOf(option, index, false), row_actions::iconSize);
        painter->drawPixmap(cell.center() - QPoint(row_actions::iconSize / 2, row_actions::iconSize / 2), dots);
        painter->restore();
        return;
    }
    if (labelled()) {
        const Json *record = row_actions::recordOf(index);
        for (int i = 0; i < m_actions.size(); ++i) {
            const bool offered = !record || row_actions::offeredOn(m_actions[i], *record);
            // An action that is neither offered nor greyed is skipped but keeps its slot, so the
            // others stay where the hit test expects them. Without a record all count as offered.
            if (offered || row_actions::greyedWhereNotOffered(m_actions[i], true))
                paintButton(painter, actionRect(option.rect, i), i, offered, pal);
        }
        painter->restore();
        return;
    }
    const QList<QPixmap> &normal = m_pixmaps.in(row_actions::iconColorOf(option, index, false), &option.palette);
    const QList<QPixmap> &grey = m_pixmaps.in(option.palette.color(QPalette::Disabled, QPalette::ButtonText));
    for (int i = 0; i < normal.size(); ++i) {
        const QRect cell = actionRect(option.rect, i);
        // A null pixmap means nothing is drawn in this cell; the remaining icons do not move up.
        if (const QPixmap *pixmap = row_actions::pixmapOn(m_actions, normal, grey, i, index, true))
            painter->drawPixmap(cell.center() - QPoint(row_actions::iconSize / 2, row_actions::iconSize / 2), *pixmap);
    }
    painter->restore();
}

// Acts on the release, testing the same places paint used. Returning true marks the event as
// handled; a release outside the commands goes on to the base class.
bool CardDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease && !m_actions.isEmpty()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        if (m_menu) {
            if (!actionRect(option.rect, 0).contains(pos))
                return QStyledItemDelegate::editorEvent(event, model, option, index);
            // The position is in the same coordinates as option.rect, not the screen's; a receiver
            // that opens a popup there has to map it.
            emit menuRequested(index, pos);
            return true;
        }
        const int hit
            = row_actions::hitAction(pos, int(m_actions.size()), [&](int i) { return actionRect(option.rect, i); });
        if (hit >= 0) {
            // The hit is the action's index in the list given to setRowActions, which is all the
            // receiver has to identify it.
            emit actionClicked(hit, index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// With a menu, the tip for the dots is given here and any other spot goes to the base class.
// Without one, the actions' own places are tried first, and only when none of them shows a tip
// does the base class answer.
bool CardDelegate::helpEvent(
    QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && m_menu) {
        if (!m_actions.isEmpty() && actionRect(option.rect, 0).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), QStringLiteral("Acciones"), view);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    if (event->type() == QEvent::ToolTip
        && row_actions::showTip(
            event, view, index, m_actions, [&](int i) { return actionRect(option.rect, i); }, true))
        return true;
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

/*
 * Turns the list model's JSON records into painted cards and "#" cells, and clicks on their
 * painted buttons into signals. For a card, the record behind the index is parsed into a Venta,
 * reduced to a Card, then drawn with colours and rectangles worked out from the row. Painting,
 * measuring and mouse handling share the same geometry helpers, so a button answers where it is
 * drawn and a card is as tall as its wrapped chips need. Cards are worked out anew at each call;
 * the one picture kept between calls is the history icon.
 */
#include "screens/ventas/ventas_list_delegates.h"

#include "data/formatters.h"
#include "models/venta.h"
#include "screens/ventas/ventas_list_state.h"
#include "ui/frames/json_table_model.h"
#include "ui/material_icons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace ventas_cards {

// The total and the state give two chips in every case; seller, branch and date add up to three
// more, so a card has two to five chips.
Card cardOf(const Venta &venta)
{
    Card card;
    // Without an invoice number the id stands in: sale 57 is titled "Venta #57".
    card.title
        = venta.numeroFactura.isEmpty() ? QStringLiteral("Venta #") + QString::number(venta.id) : venta.numeroFactura;
    card.cliente = venta.clienteNombre.value_or(QString());
    card.chips << QStringLiteral("Total: L. ") + Formatters::formatMoney(venta.total)
               << QStringLiteral("Estado: ") + venta.estado;
    // The optional is tested before it is read, and an empty name is skipped too, or the chip
    // would show a bare label.
    if (venta.vendedorNombre && !venta.vendedorNombre->isEmpty())
        card.chips << QStringLiteral("Vendedor: ") + *venta.vendedorNombre;
    if (venta.sucursalNombre && !venta.sucursalNombre->isEmpty())
        card.chips << QStringLiteral("Sucursal: ") + *venta.sucursalNombre;
    if (venta.updatedAt && venta.updatedAt->isValid())
        card.chips << QStringLiteral("Fecha: ") + ventas_list::fechaLocal(venta);
    // The match is exact, so "Pendiente" and any other text keep the card's default state, Other.
    if (venta.estado == QLatin1String("Facturada"))
        card.state = Card::State::Facturada;
    else if (venta.estado == QLatin1String("Anulada"))
        card.state = Card::State::Anulada;
    return card;
}

} // namespace ventas_cards

namespace {

using ventas_cards::Card;

constexpr int marginX = 8;
constexpr int marginY = 4;
constexpr int cellPadding = 10;
constexpr int stateBox = 48;
constexpr int menuSize = 28;
constexpr int chipHeight = 22;
constexpr int chipGap = 6;

// The model hands out the address of its record, not a copy, so the pointer is to be used at once
// and not kept past a change of the model. A role without a value gives null, which cardAt checks.
const Json *recordOf(const QModelIndex &index)
{
    return static_cast<const Json *>(index.data(JsonTableModel::RecordRole).value<const void *>());
}

// Gives nothing for an index without a record or a record that Venta::fromJson rejects. The
// exception is stopped here because it must not travel through Qt's painting and layout code,
// which call this by way of paint and sizeHint.
std::optional<Card> cardAt(const QModelIndex &index)
{
    const Json *record = recordOf(index);
    if (!record)
        return std::nullopt;
    try {
        return ventas_cards::cardOf(Venta::fromJson(*record));
    } catch (...) {
        return std::nullopt;
    }
}

// The card's tint and its state's colour and icon.
struct StateLook {
    QColor tint;
    QColor accent;
    QString icon;
};

// There is no default label, so a compiler can point out a state added to the enum and not handled
// here. Other leaves the switch for the orange look below it.
StateLook lookOf(Card::State state)
{
    switch (state) {
    case Card::State::Facturada:
        return { QColor(0xE8, 0xF5, 0xE9), QColor(0x2E, 0x7D, 0x32), QStringLiteral("receipt") };
    case Card::State::Anulada:
        return { QColor(0xFF, 0xEB, 0xEE), QColor(0xC6, 0x28, 0x28), QStringLiteral("cancel") };
    case Card::State::Other:
        break;
    }
    return { QColor(0xFF, 0xF3, 0xE0), QColor(0xEF, 0x6C, 0x00), QStringLiteral("pending") };
}

QFont boldOf(const QFont &font)
{
    QFont bold = font;
    bold.setBold(true);
    return bold;
}

// Takes nine tenths of the size in whichever unit the font uses; Qt reports -1 for the other one,
// hence the checks. Pixel sizes are rounded and held at 9 or more: 14 gives 12.6, so 13, while 9
// gives 8.1, which is raised back to 9.
QFont smallerOf(const QFont &font)
{
    QFont small = font;
    // The program's fonts are sized in pixels, a system font in points.
    if (font.pixelSize() > 0)
        small.setPixelSize(std::max(9, int(std::lround(font.pixelSize() * 0.9))));
    else if (font.pointSizeF() > 0)
        small.setPointSizeF(font.pointSizeF() * 0.9);
    return small;
}

// The chips laid out in rows from `origin` within `width`: each one's rectangle.
QList<QRect> chipRects(const QStringList &chips, const QFontMetrics &metrics, const QPoint &origin, int width)
{
    // Gives one rectangle per chip in the chips' order, which paint relies on to pair them by
    // position. With a width of 200 and texts of 90, 70 and 60, the chips are 110, 90 and 80 wide:
    // the second would end at 116 + 90 = 206, so it wraps to y 28, and the third fits beside it at
    // x 96.
    QList<QRect> rects;
    int x = 0, y = 0;
    for (const QString &chip : chips) {
        // 8 of padding each side, and a little room so that a text that
        // just fits is not elided.
        const int w = std::min(width, metrics.horizontalAdvance(chip) + 20);
        // The first chip of a row does not wrap, even when it fills the width; without the x > 0
        // test such a chip would leave an empty row above it.
        if (x > 0 && x + w > width) {
            x = 0;
            y += chipHeight + chipGap;
        }
        rects.append(QRect(origin.x() + x, origin.y() + y, w, chipHeight));
        x += w + chipGap;
    }
    return rects;
}

// The margins lie inside the row, so two cards one under the other stand 4 + 4 = 8 pixels apart.
QRect cardRect(const QRect &rowRect)
{
    return rowRect.adjusted(marginX, marginY, -marginX, -marginY);
}

// The text column beside the state box and left of the menu button.
QRect textRect(const QRect &rowRect)
{
    // In a row 400 wide from x 0 the card is 384 wide; the text starts at 76 and is 384 - 30 - 48
    // - 28 - 4 = 274 wide, so it stops short of the menu button at 357.
    const QRect card = cardRect(rowRect);
    return QRect(card.left() + cellPadding + stateBox + cellPadding, card.top() + cellPadding,
        card.width() - 3 * cellPadding - stateBox - menuSize - 4, card.height() - 2 * cellPadding);
}

} // namespace

VentaCardDelegate::VentaCardDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

// Shared by paint, editorEvent and helpEvent, so the picture, the click area and the tooltip area
// stay the same rectangle when the layout changes.
QRect VentaCardDelegate::menuButtonRect(const QRect &rowRect) const
{
    const QRect card = cardRect(rowRect);
    return QRect(card.right() - cellPadding - menuSize + 4, card.top() + cellPadding - 2, menuSize, menuSize);
}

QRect VentaCardDelegate::stateBoxRect(const QRect &rowRect) const
{
    const QRect card = cardRect(rowRect);
    return QRect(card.left() + cellPadding, card.top() + cellPadding, stateBox, stateBox);
}

// Draws from back to front: card, state box, texts, chips, menu button. The painter is shared with
// the other rows, so its pen, font and hints are restored at the end. A record that gives no card
// falls back to Qt's standard item.
void VentaCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const std::optional<Card> card = cardAt(index);
    if (!card)
        return QStyledItemDelegate::paint(painter, option, index);
    const StateLook look = lookOf(card->state);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect frame = cardRect(option.rect);
    QPainterPath path;
    path.addRoundedRect(frame, 10, 10);
    painter->fillPath(path, look.tint);
    painter->setPen(QPen(look.accent.lighter(160), 1));
    painter->drawPath(path);

    const QRect box = stateBoxRect(option.rect);
    QPainterPath boxPath;
    boxPath.addRoundedRect(box, 8, 8);
    QColor boxColor = look.accent;
    // A faint wash of the accent (40 of 255), so that the icon, drawn in the full accent, stands
    // out on it.
    boxColor.setAlpha(40);
    painter->fillPath(boxPath, boxColor);
    painter->drawPixmap(box.center() - QPoint(14, 14), material_icons::icon(look.icon, look.accent, 28).pixmap(28, 28));

    // A tinted card is light in either theme: its texts are dark.
    const QColor textColor(0x21, 0x21, 0x21);
    const QRect text = textRect(option.rect);
    const QFont bold = boldOf(option.font);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics metrics(option.font);
    painter->setPen(textColor);
    painter->setFont(bold);
    painter->drawText(QRect(text.left(), text.top(), text.width(), boldMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, boldMetrics.elidedText(card->title, Qt::ElideRight, text.width()));
    // The gaps of 2 here and 6 below are counted again in sizeHint; change them in both, or the
    // chips overrun the card or leave a hole.
    int y = text.top() + boldMetrics.height() + 2;
    if (!card->cliente.isEmpty()) {
        painter->setFont(option.font);
        painter->drawText(QRect(text.left(), y, text.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(card->cliente, Qt::ElideRight, text.width()));
    }
    // The customer's line is skipped over even when it is empty, since sizeHint counts it in both
    // cases.
    y += metrics.height() + 6;

    const QFont small = smallerOf(option.font);
    const QFontMetrics smallMetrics(small);
    painter->setFont(small);
    // Below the first two lines the chips may also use the room under the menu button. The width
    // must be the one sizeHint wraps at, or the number of chip rows would not match the card's
    // height.
    const QList<QRect> chips = chipRects(card->chips, smallMetrics, QPoint(text.left(), y), text.width() + menuSize);
    for (int i = 0; i < chips.size(); ++i) {
        QPainterPath chip;
        chip.addRoundedRect(chips[i], chipHeight / 2.0, chipHeight / 2.0);
        painter->fillPath(chip, QColor(255, 255, 255, 190));
        painter->setPen(textColor);
        painter->drawText(chips[i].adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
            smallMetrics.elidedText(card->chips[i], Qt::ElideRight, chips[i].width() - 16));
    }

    const QRect menu = menuButtonRect(option.rect);
    painter->drawPixmap(menu.center() - QPoint(11, 11),
        material_icons::icon(QStringLiteral("more_vert"), textColor, 22).pixmap(22, 22));
    painter->restore();
}

// Adds up the lines and gaps that paint walks through, with the same fonts, and lays the chips out
// with the same function to learn how many rows they take.
QSize VentaCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const std::optional<Card> card = cardAt(index);
    // As wide as the list shows it: the chips wrap at that width.
    const auto *view = qobject_cast<const QAbstractItemView *>(parent());
    // The parent is expected to be the view; until its viewport has a width, the option's own
    // width serves, and 360 when that is missing too.
    const int width = view && view->viewport()->width() > 0 ? view->viewport()->width()
        : option.rect.width() > 0                           ? option.rect.width()
                                                            : 360;
    // Room for the state box and its margins: 8 + 20 + 48 = 76.
    if (!card)
        return QSize(width, 2 * marginY + 2 * cellPadding + stateBox);
    const QFontMetrics boldMetrics(boldOf(option.font));
    const QFontMetrics metrics(option.font);
    const QFontMetrics smallMetrics(smallerOf(option.font));
    // The height of 1000 is a filler, as just the width of the result is used.
    const QRect text = textRect(QRect(0, 0, width, 1000));
    const QList<QRect> chips = chipRects(card->chips, smallMetrics, QPoint(0, 0), text.width() + menuSize);
    // The chips start at y 0 here, so the last one's lower edge is the height of them all: two
    // rows give 28 + 22 = 50. QRect::bottom() is one less than top plus height, hence the + 1.
    const int chipsHeight = chips.isEmpty() ? 0 : chips.last().bottom() + 1;
    const int content = boldMetrics.height() + 2 + metrics.height() + 6 + chipsHeight;
    return QSize(width, 2 * marginY + 2 * cellPadding + std::max(stateBox, content));
}

// The button is only painted, so its click is recognised here by position, on the release of the
// left button. Other events and places go to the base class.
bool VentaCardDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QRect menu = menuButtonRect(option.rect);
        if (mouse->button() == Qt::LeftButton && menu.contains(mouse->position().toPoint())) {
            auto *view = qobject_cast<QAbstractItemView *>(parent());
            // The rectangle is in viewport coordinates and a menu needs screen ones. Without a
            // view to convert them, the mouse position is used.
            const QPoint global
                = view ? view->viewport()->mapToGlobal(menu.bottomLeft()) : mouse->globalPosition().toPoint();
            emit menuRequested(index, global);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool VentaCardDelegate::helpEvent(
    QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (menuButtonRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Acciones"), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// ---------------------------------------------------------------------------

VentaIdDelegate::VentaIdDelegate(bool withHistory, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_withHistory(withHistory)
{
}

// Cut to the cell so that the target does not reach into the row below: in a cell 44 high it
// starts at 21 and would end one pixel past the cell, so it is 23 high instead of 24.
QRect VentaIdDelegate::historyRect(const QRect &cellRect) const
{
    // Under the id, at the cell's left, one click target.
    return QRect(cellRect.left() + 4, cellRect.center().y(), 24, 24).intersected(cellRect);
}

void VentaIdDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The style draws the cell from a copy of the option with its text taken out; the id is then
    // drawn separately, since its place depends on the history button.
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString id = opt.text;
    opt.text.clear();
    // The row's own background (its tint, the selection) first.
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    painter->save();
    painter->setPen(opt.palette.color(QPalette::Text));
    // A foreground colour given by the model takes precedence over the palette's text colour; the
    // history icon follows the same ink.
    if (const QVariant fg = index.data(Qt::ForegroundRole); fg.canConvert<QBrush>())
        painter->setPen(fg.value<QBrush>().color());
    // With the button, the id sits at the bottom of the cell's upper half, just above the icon;
    // without it, the id is centred in the whole height.
    const QRect textArea = m_withHistory
        ? QRect(option.rect.left() + 6, option.rect.top(), option.rect.width() - 12, option.rect.height() / 2)
        : option.rect.adjusted(6, 0, -6, 0);
    painter->drawText(textArea, Qt::AlignLeft | (m_withHistory ? Qt::AlignBottom : Qt::AlignVCenter), id);
    if (m_withHistory) {
        const QRect target = historyRect(option.rect);
        const QColor ink = painter->pen().color();
        // The null test covers the first paint. After that the picture is made again only for
        // another ink, so rows that share a colour share the picture.
        if (m_history.isNull() || m_historyInk != ink.rgba()) {
            m_history = material_icons::icon(QStringLiteral("history"), ink, 18).pixmap(18, 18);
            m_historyInk = ink.rgba();
        }
        painter->drawPixmap(target.center() - QPoint(9, 9), m_history);
    }
    painter->restore();
}

// One line of text plus 28 for the 24 pixel button and a little air: a font 17 high asks for at
// least 45.
QSize VentaIdDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (m_withHistory)
        size.setHeight(std::max(size.height(), option.fontMetrics.height() + 28));
    return size;
}

// Without the history button this is a plain cell, and its events all go to the base class.
bool VentaIdDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (m_withHistory && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && historyRect(option.rect).contains(mouse->position().toPoint())) {
            emit historyRequested(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool VentaIdDelegate::helpEvent(
    QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (m_withHistory && historyRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Historial"), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

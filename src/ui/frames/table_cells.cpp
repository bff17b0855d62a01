/*
 * Paints table cells in two passes: the view's style draws the cell with its text taken out, then
 * the delegate draws that text its own way inside the rectangle the style reports for it.
 * PillCellDelegate puts the text on a rounded tint, SubtitleDelegate sets a smaller second line
 * under it. A cell without the pill role, or without a subtitle, goes straight to the base
 * delegate.
 */
#include "ui/frames/table_cells.h"

#include "ui/frames/json_table_model.h"
#include "ui/frames/row_actions_delegate.h"
#include "ui/style_roles.h"

#include <QApplication>
#include <QPainter>

namespace {
constexpr int pillPadding = 8; // on each side of a pill's text
}

QString drawCellWithoutText(QPainter *painter, QStyleOptionViewItem &item)
{
    const QString text = item.text;
    // Cleared before the style draws, or the style would paint the text too and the delegate's
    // would land on top of it.
    item.text.clear();
    QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    return text;
}

QRect PillCellDelegate::pillRect(const QRect &text, const QFontMetrics &metrics, const QString &value)
{
    // Both sides are capped by the cell. With a font 16 high and a text rectangle 30 high, the
    // pill is 22 high and starts 4 below the top; a value 50 wide gives a pill 66 wide.
    const int height = std::min(text.height(), metrics.height() + 6);
    const int width = std::min(text.width(), metrics.horizontalAdvance(value) + 2 * pillPadding);
    return QRect(text.left(), text.top() + (text.height() - height) / 2, width, height);
}

void PillCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.data(JsonTableModel::PillRole).toBool())
        return QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionViewItem item = option;
    // Fills the copy with the index's text, font and icon; the option as passed in does not carry
    // them yet.
    initStyleOption(&item, index);
    const QString value = drawCellWithoutText(painter, item);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    // Measured with item.font, which includes a font set by the model, so the pill fits the text
    // as drawn.
    const QFontMetrics metrics(item.font);
    const QRect pill = pillRect(text, metrics, value);
    const QVariant color = index.data(Qt::ForegroundRole);
    // The view goes on to paint other cells with this painter, so pen, brush, font and
    // antialiasing must be put back.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(style_roles::color(style_roles::Tone::PillBackground, option.palette));
    painter->drawRoundedRect(QRectF(pill), pill.height() / 2.0, pill.height() / 2.0);
    painter->setFont(item.font);
    // The model's foreground is used when it converts to a color; a cell that sets none yields an
    // invalid variant and takes the palette's window text.
    painter->setPen(color.canConvert<QColor>() ? color.value<QColor>() : option.palette.color(QPalette::WindowText));
    // Elided to the width between the paddings; max keeps that at 0 when the pill is narrower than
    // 16.
    painter->drawText(pill.adjusted(pillPadding, 0, -pillPadding, 0), Qt::AlignCenter,
        metrics.elidedText(value, Qt::ElideRight, std::max(0, pill.width() - 2 * pillPadding)));
    painter->restore();
}

QSize PillCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Room for the padding on both sides, 16 in all, so a column sized to its contents does not
    // elide the pill's text.
    if (index.data(JsonTableModel::PillRole).toBool())
        size.rwidth() += 2 * pillPadding;
    return size;
}

SubtitleDelegate::SubtitleDelegate(std::function<QString(const Json &record)> subtitle, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_subtitle(std::move(subtitle))
{
}

QString SubtitleDelegate::subtitleOf(const QModelIndex &index) const
{
    // Without a subtitle function the record is not looked up, and a null record gives an empty
    // subtitle, which paint takes as a plain cell.
    const Json *record = m_subtitle ? row_actions::recordOf(index) : nullptr;
    // simplified turns line breaks and runs of blanks into single spaces, so the description fits
    // one line and a blank one counts as none.
    return record ? m_subtitle(*record).simplified() : QString();
}

void SubtitleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString subtitle = subtitleOf(index);
    if (subtitle.isEmpty())
        return QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString title = drawCellWithoutText(painter, item);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();

    const bool selected = option.state & QStyle::State_Selected;
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(2, 0, -2, 0);
    QFont small = item.font;
    small.setPointSizeF(small.pointSizeF() * 0.85);
    const QFontMetrics titleMetrics(item.font), smallMetrics(small);
    // Centers the two lines as one block: with a rectangle 40 high and lines of 16 and 14, the
    // title starts 5 below the top and the subtitle 21.
    const int top = text.top() + (text.height() - titleMetrics.height() - smallMetrics.height()) / 2;
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRect(text.left(), top, text.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(title, Qt::ElideRight, text.width()));
    painter->setFont(small);
    // On a selected row the subtitle gives up its muted shade for the highlight's text color, as
    // the title does.
    painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
    painter->drawText(QRect(text.left(), top + titleMetrics.height(), text.width(), smallMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, smallMetrics.elidedText(subtitle, Qt::ElideRight, text.width()));
    painter->restore();
}

/*
 * Paints a table cell in two steps: the ordinary cell without its text, then a rounded chip with
 * the text on top. The colour comes from the row's record, the text from the cell itself.
 * chipRect() and sizeHint() use the same paddings, so a cell of the hinted size holds the whole
 * chip.
 */
#include "screens/suscripciones/estado_chip_delegate.h"

#include "data/json_cast.h"
#include "screens/suscripciones/suscripciones_state.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/table_cells.h"

#include <QPainter>

namespace {

constexpr int chipPaddingX = 10;
constexpr int chipPaddingY = 3;
constexpr int chipInset = 6;

} // namespace

QRect EstadoChipDelegate::chipRect(const QRect &cell, const QFontMetrics &metrics, const QString &text)
{
    // With a 100 by 30 cell at the origin, a font 16 high and text 50 wide, the chip is 70 by 22
    // at (6, 4). Smaller cells shrink it, and the width stops at 0.
    const int height = qMin(metrics.height() + 2 * chipPaddingY, cell.height() - 2);
    const int width = qMin(metrics.horizontalAdvance(text) + 2 * chipPaddingX, cell.width() - 2 * chipInset);
    return QRect(cell.left() + chipInset, cell.top() + (cell.height() - height) / 2, qMax(width, 0), height);
}

void EstadoChipDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QString text = drawCellWithoutText(painter, item);

    // The model hands the record over as an untyped pointer, so the cast must match what
    // RecordRole stores. A null record is coloured as an empty value.
    const auto *record = static_cast<const Json *>(index.data(JsonTableModel::RecordRole).value<const void *>());
    const QColor background = suscripciones::estadoColor(record ? valueAt(*record, "estado") : Json());
    painter->save();
    painter->setFont(item.font);
    const QFontMetrics metrics = painter->fontMetrics();
    const QRect chip = chipRect(item.rect, metrics, text);
    // A cell of 12 px or less leaves no chip; the painter is still restored to match the save
    // above.
    if (chip.width() <= 0) {
        painter->restore();
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(background);
    painter->drawRoundedRect(chip, chip.height() / 2.0, chip.height() / 2.0);
    // Dark ink: the chip's colours are light in either theme.
    painter->setPen(QColor::fromRgba(0xDE000000));
    // Half the padding may be given up before the text is cut: a 70 px chip offers 60 px.
    const QRect inner = chip.adjusted(chipPaddingX / 2, 0, -chipPaddingX / 2, 0);
    const QString shown = metrics.horizontalAdvance(text) <= inner.width()
        ? text
        : metrics.elidedText(text, Qt::ElideRight, inner.width());
    painter->drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, shown);
    painter->restore();
}

QSize EstadoChipDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QFontMetrics metrics(option.font);
    size.setHeight(qMax(size.height(), metrics.height() + 2 * chipPaddingY + 4));
    // Text 50 px wide asks for 50 + 2 * 16 = 82 px, from which chipRect() gets its full 70.
    size.setWidth(
        qMax(size.width(), metrics.horizontalAdvance(index.data().toString()) + 2 * (chipPaddingX + chipInset)));
    return size;
}

/*
 * Lets the shared card paint itself and then lays the row's figure over its right end, using a
 * function given at construction that turns the row's JSON record into text.
 */
#include "screens/saldo_favor/saldo_card_delegate.h"

#include "ui/frames/json_table_model.h"
#include "ui/style_roles.h"

#include <QPainter>

SaldoCardDelegate::SaldoCardDelegate(std::function<QString(const Json &record)> figure, QObject *parent)
    : CardDelegate(parent)
    , m_figure(std::move(figure))
{
}

QString SaldoCardDelegate::figureOf(const QModelIndex &index) const
{
    // The model hands out a bare pointer to its record, so it is used at once and not kept.
    const auto *record = static_cast<const Json *>(index.data(JsonTableModel::RecordRole).value<const void *>());
    return record && m_figure ? m_figure(*record) : QString();
}

void SaldoCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    CardDelegate::paint(painter, option, index);
    const QString figure = figureOf(index);
    if (figure.isEmpty())
        return;
    QFont bold = option.font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Inside the card's border and padding, as the shared card lays out its text.
    const QRect card = option.rect.adjusted(8, 6, -8, -6);
    // The figure takes at most half the card: a row 316 wide gives a card of 300 and a limit of
    // 150. Longer text loses its start, keeping the last digits.
    const int width = std::min(metrics.horizontalAdvance(figure), card.width() / 2);
    const QRect place(card.right() - 12 - width, card.top() + 2, width + 6, card.height() - 4);
    painter->save();
    painter->fillRect(place.adjusted(-10, 0, 0, 0), option.palette.color(QPalette::Base));
    painter->setFont(bold);
    painter->setPen(style_roles::color(style_roles::Tone::Success, option.palette));
    painter->drawText(place.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter,
        metrics.elidedText(figure, Qt::ElideLeft, width));
    painter->restore();
}

// The subscriptions table's state cell: the state's text on a rounded chip
// whose background says the state at a glance (see suscripciones::estadoColor).
#pragma once

#include <QStyledItemDelegate>

class EstadoChipDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the chip of a cell's text is drawn inside the cell.
    static QRect chipRect(const QRect &cell, const QFontMetrics &metrics, const QString &text);
};

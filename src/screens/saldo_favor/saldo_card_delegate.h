// The card of one customer on narrow report areas: the shared card (name and
// lines) with the balance in favour at its end, bold and green, vertically
// centred, on the card's own colour so that a long line never runs under it.
#pragma once

#include "ui/frames/card_delegate.h"

#include <functional>

class SaldoCardDelegate : public CardDelegate {
public:
    explicit SaldoCardDelegate(std::function<QString(const Json &record)> figure, QObject *parent = nullptr);

    // The figure of a row's card.
    QString figureOf(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    std::function<QString(const Json &record)> m_figure;
};

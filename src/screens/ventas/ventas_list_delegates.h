// How the sales list draws a record beyond plain cells: the card of the
// narrow layout (tinted by state, the state's icon in its box, the title, the
// customer, the chips and the menu button that opens the record's actions)
// and the table's "#" cell (the id, and under it the history button for
// administrators). One delegate paints every row; no widget is made per row.
#pragma once

#include <QPixmap>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

struct Venta;

class VentaCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit VentaCardDelegate(QObject *parent = nullptr);

    // Where a card of `rowRect` draws its menu button and its state box.
    QRect menuButtonRect(const QRect &rowRect) const;
    QRect stateBoxRect(const QRect &rowRect) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

signals:
    // The menu button of the card at `index`, at `globalPos` (where the menu opens).
    void menuRequested(const QModelIndex &index, const QPoint &globalPos);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
};

class VentaIdDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `withHistory`: the history button under the id (administrators).
    VentaIdDelegate(bool withHistory, QObject *parent = nullptr);

    bool withHistory() const { return m_withHistory; }
    QRect historyRect(const QRect &cellRect) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

signals:
    void historyRequested(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    bool m_withHistory;
    // The history picture in the ink of the id above it (the row's tint
    // or the theme decides), drawn again when that ink changes.
    mutable QPixmap m_history;
    mutable QRgb m_historyInk = 0;
};

namespace ventas_cards {

// What a card shows of a record, worked out from it.
struct Card {
    QString title; // the invoice number, or "Venta #" and the id
    QString cliente; // empty when none
    QStringList chips; // "Total: L. 1,500.50", "Estado: …", then the present ones
    enum class State { Facturada, Anulada, Other } state = State::Other;
};
Card cardOf(const Venta &venta);

} // namespace ventas_cards

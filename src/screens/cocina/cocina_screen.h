// The kitchen board "Cocina": the filter chips, the read-only notice, the
// three counters and the grid of order cards, each with the button that moves
// its order to the next kitchen state. The data and its timing live in
// CocinaFeed; this view only draws its state and forwards the presses.
#pragma once

#include "screens/cocina/cocina_feed.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <memory>

class AppBar;
class AuthService;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class VentasService;

struct CocinaScreenDeps {
    std::shared_ptr<VentasService> ventas;
    AuthService *session = nullptr;
    std::unique_ptr<PollTimer> timer; // a QtPollTimer when none
    std::shared_ptr<AlertSound> sound; // the system bell when none
};

class CocinaGrid;

class CocinaScreen : public QWidget {
    Q_OBJECT
public:
    explicit CocinaScreen(CocinaScreenDeps deps, QWidget *parent = nullptr);

    CocinaFeed *feed() const { return m_feed; }
    QAction *refreshAction() const { return m_refresh; }
    QAbstractButton *chip(const QString &filter) const { return m_chips.value(filter); }
    QLabel *notice() const { return m_notice; }
    // The counters' numbers: "Órdenes visibles", "Listo para entrega", "Entregadas".
    QList<QLabel *> counters() const { return m_counters; }
    QStackedWidget *board() const { return m_board; }
    QLabel *emptyLabel() const { return m_empty; }
    CocinaGrid *grid() const { return m_grid; }
    // The cards on the board, in order.
    QList<QWidget *> cards() const;

protected:
    // A change of theme draws the cards again in the new palette.
    void changeEvent(QEvent *event) override;

private:
    void redraw();
    QWidget *buildCard(const Json &order);

    AuthService *m_session;
    CocinaFeed *m_feed;
    QAction *m_refresh;
    QHash<QString, QAbstractButton *> m_chips;
    QButtonGroup *m_chipGroup;
    QLabel *m_notice;
    QList<QLabel *> m_counters;
    QStackedWidget *m_board;
    QLabel *m_empty;
    QScrollArea *m_scroll;
    CocinaGrid *m_grid = nullptr;
};

// The order cards in the columns and proportions the board's width gives
// (cocina::columnsFor, cocina::aspectFor), 12 px apart both ways.
class CocinaGrid : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setCards(QList<QWidget *> cards);
    const QList<QWidget *> &cards() const { return m_cards; }
    int columns() const;
    void relayout();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QWidget *> m_cards;
};

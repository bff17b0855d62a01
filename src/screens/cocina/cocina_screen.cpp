/*
 * Draws the kitchen board from the state of a CocinaFeed. The constructor builds the chips,
 * counters and a stack of spinner, empty text and card grid, connects them to the feed and starts
 * it. From then on changed() leads to redraw(), which refreshes the counters and, unless a load is
 * showing, replaces the cards. A card's button calls advance() on the feed, whose changed() closes
 * the circle. CocinaGrid places the cards by its own width, both when it gets new ones and when it
 * is resized.
 */
#include "screens/cocina/cocina_screen.h"

#include "core/auth_service.h"
#include "services/ventas_service.h"
#include "ui/busy_indicator.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/standard_actions.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/theme.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int gap = 12;

// A free coroutine with the service by value: the copy lives in the coroutine's frame, so the
// service outlasts the screen and the feed if they go before the reply. The captures of a lambda
// coroutine would live in the lambda object instead.
QCoro::Task<Json> fetchOrders(std::shared_ptr<VentasService> ventas)
{
    co_return co_await ventas->obtenerOrdenesCocina();
}

// Takes estado by value for the same reason: it must still exist when the coroutine resumes.
QCoro::Task<Json> sendEstado(std::shared_ptr<VentasService> ventas, qint64 id, QString estado)
{
    co_return co_await ventas->actualizarEstadoCocina(id, estado);
}

// alpha runs from 0 to 255, so the 20 of a card's background is about 8 percent and the 50 behind
// a quantity about 20 percent. The colour's own alpha is not used.
QString tint(QRgb color, int alpha)
{
    const QColor c = QColor::fromRgba(color);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QString hex(QRgb color)
{
    // name() gives "#rrggbb", so an alpha in the colour is dropped.
    return QColor::fromRgba(color).name();
}

// The state's colour as a fill, with the text that reads on it.
QString filled(QRgb color)
{
    return QStringLiteral("background: %1; color: %2;").arg(hex(color), theme::onColor(QColor::fromRgba(color)).name());
}

QWidget *pill(const QString &icon, const QString &text)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("cardPill"));
    style_roles::apply(box, StyleRole::Pill);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(4);
    auto *glyph = new QLabel;
    // The glyph is painted in the muted colour of the moment and does not follow a later palette,
    // which is one reason redraw() runs on a palette change.
    glyph->setPixmap(material_icons::icon(icon, style_roles::color(style_roles::Tone::Muted), 14).pixmap(14, 14));
    row->addWidget(glyph);
    row->addWidget(new QLabel(text));
    return box;
}

// One counter box: a small secondary label over a large number in the tone
// of what it counts.
QLabel *statBox(QHBoxLayout *row, const QString &label, StyleRole tone, StyleRole look)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("statBox"));
    style_roles::apply(box, look, QStringLiteral("border: none; border-radius: 8px;"));
    auto *layout = new QVBoxLayout(box);
    auto *title = new QLabel(label);
    style_roles::apply(title, StyleRole::Caption, QStringLiteral("font-size: 12px;"));
    auto *number = new QLabel(QStringLiteral("0"));
    style_roles::apply(number, tone, QStringLiteral("font-size: 26px; font-weight: bold;"));
    layout->addWidget(title);
    layout->addWidget(number);
    // Equal stretch gives the counters equal shares of the row.
    row->addWidget(box, 1);
    // The caller keeps only the number, the one part that redraw() rewrites.
    return number;
}

} // namespace

CocinaScreen::CocinaScreen(CocinaScreenDeps deps, QWidget *parent)
    : QWidget(parent)
    , m_session(deps.session)
{
    // The feed's functions capture this copy of the shared pointer, not the screen. Without a
    // timer or a sound in deps, a QtPollTimer and the system beep are used.
    auto ventas = deps.ventas;
    m_feed = new CocinaFeed([ventas] { return fetchOrders(ventas); },
        [ventas](qint64 id, QString estado) { return sendEstado(ventas, id, std::move(estado)); },
        deps.timer ? std::move(deps.timer) : std::make_unique<QtPollTimer>(),
        deps.sound ? deps.sound : std::make_shared<SystemAlertSound>(), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("Cocina"), this);
    m_refresh = standard_actions::make(StandardCommand::Actualizar, this);
    bar->addAction(m_refresh);
    layout->addWidget(bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(10);
    layout->addLayout(body, 1);

    auto *chips = new QHBoxLayout;
    m_chipGroup = new QButtonGroup(this);
    // Each pair is the filter value and the chip's text; for the three states the value serves as
    // both.
    const QList<QPair<QString, QString>> filters
        = { { cocina::filtroActivas, QStringLiteral("Activas") }, { cocina::estadoOrden, cocina::estadoOrden },
              { cocina::estadoListo, cocina::estadoListo }, { cocina::estadoEntregado, cocina::estadoEntregado } };
    for (const auto &[value, text] : filters) {
        auto *chip = new QPushButton(text);
        chip->setCheckable(true);
        chip->setChecked(value == cocina::filtroActivas);
        m_chipGroup->addButton(chip);
        m_chips.insert(value, chip);
        chips->addWidget(chip);
        // The init capture copies the structured binding, so each chip keeps its own value after
        // the loop.
        connect(chip, &QPushButton::clicked, this, [this, value = value] { m_feed->setFilter(value); });
    }
    chips->addStretch(1);
    body->addLayout(chips);

    m_notice = new QLabel(QStringLiteral("Tienes acceso de lectura al tablero de cocina. Para cambiar estados se "
                                         "requiere el permiso cocina.actualizar."));
    m_notice->setWordWrap(true);
    style_roles::apply(m_notice, StyleRole::WarningNotice);
    // Decided once, here, while buildCard() asks for the permission again for each card. No
    // session means the notice is shown.
    m_notice->setVisible(!m_session || !m_session->hasPermission(QStringLiteral("cocina.actualizar")));
    body->addWidget(m_notice);

    auto *stats = new QHBoxLayout;
    // redraw() addresses these by position: 0 visible, 1 ready, 2 delivered.
    m_counters = { statBox(stats, QStringLiteral("Órdenes visibles"), StyleRole::Warning, StyleRole::WarningNotice),
        statBox(stats, QStringLiteral("Listo para entrega"), StyleRole::Success, StyleRole::SuccessNotice),
        statBox(stats, QStringLiteral("Entregadas"), StyleRole::Muted, StyleRole::Pill) };
    body->addLayout(stats);

    // The order of the pages is fixed by redraw(): 0 the spinner, 1 the empty text, 2 the grid.
    m_board = new QStackedWidget;
    m_board->addWidget(busy_indicator::page(QStringLiteral("boardSpinner"), 240));
    m_empty = new QLabel(QStringLiteral("No hay órdenes en cocina."));
    m_empty->setAlignment(Qt::AlignCenter);
    m_board->addWidget(m_empty);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_grid = new CocinaGrid;
    m_scroll->setWidget(m_grid);
    m_board->addWidget(m_scroll);
    body->addWidget(m_board, 1);

    // Not silent, so the spinner takes the board's place, whereas a tick of the timer leaves the
    // cards in view.
    connect(m_refresh, &QAction::triggered, this, [this] { m_feed->load(false); });
    connect(m_feed, &CocinaFeed::changed, this, &CocinaScreen::redraw);
    connect(m_feed, &CocinaFeed::message, this,
        [this](const QString &text, ToastKind kind) { ToastService::show(this, text, kind); });
    // Both calls come last: redraw() touches the chips, counters, board and grid, and start() can
    // emit changed() at once, which the connections above must already hear.
    redraw();
    m_feed->start();
}

// redraw() needs the grid, so palette changes are passed over until there is one.
void CocinaScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The cards are made with the palette of the moment; a later one reaches
    // only new cards.
    if (event->type() == QEvent::PaletteChange && m_grid)
        redraw();
}

QList<QWidget *> CocinaScreen::cards() const
{
    return m_grid->cards();
}

void CocinaScreen::redraw()
{
    const CocinaState &state = m_feed->state();
    // The group is exclusive, so setChecked(false) has no effect on the checked chip, and checking
    // the filter's own chip releases the former one; the order of the loop does not matter.
    // setChecked() emits no clicked(), so the filter is not set again from here.
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it)
        it.value()->setChecked(it.key() == state.filter());
    m_counters[0]->setText(QString::number(state.visibles()));
    m_counters[1]->setText(QString::number(state.listos()));
    m_counters[2]->setText(QString::number(state.entregadas()));
    // The counters are already up to date at this point; the old cards stay in the grid behind the
    // spinner until a later redraw replaces them.
    if (state.isLoading()) {
        m_board->setCurrentIndex(0);
        return;
    }
    const std::vector<Json> shown = state.filtered();
    QList<QWidget *> cards;
    for (const Json &order : shown)
        cards.append(buildCard(order));
    // An empty list is passed on too, so the old cards go even when the empty text is about to be
    // shown.
    m_grid->setCards(cards);
    m_board->setCurrentIndex(shown.empty() ? 1 : 2);
}

QWidget *CocinaScreen::buildCard(const Json &order)
{
    const cocina::OrderCard card = cocina::cardOf(order);
    const bool canUpdate = m_session && m_session->hasPermission(QStringLiteral("cocina.actualizar"));
    // Text, icon, spinner and whether the button can be pressed are all decided here, from the
    // order, the permission and a change under way; the code below only applies them.
    const cocina::ButtonLook look = cocina::buttonOf(order, canUpdate, m_feed->state().isChanging(order));

    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("orderCard"));
    // The object name in the selector matters: QLabel is a QFrame too, so a bare QFrame rule would
    // put the border and background on each label of the card.
    frame->setStyleSheet(
        QStringLiteral("QFrame#orderCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(tint(card.color, 20), hex(card.color)));
    auto *layout = new QVBoxLayout(frame);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(card.titulo);
    title->setObjectName(QStringLiteral("cardTitle"));
    style_roles::apply(title, StyleRole::Title);
    auto *fecha = new QLabel(card.fecha);
    fecha->setObjectName(QStringLiteral("cardFecha"));
    style_roles::apply(fecha, StyleRole::Muted);
    titles->addWidget(title);
    titles->addWidget(fecha);
    header->addLayout(titles, 1);
    auto *badge = new QLabel(card.estado);
    badge->setObjectName(QStringLiteral("cardBadge"));
    badge->setStyleSheet(
        filled(card.color) + QStringLiteral(" font-weight: bold; border-radius: 10px; padding: 3px 10px;"));
    header->addWidget(badge, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto *pills = new QHBoxLayout;
    pills->addWidget(pill(QStringLiteral("person"), card.cliente));
    if (!card.mesa.isEmpty())
        pills->addWidget(pill(QStringLiteral("table_restaurant"), card.mesa));
    pills->addWidget(pill(QStringLiteral("payments"), card.total));
    pills->addStretch(1);
    layout->addLayout(pills);

    if (!card.notas.isEmpty()) {
        auto *notas = new QLabel;
        notas->setObjectName(QStringLiteral("cardNotas"));
        const QFontMetrics metrics(notas->font());
        // Cut to the width of two lines of 320 pixels, 640 in all, whatever the card's real width.
        // The height cap then holds the wrapped text to two lines: with a line spacing of 16 it is
        // 34 pixels.
        notas->setText(metrics.elidedText(card.notas, Qt::ElideRight, 2 * 320));
        notas->setWordWrap(true);
        notas->setMaximumHeight(2 * metrics.lineSpacing() + 2);
        layout->addWidget(notas);
    }

    auto *heading = new QLabel(QStringLiteral("Ítems solicitados"));
    style_roles::apply(heading, StyleRole::Strong);
    layout->addWidget(heading);
    if (card.lineas.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Sin ítems visibles"));
        none->setObjectName(QStringLiteral("cardSinItems"));
        // Stretches like the list in the other branch, so the button stays at the bottom of the
        // card either way.
        layout->addWidget(none, 1, Qt::AlignTop);
    } else {
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The card's tint shows through the list.
        scroll->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        auto *list = new QWidget;
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        for (qsizetype i = 0; i < card.lineas.size(); ++i) {
            // Dividers stand only between lines: three lines get two.
            if (i > 0) {
                auto *line = new QFrame;
                line->setFrameShape(QFrame::HLine);
                style_roles::apply(line, StyleRole::Divider, QStringLiteral("max-height: 1px;"));
                rows->addWidget(line);
            }
            auto *row = new QHBoxLayout;
            auto *qty = new QLabel(QString::number(card.lineas[i].cantidad));
            qty->setObjectName(QStringLiteral("lineQty"));
            qty->setAlignment(Qt::AlignCenter);
            // Names start at the same place as long as the quantities fit in this width.
            qty->setMinimumWidth(28);
            qty->setStyleSheet(
                QStringLiteral("background: %1; border-radius: 4px; font-weight: bold;").arg(tint(card.color, 50)));
            auto *name = new QLabel(card.lineas[i].nombre);
            name->setObjectName(QStringLiteral("lineName"));
            style_roles::apply(name, StyleRole::Strong);
            row->addWidget(qty);
            row->addWidget(name, 1);
            rows->addLayout(row);
        }
        // Takes the spare height, so a short list stays at the top instead of spreading out.
        rows->addStretch(1);
        scroll->setWidget(list);
        list->setAutoFillBackground(false); // the scroll area turned it on
        layout->addWidget(scroll, 1);
    }

    auto *button = new QPushButton(look.text);
    button->setObjectName(QStringLiteral("advanceButton"));
    button->setEnabled(look.enabled);
    button->setStyleSheet(
        QStringLiteral("QPushButton { ") + filled(card.color) + QStringLiteral(" border-radius: 6px; padding: 8px; }"));
    if (!look.icon.isEmpty())
        button->setIcon(material_icons::icon(look.icon, theme::onColor(QColor::fromRgba(card.color)), 18));
    if (look.spinner) {
        // A child of the button placed by hand, since the button has no layout to put it in.
        auto *busy = new BusyIndicator(QStringLiteral("advanceSpinner"), 16, button);
        busy->setFixedSize(16, 16);
        busy->move(8, 8);
    }
    // The lambda holds its own copy of the order, because the reference points into the list that
    // redraw() drops when it returns.
    connect(button, &QPushButton::clicked, this, [this, order] { m_feed->advance(order); });
    layout->addWidget(button);
    return frame;
}

// Takes over the cards, which arrive without a parent, and replaces the former ones.
void CocinaGrid::setCards(QList<QWidget *> cards)
{
    // deleteLater() and not delete: a click on a card's button reaches advance(), which emits
    // changed() and comes back here through redraw() while that button is still handling its
    // click.
    for (QWidget *card : std::as_const(m_cards))
        card->deleteLater();
    m_cards = std::move(cards);
    for (QWidget *card : std::as_const(m_cards)) {
        // setParent() hides a widget, so show() has to follow it.
        card->setParent(this);
        card->show();
    }
    // New cards bring no resize event of their own, so they are placed here.
    relayout();
}

int CocinaGrid::columns() const
{
    return cocina::columnsFor(width());
}

// Places the cards row by row without a layout. If a width of 1000 gives 3 columns and an aspect
// of 1.3, a card is (1000 - 24) / 3 = 325 wide and 250 high, and card 4 lands in row 1, column 1,
// at x 337 and y 262. The column count is a divisor, so it must be at least 1.
void CocinaGrid::relayout()
{
    const int cols = columns();
    // The lower bound of 1 keeps the size positive when the gaps alone exceed the width.
    const int cardWidth = std::max(1, (width() - gap * (cols - 1)) / cols);
    const int cardHeight = std::max(1, int(std::lround(cardWidth / cocina::aspectFor(width()))));
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        const int row = int(i / cols);
        const int col = int(i % cols);
        m_cards[i]->setGeometry(col * (cardWidth + gap), row * (cardHeight + gap), cardWidth, cardHeight);
    }
    // Rounds up, so a partly filled row counts: 7 cards in 3 columns make 3 rows.
    const qsizetype rows = (m_cards.size() + cols - 1) / cols;
    // Cards set by hand give the scroll area no size to go by; this minimum is what makes it
    // scroll. Three rows of 250 need 750 + 24 = 774, and no cards need 0.
    setMinimumHeight(rows > 0 ? int(rows * cardHeight + (rows - 1) * gap) : 0);
}

void CocinaGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Column count and card size both depend on the width, so the cards are placed again.
    relayout();
}

#include "screens/ventas/pos_frame.h"

#include "screens/ventas/pos/cart_panel.h"
#include "screens/ventas/pos/catalogo_grid.h"
#include "screens/ventas/pos/catalogo_pane.h"
#include "screens/ventas/pos/pos_keys.h"
#include "screens/ventas/pos/sale_model.h"
#include "screens/ventas/pos_screen_state.h"
#include "ui/bottom_sheet.h"
#include "ui/frames/width_switch.h"
#include "ui/material_icons.h"
#include "ui/router.h"
#include "ui/style_roles.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

PosFrame::PosFrame(SaleModel *model, CatalogoPane *catalogo, CartPanel *cart, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_catalogo(catalogo)
    , m_cart(cart)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(pos_screen::padding, pos_screen::padding, pos_screen::padding, pos_screen::padding);
    // The panes are placed by hand (placePanes): side by side they take
    // exactly half each, whatever their own preferred widths.
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("posArea"));
    outer->addWidget(m_area);

    m_catalogo->setParent(m_area);
    // The page opens on the cards: keys and a scanner reach the catalogue at
    // once (typing searches), and Tab goes round the page from there.
    Router::opensOn(m_catalogo->grid());
    // Beside the catalogue the cart scrolls over its buttons, which stand
    // under the scrolling view: in sight, and over none of the cart's rows.
    m_cartColumn = new QWidget(m_area);
    m_cartColumn->setObjectName(QStringLiteral("cartColumn"));
    auto *cartColumn = new QVBoxLayout(m_cartColumn);
    cartColumn->setContentsMargins(0, 0, 0, 0);
    m_cartScroll = new QScrollArea(m_cartColumn);
    m_cartScroll->setObjectName(QStringLiteral("cartScroll"));
    m_cartScroll->setWidgetResizable(true);
    m_cartScroll->setFrameShape(QFrame::NoFrame);
    // The bar's room is kept from the start: a cart that grows past the pane
    // does not narrow it, and "Vaciar" and "Guardar" stay where they were.
    m_cartScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_cartScroll->setWidget(m_cart);
    // The pane's controls take the focus, not the pane around them.
    m_cartScroll->setFocusPolicy(Qt::NoFocus);
    cartColumn->addWidget(m_cartScroll, 1);
    if (m_cart) {
        cartColumn->addWidget(m_cart->actionsBox());
        alignActions(m_cartScroll);
    }

    auto *summary = new QFrame(m_area);
    summary->setObjectName(QStringLiteral("resumenCarrito"));
    summary->setFrameShape(QFrame::StyledPanel);
    style_roles::apply(summary, StyleRole::Card, QStringLiteral("border-radius: 8px;"));
    auto *column = new QVBoxLayout(summary);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    m_units = new QLabel(summary);
    m_units->setObjectName(QStringLiteral("resumenArticulos"));
    m_total = new QLabel(summary);
    m_total->setObjectName(QStringLiteral("resumenTotal"));
    QFont bold = m_total->font();
    bold.setBold(true);
    m_total->setFont(bold);
    column->addWidget(m_units);
    column->addWidget(m_total);
    m_summary = summary;

    m_cartButton = new QPushButton(this);
    m_cartButton->setObjectName(QStringLiteral("carritoButton"));
    m_cartButton->setIcon(material_icons::themedIcon(QStringLiteral("shopping_cart"), QPalette::HighlightedText));
    m_cartButton->setMinimumHeight(48);
    m_cartButton->setCursor(Qt::PointingHandCursor);
    style_roles::apply(m_cartButton, StyleRole::PrimaryButton,
        QStringLiteral("border-radius: 16px; padding: 0 20px; font-weight: bold;"));
    connect(m_cartButton, &QPushButton::clicked, this, &PosFrame::openCartSheet);
    pos_keys::pressOnEnter(m_cartButton);
    connect(m_catalogo, &CatalogoPane::tabStopsChanged, this, &PosFrame::chainTabOrder);
    connect(m_cart, &CartPanel::tabStopsChanged, this, &PosFrame::chainTabOrder);

    m_switch = new WidthSwitch(m_area, { pos_screen::sideBySideWidth });
    connect(m_switch, &WidthSwitch::wideChanged, this, [this] { applyArrangement(); });
    m_area->installEventFilter(this);

    if (m_model)
        connect(m_model, &SaleModel::changed, this, &PosFrame::refreshSummary);
    refreshSummary();
    applyArrangement();
    chainTabOrder();
}

void PosFrame::chainTabOrder()
{
    QList<QWidget *> stops = m_catalogo->tabStops();
    if (m_cart) {
        stops << m_cartButton << m_cart->tabStops();
        pos_keys::chain(stops);
        // In the sheet the cart's controls are a window of their own.
        pos_keys::chain(m_cart->tabStops());
    } else
        pos_keys::chain(stops);
}

PosFrame::~PosFrame()
{
    // The open sheet goes with this frame; nothing may come back here then.
    if (m_sheet)
        disconnect(m_sheet, nullptr, this, nullptr);
    if (m_window)
        m_window->removeEventFilter(this);
}

BottomSheet *PosFrame::cartSheet() const
{
    return m_sheet;
}

bool PosFrame::sideBySide() const
{
    return pos_screen::sideBySide(availableWidth());
}

int PosFrame::availableWidth() const
{
    return m_area->width();
}

bool PosFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::Resize) {
        // The width switch may see this resize after this filter: decide from the width itself.
        if (sideBySide() != !m_cartColumn->isHidden())
            applyArrangement();
        else
            placePanes();
    }
    if (watched == m_window && event->type() == QEvent::Resize)
        tellWindowWidth();
    return QWidget::eventFilter(watched, event);
}

void PosFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCartButton();
    watchWindow();
    tellWindowWidth();
}

void PosFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchWindow();
    tellWindowWidth();
    // Shown with the focus outside it, the page gives it to the cards: keys
    // and a scanner then reach the catalogue at once (typing searches).
    QTimer::singleShot(0, this, [this] {
        QWidget *focus = QApplication::focusWidget();
        if (isVisible() && (!focus || !isAncestorOf(focus)) && (!m_sheet || !m_sheet->isVisible())
            && (!focus || focus->window() == window()))
            m_catalogo->grid()->setFocus(Qt::OtherFocusReason);
    });
}

void PosFrame::closeCartSheet()
{
    if (m_sheet)
        m_sheet->reject();
}

void PosFrame::shareShortcuts(QWidget *page)
{
    m_page = page;
}

void PosFrame::watchWindow()
{
    // The window changes when the router puts the screen into the shell.
    QWidget *current = window();
    if (current == this || current == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = current;
    m_window->installEventFilter(this);
}

void PosFrame::tellWindowWidth()
{
    const int windowWidth = window()->width();
    if (windowWidth != m_lastWindowWidth) {
        m_lastWindowWidth = windowWidth;
        emit windowWidthChanged(windowWidth);
    }
}

void PosFrame::applyArrangement()
{
    const bool wide = sideBySide();
    if (wide)
        closeCartSheet(); // the cart pane goes back beside the catalogue
    m_cartColumn->setVisible(wide);
    m_summary->setVisible(!wide);
    m_cartButton->setVisible(!wide);
    placePanes();
    placeCartButton();
}

void PosFrame::placePanes()
{
    const int width = m_area->width();
    const int height = m_area->height();
    if (sideBySide()) {
        const int half = (width - pos_screen::gap) / 2;
        m_catalogo->setGeometry(0, 0, half, height);
        m_cartColumn->setGeometry(half + pos_screen::gap, 0, width - half - pos_screen::gap, height);
        return;
    }
    // The bottom row: the cart button at the start, the summary card beside
    // it. The button stands in its own room, so it covers no card of the
    // catalogue, which takes the whole height above the row.
    const int rowHeight = bottomRowHeight();
    const int buttonRoom = m_cartButton->isHidden() ? 0 : m_cartButton->sizeHint().width() + pos_screen::gap;
    const int catalogoHeight = std::max(0, height - pos_screen::gap - rowHeight);
    m_catalogo->setGeometry(0, 0, width, catalogoHeight);
    m_summary->setGeometry(buttonRoom, height - rowHeight, std::max(0, width - buttonRoom), rowHeight);
    placeCartButton();
}

int PosFrame::bottomRowHeight() const
{
    return std::max(m_summary->sizeHint().height(), m_cartButton->sizeHint().height());
}

void PosFrame::placeCartButton()
{
    if (auto *grid = m_catalogo->findChild<CatalogoGrid *>())
        grid->setBottomRoom(0);
    if (m_cartButton->isHidden())
        return;
    m_cartButton->adjustSize();
    const int rowHeight = bottomRowHeight();
    const int rowTop = m_area->y() + m_area->height() - rowHeight;
    m_cartButton->move(m_area->x(), rowTop + (rowHeight - m_cartButton->height()) / 2);
    m_cartButton->raise();
}

void PosFrame::openCartSheet()
{
    if (m_sheet || !m_cart || sideBySide())
        return;
    auto *sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("carritoSheet"));
    sheet->setWindowTitle(QStringLiteral("Carrito"));
    m_sheet = sheet;
    m_cartScroll->takeWidget();
    // The cart's own margins are the sheet's.
    sheet->content()->setContentsMargins(0, 0, 0, 0);
    sheet->content()->addWidget(m_cart);
    // The buttons stand under the sheet's scrolling column, in line with
    // the cart's rows.
    sheet->layout()->addWidget(m_cart->actionsBox());
    auto *column = sheet->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
    if (column) {
        alignActions(column);
        // As beside the catalogue: the cart's controls take the focus, not
        // the sheet's scrolling column around them, and its bar's room is kept.
        column->setFocusPolicy(Qt::NoFocus);
        column->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    m_cart->show();
    chainTabOrder();
    connect(sheet, &QDialog::finished, this, &PosFrame::takeCartBack);
    if (m_page)
        sheet->addActions(m_page->actions());
    // open() cannot make a visible window modal: say so before it shows.
    sheet->setWindowModality(Qt::WindowModal);
    // As high as the window: the cart's lines, totals and buttons at once
    // from 600 pixels of screen.
    sheet->rise(1.0);
    // On a low window the cart's lines give way: its total shows above the
    // buttons from the start.
    if (column) {
        sheet->layout()->activate();
        m_cart->layout()->activate();
        if (QWidget *total = m_cart->lastTotalsRow())
            column->ensureWidgetVisible(total, 0, 0);
    }
    m_cart->focusFirst();
}

void PosFrame::alignActions(QScrollArea *column)
{
    // In line with the rows the cart draws in `column`, left of its bar.
    const QMargins rows = m_cart->layout()->contentsMargins();
    const int bar = column->verticalScrollBar()->sizeHint().width();
    m_cart->actionsBox()->layout()->setContentsMargins(rows.left(), 4, rows.right() + bar, rows.bottom());
}

void PosFrame::takeCartBack()
{
    if (m_cart && m_cartScroll->widget() != m_cart)
        m_cartScroll->setWidget(m_cart);
    if (m_cart && m_cart->actionsBox()->parentWidget() != m_cartColumn) {
        m_cartColumn->layout()->addWidget(m_cart->actionsBox());
        alignActions(m_cartScroll);
    }
    // The pane's controls take the focus, not the pane around them.
    m_cartScroll->setFocusPolicy(Qt::NoFocus);
    m_sheet = nullptr;
}

void PosFrame::refreshSummary()
{
    if (!m_model)
        return;
    m_units->setText(pos_screen::summaryUnitsText(*m_model));
    m_total->setText(pos_screen::summaryTotalText(*m_model));
    m_cartButton->setText(pos_screen::cartButtonText(*m_model));
    // The button's width follows its count; the summary beside it makes room.
    placePanes();
}

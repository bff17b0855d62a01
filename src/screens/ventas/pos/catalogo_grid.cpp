// The catalogue grid's view: its cell sizes from the width and columns, the
// room kept under it, the empty notice and the photos it asks for (its
// model and card painting are catalogo_grid_model.cpp and catalogo_card_delegate.cpp).
#include "screens/ventas/pos/catalogo_grid.h"

#include "core/guarded_launch.h"
#include "documents/pos_money.h"
#include "screens/ventas/pos/catalogo_state.h"
#include "screens/ventas/pos/sale_model.h"
#include "services/image_loader.h"
#include "ui/focus_frame.h"
#include "ui/style_roles.h"
#include "ui/theme.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>

CatalogoGrid::CatalogoGrid(SaleModel *model, std::shared_ptr<ImageLoader> images, QUrl origin, QWidget *parent)
    : QTableView(parent)
    , m_gridModel(new CatalogoGridModel(model, this))
    , m_photos(new CatalogoPhotos(std::move(images), std::move(origin), this))
{
    setObjectName(QStringLiteral("catalogoGrid"));
    setModel(m_gridModel);
    setItemDelegate(new CatalogoCardDelegate(m_gridModel, m_photos, this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Reached by Tab and the search's Down; a click leaves the focus where it
    // was, so a scanner's next code still goes to the search.
    setFocusPolicy(Qt::TabFocus);
    // Its cards draw the focused one's ring, in their own shape.
    focus_frame::ringsItsOwnCard(this);
    setTabKeyNavigation(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so that the cells' width never depends on whether the
    // products fill the height (no back-and-forth while typing).
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_empty = new QLabel(viewport());
    m_empty->setObjectName(QStringLiteral("catalogoSinResultados"));
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_empty->setWordWrap(true);
    m_empty->hide();

    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (const std::optional<int> at = m_gridModel->productAt(index))
            emit tapped(*at);
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { requestVisiblePhotos(); });
    connect(m_gridModel, &QAbstractItemModel::modelReset, this, [this] {
        requestVisiblePhotos();
        if (hasFocus())
            keepCurrentOnACard();
    });
    connect(m_photos, &CatalogoPhotos::arrived, m_gridModel, &CatalogoGridModel::photoArrived);
    if (model) {
        connect(model, &SaleModel::customerChanged, m_gridModel, &CatalogoGridModel::pricesChanged);
    }
    updateCellSizes();
}

void CatalogoGrid::setProductos(QList<Producto> productos)
{
    m_gridModel->setProductos(std::move(productos));
    updateEmptyNotice();
}

void CatalogoGrid::setFilter(const QString &search, std::optional<qint64> categoria)
{
    m_gridModel->setFilter(search, categoria);
    m_search = search.trimmed();
    m_categoria = categoria;
    updateEmptyNotice();
}

void CatalogoGrid::updateEmptyNotice()
{
    // A catalogue whose search or category leaves no card says so, rather
    // than show an empty grid; an empty catalogue shows an empty grid.
    const bool nothing = m_gridModel->shown().isEmpty() && !m_gridModel->productos().isEmpty();
    QString text;
    if (nothing && !m_search.isEmpty() && m_categoria)
        text = QStringLiteral("Ningún producto de esta categoría coincide con «%1». Elija «Todos» para buscar en "
                              "todo el catálogo.")
                   .arg(m_search);
    else if (nothing && !m_search.isEmpty())
        text = QStringLiteral("Ningún producto coincide con «%1».").arg(m_search);
    else if (nothing)
        text = QStringLiteral("No hay productos en esta categoría.");
    m_empty->setText(text);
    m_empty->setVisible(!text.isEmpty());
    m_empty->setGeometry(viewport()->rect().adjusted(16, 16, -16, -16));
}

void CatalogoGrid::setColumns(int columns)
{
    // The focus stays on its card when the cards move to other cells.
    const std::optional<int> focused = focusedPosition();
    m_gridModel->setColumns(columns);
    updateCellSizes();
    if (focused && *focused < int(m_gridModel->shown().size())) {
        const QModelIndex index = m_gridModel->indexOfShown(*focused);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        scrollTo(index);
    }
}

void CatalogoGrid::setBottomRoom(int pixels)
{
    pixels = std::max(0, pixels);
    if (m_bottomRoom == pixels)
        return;
    m_bottomRoom = pixels;
    updateGeometries();
}

void CatalogoGrid::updateGeometries()
{
    QTableView::updateGeometries();
    const QMargins margins = viewportMargins();
    if (margins.bottom() != m_bottomRoom)
        setViewportMargins(margins.left(), margins.top(), margins.right(), m_bottomRoom);
}

QRect CatalogoGrid::cardRect(int position) const
{
    const QModelIndex index = m_gridModel->indexOfShown(position);
    return index.isValid() ? visualRect(index) : QRect();
}

void CatalogoGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    m_empty->setGeometry(viewport()->rect().adjusted(16, 16, -16, -16));
    updateCellSizes();
    requestVisiblePhotos();
}

void CatalogoGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    requestVisiblePhotos();
}

std::optional<int> CatalogoGrid::focusedPosition() const
{
    const QModelIndex current = currentIndex();
    if (!m_gridModel->productAt(current))
        return std::nullopt;
    return current.row() * m_gridModel->columns() + current.column();
}

void CatalogoGrid::keepCurrentOnACard()
{
    if (m_gridModel->productAt(currentIndex()))
        return;
    const QModelIndex first = m_gridModel->indexOfShown(0);
    if (first.isValid())
        selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
}

void CatalogoGrid::enterFromAbove()
{
    const QModelIndex first = m_gridModel->indexOfShown(0);
    if (!first.isValid())
        return;
    setFocus(Qt::TabFocusReason);
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    scrollTo(first);
}

void CatalogoGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    keepCurrentOnACard();
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

QModelIndex CatalogoGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int count = int(m_gridModel->shown().size());
    if (count == 0)
        return {};
    // No card yet (the view's own first step when the focus comes): the first.
    const std::optional<int> current = focusedPosition();
    if (!current)
        return m_gridModel->indexOfShown(0);
    const int columns = m_gridModel->columns();
    const int at = *current;
    const int rowsInView = std::max(1, viewport()->height() / std::max(1, rowHeight(0)));
    int to = at;
    switch (action) {
    case MoveLeft:
    case MovePrevious:
        to = at - 1;
        break;
    case MoveRight:
    case MoveNext:
        to = at + 1;
        break;
    case MoveUp:
        to = at - columns;
        break;
    case MoveDown:
        // Into the last row, which may be short: its last card.
        to = at / columns < (count - 1) / columns ? std::min(at + columns, count - 1) : at;
        break;
    case MovePageUp:
        to = std::max(at % columns, at - rowsInView * columns);
        break;
    case MovePageDown:
        to = std::min(count - 1, at + rowsInView * columns);
        break;
    case MoveHome:
        to = 0;
        break;
    case MoveEnd:
        to = count - 1;
        break;
    }
    if (to < 0 || to >= count)
        to = at;
    return m_gridModel->indexOfShown(to);
}

void CatalogoGrid::keyPressEvent(QKeyEvent *event)
{
    const std::optional<int> at = focusedPosition();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (mods == Qt::NoModifier) {
            if (at)
                emit tapped(m_gridModel->shown()[*at]);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Up:
        if (mods == Qt::NoModifier && (!at || *at < m_gridModel->columns())) {
            emit leftAtTop();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    // A letter or a digit typed on a card is a search (a scanner's code).
    const QString text = event->text();
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !text.isEmpty()
        && text.at(0).isPrint()) {
        emit typed(text);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void CatalogoGrid::updateCellSizes()
{
    const int columns = m_gridModel->columns();
    const int width = std::max(columns * 40, viewport()->width());
    const int cellWidth = width / columns;
    const int cardWidth = cellWidth - CatalogoCardDelegate::gap;
    // A card is three quarters as wide as it is high; on a grid too low for
    // one such card (a low window with the sale's parameters open) the card
    // is as high as the grid, its photo shorter, so that its name and price
    // stay in sight.
    const int fullHeight = int(std::lround(cardWidth / 0.75));
    const int room = viewport()->height() - CatalogoCardDelegate::gap;
    const int least = CatalogoCardDelegate::textHeight(font()) + 48;
    const int cardHeight = std::min(fullHeight, std::max(least, room));
    horizontalHeader()->setDefaultSectionSize(cellWidth);
    verticalHeader()->setDefaultSectionSize(cardHeight + CatalogoCardDelegate::gap);
}

void CatalogoGrid::requestVisiblePhotos()
{
    if (!isVisible() || m_gridModel->rowCount() == 0)
        return;
    int first = rowAt(0);
    int last = rowAt(viewport()->height() - 1);
    if (first < 0)
        return;
    if (last < 0)
        last = m_gridModel->rowCount() - 1;
    const int columns = m_gridModel->columns();
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (const std::optional<int> at = m_gridModel->productAt(m_gridModel->index(row, column)))
                m_photos->request(m_gridModel->productos()[*at]);
        }
    }
}

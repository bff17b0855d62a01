/*
 * Shows the sale's lines as painted cards and turns clicks, keys and menu commands into changes to
 * the sale. The cards hold no child widgets: one geometry function places their parts, for
 * painting and for finding what was clicked. A command goes through the cart rules to the
 * SaleModel, whose itemsChanged signal brings the list model up to date and repaints. The list
 * model keeps only product ids, to tell which row came or went, and reads the rest from the sale.
 * The two editing dialogs answer later, so their result is matched by row and product id.
 */
#include "screens/ventas/pos/cart_lines_view.h"

#include "documents/pos_money.h"
#include "screens/ventas/pos/cart_lines_cantidad_dialog.h"
#include "screens/ventas/pos/cart_lines_precio_dialog.h"
#include "screens/ventas/pos/cart_lines_state.h"
#include "screens/ventas/pos/sale_model.h"
#include "services/image_loader.h"
#include "ui/frames/row_actions.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAbstractListModel>
#include <QContextMenuEvent>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace {

// The height adds up from geometryOf(): margins 3 + 3, padding 8 + 8, picture 48, gap 4 and button
// row 32 make 106. A change to one of them has to be carried over here.
constexpr int rowHeight = 106;
constexpr int pad = 8;
constexpr int box = 28; // the round buttons and the delete icon

// The cards' fonts: the name bold at 12 points, the list price at 11.
QFont titleFont(QFont base)
{
    base.setPointSize(12);
    base.setBold(true);
    return base;
}

QFont listFont(QFont base)
{
    base.setPointSize(11);
    base.setStrikeOut(true);
    return base;
}

QFont boldFont(QFont base)
{
    base.setBold(true);
    return base;
}

// Rectangles in the coordinates of the item passed in. `edit` stays empty when the user is not an
// administrator.
struct CardGeometry {
    QRect card, picture, title, price, listPrice, edit, minus, cantidad, plus, total, remove;
};

// Both paint() and partRect() call this, so a button is clicked exactly where it is drawn. The
// lower row is laid out from the right edge towards the left, and the price takes what remains.
CardGeometry geometryOf(const QRect &item, const CartItem &line, bool admin, const QFont &base)
{
    CardGeometry g;
    g.card = item.adjusted(4, 3, -4, -3);
    const int left = g.card.left() + pad;
    const int right = g.card.right() - pad;
    const int top = g.card.top() + pad;
    g.picture = QRect(left, top, 48, 48);
    // The 56 is the 48-pixel picture plus a gap of 8. The max keeps the width from going negative
    // in a very narrow view.
    g.title = QRect(left + 56, top, std::max(0, right - left - 56), 48);
    const int row = top + 48 + 4;
    // QRect::right() is the last pixel inside, hence the + 1. The + 2 centres a 28-pixel button in
    // the 32-pixel row.
    g.remove = QRect(right - box + 1, row + 2, box, box);
    g.total = QRect(g.remove.left() - 4 - 80, row, 80, 32);
    g.plus = QRect(g.total.left() - 8 - box, row + 2, box, box);
    g.cantidad = QRect(g.plus.left() - 44, row, 44, 32);
    g.minus = QRect(g.cantidad.left() - box, row + 2, box, box);
    // In an item 360 wide starting at 0, `left` is 12 and minus starts at 128, which leaves 108
    // for the price. An administrator's card gives up 28 of that to the edit icon and its gap,
    // leaving 80.
    const int priceRoom = std::max(0, g.minus.left() - 8 - left - (admin ? 28 : 0));
    const int priceWidth = std::min(priceRoom, QFontMetrics(base).horizontalAdvance(pos_money::money(line.precio)) + 2);
    g.price = QRect(left, row, priceWidth, 18);
    g.listPrice = QRect(left, row + 18, std::max(0, g.minus.left() - 4 - left), 14);
    // An empty QRect contains no point, so for other users partAt() cannot answer Precio and
    // paint() skips the icon.
    if (admin)
        g.edit = QRect(g.price.right() + 4, row - 3, 24, 24);
    return g;
}

} // namespace

// The sale's lines as rows; the cards read the lines from the sale itself.
class CartLinesModel : public QAbstractListModel {
public:
    explicit CartLinesModel(SaleModel *sale, QObject *parent)
        : QAbstractListModel(parent)
        , m_sale(sale)
    {
        if (m_sale)
            m_ids = idsOf(m_sale->items());
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // Counts the ids last announced, not the sale's current lines, because Qt expects the row
        // count to change only between the begin and end calls in sync(). A list has no children,
        // so a valid parent gives 0.
        return parent.isValid() ? 0 : int(m_ids.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The sale may already be shorter than m_ids until sync() runs, so the row is checked
        // against the sale as well.
        if (!m_sale || !index.isValid() || index.row() >= m_sale->items().size())
            return {};
        const CartItem &line = m_sale->items()[index.row()];
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return cart_lines::lineTitle(line.producto) + QStringLiteral(", ") + QString::number(line.cantidad)
                + QStringLiteral(" × ") + pos_money::money(line.precio);
        return {};
    }

    // The pointer leads into the sale's own list. Use it at once and do not keep it past a change
    // to the sale.
    const CartItem *line(int row) const
    {
        if (!m_sale || row < 0 || row >= m_sale->items().size() || row >= m_ids.size())
            return nullptr;
        return &m_sale->items()[row];
    }

    // The sale's lines changed: one line added or dropped moves only that
    // row (the scroll position stays); the same lines repaint; anything else resets.
    void sync()
    {
        const QList<qint64> now = m_sale ? idsOf(m_sale->items()) : QList<qint64>();
        // Equal ids can still hide a new quantity or price, which the ids do not record, so the
        // rows are repainted. An empty list has no index to announce.
        if (now == m_ids) {
            if (!m_ids.isEmpty())
                emit dataChanged(index(0), index(int(m_ids.size()) - 1));
            return;
        }
        if (now.size() == m_ids.size() + 1) {
            const int at = firstDifference(m_ids, now);
            // One insertion is proved by the tails matching: from [7, 9] to [7, 8, 9] the first
            // difference is 1, and [9] follows it in both lists.
            if (now.mid(at + 1) == m_ids.mid(at)) {
                beginInsertRows(QModelIndex(), at, at);
                // m_ids has to change between the begin and end calls, or views would see a row
                // count that contradicts the signal.
                m_ids = now;
                endInsertRows();
                // The same change may have altered other lines' prices or quantities, so the
                // remaining cards are repainted too.
                if (!m_ids.isEmpty())
                    emit dataChanged(index(0), index(int(m_ids.size()) - 1));
                return;
            }
        }
        if (now.size() + 1 == m_ids.size()) {
            const int at = firstDifference(now, m_ids);
            // The mirror case: from [7, 8, 9] to [7, 9] the difference is at 1, and what follows
            // the dropped 8 equals the new tail.
            if (m_ids.mid(at + 1) == now.mid(at)) {
                beginRemoveRows(QModelIndex(), at, at);
                m_ids = now;
                endRemoveRows();
                if (!m_ids.isEmpty())
                    emit dataChanged(index(0), index(int(m_ids.size()) - 1));
                return;
            }
        }
        // Reached when lines are reordered, replaced, or added or dropped several at a time. A
        // reset also clears the view's current row.
        beginResetModel();
        m_ids = now;
        endResetModel();
    }

private:
    static QList<qint64> idsOf(const QList<CartItem> &items)
    {
        QList<qint64> ids;
        ids.reserve(items.size());
        for (const CartItem &line : items)
            ids.append(line.producto.id);
        return ids;
    }

    // Returns the size of `shorter` when `longer` merely continues it, which puts an insertion or
    // removal at the end.
    static int firstDifference(const QList<qint64> &shorter, const QList<qint64> &longer)
    {
        int i = 0;
        while (i < shorter.size() && shorter[i] == longer[i])
            ++i;
        return i;
    }

    // The QPointer turns null if the sale is destroyed first, and the model then acts as an empty
    // list once synced.
    QPointer<SaleModel> m_sale;
    // The product id of each row as the views know it. It changes only in sync() and the
    // constructor.
    QList<qint64> m_ids;
};

// Paints one card; the view answers the clicks on it.
class CartLineDelegate : public QStyledItemDelegate {
public:
    CartLineDelegate(CartLinesView *view, CartLinesModel *lines)
        : QStyledItemDelegate(view)
        , m_view(view)
        , m_lines(lines)
    {
    }

    // The cards take the view's width; this is only their least.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return { 280, rowHeight }; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const CartItem *line = m_lines->line(index.row());
        // A paint may arrive after the sale has dropped a line but before sync() has removed its
        // row.
        if (!line)
            return;
        const CardGeometry g = geometryOf(option.rect, *line, m_view->esAdmin(), option.font);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        using style_roles::Tone;
        painter->setPen(QPen(style_roles::color(Tone::CardBorder, option.palette)));
        painter->setBrush(option.palette.base());
        // The half-pixel inset centres the one-pixel border on whole pixels, so antialiasing does
        // not smear it.
        painter->drawRoundedRect(QRectF(g.card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

        QPainterPath clip;
        clip.addRoundedRect(QRectF(g.picture), 6, 6);
        // This inner save and restore limits the rounded clip to the picture. The text that
        // follows would otherwise be cut off by it.
        painter->save();
        painter->setClipPath(clip);
        painter->drawPixmap(g.picture, picture(line->producto));
        painter->restore();

        painter->setPen(option.palette.text().color());
        painter->setFont(titleFont(option.font));
        const QString title = cart_lines::lineTitle(line->producto);
        painter->drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(painter->font()).elidedText(title, Qt::ElideRight, g.title.width()));

        painter->setFont(option.font);
        painter->setPen(style_roles::color(Tone::Success, option.palette));
        painter->drawText(g.price, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(option.font).elidedText(pos_money::money(line->precio), Qt::ElideRight, g.price.width()));
        if (cart_lines::showsListPrice(*line)) {
            painter->setFont(listFont(option.font));
            painter->setPen(style_roles::color(Tone::Muted, option.palette));
            painter->drawText(g.listPrice, Qt::AlignLeft | Qt::AlignVCenter, pos_money::money(line->producto.precio));
        }
        if (!g.edit.isEmpty())
            material_icons::icon(QStringLiteral("edit"), style_roles::color(Tone::Info, option.palette), 18)
                .paint(painter, g.edit);

        const QColor buttonColor = style_roles::color(Tone::Muted, option.palette);
        // The circle is drawn 24 pixels wide inside the 28-pixel rectangle, so the clickable area
        // reaches slightly past its edge.
        for (const QRect &round : { g.minus, g.plus }) {
            painter->setPen(QPen(style_roles::color(Tone::CardBorder, option.palette)));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(QRectF(round).adjusted(2, 2, -2, -2));
        }
        material_icons::icon(QStringLiteral("remove"), buttonColor, 18).paint(painter, g.minus.adjusted(4, 4, -4, -4));
        material_icons::icon(QStringLiteral("add"), buttonColor, 18).paint(painter, g.plus.adjusted(4, 4, -4, -4));
        painter->setFont(boldFont(option.font));
        painter->setPen(option.palette.text().color());
        painter->drawText(g.cantidad, Qt::AlignCenter, QString::number(line->cantidad));
        // A total that is too wide loses its start rather than its end, so the last digits and the
        // cents stay readable.
        painter->drawText(g.total, Qt::AlignRight | Qt::AlignVCenter,
            QFontMetrics(painter->font()).elidedText(cart_lines::lineTotal(*line), Qt::ElideLeft, g.total.width()));
        material_icons::icon(QStringLiteral("delete"), style_roles::color(Tone::Danger, option.palette), 20)
            .paint(painter, g.remove.adjusted(3, 3, -3, -3));
        painter->restore();
    }

private:
    // Gives the picture to draw right now, without waiting. A kept copy comes first, then an image
    // the loader already has. Otherwise the placeholder is returned, and a load is started whose
    // end triggers a repaint.
    QPixmap picture(const Producto &producto) const
    {
        static const QPixmap placeholder = QPixmap::fromImage(
            ImageLoader::placeholder().scaled(48, 48, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        const QString name = producto.imagen.value_or(QString()).trimmed();
        if (name.isEmpty() || !m_view->m_images)
            return placeholder;
        const std::optional<QUrl> url = m_view->m_images->imagenesUrl(name);
        if (!url)
            return placeholder;
        const QString key = url->toString();
        if (const auto kept = m_scaled.constFind(key); kept != m_scaled.constEnd())
            return *kept;
        QImage image;
        // `image` is used only in the Ready case. A failed image keeps the placeholder and is not
        // requested again from here.
        switch (m_view->m_images->known(*url, &image)) {
        case ImageLoader::Known::Ready: {
            // Scaled once; a repaint draws the kept small copy.
            const QImage covering = image.scaled(48, 48, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            // Crops the middle square: a 200 × 100 image scales to 96 × 48, and the copy starts at
            // x = (96 - 48) / 2 = 24.
            QPixmap small
                = QPixmap::fromImage(covering.copy((covering.width() - 48) / 2, (covering.height() - 48) / 2, 48, 48));
            // Emptying the whole store is a simple bound on memory. The pictures still in view are
            // scaled again at their next paint.
            if (m_scaled.size() > 512)
                m_scaled.clear();
            m_scaled.insert(key, small);
            return small;
        }
        case ImageLoader::Known::Failed:
            return placeholder;
        case ImageLoader::Known::Nothing:
            break;
        }
        // Each repaint comes through here while a load is running. The set keeps one picture from
        // being requested again on each of them.
        if (!m_asked.contains(key)) {
            m_asked.insert(key);
            QPointer<QWidget> viewport = m_view->viewport();
            // The outcome is not read, because the repaint calls picture() again and finds the
            // result through known(). Dropping the key allows a new request if the loader still
            // has nothing.
            launchGuarded(m_view, m_view->m_images->load(*url), [this, key, viewport](Outcome<std::optional<QImage>>) {
                m_asked.remove(key);
                if (viewport)
                    viewport->update();
            });
        }
        return placeholder;
    }

    CartLinesView *m_view;
    CartLinesModel *m_lines;
    // Small copies by URL, mutable because painting is const. Products that share an image share
    // the entry.
    mutable QHash<QString, QPixmap> m_scaled;
    mutable QSet<QString> m_asked;
};

CartLinesView::CartLinesView(SaleModel *model, QWidget *parent)
    : QListView(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("cartLines"));
    m_lines = new CartLinesModel(model, this);
    setModel(m_lines);
    setItemDelegate(new CartLineDelegate(this, m_lines));
    // Lets the view measure one row and use that size for the others, which holds because the
    // delegate's sizeHint() is constant.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // A line just added comes into sight.
    connect(m_lines, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex &, int first, int) { scrollTo(m_lines->index(first)); });
    if (m_model)
        connect(m_model, &SaleModel::itemsChanged, this, [this] {
            // The rows must be up to date before updateGeometry(), since sizeHint() counts them.
            m_lines->sync();
            updateGeometry();
        });
}

CartLinesView::~CartLinesView() = default;

void CartLinesView::setEsAdmin(bool esAdmin)
{
    // The flag changes both the width left for the price and the presence of the edit icon, so the
    // cards have to be repainted.
    m_esAdmin = esAdmin;
    viewport()->update();
}

void CartLinesView::setPuedeDarDescuento(bool puede)
{
    // No repaint is needed: the flag is read when the price dialog opens and changes nothing on
    // the cards.
    m_puedeDarDescuento = puede;
}

void CartLinesView::setImages(std::shared_ptr<ImageLoader> images)
{
    m_images = std::move(images);
    viewport()->update();
}

QRect CartLinesView::partRect(int row, Part part) const
{
    const CartItem *line = m_lines->line(row);
    if (!line)
        return {};
    // visualRect() already accounts for scrolling, so the result is in viewport coordinates, the
    // same as mouse positions.
    const CardGeometry g = geometryOf(visualRect(m_lines->index(row)), *line, m_esAdmin, font());
    switch (part) {
    case Part::Minus:
        return g.minus;
    case Part::Cantidad:
        return g.cantidad;
    case Part::Plus:
        return g.plus;
    // The clickable part is the edit icon. The price text itself does not react.
    case Part::Precio:
        return g.edit;
    case Part::Remove:
        return g.remove;
    case Part::None:
        break;
    }
    return {};
}

// Outside the cards `rowOut` is left untouched. On a card but off its controls it is set, and the
// answer is still None.
CartLinesView::Part CartLinesView::partAt(const QPoint &pos, int *rowOut) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return Part::None;
    if (rowOut)
        *rowOut = index.row();
    for (const Part part : { Part::Minus, Part::Cantidad, Part::Plus, Part::Precio, Part::Remove }) {
        if (partRect(index.row(), part).contains(pos))
            return part;
    }
    return Part::None;
}

void CartLinesView::increment(int row)
{
    if (!m_model)
        return;
    // A value here means that the stock refused the step. The cart is unchanged and just the
    // message is shown.
    if (const std::optional<QString> refused = cart_lines::increment(*m_model, row))
        ToastService::show(this, *refused, { .error = true });
}

void CartLinesView::decrement(int row)
{
    if (m_model)
        cart_lines::decrement(*m_model, row);
}

void CartLinesView::remove(int row)
{
    if (m_model)
        m_model->remove(row);
}

void CartLinesView::editarCantidad(int row)
{
    if (!m_model || row < 0 || row >= m_model->items().size())
        return;
    // Copied, because the dialog stays open while the sale can change, and a reference into its
    // list could dangle.
    const CartItem line = m_model->items()[row];
    const qint64 id = line.producto.id;
    launchLatest(this, m_dialog, CantidadItemDialog::ask(this, line.producto, line.cantidad),
        [this, row, id](Outcome<std::optional<int>> outcome) {
            // An empty optional means the user cancelled. The row and id taken at opening go
            // along, so the answer is dropped if that row now holds another product.
            if (outcome.ok() && outcome.get() && m_model)
                cart_lines::aplicarCantidad(*m_model, row, id, *outcome.get());
        });
}

void CartLinesView::editarPrecio(int row)
{
    // Checked here as well as in the menu, because the menu runs its command a moment after it is
    // chosen.
    if (!m_esAdmin || !m_model || row < 0 || row >= m_model->items().size())
        return;
    const CartItem line = m_model->items()[row];
    const qint64 id = line.producto.id;
    PrecioItemDialog::Options options;
    options.editor = m_model->policy().screen == SalePolicy::Screen::Editor;
    // A discount permission matters only in the sale editor; elsewhere the dialog opens without
    // the percentage section.
    options.porcentaje = options.editor && m_puedeDarDescuento;
    launchLatest(this, m_dialog, PrecioItemDialog::ask(this, line.producto, line.precio, options),
        [this, row, id](Outcome<std::optional<double>> outcome) {
            if (outcome.ok() && outcome.get() && m_model)
                cart_lines::aplicarPrecio(*m_model, row, id, *outcome.get());
        });
}

QSize CartLinesView::sizeHint() const
{
    // An empty cart still asks for two rows, 212 pixels, and a cart of eight lines asks for five,
    // 530, and scrolls the rest.
    const int rows = std::clamp(m_lines->rowCount(), 2, 5);
    return { 360, rows * rowHeight + 2 * frameWidth() };
}

QSize CartLinesView::minimumSizeHint() const
{
    // One line at least: on a low window the list scrolls its lines and the
    // totals under it stay in sight.
    return { 280, rowHeight + 2 * frameWidth() };
}

void CartLinesView::mousePressEvent(QMouseEvent *event)
{
    QListView::mousePressEvent(event);
    // The press is only remembered. Acting on release lets the user slide off a button to cancel.
    if (event->button() == Qt::LeftButton)
        m_pressedPart = partAt(event->position().toPoint(), &m_pressedRow);
}

void CartLinesView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    int row = -1;
    const Part part = partAt(event->position().toPoint(), &row);
    // The row is compared too, so pressing plus on one card and releasing over plus on another
    // does nothing.
    const bool same = part == m_pressedPart && row == m_pressedRow;
    // Forgotten before the command runs, so a later release cannot match this press.
    m_pressedPart = Part::None;
    m_pressedRow = -1;
    if (!same)
        return;
    switch (part) {
    case Part::Minus:
        decrement(row);
        break;
    case Part::Plus:
        increment(row);
        break;
    case Part::Cantidad:
        editarCantidad(row);
        break;
    case Part::Precio:
        editarPrecio(row);
        break;
    case Part::Remove:
        remove(row);
        break;
    case Part::None:
        break;
    }
}

void CartLinesView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A quick second tap on + or − is one more step, not a double click.
    if (partAt(event->position().toPoint()) != Part::None) {
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

// Returns the open menu, or null when the row has no line. The menu deletes itself on closing, so
// a caller must not keep the pointer.
QMenu *CartLinesView::openLineMenu(int row, const QPoint &viewportPos, bool byKey)
{
    if (!m_model || row < 0 || row >= m_model->items().size())
        return nullptr;
    // Makes the clicked line current, so the keyboard commands act on the same card afterwards.
    setCurrentIndex(model()->index(row, 0));
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("cartLineMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<CartLinesView> self(this);
    // Once the menu has closed: a dialog opens over the point of sale, not
    // inside the menu's own key or click.
    const auto later = [self, row](void (CartLinesView::*command)(int)) {
        // The view can vanish before the action fires or before the timer does, so `self` is
        // tested at both moments.
        return [self, row, command] {
            if (!self)
                return;
            QTimer::singleShot(0, self.data(), [self, row, command] {
                if (self)
                    (self.data()->*command)(row);
            });
        };
    };
    const QColor ink = palette().color(QPalette::WindowText);
    menu->addAction(material_icons::icon(QStringLiteral("edit"), ink, 18), QStringLiteral("Editar cantidad"),
        later(&CartLinesView::editarCantidad));
    if (m_esAdmin) {
        menu->addAction(material_icons::icon(QStringLiteral("sell"), ink, 18), QStringLiteral("Editar precio"),
            later(&CartLinesView::editarPrecio));
    }
    menu->addSeparator();
    menu->addAction(
        material_icons::icon(QStringLiteral("delete"), style_roles::color(style_roles::Tone::Danger, palette()), 18),
        QStringLiteral("Eliminar"), later(&CartLinesView::remove));
    // popup() returns at once, unlike exec(), so the menu can be given back while it is open.
    menu->popup(viewport()->mapToGlobal(viewportPos));
    if (byKey)
        row_actions::readyFirstCommand(menu);
    return menu;
}

void CartLinesView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = nullptr;
    if (event->reason() == QContextMenuEvent::Keyboard) {
        menu = openCurrentLineMenu();
    } else {
        const QModelIndex index = indexAt(event->pos());
        // A click outside the cards passes -1, which opens no menu. The event is then ignored and
        // can reach the parent widget.
        menu = openLineMenu(index.isValid() ? index.row() : -1, event->pos(), false);
    }
    if (menu)
        event->accept();
    else
        event->ignore();
}

QMenu *CartLinesView::openCurrentLineMenu()
{
    // Without a current line the menu opens for the first one. In an empty cart row 0 is already
    // past the end, so the answer is null.
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    if (row >= model()->rowCount())
        return nullptr;
    const QRect card = visualRect(model()->index(row, 0));
    return openLineMenu(row, QPoint(card.left() + 8, card.center().y()), true);
}

void CartLinesView::keyPressEvent(QKeyEvent *event)
{
    if (row_actions::asksRowMenu(event)) {
        openCurrentLineMenu();
        return;
    }
    // Unlike the menu key, these keys need a current line and do not fall back to the first, so
    // Delete cannot remove a line nobody chose.
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    if (row >= 0) {
        switch (event->key()) {
        case Qt::Key_Plus:
            increment(row);
            return;
        case Qt::Key_Minus:
            decrement(row);
            return;
        case Qt::Key_Delete:
            remove(row);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Returning here keeps Enter from reaching QListView, which would handle it as an
            // activation.
            editarCantidad(row);
            return;
        default:
            break;
        }
    }
    QListView::keyPressEvent(event);
}

bool CartLinesView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        QString tip;
        switch (partAt(help->pos())) {
        case Part::Precio:
            tip = QStringLiteral("Editar precio");
            break;
        case Part::Cantidad:
            tip = QStringLiteral("Editar cantidad");
            break;
        case Part::Remove:
            tip = QStringLiteral("Eliminar");
            break;
        // Plus, minus and the rest of the card have no tip. The empty text then hides one still
        // showing from a neighbouring part.
        default:
            break;
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        // The event ends here. The base class would otherwise look for a tooltip in the model and
        // the delegate.
        return true;
    }
    return QListView::viewportEvent(event);
}

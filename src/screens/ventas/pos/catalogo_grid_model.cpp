// The catalogue grid's data: the products' photos as they arrive and the
// model that lays the filtered products out in rows of cards.
#include "screens/ventas/pos/catalogo_grid.h"

#include "core/guarded_launch.h"
#include "documents/pos_money.h"
#include "screens/ventas/pos/catalogo_state.h"
#include "screens/ventas/pos/sale_model.h"
#include "services/image_loader.h"
#include "ui/style_roles.h"
#include "ui/theme.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>

// ---- photos -----------------------------------------------------------------

CatalogoPhotos::CatalogoPhotos(std::shared_ptr<ImageLoader> images, QUrl origin, QObject *parent)
    : QObject(parent)
    , m_images(std::move(images))
    , m_origin(origin.adjusted(QUrl::StripTrailingSlash).toString())
{
}

// Gives no address without a loader, without a photo name or with a blank one, or without a server
// origin. Callers treat that as a product without a photo.
std::optional<QUrl> CatalogoPhotos::urlFor(const Producto &producto) const
{
    if (!m_images || !producto.imagen || producto.imagen->trimmed().isEmpty() || m_origin.isEmpty())
        return std::nullopt;
    return ImageLoader::imagenesUrl(m_origin, *producto.imagen);
}

void CatalogoPhotos::request(const Producto &producto)
{
    const std::optional<QUrl> url = urlFor(producto);
    if (!url)
        return;
    const QString key = url->toString();
    // A key in m_inFlight marks a load not yet answered, so many cards asking for one photo start
    // one load. An address the loader already knows something about is not asked for again here.
    if (m_inFlight.contains(key) || m_images->known(*url) != ImageLoader::Known::Nothing)
        return;
    m_inFlight.insert(key);
    ++m_started;
    const QString imagen = *producto.imagen;
    // The key and the photo's name are copied, because the product may be gone when the answer
    // comes. The outcome is not looked at: arrived is emitted for a failure too, and imageFor()
    // then still gives the placeholder.
    launchGuarded(this, m_images->load(*url), [this, key, imagen](Outcome<std::optional<QImage>>) {
        m_inFlight.remove(key);
        emit arrived(imagen);
    });
}

QImage CatalogoPhotos::imageFor(const Producto &producto) const
{
    // The loader is asked on each call and nothing is kept here; a photo that is absent, pending
    // or null falls through to the placeholder.
    if (const std::optional<QUrl> url = urlFor(producto)) {
        QImage image;
        if (m_images->known(*url, &image) == ImageLoader::Known::Ready && !image.isNull())
            return image;
    }
    static const QImage placeholder = ImageLoader::placeholder();
    return placeholder;
}

bool CatalogoPhotos::isLoaded(const Producto &producto) const
{
    const std::optional<QUrl> url = urlFor(producto);
    return url && m_images->known(*url) == ImageLoader::Known::Ready;
}

// ---- model ------------------------------------------------------------------

CatalogoGridModel::CatalogoGridModel(SaleModel *model, QObject *parent)
    : QAbstractTableModel(parent)
    , m_model(model)
{
}

void CatalogoGridModel::setProductos(QList<Producto> productos)
{
    beginResetModel();
    m_productos = std::move(productos);
    m_nombres.clear();
    m_codigos.clear();
    m_nombres.reserve(m_productos.size());
    m_codigos.reserve(m_productos.size());
    // The lower-cased names and codes share the index of m_productos, so typing compares ready
    // text. The three lists must be refilled together.
    for (const Producto &p : std::as_const(m_productos)) {
        m_nombres.append(p.nombre.toLower());
        m_codigos.append(p.codigoBarra.toLower());
    }
    // The old m_shown holds indexes into the previous list, so this pass cannot narrow from it and
    // goes through the new products.
    m_shown = passing(m_key, m_categoria, false);
    endResetModel();
}

void CatalogoGridModel::setFilter(const QString &search, std::optional<qint64> categoria)
{
    const QString key = pos_catalogo::searchKey(search);
    if (key == m_key && categoria == m_categoria)
        return;
    // A product that holds the longer search also holds the shorter one, so
    // typing one more letter only narrows what is shown.
    const bool narrowOnly = categoria == m_categoria && key.contains(m_key);
    // With narrowOnly this reads the old m_shown: from "ca" to "cam" it checks the shown cards
    // again, from "cam" back to "ca" the whole list.
    QList<int> shown = passing(key, categoria, narrowOnly);
    // Stored even when the cards turn out the same, since the next call compares its search with
    // this one to decide whether it narrows.
    m_key = key;
    m_categoria = categoria;
    // The same cards (a letter more of a name already shown): nothing to redraw.
    if (shown == m_shown)
        return;
    beginResetModel();
    m_shown = std::move(shown);
    endResetModel();
}

QList<int> CatalogoGridModel::passing(const QString &key, std::optional<qint64> categoria, bool narrowOnly) const
{
    QList<int> out;
    auto consider = [&](int i) {
        if (pos_catalogo::passes(m_nombres[i], m_codigos[i], m_productos[i].categoriaId, key, categoria))
            out.append(i);
    };
    // Both branches go upwards through the indexes, so the cards keep the order of m_productos.
    if (narrowOnly) {
        for (int i : m_shown)
            consider(i);
    } else {
        out.reserve(m_productos.size());
        for (int i = 0; i < m_productos.size(); ++i)
            consider(i);
    }
    return out;
}

void CatalogoGridModel::setColumns(int columns)
{
    // At least one column, because the row and position sums divide by m_columns.
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

std::optional<int> CatalogoGridModel::productAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return std::nullopt;
    // Cards run left to right, then down: with 4 columns, row 2 and column 1 give position 9. The
    // result is the index in m_productos, not the position on screen.
    const qsizetype position = qsizetype(index.row()) * m_columns + index.column();
    if (index.column() >= m_columns || position >= m_shown.size())
        return std::nullopt;
    return m_shown[position];
}

QModelIndex CatalogoGridModel::indexOfShown(int position) const
{
    if (position < 0 || position >= m_shown.size())
        return {};
    return index(position / m_columns, position % m_columns);
}

void CatalogoGridModel::photoArrived(const QString &imagen)
{
    // Goes on after a match, as several products may share one photo.
    for (int position = 0; position < m_shown.size(); ++position) {
        const Producto &p = m_productos[m_shown[position]];
        if (p.imagen && *p.imagen == imagen) {
            const QModelIndex cell = indexOfShown(position);
            emit dataChanged(cell, cell);
        }
    }
}

void CatalogoGridModel::pricesChanged()
{
    // An empty grid has no last cell to name in the signal.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, m_columns - 1));
}

int CatalogoGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Rounds up: 9 cards in 4 columns give 12 / 4 = 3 rows, and no cards give 3 / 4 = 0.
    return int((m_shown.size() + m_columns - 1) / m_columns);
}

int CatalogoGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant CatalogoGridModel::data(const QModelIndex &index, int role) const
{
    const std::optional<int> at = productAt(index);
    if (!at)
        return {};
    const Producto &p = m_productos[*at];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return p.nombre;
    case ProductIndexRole:
        return *at;
    case PriceTextRole:
        // The price is worked out at each read, so a change in the model shows once
        // pricesChanged() makes the view read again.
        return pos_money::money(m_model ? m_model->precioBaseProducto(p) : p.precio);
    case CategoryRole:
        return p.categorias ? p.categorias->nombre : QString();
    case BarcodeRole:
        return p.codigoBarra.trimmed();
    case StockTextRole:
        return pos_catalogo::stockLabel(p);
    case StockColorRole:
        return int(pos_catalogo::stockColor(p));
    default:
        return {};
    }
}

Qt::ItemFlags CatalogoGridModel::flags(const QModelIndex &index) const
{
    // The blank cells after the last card in the bottom row get no flags, so they cannot be used
    // like cards.
    return productAt(index) ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// ---- card -------------------------------------------------------------------

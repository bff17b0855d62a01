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
    if (m_inFlight.contains(key) || m_images->known(*url) != ImageLoader::Known::Nothing)
        return;
    m_inFlight.insert(key);
    ++m_started;
    const QString imagen = *producto.imagen;
    launchGuarded(this, m_images->load(*url), [this, key, imagen](Outcome<std::optional<QImage>>) {
        m_inFlight.remove(key);
        emit arrived(imagen);
    });
}

QImage CatalogoPhotos::imageFor(const Producto &producto) const
{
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
    for (const Producto &p : std::as_const(m_productos)) {
        m_nombres.append(p.nombre.toLower());
        m_codigos.append(p.codigoBarra.toLower());
    }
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
    QList<int> shown = passing(key, categoria, narrowOnly);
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
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, m_columns - 1));
}

int CatalogoGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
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
    return productAt(index) ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// ---- card -------------------------------------------------------------------

namespace {

QColor badgeColor(pos_catalogo::StockColor color)
{
    switch (color) {
    case pos_catalogo::StockColor::Green:
        return QColor(0x43, 0xA0, 0x47);
    case pos_catalogo::StockColor::Orange:
        return QColor(0xFB, 0x8C, 0x00);
    case pos_catalogo::StockColor::Red:
        break;
    }
    return QColor(0xE5, 0x39, 0x35);
}

QFont smallFont(const QFont &base)
{
    QFont f = base;
    f.setPointSizeF(std::max(6.0, base.pointSizeF() * 0.85));
    return f;
}

QFont gridBoldFont(const QFont &base)
{
    QFont f = base;
    f.setBold(true);
    return f;
}

constexpr qreal kRadius = 10;

// The photo scaled and cropped to cover `size`, its upper corners rounded
// as the card's, kept in the pixmap cache so that scrolling and typing
// repaint without scaling or clipping again.
QPixmap coverPixmap(const QImage &image, const QString &key, QSize size, qreal dpr)
{
    const QString cacheKey
        = QStringLiteral("pos-catalogo:%1:%2x%3@%4").arg(key).arg(size.width()).arg(size.height()).arg(dpr);
    QPixmap pixmap;
    if (QPixmapCache::find(cacheKey, &pixmap))
        return pixmap;
    if (image.isNull() || size.isEmpty())
        return {};
    const QSize device = size * dpr;
    const QImage scaled = image.scaled(device, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect crop((scaled.width() - device.width()) / 2, (scaled.height() - device.height()) / 2, device.width(),
        device.height());
    QImage out(device, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(
            QRectF(0.5, 0.5, device.width() - 1, device.height() + kRadius * dpr), kRadius * dpr, kRadius * dpr);
        p.setClipPath(clip);
        p.drawImage(QPoint(0, 0), scaled, crop);
    }
    pixmap = QPixmap::fromImage(out);
    pixmap.setDevicePixelRatio(dpr);
    QPixmapCache::insert(cacheKey, pixmap);
    return pixmap;
}

// The card's raised body with its soft shadow, 2 px taller than the card, in
// the theme's card colours.
QPixmap cardPixmap(QSize size, bool hovered, qreal dpr)
{
    using style_roles::Tone;
    const QColor face = style_roles::color(Tone::CardBackground);
    const QColor fill = hovered ? theme::mix(face, QApplication::palette().color(QPalette::Text), 0.05) : face;
    const QColor border = style_roles::color(Tone::CardBorder);
    const QString cacheKey = QStringLiteral("pos-catalogo-card:%1x%2:%3@%4:%5:%6")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(hovered)
                                 .arg(dpr)
                                 .arg(fill.name(), border.name());
    QPixmap pixmap;
    if (QPixmapCache::find(cacheKey, &pixmap))
        return pixmap;
    QImage out(QSize(size.width(), size.height() + 2) * dpr, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF body(0.5, 0.5, size.width() - 1, size.height() - 1);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 28));
        p.drawRoundedRect(body.translated(0, 2), kRadius, kRadius);
        p.setBrush(fill);
        p.setPen(border);
        p.drawRoundedRect(body, kRadius, kRadius);
    }
    pixmap = QPixmap::fromImage(out);
    QPixmapCache::insert(cacheKey, pixmap);
    return pixmap;
}

} // namespace

CatalogoCardDelegate::CatalogoCardDelegate(CatalogoGridModel *grid, CatalogoPhotos *photos, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_grid(grid)
    , m_photos(photos)
{
}

int CatalogoCardDelegate::textHeight(const QFont &font)
{
    const QFontMetrics bold(gridBoldFont(font));
    const QFontMetrics plain(font);
    const QFontMetrics small(gridBoldFont(smallFont(font)));
    return 8 + 2 * bold.height() + 2 + plain.height() + 10 + small.height() + 4 + 8;
}

const CatalogoCardDelegate::Fonts &CatalogoCardDelegate::fontsFor(const QFont &base) const
{
    if (!m_fonts || m_fonts->base != base) {
        const QFont bold = gridBoldFont(base), small = smallFont(base), badge = gridBoldFont(smallFont(base));
        m_fonts.emplace(Fonts { base, bold, small, badge, QFontMetrics(base), QFontMetrics(bold), QFontMetrics(small),
            QFontMetrics(badge) });
    }
    return *m_fonts;
}

const QStringList &CatalogoCardDelegate::nameLines(int productIndex, const QString &nombre, int width) const
{
    if (width != m_namesWidth) {
        m_names.clear();
        m_namesWidth = width;
    }
    auto it = m_names.find(productIndex);
    if (it != m_names.end() && it->first == nombre)
        return it->second;
    const Fonts &f = *m_fonts;
    QStringList lines;
    if (f.boldMetrics.horizontalAdvance(nombre) <= width) {
        lines << nombre;
    } else {
        QTextLayout layout(nombre, f.bold);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        first.setLineWidth(width);
        layout.endLayout();
        const int cut = std::max(1, first.textLength());
        lines << nombre.left(cut).trimmed();
        const QString rest = nombre.mid(cut).trimmed();
        if (!rest.isEmpty())
            lines << f.boldMetrics.elidedText(rest, Qt::ElideRight, width);
    }
    return m_names.insert(productIndex, { nombre, lines })->second;
}

void CatalogoCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const std::optional<int> at = m_grid->productAt(index);
    if (!at)
        return;
    const Producto &p = m_grid->productos()[*at];
    const QRect card = option.rect.adjusted(gap / 2, gap / 2, -gap / 2, -gap / 2);
    if (card.width() < 8 || card.height() < 8)
        return;
    const Fonts &f = fontsFor(option.font);

    painter->save();
    const qreal dpr = painter->device()->devicePixelRatioF();
    // Slightly raised: a soft shadow under a white card.
    painter->drawPixmap(card.topLeft(), cardPixmap(card.size(), option.state.testFlag(QStyle::State_MouseOver), dpr));
    painter->setRenderHint(QPainter::Antialiasing);

    const int textH = textHeight(f.base);
    const QRect photo(card.left(), card.top(), card.width(), std::max(24, card.height() - textH));

    // The photo covers its area, with the card's upper corners.
    const QString key = m_photos->isLoaded(p) ? m_photos->urlFor(p)->toString() : QStringLiteral("placeholder");
    const QPixmap pixmap = coverPixmap(m_photos->imageFor(p), key, photo.size(), dpr);
    if (!pixmap.isNull())
        painter->drawPixmap(photo.topLeft(), pixmap);

    const QString codigo = index.data(CatalogoGridModel::BarcodeRole).toString();
    if (!codigo.isEmpty()) {
        const int maxText = std::max(10, photo.width() - 12 - 8 - 12);
        const QString shown = f.smallMetrics.elidedText(codigo, Qt::ElideRight, maxText);
        const int w = f.smallMetrics.horizontalAdvance(shown) + 8;
        const int h = f.smallMetrics.height() + 4;
        const QRect badge(photo.right() - 6 - w + 1, photo.top() + 6, w, h);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(255, 255, 255, 235));
        painter->drawRoundedRect(badge, 4, 4);
        painter->setFont(f.small);
        painter->setPen(Qt::black);
        painter->drawText(badge, Qt::AlignCenter, shown);
    }

    const QRect text = QRect(card.left() + 8, photo.bottom() + 1 + 8, card.width() - 16, textH - 16);
    int y = text.top();
    painter->setFont(f.bold);
    painter->setPen(option.palette.color(QPalette::Text));
    for (const QString &line : nameLines(*at, p.nombre, text.width())) {
        painter->drawText(
            QRect(text.left(), y, text.width(), f.boldMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += f.boldMetrics.height();
    }
    y = text.top() + 2 * f.boldMetrics.height() + 2;

    painter->setFont(f.base);
    painter->setPen(style_roles::color(style_roles::Tone::Success));
    painter->drawText(QRect(text.left(), y, text.width(), f.baseMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        index.data(CatalogoGridModel::PriceTextRole).toString());
    y += f.baseMetrics.height() + 10;

    const QString stock = index.data(CatalogoGridModel::StockTextRole).toString();
    const int bw = std::max(f.badgeMetrics.horizontalAdvance(stock) + 12, f.badgeMetrics.height() + 4);
    const int bh = f.badgeMetrics.height() + 4;
    const QRect badge(text.right() - bw + 1, y, bw, bh);
    painter->setPen(Qt::NoPen);
    const QColor badgeFill
        = badgeColor(pos_catalogo::StockColor(index.data(CatalogoGridModel::StockColorRole).toInt()));
    painter->setBrush(badgeFill);
    painter->drawRoundedRect(badge, 6, 6);
    painter->setFont(f.badge);
    // White on the green and the red (bold text, 3:1 and more), black on the
    // orange, where white would not read.
    painter->setPen(theme::contrast(QColor(Qt::white), badgeFill) >= 3.0 ? QColor(Qt::white) : QColor(Qt::black));
    painter->drawText(badge, Qt::AlignCenter, stock);

    const QString categoria = index.data(CatalogoGridModel::CategoryRole).toString();
    painter->setFont(f.small);
    painter->setPen(style_roles::color(style_roles::Tone::Muted));
    const int catWidth = std::max(0, badge.left() - 6 - text.left());
    painter->drawText(QRect(text.left(), y, catWidth, bh), Qt::AlignLeft | Qt::AlignVCenter,
        f.smallMetrics.elidedText(categoria, Qt::ElideRight, catWidth));
    painter->restore();
}

// ---- view -------------------------------------------------------------------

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
    setFocusPolicy(Qt::NoFocus);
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
    connect(m_gridModel, &QAbstractItemModel::modelReset, this, [this] { requestVisiblePhotos(); });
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
    m_gridModel->setColumns(columns);
    updateCellSizes();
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

void CatalogoGrid::updateCellSizes()
{
    const int columns = m_gridModel->columns();
    const int width = std::max(columns * 40, viewport()->width());
    const int cellWidth = width / columns;
    const int cardWidth = cellWidth - CatalogoCardDelegate::gap;
    const int cardHeight = int(std::lround(cardWidth / 0.75));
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

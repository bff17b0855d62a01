// How one product card of the catalogue grid is painted: photo, name,
// price and stock badge.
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
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>

namespace {

// Red leaves the switch and shares the last return, so a value outside the enumeration is painted
// red as well.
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
    // The 6 pt floor keeps small base fonts legible: 10 pt becomes 8.5, while 7 pt would give 5.95
    // and is raised to 6.
    f.setPointSizeF(std::max(6.0, base.pointSizeF() * 0.85));
    return f;
}

QFont gridBoldFont(const QFont &base)
{
    QFont f = base;
    f.setBold(true);
    return f;
}

// In logical pixels: coverPixmap works in device pixels and multiplies it by the ratio, cardPixmap
// draws in logical ones and uses it as it is.
constexpr qreal kRadius = 10;

// The photo scaled and cropped to cover `size`, its upper corners rounded
// as the card's, kept in the pixmap cache so that scrolling and typing
// repaint without scaling or clipping again.
QPixmap coverPixmap(const QImage &image, const QString &key, QSize size, qreal dpr)
{
    // The image's content is not in the key, so a caller must pass another `key` for another
    // picture. Size and pixel ratio are, so a resized card or a different screen gets its own
    // pixmap.
    const QString cacheKey
        = QStringLiteral("pos-catalogo:%1:%2x%3@%4").arg(key).arg(size.width()).arg(size.height()).arg(dpr);
    QPixmap pixmap;
    if (QPixmapCache::find(cacheKey, &pixmap))
        return pixmap;
    // An empty result is not cached, so the next paint tries again.
    if (image.isNull() || size.isEmpty())
        return {};
    const QSize device = size * dpr;
    // Expanding fills both sides and leaves the excess to the crop: a 400x400 photo for a 200x150
    // area becomes 200x200, and the crop starts at y = 25.
    const QImage scaled = image.scaled(device, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect crop((scaled.width() - device.width()) / 2, (scaled.height() - device.height()) / 2, device.width(),
        device.height());
    QImage out(device, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        // The path runs one radius past the bottom edge, so its lower rounded corners fall outside
        // the image and the photo meets the text area with a straight edge.
        clip.addRoundedRect(
            QRectF(0.5, 0.5, device.width() - 1, device.height() + kRadius * dpr), kRadius * dpr, kRadius * dpr);
        p.setClipPath(clip);
        p.drawImage(QPoint(0, 0), scaled, crop);
    }
    pixmap = QPixmap::fromImage(out);
    // Without the ratio the pixmap would be drawn at its device size: 300x225 pixels at 1.5 must
    // cover 200x150.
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
    // The colours are part of the key, so a change of theme makes new pixmaps instead of reusing
    // bodies in the old colours.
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
    // Set before the painter opens, so that everything below is drawn in logical pixels.
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the one-pixel border on whole pixels and keeps it inside the
        // image.
        const QRectF body(0.5, 0.5, size.width() - 1, size.height() - 1);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 28));
        // Drawn before the body, which then covers all but the lower rim. For a card 100 high the
        // shadow ends at 101.5, inside the 102 of the image.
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

// Both pointers are kept without ownership and must outlive the delegate; CatalogoGrid creates the
// two objects and the delegate as its own children.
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
    // The sum mirrors the vertical steps in paint, and the two must change together. With line
    // heights of 16 (bold), 15 (plain) and 13 (small) it is 8 + 32 + 2 + 15 + 10 + 13 + 4 + 8 =
    // 92.
    return 8 + 2 * bold.height() + 2 + plain.height() + 10 + small.height() + 4 + 8;
}

// A different base font replaces the whole set, which ends any reference returned earlier.
// nameLines reads m_fonts directly, so this must have run before it.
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
    // Line breaks depend on the width, so a new one discards every stored name.
    if (width != m_namesWidth) {
        m_names.clear();
        m_namesWidth = width;
    }
    auto it = m_names.find(productIndex);
    // The name is compared too, since a new catalogue can put another product at the same
    // position.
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
        // Only the first line is laid out; its length tells where to split. At least one character
        // is taken, and trimming both parts drops the space at the break.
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
    // Cells after the last product in a short row have no product and stay unpainted.
    const std::optional<int> at = m_grid->productAt(index);
    if (!at)
        return;
    const Producto &p = m_grid->productos()[*at];
    // Half the gap comes off each side, so neighbouring cards stand 12 px apart: a cell 212 wide
    // holds a card of 200.
    const QRect card = option.rect.adjusted(gap / 2, gap / 2, -gap / 2, -gap / 2);
    if (card.width() < 8 || card.height() < 8)
        return;
    const Fonts &f = fontsFor(option.font);

    // The early returns come before this save, so each save meets its restore at the end.
    painter->save();
    const qreal dpr = painter->device()->devicePixelRatioF();
    // Slightly raised: a soft shadow under a white card.
    painter->drawPixmap(card.topLeft(), cardPixmap(card.size(), option.state.testFlag(QStyle::State_MouseOver), dpr));
    painter->setRenderHint(QPainter::Antialiasing);

    const int textH = textHeight(f.base);
    // The photo takes the height the text leaves: 267 - 92 = 175.
    const QRect photo(card.left(), card.top(), card.width(), std::max(24, card.height() - textH));

    // The photo covers its area, with the card's upper corners.
    const QString key = m_photos->isLoaded(p) ? m_photos->urlFor(p)->toString() : QStringLiteral("placeholder");
    // The placeholder has one key for all products; once a photo is loaded the key becomes its
    // address, so the cached placeholder no longer matches.
    const QPixmap pixmap = coverPixmap(m_photos->imageFor(p), key, photo.size(), dpr);
    if (!pixmap.isNull())
        painter->drawPixmap(photo.topLeft(), pixmap);

    const QString codigo = index.data(CatalogoGridModel::BarcodeRole).toString();
    if (!codigo.isEmpty()) {
        const int maxText = std::max(10, photo.width() - 12 - 8 - 12);
        const QString shown = f.smallMetrics.elidedText(codigo, Qt::ElideRight, maxText);
        const int w = f.smallMetrics.horizontalAdvance(shown) + 8;
        const int h = f.smallMetrics.height() + 4;
        // QRect::right() is the last pixel inside, hence the + 1, which leaves exactly 6 px free
        // beside the badge.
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
    // Counted from the top again as two lines, so the price stands at the same height under a
    // one-line name.
    y = text.top() + 2 * f.boldMetrics.height() + 2;

    painter->setFont(f.base);
    painter->setPen(style_roles::color(style_roles::Tone::Success));
    painter->drawText(QRect(text.left(), y, text.width(), f.baseMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        index.data(CatalogoGridModel::PriceTextRole).toString());
    y += f.baseMetrics.height() + 10;

    const QString stock = index.data(CatalogoGridModel::StockTextRole).toString();
    // Never narrower than it is high: with a height of 17, a text 4 px wide would give 16 and is
    // widened to 17.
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
    // The category gets what the badge leaves, less 6 px, so the badge is measured first. With 184
    // px of text width and a badge of 40, 138 remain.
    const int catWidth = std::max(0, badge.left() - 6 - text.left());
    painter->drawText(QRect(text.left(), y, catWidth, bh), Qt::AlignLeft | Qt::AlignVCenter,
        f.smallMetrics.elidedText(categoria, Qt::ElideRight, catWidth));

    // The card with the keyboard's focus: the focus frame's ring in its
    // colour, round this card (the frame itself rings only the grid).
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        // A stroke is centred on its path; moving it in by half its width keeps the ring within
        // the card.
        const qreal half = focus_frame::ringWidth / 2.0;
        // The brush still holds the badge's colour and would fill the whole card.
        painter->setBrush(Qt::NoBrush);
        painter->setPen(
            QPen(style_roles::focusColorOn(style_roles::color(style_roles::Tone::CardBackground), option.palette),
                focus_frame::ringWidth));
        painter->drawRoundedRect(QRectF(card).adjusted(half, half, -half, -half), kRadius, kRadius);
    }
    painter->restore();
}

// ---- view -------------------------------------------------------------------

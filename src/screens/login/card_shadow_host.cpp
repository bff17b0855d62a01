/*
 * Paints a blurred shadow under the card and repaints it when the card moves or changes size. An
 * event filter on the card marks the old and new areas for update; paintEvent then draws from
 * m_shadow, which is blurred again only when the size differs. For large cards the picture is
 * stretched from a small blurred one, and its even middle is filled rather than copied. The card
 * must be a direct child of this widget, as its geometry is used in this widget's coordinates.
 */
#include "screens/login/card_shadow_host.h"

#include "screens/login/login_look.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cstring>
#include <vector>

CardShadowHost::CardShadowHost(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("loginCardShadow"));
}

void CardShadowHost::setCard(QWidget *card)
{
    m_card = card;
    card->installEventFilter(this);
}

bool CardShadowHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_card && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        // The area painted last is updated too, or a moved card would leave its old shadow behind.
        // It is null until the first paint.
        if (!m_lastArea.isNull())
            update(m_lastArea);
        update(shadowArea());
    }
    return QWidget::eventFilter(watched, event);
}

void CardShadowHost::paintEvent(QPaintEvent *event)
{
    if (!m_card || !m_card->isVisible())
        return;
    const QRect area = shadowArea();
    m_lastArea = area;
    if (!event->rect().intersects(area))
        return;
    // Both sizes are the card's plus 48 each way, so a move alone reuses the picture.
    if (m_shadow.size() != area.size())
        m_shadow = blurredShadow(m_card->size());
    QPainter p(this);
    // The middle of the shadow is one shade: filled, not copied from the picture.
    const QRect plain = plainPart(m_card->size()).translated(area.topLeft());
    const QColor plainShade(0, 0, 0, plain.isEmpty() ? 0 : m_shadow.constScanLine(plainInset)[plainInset]);
    login_look::inBands(event->rect() & area, [&](const QRect &band) {
        const QRect middle = band & plain;
        // Only the border around the middle is copied, each part shifted back into the picture's
        // coordinates.
        for (const QRect &part : QRegion(band).subtracted(middle))
            p.drawImage(part.topLeft(), m_shadow, part.translated(-area.topLeft()));
        if (!middle.isEmpty())
            p.fillRect(middle, plainShade);
    });
}

QRect CardShadowHost::plainPart(const QSize &card)
{
    const QSize picture = card + QSize(2 * blurRadius, 2 * blurRadius);
    if (card.width() < composedFrom || card.height() < composedFrom)
        return QRect();
    // plainInset is 66, so a 400 by 300 card has a 448 by 348 picture with a middle of 316 by 216.
    return QRect(QPoint(plainInset, plainInset), picture - QSize(2 * plainInset, 2 * plainInset));
}

QRect CardShadowHost::shadowArea() const
{
    // The blur reaches 24 on each side and the whole is lowered by 6: a 400 by 300 card at (100,
    // 50) gives 448 by 348 at (76, 32).
    return m_card ? m_card->geometry().adjusted(-blurRadius, -blurRadius + offsetY, blurRadius, blurRadius + offsetY)
                  : QRect();
}

QImage CardShadowHost::blurredShadow(const QSize &card)
{
    const int side = composedFrom;
    if (card.width() < side || card.height() < side)
        return blurredRect(card);
    // A side of 85 gives a picture of 133, where 66 on either side leaves exactly one plain column
    // and row to repeat.
    const QImage small = blurredRect(QSize(side, side));
    const int mid = plainInset; // the plain column and row of `small`
    QImage image(card + QSize(2 * blurRadius, 2 * blurRadius), QImage::Format_Alpha8);
    const int w = image.width();
    const int h = image.height();
    const int edge = small.width() - mid - 1; // the columns (and rows) right of the plain one
    for (int y = 0; y < h; ++y) {
        // For a height of 348, rows 0 to 65 are taken as they are, rows 66 to 281 repeat row 66,
        // and rows 282 to 347 come from rows 67 to 132.
        const int sy = y < mid ? y : (y >= h - edge ? y - (h - small.height()) : mid);
        const uchar *from = small.constScanLine(sy);
        uchar *to = image.scanLine(y);
        std::memcpy(to, from, size_t(mid));
        std::memset(to + mid, from[mid], size_t(w - mid - edge));
        std::memcpy(to + w - edge, from + mid + 1, size_t(edge));
    }
    return image;
}

QImage CardShadowHost::blurredRect(const QSize &card)
{
    // The margin gives the blur room to spread: three passes of radius 8 reach 24 pixels.
    QImage image(card + QSize(2 * blurRadius, 2 * blurRadius), QImage::Format_Alpha8);
    image.fill(0);
    for (int y = 0; y < card.height(); ++y) {
        uchar *line = image.scanLine(y + blurRadius) + blurRadius;
        // A fully covered pixel gets an alpha of 140 out of 255, and corner pixels a share of it.
        for (int x = 0; x < card.width(); ++x)
            line[x] = uchar(qRound(140 * login_look::roundedCoverage(x, y, card, cornerRadius)));
    }
    const int w = image.width();
    const int h = image.height();
    const int r = blurRadius / 3;
    std::vector<int> line(size_t(std::max(w, h)));
    const auto pass = [&](uchar *first, int count, int stride) {
        // The line is copied first because the results overwrite the pixels that later sums still
        // need.
        for (int i = 0; i < count; ++i)
            line[size_t(i)] = first[i * stride];
        int sum = 0;
        // The first window is centred on pixel 0; positions outside the picture count as 0.
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < count) ? line[size_t(i)] : 0;
        for (int i = 0; i < count; ++i) {
            first[i * stride] = uchar(sum / (2 * r + 1));
            const int out = i - r;
            const int in = i + r + 1;
            // Slides the window by one pixel instead of summing all 17 again: after pixel 0, pixel
            // 9 enters and -8, being outside, takes nothing away.
            sum += (in < count ? line[size_t(in)] : 0) - (out >= 0 ? line[size_t(out)] : 0);
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y)
            pass(image.scanLine(y), w, 1);
        for (int x = 0; x < w; ++x)
            pass(image.bits() + x, h, int(image.bytesPerLine()));
    }
    return image;
}

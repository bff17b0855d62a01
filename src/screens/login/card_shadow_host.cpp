#include "screens/login/card_shadow_host.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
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
    if (m_shadow.size() != area.size())
        m_shadow = blurredShadow(m_card->size());
    QPainter(this).drawImage(area.topLeft(), m_shadow);
}

QRect CardShadowHost::shadowArea() const
{
    return m_card ? m_card->geometry().adjusted(-blurRadius, -blurRadius + offsetY, blurRadius, blurRadius + offsetY)
                  : QRect();
}

QImage CardShadowHost::blurredShadow(const QSize &card)
{
    QImage image(card + QSize(2 * blurRadius, 2 * blurRadius), QImage::Format_Alpha8);
    image.fill(0);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 140));
        p.drawRoundedRect(QRectF(QPointF(blurRadius, blurRadius), QSizeF(card)), 16, 16);
    }
    const int w = image.width();
    const int h = image.height();
    const int r = blurRadius / 3;
    std::vector<int> line(size_t(std::max(w, h)));
    const auto pass = [&](uchar *first, int count, int stride) {
        for (int i = 0; i < count; ++i)
            line[size_t(i)] = first[i * stride];
        int sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < count) ? line[size_t(i)] : 0;
        for (int i = 0; i < count; ++i) {
            first[i * stride] = uchar(sum / (2 * r + 1));
            const int out = i - r;
            const int in = i + r + 1;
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

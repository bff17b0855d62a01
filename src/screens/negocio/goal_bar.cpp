/*
 * Paints a rounded track and, over it, a second rounded bar whose width follows the fraction fixed
 * at construction.
 */
#include "screens/negocio/goal_bar.h"

#include <QPainter>

#include <algorithm>

// The fraction is clamped to 0..1, so 1.4 fills the bar exactly and a negative value leaves it
// empty.
GoalBar::GoalBar(double fraction, style_roles::Tone tone, int height, QWidget *parent)
    : QWidget(parent)
    , m_fraction(std::clamp(fraction, 0.0, 1.0))
    , m_tone(tone)
{
    setObjectName(QStringLiteral("goalBar"));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize GoalBar::sizeHint() const
{
    return { 120, height() };
}

void GoalBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const QRectF track(rect());
    const qreal radius = track.height() / 2;
    painter.setBrush(style_roles::color(style_roles::Tone::CardBorder, palette()));
    painter.drawRoundedRect(track, radius, radius);
    // Must come before the minimum width below, which would otherwise draw a dot for zero
    // progress.
    if (m_fraction <= 0)
        return;
    QRectF filled = track;
    // Never narrower than the bar is high, so the round ends keep their shape: 2% of a 100 by 6
    // track gives 6, not 2.
    filled.setWidth(std::max(track.height(), track.width() * m_fraction));
    painter.setBrush(style_roles::color(m_tone, palette()));
    painter.drawRoundedRect(filled, radius, radius);
}

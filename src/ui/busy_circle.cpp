/*
 * Draws three quarters of a circle that a 16 ms timer turns by 6 degrees a tick, about one turn a
 * second, between setRunning(true) and setRunning(false).
 */
#include "ui/busy_circle.h"

#include <QPainter>

BusyCircle::BusyCircle(QWidget *parent, const QColor &color, int size)
    : QWidget(parent)
    , m_color(color)
{
    setObjectName(QStringLiteral("busyCircle"));
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void BusyCircle::setRunning(bool running)
{
    setVisible(running);
    if (running)
        m_timer.start();
    else
        m_timer.stop();
}

void BusyCircle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, 2.5);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Qt counts arc angles counter-clockwise in sixteenths of a degree; the minus turns the ring
    // clockwise, so 90 degrees becomes -1440.
    p.drawArc(r, -m_angle * 16, 270 * 16);
}

/*
 * Offers the waiting mark in two forms: a progress bar without an end, alone or centred on a page,
 * and a turning ring. BusyRing's timer advances the phase by 6 degrees every 16 ms, about one turn
 * a second, and its paintEvent hands that phase to paintRing(), which keeps no state of its own
 * and so can serve other painters too.
 */
#include "ui/busy_indicator.h"

#include <QApplication>
#include <QPainter>
#include <QPen>
#include <QVBoxLayout>

#include <algorithm>

BusyIndicator::BusyIndicator(const QString &name, int width, QWidget *parent)
    : QProgressBar(parent)
{
    setObjectName(name);
    // An empty range makes QProgressBar show a wait without a percentage.
    setRange(0, 0);
    setTextVisible(false);
    setMaximumWidth(width);
}

BusyRing::BusyRing(const QString &name, const QColor &color, QWidget *parent, int size)
    : QWidget(parent)
    , m_color(color)
{
    setObjectName(name);
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + 6) % 360;
        update();
    });
}

void BusyRing::setRunning(bool running)
{
    setVisible(running);
    if (running)
        m_timer.start();
    else
        m_timer.stop();
}

void BusyRing::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void BusyRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    busy_indicator::paintRing(painter, rect(), m_phase, m_color);
}

namespace busy_indicator {

QWidget *page(const QString &name, int width, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(new BusyIndicator(name, width, page), 0, Qt::AlignCenter);
    layout->addStretch();
    return page;
}

void paintRing(QPainter &painter, const QRect &rect, int phase, const QColor &color)
{
    const int side = std::min(rect.width(), rect.height());
    // A side of 22 gives a thickness of 2 and a ring 18 across, which leaves room for the pen's
    // width.
    const int thickness = std::max(2, side / 10);
    const QRect ring(rect.center().x() - side / 2 + thickness, rect.center().y() - side / 2 + thickness,
        side - 2 * thickness, side - 2 * thickness);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Looked up at each painting, so a ring without a colour follows the palette.
    const QColor ink = color.isValid() ? color : QApplication::palette().color(QPalette::Highlight);
    painter.setPen(QPen(ink, thickness, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, -phase * 16, 270 * 16);
    painter.restore();
}

} // namespace busy_indicator

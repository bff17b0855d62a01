#include "ui/animated_gradient_title.h"

#include "ui/outline_coverage.h"
#include "ui/theme.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>

AnimatedGradientTitle::AnimatedGradientTitle(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_font(theme::appFont(20, QFont::Bold))
{
    setObjectName(QStringLiteral("animatedGradientTitle"));
    setAttribute(Qt::WA_TranslucentBackground);
    // A turn takes 18 s, forth and back: the title moves one visible step
    // (3°) every 75 ms. A timer at that pace keeps an idle window at about a
    // dozen wake-ups a second; an animation would tick at the screen's rate.
    m_timer.setInterval(int(turnMs * minVisibleStep / 2));
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const qint64 at = (m_elapsedMs + m_clock.elapsed()) % turnMs;
        const qreal value = at < turnMs / 2 ? qreal(at) / (turnMs / 2) : qreal(turnMs - at) / (turnMs / 2);
        if (std::abs(value - m_value) < minVisibleStep / 2)
            return;
        m_value = value;
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

QSize AnimatedGradientTitle::sizeHint() const
{
    const QFontMetrics fm(m_font);
    return QSize(fm.horizontalAdvance(m_text) + 8, fm.height());
}

void AnimatedGradientTitle::paintEvent(QPaintEvent *)
{
    // The letters' pictures only change with the size: their shape (white,
    // with its antialiased edges) and the faint light edge around them. A
    // frame fills the shape with the turned gradient and lays it over the
    // edge: a few dozen rows of pixels, where filling the letters' outline
    // itself with the gradient made the toolkit share each frame's spans out
    // to its thread pool, waking every thread a dozen times a second. The
    // text's measures are taken with them, not at every frame.
    const qreal dpr = devicePixelRatioF();
    if (m_pathHeight != height() || m_shape.devicePixelRatio() != dpr) {
        const QFontMetricsF fm(m_font);
        m_box = QRectF(0, (height() - fm.height()) / 2.0, fm.horizontalAdvance(m_text), fm.height());
        m_area = m_box.toAlignedRect().adjusted(-2, -2, 2, 2);
        m_path = QPainterPath();
        m_path.addText(m_box.left(), m_box.top() + fm.ascent(), m_font, m_text);
        QPainterPathStroker edge;
        edge.setWidth(2.0);
        m_shape = outlineCoverage(m_path, m_area, dpr, 255);
        // The gradient's ends are the default bar colour itself: a faint light
        // edge keeps every letter apart from the bar (and from the dark login card).
        m_edge = outlineCoverage(edge.createStroke(m_path), m_area, dpr, 90);
        m_frame = QImage(m_shape.size(), QImage::Format_ARGB32_Premultiplied);
        m_frame.setDevicePixelRatio(dpr);
        m_pathHeight = height();
    }

    QLinearGradient gradient(m_box.left(), 0, m_box.right(), 0);
    gradient.setSpread(QGradient::PadSpread);
    const QRgb colors[] = { 0xFF4B0082, 0xFF9400D3, 0xFFA66BFF, 0xFF6BCBFF, 0xFFA66BFF, 0xFF9400D3, 0xFF4B0082 };
    for (int i = 0; i < 7; ++i)
        gradient.setColorAt(i / 6.0, QColor::fromRgba(colors[i]));
    QBrush brush(gradient);
    QTransform turn;
    turn.translate(m_box.center().x(), m_box.center().y());
    turn.rotateRadians(m_value * 2 * 3.1416);
    turn.translate(-m_box.center().x(), -m_box.center().y());
    brush.setTransform(turn);
    {
        QPainter f(&m_frame);
        f.setCompositionMode(QPainter::CompositionMode_Source);
        f.drawImage(0, 0, m_shape);
        f.setCompositionMode(QPainter::CompositionMode_SourceIn);
        f.translate(-m_area.topLeft());
        f.fillRect(m_area, brush);
    }
    QPainter p(this);
    p.drawImage(m_area.topLeft(), m_edge);
    p.drawImage(m_area.topLeft(), m_frame);
}

void AnimatedGradientTitle::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        if (m_watchedWindow && m_watchedWindow != this)
            m_watchedWindow->installEventFilter(this);
    }
    updateRunning();
}

void AnimatedGradientTitle::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateRunning();
}

void AnimatedGradientTitle::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        updateRunning();
}

bool AnimatedGradientTitle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange)
        updateRunning();
    return QWidget::eventFilter(watched, event);
}

void AnimatedGradientTitle::updateRunning()
{
    const bool onScreen = isVisible() && !(window()->windowState() & Qt::WindowMinimized);
    if (onScreen && !m_timer.isActive()) {
        m_clock.start();
        m_timer.start();
    } else if (!onScreen && m_timer.isActive()) {
        // Paused where it is: shown again, it goes on from there.
        m_elapsedMs += m_clock.elapsed();
        m_timer.stop();
    }
}

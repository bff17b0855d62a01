/*
 * Shows a strip of pages through one fractional position, with whole numbers standing for pages.
 * The slide animation, a drag and an immediate jump all move the strip through setPosition(),
 * which has place() lay the pages out again. A released drag and the arrow keys both end in
 * setCurrentIndex(), which sets the current index as the slide begins, so the index can be ahead
 * of the position.
 */
#include "ui/swipe_pager.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

SwipePager::SwipePager(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    // Drives the "position" property by name, so each step of a slide calls setPosition().
    m_slide = new QPropertyAnimation(this, "position", this);
    m_slide->setDuration(int(m_options.duration.count()));
    m_slide->setEasingCurve(m_options.easing);
    if (m_options.arrowKeys)
        setFocusPolicy(Qt::StrongFocus);
    if (m_options.handCursor)
        setCursor(Qt::OpenHandCursor);
}

void SwipePager::addPage(QWidget *page)
{
    page->setParent(this);
    if (m_options.pagesTakeNoClicks)
        page->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pages.append(page);
    place();
}

void SwipePager::setCurrentIndex(int index, std::optional<std::chrono::milliseconds> duration)
{
    if (m_pages.isEmpty())
        return;
    // The empty case has returned above, so the upper bound is never below zero. The arrow keys
    // rely on this clamp when they ask for a page past either end.
    index = std::clamp(index, 0, count() - 1);
    const int ms = int(duration.value_or(m_options.duration).count());
    // A slide still running would overwrite the position set below.
    m_slide->stop();
    if (ms <= 0 || !isVisible()) {
        setPosition(index);
    } else {
        m_slide->setDuration(ms);
        // Starting from where the strip stands lets a slide begin halfway through another, or
        // after a drag, without a jump.
        m_slide->setStartValue(m_position);
        m_slide->setEndValue(qreal(index));
        m_slide->start();
    }
    if (index != m_index) {
        m_index = index;
        emit currentChanged(index);
    }
}

void SwipePager::setPosition(qreal position)
{
    m_position = position;
    place();
}

QSize SwipePager::sizeHint() const
{
    return m_options.sizeOfFirstPage && !m_pages.isEmpty() ? m_pages.first()->sizeHint() : QWidget::sizeHint();
}

QSize SwipePager::minimumSizeHint() const
{
    return m_options.sizeOfFirstPage && !m_pages.isEmpty() ? m_pages.first()->minimumSizeHint()
                                                           : QWidget::minimumSizeHint();
}

void SwipePager::place()
{
    const int w = width();
    for (int i = 0; i < m_pages.size(); ++i) {
        // At width 400 and position 1.5, page 1 lies at -200 and page 2 at 200; page 0, 1.5 pages
        // away, is hidden.
        const int x = int(std::lround((i - m_position) * w));
        m_pages[i]->setGeometry(x, 0, w, height());
        // Only what is in sight is drawn; pages out of it take no focus and no clicks.
        m_pages[i]->setVisible(std::abs(i - m_position) < 1.0);
    }
}

void SwipePager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void SwipePager::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_slide->stop();
    // Also marks a drag as under way: moves and releases without it go to the base class.
    m_pressAt = event->position();
    m_pressPosition = m_position;
    m_pressTime = qint64(event->timestamp());
    if (m_options.handCursor)
        setCursor(Qt::ClosedHandCursor);
}

void SwipePager::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressAt || width() <= 0)
        return QWidget::mouseMoveEvent(event);
    const qreal dx = event->position().x() - m_pressAt->x();
    // Reckoned from the press, not the last move: at width 400, 100 px leftwards from position 1
    // gives 1.25.
    qreal position = m_pressPosition - dx / width();
    const qreal last = std::max(0, count() - 1);
    if (!m_options.resistAtEnds)
        position = std::clamp(position, 0.0, last);
    else if (position < 0)
        position /= 3;
    else if (position > last)
        position = last + (position - last) / 3;
    setPosition(position);
}

void SwipePager::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressAt || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    if (m_options.handCursor)
        setCursor(Qt::OpenHandCursor);
    const qreal dx = event->position().x() - m_pressAt->x();
    // At least 1 ms, as the flick test divides by it.
    const qint64 ms = std::max<qint64>(1, qint64(event->timestamp()) - m_pressTime);
    m_pressAt.reset();
    const bool far = std::abs(dx) >= width() * m_options.turnAt
        || (m_options.flick && std::abs(dx) >= 40 && std::abs(dx) / ms > 0.6);
    const int from = m_index;
    // One drag turns one page at most; at either end the clamp gives the same page, so the strip
    // slides back.
    const int to = far ? std::clamp(dx < 0 ? from + 1 : from - 1, 0, std::max(0, count() - 1)) : from;
    // Back to the page it stands for, or on to the next: a slide either way.
    setCurrentIndex(to);
    if (to != from)
        emit swiped(to);
}

void SwipePager::keyPressEvent(QKeyEvent *event)
{
    if (m_options.arrowKeys && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_Right)
            return setCurrentIndex(m_index + 1);
        if (event->key() == Qt::Key_Left)
            return setCurrentIndex(m_index - 1);
    }
    QWidget::keyPressEvent(event);
}

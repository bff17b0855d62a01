/*
 * Lays its pages out in a row and shows the part of it chosen by a fractional offset. Drags write
 * that offset directly, while keys, releases and callers go through setCurrentIndex, which
 * animates it; both paths end in place(), which moves the pages.
 */
#include "screens/registro/slide_pager.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

SlidePager::SlidePager(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Finds the property by its name, so "offset" must match the Q_PROPERTY; each tick calls
    // setOffset.
    m_slide = new QPropertyAnimation(this, "offset", this);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
}

void SlidePager::addPage(QWidget *page)
{
    page->setParent(this);
    m_pages.append(page);
    place();
    page->show();
}

void SlidePager::setCurrentIndex(int index, std::chrono::milliseconds duration)
{
    if (m_pages.isEmpty())
        return;
    index = std::clamp(index, 0, int(m_pages.size()) - 1);
    m_slide->stop();
    if (duration.count() <= 0 || !isVisible()) {
        setOffset(index);
    } else {
        m_slide->setDuration(int(duration.count()));
        // Starts from where the pages are now, so an interrupted slide or a released drag goes on
        // without a jump.
        m_slide->setStartValue(m_offset);
        m_slide->setEndValue(qreal(index));
        m_slide->start();
    }
    // The signal goes out as the slide starts, and not when a short drag falls back to the same
    // page.
    if (index != m_index) {
        m_index = index;
        emit currentChanged(index);
    }
}

void SlidePager::setOffset(qreal offset)
{
    m_offset = offset;
    place();
}

void SlidePager::place()
{
    const int w = width();
    for (int i = 0; i < m_pages.size(); ++i) {
        // With a width of 400 and an offset of 1.5, page 1 sits at -200, page 2 at 200, and page 0
        // at -600 is hidden.
        const int x = int(std::lround((i - m_offset) * w));
        m_pages[i]->setGeometry(x, 0, w, height());
        // Pages out of view take no focus and no clicks.
        m_pages[i]->setVisible(x > -w && x < w);
    }
}

void SlidePager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void SlidePager::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_slide->stop();
    m_dragging = true;
    m_dragStartX = int(event->position().x());
    m_dragStartOffset = m_offset;
}

void SlidePager::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || width() <= 0)
        return QWidget::mouseMoveEvent(event);
    // Dragging 100 pixels left in a width of 400 gives -0.25, which raises the offset by 0.25.
    const qreal moved = (event->position().x() - m_dragStartX) / width();
    setOffset(std::clamp(m_dragStartOffset - moved, 0.0, qreal(m_pages.size() - 1)));
}

void SlidePager::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    // A fifth of the width is enough to turn the page.
    const qreal moved = m_offset - m_index;
    int target = m_index;
    if (moved > 0.2)
        target = m_index + 1;
    else if (moved < -0.2)
        target = m_index - 1;
    // A target beyond either end is clamped there.
    setCurrentIndex(target);
}

void SlidePager::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Right)
        return setCurrentIndex(m_index + 1);
    if (event->key() == Qt::Key_Left)
        return setCurrentIndex(m_index - 1);
    QWidget::keyPressEvent(event);
}

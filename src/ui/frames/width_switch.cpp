/*
 * Filters a widget's resize and show events, turns its width into a band index and signals only
 * when that index changes. The constructor sets the first band without a signal, so a screen reads
 * band() for its starting layout.
 */
#include "ui/frames/width_switch.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

WidthSwitch::WidthSwitch(QWidget *widget, QList<int> thresholds)
    : QObject(widget)
    , m_widget(widget)
    , m_thresholds(std::move(thresholds))
{
    // upper_bound in bandFor needs ascending order.
    std::sort(m_thresholds.begin(), m_thresholds.end());
    m_band = bandFor(widget->width());
    widget->installEventFilter(this);
}

int WidthSwitch::bandFor(int width) const
{
    // With {600, 960}, 599 gives 0, 600 gives 1 and 960 gives 2.
    return int(std::upper_bound(m_thresholds.begin(), m_thresholds.end(), width) - m_thresholds.begin());
}

bool WidthSwitch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        update(m_widget->width());
    return QObject::eventFilter(watched, event);
}

void WidthSwitch::update(int width)
{
    const int band = bandFor(width);
    if (band == m_band)
        return;
    // Taken before m_band changes, since isWide reads it.
    const bool wasWide = isWide();
    m_band = band;
    emit bandChanged(band);
    if (wasWide != isWide())
        emit wideChanged(isWide());
}

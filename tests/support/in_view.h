// Whether a control stands where the user sees it: inside the viewport of
// every scroll area around it, clear of the app bars of its window and inside
// the window. For the tests of what a refused save brings into view.
#pragma once

#include "ui/frames/app_bar.h"

#include <QRect>
#include <QScrollArea>
#include <QString>
#include <QWidget>

namespace in_view {

// Why `w` is out of view; empty when it is in view.
inline QString whyNot(const QWidget *w)
{
    if (!w)
        return QStringLiteral("missing");
    if (!w->isVisible())
        return QStringLiteral("hidden");
    const QWidget *window = w->window();
    const QRect own(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        const auto *area = qobject_cast<const QScrollArea *>(p);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(w))
            continue;
        const QRect inViewport(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
        if (!area->viewport()->rect().contains(inViewport))
            return QStringLiteral("outside a scroll area's viewport");
    }
    for (const AppBar *bar : window->findChildren<AppBar *>()) {
        if (bar->isVisible() && !bar->isAncestorOf(w)
            && QRect(bar->mapTo(window, QPoint(0, 0)), bar->size()).intersects(own))
            return QStringLiteral("under the app bar");
    }
    if (!window->rect().contains(own))
        return QStringLiteral("outside the window");
    return QString();
}

inline bool inSight(const QWidget *w)
{
    return whyNot(w).isEmpty();
}

// Scrolls every scroll area around `w` to it, as Tab does on its way there.
inline void scrollTo(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(w))
            area->ensureWidgetVisible(w);
    }
}

} // namespace in_view

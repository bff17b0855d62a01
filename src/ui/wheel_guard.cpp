#include "ui/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {

// The drop-down or number box a widget belongs to (the line edit inside a
// spin box or an editable combo box counts as the box).
QWidget *boxOf(QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    for (int depth = 0; widget && depth < 2; ++depth, widget = widget->parentWidget()) {
        if (qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSpinBox *>(widget))
            return widget;
    }
    return nullptr;
}

// Hands the wheel to the nearest scrolling panel around `box`, if any.
void scrollAround(QWidget *box, QWheelEvent *event)
{
    for (QWidget *up = box->parentWidget(); up; up = up->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(up);
        if (!area)
            continue;
        const bool sideways = std::abs(event->angleDelta().x()) > std::abs(event->angleDelta().y());
        QScrollBar *bar = sideways ? area->horizontalScrollBar() : area->verticalScrollBar();
        if (!bar || bar->maximum() == bar->minimum())
            continue;
        QWheelEvent copy(bar->mapFromGlobal(event->globalPosition()), event->globalPosition(), event->pixelDelta(),
            event->angleDelta(), event->buttons(), event->modifiers(), event->phase(), event->inverted());
        QCoreApplication::sendEvent(bar, &copy);
        return;
    }
}

class WheelGuard : public QObject {
public:
    explicit WheelGuard(QObject *parent)
        : QObject(parent)
    {
        setObjectName(QStringLiteral("wheelGuard"));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // The wheel must not hand such a box the focus on its way.
            if (auto *box = qobject_cast<QWidget *>(watched);
                box && boxOf(box) == box && box->focusPolicy() == Qt::WheelFocus)
                box->setFocusPolicy(Qt::StrongFocus);
            break;
        case QEvent::Wheel:
            if (QWidget *box = boxOf(watched); box && !box->hasFocus()) {
                // Not the box's: the panel holding it scrolls instead.
                scrollAround(box, static_cast<QWheelEvent *>(event));
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

QPointer<QObject> &installed()
{
    static QPointer<QObject> guard;
    return guard;
}

} // namespace

namespace wheel_guard {

void install(QApplication *app)
{
    if (!app || installed())
        return;
    auto *guard = new WheelGuard(app);
    app->installEventFilter(guard);
    installed() = guard;
    // The boxes already polished.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (boxOf(widget) == widget && widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
    }
}

bool isInstalled()
{
    return bool(installed());
}

} // namespace wheel_guard

#include "ui/refusal_focus.h"

#include "ui/field_error_line.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

// Room kept between what is revealed and the viewport's edge, so that the
// focus ring drawn around the control is not cut either.
constexpr int margin = 8;

// How far to move a view of `length` now starting at `start` so that the
// span [from, to) lies inside it; a span longer than the view shows its start.
int shiftFor(int start, int length, int from, int to)
{
    from -= margin;
    to += margin;
    if (to - from > length || from < start)
        return from - start;
    if (to > start + length)
        return to - (start + length);
    return 0;
}

void revealNow(QWidget *control, const QWidget *message)
{
    for (QWidget *w = control->parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        QWidget *inner = area ? area->widget() : nullptr;
        if (!inner || !inner->isAncestorOf(control))
            continue;
        QRect band(control->mapTo(inner, QPoint(0, 0)), control->size());
        if (message && (message == inner || inner->isAncestorOf(message)))
            band |= QRect(message->mapTo(inner, QPoint(0, 0)), message->size());
        // The part of the inner widget the viewport shows now.
        const QSize view = area->viewport()->size();
        const QPoint shown = -inner->pos();
        const int down = shiftFor(shown.y(), view.height(), band.top(), band.bottom() + 1);
        const int across = shiftFor(shown.x(), view.width(), band.left(), band.right() + 1);
        if (down != 0)
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + down);
        if (across != 0)
            area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->value() + across);
    }
}

} // namespace

namespace refusal_focus {

void reveal(QWidget *control, const QWidget *message)
{
    if (!control)
        return;
    revealNow(control, message);
    // A page shown or a row shown just now is laid out later: told again
    // then, unless the user went on to another control.
    QTimer::singleShot(0, control, [control, message = QPointer<const QWidget>(message)] {
        const QWidget *focus = control->window()->focusWidget();
        if (focus == control || control->isAncestorOf(focus))
            revealNow(control, message);
    });
}

namespace {
    quint64 moveCount = 0;
} // namespace

void focus(QWidget *control, const QWidget *message)
{
    if (!control)
        return;
    ++moveCount;
    control->setFocus(Qt::OtherFocusReason);
    reveal(control, message);
}

quint64 moves()
{
    return moveCount;
}

bool tells(const QWidget *message)
{
    if (const auto *line = qobject_cast<const FieldErrorLine *>(message))
        return line->hasMessage();
    const auto *label = qobject_cast<const QLabel *>(message);
    return label && !label->isHidden() && !label->text().isEmpty();
}

bool focusFirst(std::initializer_list<Field> fields)
{
    for (const Field &field : fields) {
        if (!field.control || !tells(field.message) || !field.control->isEnabled())
            continue;
        focus(field.control, field.message);
        return true;
    }
    return false;
}

} // namespace refusal_focus

// Where the keyboard goes after a refused save, for every form of the
// program: the first field with a message, and that field with its message
// brought inside every scroll area around it, so that what the user must
// mend is in sight and ready to type into. A FormView does it itself; a form
// built of its own fields and message lines names them here in its order.
#pragma once

#include <QtGlobal>

#include <initializer_list>

class QWidget;

namespace refusal_focus {

// Scrolls each scroll area around `control`, the innermost first, until the
// control and `message` (its message line, when given) stand inside the
// area's viewport; a pair taller than the viewport shows its top. Once more
// after the layouts pending now have run, while the control keeps the focus.
void reveal(QWidget *control, const QWidget *message = nullptr);

// Gives `control` the keyboard and reveals it with its message.
void focus(QWidget *control, const QWidget *message = nullptr);
// Counts the calls of focus(): a form tells by it whether the checks of a
// press put the keyboard somewhere (also on the control that had it).
quint64 moves();

// A field of a form drawn by its screen: the control the keyboard goes to
// and the line under it that tells its message (a FieldErrorLine, or any
// label hidden while it has no text).
struct Field {
    QWidget *control;
    const QWidget *message;
};

// Whether `message` tells something now: a FieldErrorLine with a message,
// or another label that is shown with a text.
bool tells(const QWidget *message);

// The first of `fields`, in the form's order, whose message line tells
// something takes the focus and is revealed; false when none does.
bool focusFirst(std::initializer_list<Field> fields);

} // namespace refusal_focus

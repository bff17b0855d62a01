// Where the keyboard goes inside a page the window shell frames: the page's
// Tab stops in the order its layouts show them, whatever order its code made
// them in (a save button made before the fields it sits under, filters
// added after the table they stand over, lines of a form built after its
// buttons), its own controls apart from its app bars' arrow and commands,
// and the control the page opens on.
#pragma once

#include <QList>

class QWidget;

namespace page_focus {

// Whether Tab stops at `w` inside `window`, as Qt's own chain judges it.
bool isTabStop(const QWidget *w, const QWidget *window);

// Something typed into or chosen from: a line, a number, a drop-down, a
// picker, a date, a multi-line text that takes typing, or whatever a form
// holds as a field; not a read-only one, nor a calendar's month and year.
// A page and a dialog open on the first of these.
bool isField(const QWidget *w);

// Whether `w` is an app bar's back arrow or one of its commands.
bool isInAppBar(const QWidget *w, const QWidget *page);

// The Tab stops inside `page` in the order its layouts show them: the
// widgets a layout holds in the layout's order (rows, then columns), the
// others in the window's focus chain order. `extra`, when given and inside
// the page, takes its own place among them although Tab does not stop at
// it (a control just hidden, the page itself, a viewport).
QList<QWidget *> stopsInLayoutOrder(const QWidget *page, const QWidget *extra = nullptr);

// The control `page` opens on: the one it named (`markOpening`), else its
// first field, else its first own control; a page that has only its app
// bars' opens on the first of those that is neither a refresh nor a
// download command; null when it has none of these.
QWidget *openingControl(const QWidget *page);

// The page's Tab stops as Tab goes round them: its own from the control it
// opened on (`anchor`, else the one it opens on now) to its last and on
// from its first, then its app bars', so that Tab from the opening control
// reaches every stop of the page before leaving it.
QList<QWidget *> tabCycle(const QWidget *page, const QWidget *extra = nullptr, const QWidget *anchor = nullptr);

// Names `control` as the one its page opens on.
void markOpening(QWidget *control);
bool isMarkedOpening(const QWidget *control);

} // namespace page_focus

// The frame that shows which control has the keyboard's focus, in every
// screen and both themes. One frame for the whole program follows the focus
// wherever it goes: a ring in the theme's focus colour (style_roles'
// Tone::Focus, or black or white where that would not stand out from what
// the control itself draws under it, a filled button's fill) drawn over
// the focused control's edge, above a list's, table's or scroll area's
// contents too, and in a list or table around its current row or card as
// well. Buttons, fields, drop-downs, spin and check boxes, chips, cards,
// rows and scroll areas all show it the same way; no screen draws a focus of
// its own. It takes no room and no click: nothing moves when it comes.
#pragma once

#include <QRect>

class QWidget;

namespace focus_frame {

// Starts following the focus; once per application (the theme calls it).
void install();
// The control that shows the frame when `focus` has the keyboard's focus:
// a drop-down or spin box for its inner field, a scroll area for its
// viewport; none for a window, a menu or a popup list.
QWidget *targetOf(QWidget *focus);
// Where the ring is drawn, in `target`'s coordinates.
QRect ringRect(const QWidget *target);
// The frame's widget over `target` while it has the focus; null otherwise.
QWidget *ringOver(const QWidget *target);
// A view of cards in cells that rings its current card itself (in the
// card's own shape): the frame then rings the view's edge only, not the
// row of cards the current one stands in.
void ringsItsOwnCard(QWidget *view);
// The ring's width in pixels.
constexpr int ringWidth = 2;

} // namespace focus_frame

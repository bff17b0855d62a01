// The point of sale worked from the keyboard: Enter presses a focused
// button as Space does (a till's buttons are not a dialog's, where Enter
// means the default one), and the Tab order of a pane is its reading order,
// set again whenever the pane builds new controls.
#pragma once

#include <QList>

class QAbstractButton;
class QWidget;

namespace pos_keys {

// Enter and Return on the focused button click it.
void pressOnEnter(QAbstractButton *button);
// Every button under `root` (made so far) clicks on Enter.
void pressOnEnterBelow(QWidget *root);

// Puts `stops` one after the other in their window's Tab order; null ones
// and those of another window than the first are passed over.
void chain(const QList<QWidget *> &stops);

} // namespace pos_keys

// Small keyboard hooks of the sale's dialogs: a search field that steers
// the list of its matches, and Enter on one control doing what its dialog
// means by it there (a search, a row's proof) instead of the dialog's main
// action.
#pragma once

#include <functional>

class QAbstractItemView;
class QLineEdit;
class QWidget;

namespace key_hooks {

// Up, Down, Page Up and Page Down typed in `search` move `list`'s current
// row as they would in the list, the typing staying in the field; Enter
// there calls `take` with the current row (-1 with none).
void steerList(QLineEdit *search, QAbstractItemView *list, std::function<void(int row)> take);

// Enter or Return on `widget` (no modifier but the keypad's) calls `run`
// and goes no further.
void onEnter(QWidget *widget, std::function<void()> run);

} // namespace key_hooks

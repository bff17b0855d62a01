// What Enter, Escape and Tab do in a dialog, a page and a form, kept in one
// place. Enter presses the focused button, as Space does ("Cancelar"
// cancels, a red "Eliminar" deletes); from any other control of the dialog
// or form it runs the main action when that is enabled, except from a
// multi-line field (where it starts a new line), a list or table (where it
// opens the row) and a control that uses it itself (a picker field opens
// its list). Escape does what "Cancelar" does, and nothing while
// "Cancelar" is disabled (a save under way must not be left behind by a
// closed dialog). In a page the router does the same for what no control
// used: the focused button, else the save of the page's one form (from a
// field beside the form's rows); Escape goes back, asking first when the
// page holds unsaved input. Program-wide (`install`), a list or table is
// one stop of Tab, a multi-line field is left by Tab and a scroll area is
// no stop at all.
#pragma once

class QAbstractButton;
class QApplication;
class QAction;
class QDialog;
class QDialogButtonBox;
class QKeyEvent;
class QWidget;

namespace key_rules {

// Once per application: every list, table and multi-line field, present and
// future, lets Tab and Shift+Tab leave it (the arrows move inside a list),
// every scroll area lets Tab pass it by, and a dialog that binds no keys has its focused button pressed by Enter.
void install(QApplication *app);
bool isInstalled();

// Enter inside `scope` that the focused control left unused presses the
// focused button, else runs `main` when it is enabled (a button also when
// it is shown). An action that is hidden is no main action: Enter goes on
// to the scope around (a form whose save is another form's). A second call
// replaces the first.
void setMain(QWidget *scope, QAction *main);
void setMain(QWidget *scope, QAbstractButton *main);
// Escape inside `scope` presses `cancel` when it is enabled and does nothing
// while it is disabled or hidden. Without one a dialog closes as rejected.
void setCancel(QWidget *scope, QAbstractButton *cancel);

// A dialog's keys in one call: `main` becomes its default button (drawn as
// such; Enter from a field presses it), a focused button is pressed by
// Enter, and Escape presses `cancel` (closes the dialog when none is given).
void bindDialog(QDialog *dialog, QAbstractButton *main, QAbstractButton *cancel);
// The same for a dialog whose answers are a button box: its default button,
// else its first accepting one, is the main one; its first rejecting one
// is "Cancelar".
void bindDialog(QDialog *dialog, QDialogButtonBox *buttons);

// Whether Enter belongs to the focused control itself: a multi-line field
// that can be typed into, a list or a table.
bool keepsEnter(const QWidget *focus);
// The focused button Enter presses: a push or tool button that is not a
// toggle; null for any other control (a check box, a chip, a switch: Enter
// there runs the main action).
QAbstractButton *pressedByEnter(QWidget *focus);
// Enter on the focused button inside `scope` presses it (when enabled) and
// is taken; false, the key left alone, when the focus is on anything else.
bool pressFocusedButton(const QWidget *scope, QKeyEvent *key);

// The main action of `scope`: its button or action, for tests and for a
// scope that shows it elsewhere; null without one.
QAbstractButton *mainButton(const QWidget *scope);
QAction *mainAction(const QWidget *scope);
QAbstractButton *cancelButton(const QWidget *scope);

} // namespace key_rules

// What Enter and Escape do in a dialog, a page and a form, kept in one
// place. Enter runs the main action when it is enabled: from any field or
// button of the dialog or form, except a multi-line field (where it starts a
// new line), a list or table (where it opens the row) and a control that
// uses it itself (a picker field opens its list); Space presses the focused
// button. Escape does what "Cancelar" does, and nothing while "Cancelar" is
// disabled (a save under way must not be left behind by a closed dialog).
// In a page the router does the same for what no control used: Enter runs
// the save of the page's one form (from a field beside the form's rows), or
// on a page without one presses the focused button; Escape goes back,
// asking first when the page holds unsaved input.
#pragma once

class QAbstractButton;
class QAction;
class QDialog;
class QDialogButtonBox;
class QWidget;

namespace key_rules {

// Enter inside `scope` that the focused control left unused runs `main`
// when it is enabled (a button also when it is shown). A second call
// replaces the first.
void setMain(QWidget *scope, QAction *main);
void setMain(QWidget *scope, QAbstractButton *main);
// Escape inside `scope` presses `cancel` when it is enabled and does nothing
// while it is disabled or hidden. Without one a dialog closes as rejected.
void setCancel(QWidget *scope, QAbstractButton *cancel);

// A dialog's keys in one call: `main` becomes its default button (drawn as
// such), no other push button of the dialog takes Enter for itself, and
// Escape presses `cancel` (closes the dialog when none is given).
void bindDialog(QDialog *dialog, QAbstractButton *main, QAbstractButton *cancel);
// The same for a dialog whose answers are a button box: its default button,
// else its first accepting one, is the main one; its first rejecting one
// is "Cancelar".
void bindDialog(QDialog *dialog, QDialogButtonBox *buttons);

// Whether Enter belongs to the focused control itself: a multi-line field
// that can be typed into, a list or a table.
bool keepsEnter(const QWidget *focus);
// The focused button Enter presses on a page without a main action: a push
// or tool button that is not a toggle; null for any other control.
QAbstractButton *pressedByEnter(QWidget *focus);

// The main action of `scope`: its button or action, for tests and for a
// scope that shows it elsewhere; null without one.
QAbstractButton *mainButton(const QWidget *scope);
QAction *mainAction(const QWidget *scope);
QAbstractButton *cancelButton(const QWidget *scope);

} // namespace key_rules

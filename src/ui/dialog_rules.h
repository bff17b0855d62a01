// What every dialog of the program does with the keyboard without code of
// its own (installed with the key rules, for every dialog present and
// future; Qt's own file, print, colour and message dialogs keep Qt's ways):
// - it opens on its first field (the first control of its Tab chain that
//   takes input: a line, number, drop-down, multi-line, picker or date
//   field), or on the field its own code focused; a dialog without any
//   field opens on the button or list its code focused, else on its first
//   button, never on a scroll area or a title-bar icon;
// - Escape, and the window's close button, ask "¿Descartar los cambios?"
//   before a dialog holding input is dropped, and staying keeps it. Input
//   is what the user typed or chose in a field since the dialog opened and
//   that differs from what the field held before (typing a letter and
//   erasing it is none), or what the dialog itself says it holds through
//   leave_guard::watch; a field that only searches or filters what the
//   dialog shows, or a password asked for once, is not input (notInput);
//   check boxes and chips are one press to set again and are not counted;
// - when it closes, the keyboard goes back to the control it was opened
//   from, or, when that is gone, hidden or disabled, to the first field of
//   the page it was opened over (its first control when it has no field),
//   unless the page's code put the focus elsewhere meanwhile;
// - a refused save puts the keyboard on the first field with a message
//   (focusRefused, which the dialog calls where it tells the refusal);
// - Enter from a field, a number field included, runs its main action: the
//   one bound with key_rules, else its default button.
#pragma once

class QApplication;
class QDialog;
class QWidget;

namespace dialog_rules {

// Once per application (key_rules::install calls it).
void install(QApplication *app);
bool isInstalled();

// What is typed or chosen in `field` is not input that Escape asks about:
// a search box or a filter of what the dialog shows, a password asked for.
void notInput(QWidget *field);

// The first field (page_focus::isField) of `scope`'s Tab chain that is
// shown, enabled and reached by Tab; null without one.
QWidget *firstField(const QWidget *scope);

// After a refused save (the dialog's own check or the backend's refusal):
// the keyboard on the first field that shows a message under it (a
// FieldErrorLine below the field), else on the first field, scrolled into
// view; false when `scope` has no field. A dialog calls it where it tells
// the refusal, so that the focus never stays on its button.
bool focusRefused(QWidget *scope);

// Whether `dialog` holds input that Escape must not drop unasked.
bool holdsInput(const QDialog *dialog);

// The control the keyboard goes back to when `dialog` closes, as it was
// taken when the dialog opened; null when it is gone or none was known.
QWidget *openedFrom(const QDialog *dialog);

} // namespace dialog_rules

// The small pieces the hand-built record forms (products, ingredients) make
// their fields of: drop-downs filled from lookup records, a field with a note
// under it, rows of a form shown for one type only, and named lines, text
// boxes and check boxes.
#pragma once

#include "data/json.h"

#include <QString>

#include <optional>
#include <utility>

class FormView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace form_widgets {

// The entries of `records` ("id" as text for the value, "nombre" for the
// label), after `first` when given ({value, label}); `current` chosen, or
// none chosen when no entry carries it.
void fillChoices(QComboBox *box, const Json &records, const std::optional<QString> &current,
    const std::optional<std::pair<QString, QString>> &first = std::nullopt);
// The value of the chosen entry, none when none is chosen.
std::optional<QString> chosen(const QComboBox *box);
// An empty drop-down named `name`, with `tip` as its tooltip.
QComboBox *combo(const QString &name, const QString &tip);

// A field with a small note under it.
QWidget *withNote(QWidget *field, const QString &note, QLabel **noteLabel = nullptr);
// Shows or hides a row of the form (its label, its field and its message),
// keeping its room while hidden (FormView::setRowShown).
void setRowShown(FormView *form, const QString &key, bool shown);

// A line named `name` (a number's when `number`), a text box of `lines`
// lines whose Tab moves on, a check box.
QLineEdit *campoLinea(const QString &name, bool number = false);
QPlainTextEdit *campoTexto(const QString &name, int lines);
QCheckBox *casilla(const QString &text, const QString &name);

} // namespace form_widgets

// Small pieces the cart's dialogs share: the action buttons, the red line of
// a field's error (and the room such a line keeps), an amount field with its "L. " prefix or "%" suffix, and
// the row of percentage chips.
#pragma once

#include <QString>

#include <functional>

class QBoxLayout;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace cart_dialog {

enum class Tone { Normal, Red };

QPushButton *button(QWidget *parent, const QString &text, const char *objectName, Tone tone = Tone::Normal);
// The row that ends an amount dialog: "Quitar" at the start when `quitar`
// is set (it runs it), then "Cancelar" (rejects) and "Guardar" (the default
// button, runs `guardar`), added to `into`.
void answerButtons(
    QDialog *dialog, QBoxLayout *into, std::function<void()> quitar, Tone quitarTone, std::function<void()> guardar);
// Hidden until a message is set with showError; its room is kept meanwhile,
// so that the message never pushes the buttons under it away.
QLabel *errorLine(QWidget *parent);
// A line that comes and goes keeps its room while hidden.
void keepRoomWhenHidden(QWidget *widget);
void showError(QLabel *line, const QString &text);
void clearError(QLabel *line);
// A field for a decimal amount, pre-filled with `text`, laid out in `into`
// under its label (none when empty) with a prefix or suffix (none when empty).
QLineEdit *amountField(QWidget *parent, QBoxLayout *into, const char *objectName, const QString &label,
    const QString &text, const QString &prefix, const QString &suffix);
// The chips 5, 10, 15, 20, 25 and 50 "%"; a tap calls `onChip` with its number.
QHBoxLayout *chipsRow(QWidget *parent, const QString &objectPrefix, std::function<void(int)> onChip);

} // namespace cart_dialog

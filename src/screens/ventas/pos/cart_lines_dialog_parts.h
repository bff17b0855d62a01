// Small pieces the cart's dialogs share: the action buttons, the red line of
// a field's error, an amount field with its "L. " prefix or "%" suffix, and
// the row of percentage chips.
#pragma once

#include <QString>

#include <functional>

class FieldErrorLine;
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
// is set (it runs it), then "Cancelar" (rejects, as Escape does) and
// "Guardar" (runs `guardar`, as Enter does), added to `into`.
void answerButtons(
    QDialog *dialog, QBoxLayout *into, std::function<void()> quitar, Tone quitarTone, std::function<void()> guardar);
// A field's error line ("errorCampo"), its room kept while it says nothing.
FieldErrorLine *errorLine(QWidget *parent);
// A field for a decimal amount, pre-filled with `text`, laid out in `into`
// under its label (none when empty) with a prefix or suffix (none when empty).
QLineEdit *amountField(QWidget *parent, QBoxLayout *into, const char *objectName, const QString &label,
    const QString &text, const QString &prefix, const QString &suffix);
// The chips 5, 10, 15, 20, 25 and 50 "%"; a tap calls `onChip` with its number.
QHBoxLayout *chipsRow(QWidget *parent, const QString &objectPrefix, std::function<void(int)> onChip);

} // namespace cart_dialog

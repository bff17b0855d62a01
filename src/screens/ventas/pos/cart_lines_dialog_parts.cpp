/*
 * Builds the buttons, fields and chips from which the cart's dialogs are put together. New widgets
 * become children of the parent or dialog passed in, so Qt deletes them with it. A single button
 * or error line comes back unplaced for the caller to lay out, while the answer row and the amount
 * field go straight into the layout given. Clicks end in the caller's callbacks or in reject().
 */
#include "screens/ventas/pos/cart_lines_dialog_parts.h"

#include <QDialog>

#include "screens/ventas/pos/cart_lines_state.h"
#include "ui/field_error_line.h"
#include "ui/key_rules.h"
#include "ui/style_roles.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cart_dialog {

QPushButton *button(QWidget *parent, const QString &text, const char *objectName, Tone tone)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    // Push buttons inside a QDialog are auto-default, so without this Enter could press whichever
    // one has the focus.
    b->setAutoDefault(false);
    if (tone == Tone::Red)
        style_roles::apply(b, StyleRole::Danger);
    return b;
}

void answerButtons(
    QDialog *dialog, QBoxLayout *into, std::function<void()> quitar, Tone quitarTone, std::function<void()> guardar)
{
    auto *buttons = new QHBoxLayout;
    // An empty std::function tests false and leaves the button out. The test has to come before
    // the std::move below.
    if (quitar) {
        QPushButton *quitarButton = button(dialog, QStringLiteral("Quitar"), "quitar", quitarTone);
        QObject::connect(quitarButton, &QPushButton::clicked, dialog, std::move(quitar));
        buttons->addWidget(quitarButton);
    }
    buttons->addStretch();
    QPushButton *cancelar = button(dialog, QStringLiteral("Cancelar"), "cancelar");
    QPushButton *guardarButton = button(dialog, QStringLiteral("Guardar"), "guardar");
    buttons->addWidget(cancelar);
    buttons->addWidget(guardarButton);
    into->addLayout(buttons);
    key_rules::bindDialog(dialog, guardarButton, cancelar);
    QObject::connect(cancelar, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(guardarButton, &QPushButton::clicked, dialog, std::move(guardar));
}

FieldErrorLine *errorLine(QWidget *parent)
{
    auto *line = new FieldErrorLine(parent);
    line->setObjectName(QStringLiteral("errorCampo"));
    return line;
}

QLineEdit *amountField(QWidget *parent, QBoxLayout *into, const char *objectName, const QString &label,
    const QString &text, const QString &prefix, const QString &suffix)
{
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(QString::fromLatin1(objectName));
    // This hint only guides an on-screen keyboard. Letters can still be typed, so the text must be
    // parsed when it is read.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    if (!label.isEmpty()) {
        auto *caption = new QLabel(label, parent);
        caption->setBuddy(field);
        into->addWidget(caption);
    }
    auto *row = new QHBoxLayout;
    if (!prefix.isEmpty())
        row->addWidget(new QLabel(prefix, parent));
    // Stretch 1 gives the field the width that the prefix and suffix leave over.
    row->addWidget(field, 1);
    if (!suffix.isEmpty())
        row->addWidget(new QLabel(suffix, parent));
    into->addLayout(row);
    return field;
}

QHBoxLayout *chipsRow(QWidget *parent, const QString &objectPrefix, std::function<void(int)> onChip)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    for (const int value : cart_lines::chips()) {
        auto *chip = new QPushButton(QString::number(value) + QLatin1Char('%'), parent);
        chip->setObjectName(objectPrefix + QString::number(value));
        chip->setAutoDefault(false);
        chip->setFlat(true);
        style_roles::apply(chip, StyleRole::Chip, QStringLiteral("border-radius: 12px; padding: 4px 10px;"));
        // Each chip keeps its own copy of `onChip`. With `parent` as context, the connection ends
        // when that widget is destroyed.
        QObject::connect(chip, &QPushButton::clicked, parent, [onChip, value] { onChip(value); });
        row->addWidget(chip);
    }
    row->addStretch();
    return row;
}

} // namespace cart_dialog

/*
 * Creates and fills the fields of record forms. fillChoices and chosen work as a pair: an entry
 * shows its name as text and carries its id as item data, and choosing and reading back both go
 * through that data. An index of -1 stands for no choice.
 */
#include "screens/common/form_widgets.h"

#include "data/json_cast.h"
#include "ui/frames/form_view.h"
#include "ui/style_roles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace form_widgets {

void fillChoices(QComboBox *box, const Json &records, const std::optional<QString> &current,
    const std::optional<std::pair<QString, QString>> &first)
{
    // Clearing, adding and choosing would each emit index changes; blocked, a refill is not taken
    // for a choice by the user. A caller that must react to the new state does so itself.
    const QSignalBlocker quiet(box);
    box->clear();
    // addItem wants the label before the value, hence the swap: {"0", "Ninguna"} shows "Ninguna"
    // and stores "0".
    if (first)
        box->addItem(first->second, first->first);
    if (records.is_array()) {
        for (const Json &record : records)
            box->addItem(readString(valueAt(record, "nombre")), readString(valueAt(record, "id")));
    }
    // Set even when nothing is chosen, because a combo selects the first entry added to it while
    // empty. findData gives -1 for an unknown id and the first match for a repeated one.
    box->setCurrentIndex(current ? box->findData(*current) : -1);
}

std::optional<QString> chosen(const QComboBox *box)
{
    // Without this test no choice would read as an empty text, the same as an entry whose id is
    // empty.
    if (box->currentIndex() < 0)
        return std::nullopt;
    return box->currentData().toString();
}

QComboBox *combo(const QString &name, const QString &tip)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setToolTip(tip);
    return box;
}

QWidget *withNote(QWidget *field, const QString &note, QLabel **noteLabel)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(field);
    auto *label = new QLabel(note, box);
    label->setWordWrap(true);
    style_roles::apply(label, StyleRole::Caption);
    column->addWidget(label);
    if (noteLabel)
        *noteLabel = label;
    return box;
}

void setRowShown(FormView *form, const QString &key, bool shown)
{
    form->setRowShown(key, shown);
}

QLineEdit *campoLinea(const QString &name, bool number)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    // Only a hint to on-screen keyboards: other characters can still be typed, so the reader of
    // the field has to parse its text.
    if (number)
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return edit;
}

QPlainTextEdit *campoTexto(const QString &name, int lines)
{
    auto *edit = new QPlainTextEdit;
    edit->setObjectName(name);
    edit->setTabChangesFocus(true);
    const int line = edit->fontMetrics().lineSpacing();
    // With a line spacing of 18, four lines give 18 * 4 + 14 = 86 pixels.
    edit->setFixedHeight(line * lines + 14);
    return edit;
}

QCheckBox *casilla(const QString &text, const QString &name)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(name);
    return box;
}

} // namespace form_widgets

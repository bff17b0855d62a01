#include "screens/suscripciones/dialog_parts.h"

#include "ui/style_roles.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace suscripciones_dialogs {

QWidget *labelled(const QString &label, QWidget *field)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *caption = new QLabel(label);
    style_roles::apply(caption, StyleRole::Caption);
    caption->setBuddy(field);
    field->setAccessibleName(label);
    layout->addWidget(caption);
    layout->addWidget(field);
    return box;
}

void fitWidth(QDialog *dialog, QWidget *window, int wide)
{
    const int available = window ? window->width() : wide;
    dialog->setFixedWidth(available < 640 ? int(available * 0.92) : wide);
}

} // namespace suscripciones_dialogs

// The line edit a module form shows for a field's key, or the one inside it
// (null when the field holds none or is missing).
#pragma once

#include "ui/frames/module_screens.h"

#include <QLineEdit>

inline QLineEdit *lineOf(ModuleFormScreen &screen, const char *key)
{
    QWidget *field = screen.field(QString::fromLatin1(key));
    if (auto *line = qobject_cast<QLineEdit *>(field))
        return line;
    // A line edit with a button of its own beside it (a date and its calendar).
    return field ? field->findChild<QLineEdit *>() : nullptr;
}

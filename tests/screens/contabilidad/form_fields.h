// The line edit a module form shows for a field's key (null when the field
// is another kind of widget or missing).
#pragma once

#include "ui/frames/module_screens.h"

#include <QLineEdit>

inline QLineEdit *lineOf(ModuleFormScreen &screen, const char *key)
{
    return qobject_cast<QLineEdit *>(screen.field(QString::fromLatin1(key)));
}

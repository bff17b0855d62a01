// Where an exported file was written, on screen until the user closes it:
// shown when the system could not open the file by itself.
#pragma once

#include <QString>

class QWidget;

namespace export_notice {

// A window over `context` titled `title` with "Archivo en: " and the path
// (selectable) and the action "Cerrar", which only closes it.
void showPath(QWidget *context, const QString &title, const QString &path);

} // namespace export_notice

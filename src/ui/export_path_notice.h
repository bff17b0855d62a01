// Where an exported file was written, shown when the system could not open
// the file by itself: a bar at the foot of the screen that stays until the
// user closes it.
#pragma once

#include <QString>

class QWidget;

namespace export_notice {

// A bar laid over the foot of `screen` (outside its layout, so nothing on
// the screen moves) with "Archivo en: " and the path, selectable, and the
// action "Cerrar", which only closes it. The screen holds one such bar: a
// second path replaces the first. It goes with the screen.
void showPath(QWidget *screen, const QString &path);

} // namespace export_notice

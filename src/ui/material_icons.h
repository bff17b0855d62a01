// The glyphs of the Material Icons font (Debian's
// fonts-material-design-icons-iconfont) that the shell and its menu draw,
// looked up by their names in that font. The names of the table are drawn
// from the package's uncompressed TrueType file; only a name outside it goes
// through a QFont of the family (and the font's ligatures).
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <functional>

namespace material_icons {

// The font's family, loaded from the system or from the packaged file on
// first use; empty when the font is not installed.
QString family();
// The glyph's code point as text; empty for a name this program does not use.
QString glyph(const QString &name);
QFont font(int pixelSize);
// The names of the table behind glyph().
QStringList knownNames();
// The glyph drawn in one colour (any name of the font: the few not in this
// program's table are reached through the font's ligatures); where the font
// or the name is missing, a standard icon of the style stands in, or a blank one.
QIcon icon(const QString &name, const QColor &color, int pixelSize = 24);
// The glyph in the application palette's colour of `role`, read whenever the
// icon is drawn: it follows a change of theme (light or dark) without being
// made again, and takes the palette's disabled colour when disabled.
QIcon themedIcon(const QString &name, QPalette::ColorRole role = QPalette::ButtonText, int pixelSize = 24);
// The glyph in the colour `ink` gives for the icon's mode, read whenever the
// icon is drawn (a filled button's text colour in the current theme).
QIcon inkedIcon(const QString &name, std::function<QColor(QIcon::Mode mode)> ink, int pixelSize = 24);
// The glyph name of an icon made by themedIcon or inkedIcon, and its size;
// an empty name for any other icon.
QString glyphNameOf(const QIcon &icon);
int glyphSizeOf(const QIcon &icon);

}

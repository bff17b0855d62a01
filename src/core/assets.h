// Where the files shipped with the program (certificate, fonts, images) are
// found: a test or a packager can point elsewhere without rebuilding.
#pragma once

#include <QString>

// The absolute path of `relative` (e.g. "fonts/NotoSans-Regular.ttf") inside
// the first assets folder that holds it: $MARVA_ASSETS_DIR, then
// <program folder>/../share/marva/assets, then the source tree's assets.
// When none holds it, the path in the first folder tried, so a caller's
// "file not found" names a sensible place.
QString assetPath(const QString &relative);

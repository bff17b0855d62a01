// The theme colours of the letter-size documents, the route sheet and the
// PDF reports, read from the colours the theme settings store. The PDFs have
// their own defaults (the window theme's secondary colour differs), and each
// build reads the store again so a changed colour shows in the next document.
#pragma once

#include "core/preferences.h"

#include <QColor>

#include <memory>

namespace pdf_theme_defaults {
constexpr quint32 primary = 0xFF4B0082; // indigo
constexpr quint32 secondary = 0xFF800080; // purple
constexpr quint32 tertiary = 0xFF4CAF50; // green
}

// A 32-bit ARGB value (alpha in the top byte) as a colour.
QColor pdfColorFromArgb(quint32 argb);

// "primaryColor", "secondaryColor", "tertiaryColor" of the preferences, or
// the PDF default when none is stored (or no store is given).
QColor loadPrimaryPdfColor(const Preferences &prefs);
QColor loadSecondaryPdfColor(const Preferences &prefs);
QColor loadTertiaryPdfColor(const Preferences &prefs);
QColor loadPrimaryPdfColor(const std::shared_ptr<Preferences> &prefs);
QColor loadSecondaryPdfColor(const std::shared_ptr<Preferences> &prefs);
QColor loadTertiaryPdfColor(const std::shared_ptr<Preferences> &prefs);

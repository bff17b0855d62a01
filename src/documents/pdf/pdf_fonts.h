// The one place where the documents' font files are registered and turned
// into QFonts. "Helvetica" is Liberation Sans and "Courier" Liberation Mono
// (metric-compatible, so texts measure as with the PDF standard fonts), both
// from fonts-liberation2; "Noto Sans" is the copy shipped in assets/fonts
// (the system's fonts-noto-core copy when that is missing). The files are
// embedded in every PDF that uses them.
#pragma once

#include "documents/pdf/pdf_document.h"

#include <QFont>
#include <QString>

#include <array>
#include <bitset>

namespace pdf::fonts {

// Registers the font files once (later calls do nothing). Needs a
// QGuiApplication. True when every family has a real file behind it.
bool ensureRegistered();

// The installed family drawn for a document family ("Helvetica", "Courier",
// "Noto Sans"); an unknown name is returned unchanged.
QString resolvedFamily(const QString &documentFamily);

// The file registered for a family and weight (empty when none was found).
QString fontFile(const QString &documentFamily, bool bold, bool italic = false);

// The font for a style at style.size points (for a device whose resolution
// is what QFont assumes for points: QPdfWriter, QImage with its dots per
// metre set). Hinting off so that advances are the design's.
QFont font(const TextStyle &style);

// How far a font's glyphs reach around the baseline, in ems, from the
// extremes the font file gives for all its glyphs together, and past their
// advance on either side, over the glyphs of the characters U+0020 to U+00FF
// and the Latin ligatures; `drawn` says which of the characters U+0000 to
// U+00FF the font draws with glyphs of its own (a character it lacks is
// drawn with another font, whose glyphs may reach further). Read once per
// font.
struct GlyphReach {
    double above = 0; // highest point above the baseline
    double below = 0; // lowest point below the baseline, as a positive depth
    // Farthest left of its origin (as a positive width) and right of its
    // advance each character's glyph reaches; the ligatures' in the entries
    // of "f", which starts them all.
    std::array<float, 256> left {};
    std::array<float, 256> right {};
    std::bitset<256> drawn;
};
const GlyphReach &glyphReach(const QFont &font);

} // namespace pdf::fonts

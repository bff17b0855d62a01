// Text rules shared by every thermal-roll ticket: typographic characters are
// reduced to plain ones the printer's code table has, and texts are wrapped
// to a line width in characters. Padded rows and separators keep their spacing.
#pragma once

#include <QString>
#include <QStringList>

// Line breaks become LF; tabs, no-break spaces, dashes and curly quotes
// become their plain ASCII forms.
QString normalizeEscPosText(const QString &text);

// The pieces, each at most `width` characters, that `text` occupies on the
// roll. A source line holding two or more blanks in a row is preformatted and
// cut at exactly `width`; other lines are wrapped at word boundaries, words
// longer than `width` being cut. Never empty: a blank text gives one empty piece.
// A `width` below 1 is taken as 1.
QStringList wrapEscPosText(const QString &text, int width);

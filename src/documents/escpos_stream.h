// The ESC/POS byte stream of a ticket: printer set-up, one group of
// attribute commands per ticket line, then the drawer pulse, feed and cut.
// The same line list drawn as the preview becomes these bytes.
#pragma once

#include "data/json.h"
#include "documents/escpos_line.h"

#include <QByteArray>
#include <QString>

// The bytes of one line's text for code table 16: normalised first, then
// one byte per code point of U+0000..U+00FF, three points for the ellipsis,
// "?" for anything the table cannot print. Control characters (C0, DEL and
// the C1 range U+0080..U+009F, which the printer takes as raw command bytes)
// also become "?", so a text from the backend can never smuggle printer
// commands (a drawer pulse, a cut) into the stream.
QByteArray encodeEscPosText(const QString &text);

// The feed-line count as sent: clamped to 2..255.
int clampEscPosFeedLines(int feedLines);

// Drawer pulse (when asked), feed, and full cut (when automatic cut is on).
QByteArray buildEscPosFinishCommands(bool autoCut, int feedLines, bool openDrawer);

// The whole stream of a ticket. `openDrawer` is the decision already taken
// by the caller (see escPosPaidInCash); the kitchen ticket passes false.
QByteArray buildEscPosBytesForLines(const EscPosLines &lines, bool autoCut, int feedLines, bool openDrawer);

// True when any payment of the printed payments list (a JSON list of maps)
// has a "metodo" that, trimmed and in lower case, contains "efectivo".
bool escPosPaidInCash(const Json &pagos);

// The theme colours screen without its widgets: the text forms of a colour,
// the reading of a typed hexadecimal text, and what a save applies from the
// three fields before it sends anything.
#pragma once

#include "core/theme_notifier.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

enum class ThemeSlot { Primary, Secondary, Tertiary };

inline constexpr std::array<ThemeSlot, 3> themeSlots
    = { ThemeSlot::Primary, ThemeSlot::Secondary, ThemeSlot::Tertiary };

namespace tema {

inline const QString invalidHexMessage = QStringLiteral("Hex inválido. Use #RRGGBB o #AARRGGBB (ej: #4B0082)");

// "Color primario", "Color secundario", "Color terciario".
QString slotTitle(ThemeSlot slot);
Argb colorOf(const ThemeNotifier &theme, ThemeSlot slot);
// Keeps, stores and announces the colour through the slot's own setter.
void setColor(ThemeNotifier &theme, ThemeSlot slot, Argb color);

// A typed colour: blanks around, then an optional "0x" and an optional "#"
// are dropped, every other character that is not a hexadecimal digit is
// ignored; six digits give an opaque colour, eight an ARGB one, anything
// else none.
std::optional<Argb> tryParseHexToColor(const QString &text);
// "#RRGGBB", upper case, the alpha left out.
QString colorToHex(Argb color);
// "rgb(75, 0, 130)".
QString colorToRgb(Argb color);
// The hex and RGB forms side by side: "#4B0082  •  rgb(75, 0, 130)".
QString colorLine(Argb color);

// What a save does with the three fields, taken in slot order: each filled
// and valid field's colour to apply; a blank field leaves its colour alone;
// the first invalid field stops the plan there with its message, and then
// nothing is sent.
struct HexApplyPlan {
    QList<std::pair<ThemeSlot, Argb>> apply;
    std::optional<QString> error;
};
HexApplyPlan planHexApply(const std::array<QString, 3> &texts);

} // namespace tema

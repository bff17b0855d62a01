/*
 * Holds the colour logic of the theme page: access to a colour by slot, parsing and formatting of
 * colour texts, and the plan a save follows. The plan only describes what to apply; the caller
 * passes its entries to setColor().
 */
#include "screens/configuracion/tema_state.h"

namespace tema {

QString slotTitle(ThemeSlot slot)
{
    switch (slot) {
    case ThemeSlot::Primary:
        return QStringLiteral("Color primario");
    case ThemeSlot::Secondary:
        return QStringLiteral("Color secundario");
    case ThemeSlot::Tertiary:
        break;
    }
    return QStringLiteral("Color terciario");
}

Argb colorOf(const ThemeNotifier &theme, ThemeSlot slot)
{
    switch (slot) {
    case ThemeSlot::Primary:
        return theme.primaryColor();
    case ThemeSlot::Secondary:
        return theme.secondaryColor();
    case ThemeSlot::Tertiary:
        break;
    }
    return theme.tertiaryColor();
}

void setColor(ThemeNotifier &theme, ThemeSlot slot, Argb color)
{
    switch (slot) {
    case ThemeSlot::Primary:
        return theme.setPrimaryColor(color);
    case ThemeSlot::Secondary:
        return theme.setSecondaryColor(color);
    case ThemeSlot::Tertiary:
        return theme.setTertiaryColor(color);
    }
}

std::optional<Argb> tryParseHexToColor(const QString &text)
{
    QString hex = text.trimmed();
    if (hex.isEmpty())
        return std::nullopt;
    // The prefix has to go before the digits are collected, because its zero is itself a
    // hexadecimal digit: "0x4B0082" would otherwise count seven digits and be refused.
    if (hex.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        hex.remove(0, 2);
    if (hex.startsWith(u'#'))
        hex.remove(0, 1);
    QString digits;
    // Separators vanish, so "4B-00-82" reads as 4B0082, while a mistyped "#12G456" keeps only five
    // digits and fails the length test.
    for (const QChar c : hex) {
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))
            digits.append(c);
    }
    if (digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Six digits carry no alpha, so full opacity is added: 0x4B0082 becomes 0xFF4B0082.
    if (digits.size() == 6)
        return Argb(0xFF000000u | value);
    return Argb(value);
}

QString colorToHex(Argb color)
{
    // The leading :: selects the global function; without it this one would call itself without
    // end.
    return ::colorToHex(color);
}

QString colorToRgb(Argb color)
{
    // The mask removes the higher channels after each shift: 0xFF4B0082 shifted by 16 is 0xFF4B,
    // and masked it is 0x4B, or 75.
    return QStringLiteral("rgb(%1, %2, %3)").arg((color >> 16) & 0xFF).arg((color >> 8) & 0xFF).arg(color & 0xFF);
}

QString colorLine(Argb color)
{
    return colorToHex(color) + QStringLiteral("  \u2022  ") + colorToRgb(color);
}

HexApplyPlan planHexApply(const std::array<QString, 3> &texts)
{
    HexApplyPlan plan;
    // texts must follow the order of themeSlots, since the index pairs each text with its slot.
    for (std::size_t i = 0; i < themeSlots.size(); ++i) {
        const QString text = texts[i].trimmed();
        if (text.isEmpty())
            continue;
        const std::optional<Argb> color = tryParseHexToColor(text);
        if (!color) {
            // The early return keeps the entries already planned, so apply and error can both be
            // filled.
            plan.error = QStringLiteral("Hex inválido en \"") + slotTitle(themeSlots[i])
                + QStringLiteral("\". Use #RRGGBB o #AARRGGBB (ej: #4B0082)");
            return plan;
        }
        plan.apply.append({ themeSlots[i], *color });
    }
    return plan;
}

} // namespace tema

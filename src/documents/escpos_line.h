// One line of a thermal-roll ticket with its print attributes. The sale and
// kitchen tickets are lists of these; the same list becomes the ESC/POS
// byte stream and the preview PDF, so both show exactly the same lines.
#pragma once

#include <QList>
#include <QString>

#include <optional>

struct EscPosPreviewLine {
    QString text; // already cut to the line's width; may be empty
    int align = 0; // 0 left, 1 centre (sent unchanged)
    bool bold = false;
    int size = 0; // ESC/POS size byte: 0 normal, 1 double height, bit 0x10 double width
    bool compact = false;
    std::optional<QString> label; // left part of a one-line amount row
    std::optional<QString> value; // right part of that row

    bool hasColumns() const { return label && value && !label->isEmpty() && !value->isEmpty(); }

    bool operator==(const EscPosPreviewLine &) const = default;

    static EscPosPreviewLine blank() { return {}; }

    static EscPosPreviewLine make(
        const QString &text, int align = 0, bool bold = false, int size = 0, bool compact = false)
    {
        EscPosPreviewLine line;
        line.text = text;
        line.align = align;
        line.bold = bold;
        line.size = size;
        line.compact = compact;
        return line;
    }
};

using EscPosLines = QList<EscPosPreviewLine>;

namespace escpos_width {
inline constexpr int normal = 42;
inline constexpr int compact = 56;
// Characters that fit on a line with these attributes.
inline int of(bool isCompact, int size)
{
    const int w = isCompact ? compact : normal;
    return (size & 0x10) ? w / 2 : w;
}
inline QString thinSeparator()
{
    return QString(41, QLatin1Char('-'));
}
inline QString thickSeparator()
{
    return QString(41, QLatin1Char('='));
}
} // namespace escpos_width

// Ticket lines written the way the layout tables read: the attribute codes
// C centred, L left, B bold, H double height, S compact.
#pragma once

#include "documents/escpos_line.h"

#include <QStringList>

inline EscPosPreviewLine ln(const QString &text, const QString &attrs)
{
    return EscPosPreviewLine::make(text, attrs.contains(QLatin1Char('C')) ? 1 : 0, attrs.contains(QLatin1Char('B')),
        attrs.contains(QLatin1Char('H')) ? 1 : 0, attrs.contains(QLatin1Char('S')));
}

// A one-line amount row: left-justified, carrying its label and value.
inline EscPosPreviewLine row(
    const QString &text, const QString &label, const QString &value, const QString &attrs = QString())
{
    EscPosPreviewLine line = ln(text, attrs);
    line.label = label;
    line.value = value;
    return line;
}

inline EscPosPreviewLine blankLine()
{
    return ln(QString(), QString());
}

inline QString thin()
{
    return QStringLiteral("-----------------------------------------");
}

inline QString thick()
{
    return QStringLiteral("=========================================");
}

// Every field of every line, one text per line, so that a mismatch shows
// the first differing line in full.
inline QStringList describe(const EscPosLines &lines)
{
    QStringList out;
    for (const EscPosPreviewLine &l : lines) {
        QString d = QStringLiteral("'%1' align=%2 bold=%3 size=%4 compact=%5")
                        .arg(l.text)
                        .arg(l.align)
                        .arg(l.bold)
                        .arg(l.size)
                        .arg(l.compact);
        if (l.label)
            d += QStringLiteral(" label='%1'").arg(*l.label);
        if (l.value)
            d += QStringLiteral(" value='%1'").arg(*l.value);
        out.append(d);
    }
    return out;
}

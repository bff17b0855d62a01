// Ticket lines written the way the layout tables read (the attribute codes
// C centred, L left, B bold, H double height, S compact), and read back from
// the bytes a printer receives.
#pragma once

#include "documents/escpos_line.h"

#include <QByteArray>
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

// The text lines of an ESC/POS stream as the printer prints them: the
// command sequences the ticket stream sends left out, each line's bytes read
// in code table 16 (Latin-1).
inline QStringList printedTexts(const QByteArray &bytes)
{
    QStringList lines;
    QByteArray current;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1B' || c == '\x1D') {
            const char command = i + 1 < bytes.size() ? bytes[i + 1] : '\0';
            int arguments = 1;
            if (c == '\x1B' && (command == '@' || command == '2'))
                arguments = 0;
            else if (c == '\x1B' && command == 'p')
                arguments = 3;
            i += 1 + arguments;
        } else if (c == '\n') {
            lines << QString::fromLatin1(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    return lines;
}

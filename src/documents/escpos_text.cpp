/*
 * Reduces ticket text to plain characters and splits it to the roll's width. Wrapping normalises
 * first, so that CR and CRLF breaks have become LF and tabs have become blanks before the text is
 * split. Each source line is then handled alone, as blank, preformatted or word-wrapped, and its
 * pieces are added in order.
 */
#include "documents/escpos_text.h"

#include <QRegularExpression>

QString normalizeEscPosText(const QString &text)
{
    QString out = text;
    // CRLF has to go before the lone CR, or one Windows line break would turn into two line feeds
    // and print an extra empty line.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    out.replace(QLatin1Char('\t'), QLatin1Char(' '));
    out.replace(QChar(0x00A0), QLatin1Char(' '));
    out.replace(QChar(0x2013), QLatin1Char('-'));
    out.replace(QChar(0x2014), QLatin1Char('-'));
    out.replace(QChar(0x201C), QLatin1Char('"'));
    out.replace(QChar(0x201D), QLatin1Char('"'));
    out.replace(QChar(0x2018), QLatin1Char('\''));
    out.replace(QChar(0x2019), QLatin1Char('\''));
    return out;
}

namespace {

QString trimmedRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace

QStringList wrapEscPosText(const QString &text, int width)
{
    // A zero or negative width would never consume a long word.
    const qsizetype w = width < 1 ? 1 : width;
    static const QRegularExpression padded(QStringLiteral(" {2,}"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));

    QStringList pieces;
    const QStringList sourceLines = normalizeEscPosText(text).split(QLatin1Char('\n'));
    for (const QString &line : sourceLines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            pieces.append(QString());
            continue;
        }
        // The test looks at the untrimmed line, so two leading blanks are enough to make it
        // preformatted, and the indent is kept.
        if (line.contains(padded)) {
            // Padded rows and separators: keep the spacing, cut at the width.
            const QString kept = trimmedRight(line);
            for (qsizetype at = 0; at < kept.size(); at += w)
                pieces.append(kept.mid(at, w));
            continue;
        }
        QString current;
        const QStringList words = trimmed.split(blanks, Qt::SkipEmptyParts);
        for (const QString &word : words) {
            if (word.size() > w) {
                if (!current.isEmpty())
                    pieces.append(current);
                qsizetype at = 0;
                for (; word.size() - at > w; at += w)
                    pieces.append(word.mid(at, w));
                // The remainder, one to w characters long, opens the next line and later words may
                // join it: with w = 4, "abcdefghij" gives "abcd" and "efgh" and leaves "ij".
                current = word.mid(at);
                continue;
            }
            if (current.isEmpty())
                current = word;
            else if (current.size() + 1 + word.size() <= w)
                current += QLatin1Char(' ') + word;
            else {
                pieces.append(current);
                current = word;
            }
        }
        if (!current.isEmpty())
            pieces.append(current);
    }
    if (pieces.isEmpty())
        pieces.append(QString());
    return pieces;
}

/*
 * Examines PDF bytes in two ways: QtPdf loads them from memory for page counts, sizes, text and
 * images, while poppler's command-line tools read a temporary copy for layout text and fonts. Each
 * call loads or writes the document again, so calls can come in any order but repeat that cost.
 * Failure to read is reported by the returned value, such as -1, an empty list or a null image,
 * and not by an exception. A rendered page can then be passed on to measure how much ink an area
 * holds.
 */
#include "pdf_support/pdf_read.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <memory>

namespace pdftest {

namespace {

    // QPdfDocument reads from a device it does not own; keep both together.
    struct LoadedPdf {
        // The order of the members matters: the buffer points at the bytes and the document reads
        // from the buffer. Members are destroyed in reverse, so the document goes before what it
        // reads from.
        QByteArray bytes;
        QBuffer buffer;
        QPdfDocument document;

        explicit LoadedPdf(const QByteArray &pdf)
            : bytes(pdf)
            , buffer(&bytes)
        {
            // The device must be open for reading before the document loads from it.
            buffer.open(QIODevice::ReadOnly);
            document.load(&buffer);
        }

        bool ok() const { return document.status() == QPdfDocument::Status::Ready; }
    };

    QString tempFileWith(const QByteArray &pdf, QTemporaryFile &file)
    {
        file.setFileTemplate(QDir::tempPath() + QStringLiteral("/marva_pdf_XXXXXX.pdf"));
        if (!file.open())
            return {};
        file.write(pdf);
        // Flushing makes the bytes visible to the other process while the file is still open. The
        // caller owns the file object and must keep it alive until the tool has finished, because
        // its destruction removes the file.
        file.flush();
        return file.fileName();
    }

    QString runTool(const QString &program, const QStringList &args, bool *ok)
    {
        *ok = false;
        // A missing tool and a failed run both leave ok false. The flag is needed because a
        // successful run may also print nothing.
        if (QStandardPaths::findExecutable(program).isEmpty())
            return {};
        QProcess process;
        process.start(program, args);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return {};
        *ok = true;
        return QString::fromUtf8(process.readAllStandardOutput());
    }

} // namespace

int pdfPageCount(const QByteArray &pdf)
{
    LoadedPdf doc(pdf);
    return doc.ok() ? doc.document.pageCount() : -1;
}

QSizeF pdfPageSizePt(const QByteArray &pdf, int page)
{
    LoadedPdf doc(pdf);
    // Pages count from 0, so the page count itself is already out of range.
    if (!doc.ok() || page < 0 || page >= doc.document.pageCount())
        return {};
    return doc.document.pagePointSize(page);
}

QStringList pdfText(const QByteArray &pdf)
{
    LoadedPdf doc(pdf);
    QStringList pages;
    if (!doc.ok())
        return pages;
    for (int i = 0; i < doc.document.pageCount(); ++i)
        pages << doc.document.getAllText(i).text();
    return pages;
}

QString pdfPlainText(const QByteArray &pdf)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // Line breaks count as white space, so "Total\n  L 5" becomes "Total L 5". Trimming comes last
    // to remove the blank left at either end.
    return pdfText(pdf).join(QLatin1Char(' ')).replace(spaces, QStringLiteral(" ")).trimmed();
}

QStringList pdftotextPages(const QByteArray &pdf)
{
    QTemporaryFile file;
    const QString path = tempFileWith(pdf, file);
    if (path.isEmpty())
        return {};
    bool ok = false;
    const QString out = runTool(QStringLiteral("pdftotext"),
        { QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-") }, &ok);
    if (!ok)
        return {};
    // "A\fB\f" splits into "A", "B" and an empty piece, which is dropped below. Only one piece is
    // removed, so a blank last page that has its own form feed is kept.
    QStringList pages = out.split(QLatin1Char('\f'));
    // pdftotext ends the last page with a form feed too.
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QImage renderPdfPage(const QByteArray &pdf, int page, double dpi)
{
    LoadedPdf doc(pdf);
    if (!doc.ok() || page < 0 || page >= doc.document.pageCount())
        return {};
    const QSizeF pt = doc.document.pagePointSize(page);
    // A point is 1/72 inch, so a page of 595 by 842 points at 144 dpi gives 1190 by 1684 pixels.
    // The minimum of 1 avoids an empty image at a tiny dpi.
    const QSize px(qMax(1, qRound(pt.width() * dpi / 72.0)), qMax(1, qRound(pt.height() * dpi / 72.0)));
    const QImage rendered = doc.document.render(page, px);
    if (rendered.isNull())
        return {};
    // QtPdf leaves the paper transparent; lay it on white so "dark" means ink.
    QImage onWhite(rendered.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    QPainter painter(&onWhite);
    painter.drawImage(0, 0, rendered);
    painter.end();
    return onWhite;
}

double darkFraction(const QImage &image, const QRect &rect)
{
    // The share refers to the part of the rectangle inside the image: if half of a 10 by 10 area
    // lies outside, the divisor is 50.
    const QRect r = rect.intersected(image.rect());
    if (r.isEmpty())
        return 0;
    qint64 dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
    return double(dark) / (double(r.width()) * r.height());
}

QList<PdfFontInfo> pdfFonts(const QByteArray &pdf)
{
    QTemporaryFile file;
    const QString path = tempFileWith(pdf, file);
    QList<PdfFontInfo> fonts;
    if (path.isEmpty())
        return fonts;
    bool ok = false;
    const QString out = runTool(QStringLiteral("pdffonts"), { path }, &ok);
    if (!ok)
        return fonts;
    // name  type (may hold blanks)  encoding  emb sub uni object ID
    static const QRegularExpression line(
        QStringLiteral("^(\\S+)\\s+(.+?)\\s+(\\S+)\\s+(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"));
    const QStringList lines = out.split(QLatin1Char('\n'));
    for (const QString &l : lines) {
        // The heading and the dashes have no yes/no columns and are skipped. In
        // "ABCDEF+LiberationSans CID TrueType Identity-H yes yes yes 12 0" the type group grows
        // until the rest fits, giving "CID TrueType", and the first yes means embedded.
        const auto m = line.match(l);
        if (!m.hasMatch())
            continue;
        fonts.append({ m.captured(1), m.captured(2), m.captured(4) == QLatin1String("yes") });
    }
    return fonts;
}

QString writeTemp(const QByteArray &pdf, const QString &name)
{
    const QString path = QDir(QDir::tempPath()).filePath(name);
    QFile file(path);
    // Opening for writing empties an existing file, so a second call with the same name replaces
    // the first document.
    if (file.open(QIODevice::WriteOnly))
        file.write(pdf);
    return path;
}

} // namespace pdftest

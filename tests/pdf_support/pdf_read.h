// Reading a produced PDF back in tests: its pages, their sizes and texts
// (through QtPdf), a page rendered to an image, and the fonts it embeds
// (through poppler's pdffonts). Needs a QGuiApplication (QTEST_MAIN with
// QT_QPA_PLATFORM=offscreen gives one).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace pdftest {

// Number of pages; -1 when the bytes are not a readable PDF.
int pdfPageCount(const QByteArray &pdf);

// Size of a page in points (QSizeF() when there is no such page).
QSizeF pdfPageSizePt(const QByteArray &pdf, int page);

// The text of each page, in reading order, as QtPdf extracts it.
QStringList pdfText(const QByteArray &pdf);

// All pages' text joined, with runs of white space made one blank, so a
// test can look for a phrase whatever line it was wrapped to.
QString pdfPlainText(const QByteArray &pdf);

// The text of each page as poppler's pdftotext gives it with -layout (keeps
// the left-to-right order of a row); empty list when pdftotext is missing.
QStringList pdftotextPages(const QByteArray &pdf);

// A page rendered at `dpi` on white (a null image when it cannot be).
QImage renderPdfPage(const QByteArray &pdf, int page, double dpi = 72);

// Share of dark pixels (luminance below 128) inside rect of an image.
double darkFraction(const QImage &image, const QRect &rect);

struct PdfFontInfo {
    QString name; // e.g. "ABCDEF+LiberationSans"
    QString type; // e.g. "CID TrueType"
    bool embedded = false;
};
// The fonts the PDF uses, as pdffonts lists them (empty when pdffonts is
// missing or fails).
QList<PdfFontInfo> pdfFonts(const QByteArray &pdf);

// Writes the bytes to a temporary file (kept for the test run) and returns
// its path; handy to look at a failing document.
QString writeTemp(const QByteArray &pdf, const QString &name);

} // namespace pdftest

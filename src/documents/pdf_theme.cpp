/*
 * Turns the stored theme colours into QColors for the PDFs. Each loader takes the same path:
 * storedArgb() picks the stored value or the PDF default, and pdfColorFromArgb() converts it, with
 * nothing cached here.
 */
#include "documents/pdf_theme.h"

#include "core/theme_notifier.h"

namespace {

// A null pointer is allowed, which lets the shared_ptr overloads pass on an empty one and get the
// default.
quint32 storedArgb(const Preferences *prefs, const QString &key, quint32 fallback)
{
    return prefs ? storedThemeColor(*prefs, key, fallback) : fallback;
}

} // namespace

QColor pdfColorFromArgb(quint32 argb)
{
    // fromRgba() keeps the alpha byte, which the QColor constructor taking a QRgb ignores.
    return QColor::fromRgba(QRgb(argb));
}

QColor loadPrimaryPdfColor(const Preferences &prefs)
{
    return pdfColorFromArgb(storedArgb(&prefs, theme_keys::primaryColor, pdf_theme_defaults::primary));
}

QColor loadSecondaryPdfColor(const Preferences &prefs)
{
    return pdfColorFromArgb(storedArgb(&prefs, theme_keys::secondaryColor, pdf_theme_defaults::secondary));
}

QColor loadTertiaryPdfColor(const Preferences &prefs)
{
    return pdfColorFromArgb(storedArgb(&prefs, theme_keys::tertiaryColor, pdf_theme_defaults::tertiary));
}

QColor loadPrimaryPdfColor(const std::shared_ptr<Preferences> &prefs)
{
    return pdfColorFromArgb(storedArgb(prefs.get(), theme_keys::primaryColor, pdf_theme_defaults::primary));
}

QColor loadSecondaryPdfColor(const std::shared_ptr<Preferences> &prefs)
{
    return pdfColorFromArgb(storedArgb(prefs.get(), theme_keys::secondaryColor, pdf_theme_defaults::secondary));
}

QColor loadTertiaryPdfColor(const std::shared_ptr<Preferences> &prefs)
{
    return pdfColorFromArgb(storedArgb(prefs.get(), theme_keys::tertiaryColor, pdf_theme_defaults::tertiary));
}

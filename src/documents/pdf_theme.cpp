#include "documents/pdf_theme.h"

#include "core/theme_notifier.h"

namespace {

quint32 storedArgb(const Preferences *prefs, const QString &key, quint32 fallback)
{
    return prefs ? storedThemeColor(*prefs, key, fallback) : fallback;
}

} // namespace

QColor pdfColorFromArgb(quint32 argb)
{
    return QColor::fromRgba(QRgb(argb));
}

QColor loadPrimaryPdfColor(const Preferences &prefs)
{
    return pdfColorFromArgb(storedArgb(&prefs, ThemeKeys::primaryColor, PdfThemeDefaults::primary));
}

QColor loadSecondaryPdfColor(const Preferences &prefs)
{
    return pdfColorFromArgb(storedArgb(&prefs, ThemeKeys::secondaryColor, PdfThemeDefaults::secondary));
}

QColor loadTertiaryPdfColor(const Preferences &prefs)
{
    return pdfColorFromArgb(storedArgb(&prefs, ThemeKeys::tertiaryColor, PdfThemeDefaults::tertiary));
}

QColor loadPrimaryPdfColor(const std::shared_ptr<Preferences> &prefs)
{
    return pdfColorFromArgb(storedArgb(prefs.get(), ThemeKeys::primaryColor, PdfThemeDefaults::primary));
}

QColor loadSecondaryPdfColor(const std::shared_ptr<Preferences> &prefs)
{
    return pdfColorFromArgb(storedArgb(prefs.get(), ThemeKeys::secondaryColor, PdfThemeDefaults::secondary));
}

QColor loadTertiaryPdfColor(const std::shared_ptr<Preferences> &prefs)
{
    return pdfColorFromArgb(storedArgb(prefs.get(), ThemeKeys::tertiaryColor, PdfThemeDefaults::tertiary));
}

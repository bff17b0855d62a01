// The tones of the updates screen and its dialog, chosen for the palette in
// use so that each text reads on its card in the light and the dark theme.
#pragma once

#include <QColor>
#include <QPalette>

namespace actualizaciones_look {

inline bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

struct CardTone {
    QColor background;
    QColor border;
    QColor text;
    QColor accent; // the icon and the title
};

// The light-blue card of an available update.
inline CardTone availableCard(bool dark)
{
    return dark ? CardTone { QColor(0x0F2A44), QColor(0x2B5F8E), QColor(0xE3F2FD), QColor(0x90CAF9) }
                : CardTone { QColor(0xE3F2FD), QColor(0x90CAF9), QColor(0x0D2B45), QColor(0x1565C0) };
}

// The light-green card of an up-to-date program.
inline CardTone upToDateCard(bool dark)
{
    return dark ? CardTone { QColor(0x13301C), QColor(0x2E7D32), QColor(0xE8F5E9), QColor(0x81C784) }
                : CardTone { QColor(0xE8F5E9), QColor(0xA5D6A7), QColor(0x1B3D1E), QColor(0x2E7D32) };
}

// The running version (green, bold).
inline QColor versionText(bool dark)
{
    return dark ? QColor(0x81C784) : QColor(0x2E7D32);
}

// Small grey texts (the release date, the changes in the dialog).
inline QColor secondaryText(bool dark)
{
    return dark ? QColor(0xB8C4CC) : QColor(0x5F6B73);
}

// The dialog's orange note.
inline QColor noteText(bool dark)
{
    return dark ? QColor(0xFFB74D) : QColor(0xB84A00);
}

// The dark-blue "Descargar e Instalar" button, white text in both themes.
inline QColor installButton()
{
    return QColor(0x0D47A1);
}

} // namespace actualizaciones_look

// The user interface's theme: dark or light and the three theme colours. It
// keeps them in the preferences so they survive restarts, signals `changed`
// on every change, and synchronises them with the tenant's colours record on
// the backend. One instance lives for the whole run.
#pragma once

#include "core/preferences.h"
#include "data/json.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// A colour as a 32-bit ARGB value (alpha in the top byte), the form the
// preferences keep; the widgets turn it into a QColor with QColor::fromRgba.
using Argb = quint32;

namespace theme_keys {
inline const QString isDark = QStringLiteral("isDark");
inline const QString primaryColor = QStringLiteral("primaryColor");
inline const QString secondaryColor = QStringLiteral("secondaryColor");
inline const QString tertiaryColor = QStringLiteral("tertiaryColor");
inline const QString coloresId = QStringLiteral("coloresId");
}

// A colour kept under `key`; older builds stored it as a signed 32-bit
// number, which reads as the same colour. `fallback` when absent.
Argb storedThemeColor(const Preferences &prefs, const QString &key, Argb fallback);

namespace theme_defaults {
constexpr Argb primary = 0xFF4B0082;
constexpr Argb secondary = 0xFF2196F3;
constexpr Argb tertiary = 0xFF4CAF50;
}

// What the theme needs of the backend's colours resource. ColoresService is
// the real one; the theme sits below the services and only knows this much.
class ColoresApi {
public:
    virtual ~ColoresApi() = default;
    // The latest colours record, none when the backend holds none.
    virtual QCoro::Task<std::optional<Json>> obtenerUltimo() = 0;
    virtual QCoro::Task<Json> crear(const QString &colorPrimario, const QString &colorSecundario,
        const QString &colorTerciario, const QString &temaColor)
        = 0;
    virtual QCoro::Task<Json> actualizar(const QString &colorPrimario, const QString &colorSecundario,
        const QString &colorTerciario, qint64 id, const QString &temaColor)
        = 0;
};

class ThemeNotifier : public QObject {
    Q_OBJECT
public:
    // Reads the stored theme at once: the preferences answer without waiting,
    // so the first window already has the user's colours.
    explicit ThemeNotifier(std::shared_ptr<Preferences> prefs, QObject *parent = nullptr);

    bool isDark() const { return m_isDark; }
    Argb primaryColor() const { return m_primary; }
    Argb secondaryColor() const { return m_secondary; }
    Argb tertiaryColor() const { return m_tertiary; }
    // The id of the backend's colours record, once known.
    std::optional<qint64> coloresId() const { return m_coloresId; }

    void toggleTheme();
    void setPrimaryColor(Argb color);
    void setSecondaryColor(Argb color);
    void setTertiaryColor(Argb color);

    // Takes the backend's latest colours record. Never fails: without a
    // record, or on any failure, the theme stays as it is.
    QCoro::Task<void> syncFromApi(std::shared_ptr<ColoresApi> colores);
    // Sends the present theme, updating the known record or creating one.
    // Failures reach the caller; the colours themselves do not change.
    QCoro::Task<void> saveToApi(std::shared_ptr<ColoresApi> colores);

signals:
    void changed();

private:
    void loadTheme();
    // Takes the colours, mode and id of a colours record and stores them.
    void applyRecord(const Json &record);
    void storeColoresId(const std::optional<qint64> &id);

    std::shared_ptr<Preferences> m_prefs;
    bool m_isDark = false;
    Argb m_primary = theme_defaults::primary;
    Argb m_secondary = theme_defaults::secondary;
    Argb m_tertiary = theme_defaults::tertiary;
    std::optional<qint64> m_coloresId;
};

// A colour from hexadecimal text: an optional leading "#", then 6 digits
// (opaque RGB) or 8 (ARGB), blanks around ignored; anything else gives the
// fallback.
Argb hexToColor(const std::optional<QString> &text, Argb fallback);
// "#RRGGBB" in upper case; the alpha byte is dropped.
QString colorToHex(Argb color);
// A colours record's "id": an integer, or text holding one; none otherwise.
std::optional<qint64> readColoresId(const Json &value);

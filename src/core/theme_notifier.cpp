/*
 * Turns colours between stored numbers, hexadecimal text and ARGB values, and carries them between
 * the preferences, the notifier's members and the colours record. The constructor loads the
 * members from the preferences; setters and a fetched record write the members first, then the
 * preferences, and emit the signal last, so a slot reads the new state. The record's id decides
 * whether a save updates or creates. Both coroutines reach the notifier through a guarded pointer
 * once they have waited, since it may be destroyed meanwhile.
 */
#include "core/theme_notifier.h"

#include "data/json_cast.h"

#include <QPointer>

namespace {

// Needed before the number parser, which would also take a "0x" prefix in base 16. Empty text
// passes, so the caller tests for that itself.
bool isHexDigits(const QString &text)
{
    for (const QChar c : text) {
        const bool digit = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!digit)
            return false;
    }
    return true;
}

QString readTextValue(const Json &record, std::string_view key)
{
    return readText(valueAt(record, key)).value_or(QString());
}

} // namespace

// A stored -11861886 and 4283105410 both mask to 0xFF4B0082.
Argb storedThemeColor(const Preferences &prefs, const QString &key, Argb fallback)
{
    // Masking reads a signed 32-bit value and its unsigned form alike.
    if (const std::optional<qint64> v = prefs.getInt(key))
        return Argb(quint64(*v) & 0xFFFFFFFFu);
    return fallback;
}

Argb hexToColor(const std::optional<QString> &text, Argb fallback)
{
    if (!text)
        return fallback;
    QString hex = text->trimmed();
    if (hex.isEmpty())
        return fallback;
    if (hex.startsWith(u'#'))
        hex.remove(0, 1);
    if (hex.isEmpty() || !isHexDigits(hex))
        return fallback;
    // Length is checked only after parsing: text too long for 64 bits fails here, and other wrong
    // lengths reach the last fallback.
    bool ok = false;
    const quint64 value = hex.toULongLong(&ok, 16);
    if (!ok)
        return fallback;
    // Six digits carry no alpha, so it is set to opaque: "4CAF50" gives 0xFF4CAF50. Without it the
    // colour would be fully transparent.
    if (hex.size() == 6)
        return Argb(0xFF000000u | value);
    if (hex.size() == 8)
        return Argb(value);
    return fallback;
}

QString colorToHex(Argb color)
{
    // Padding to six digits keeps leading zeros: 0xFF000082 becomes "#000082", not "#82".
    return QStringLiteral("#") + QStringLiteral("%1").arg(color & 0x00FFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

std::optional<qint64> readColoresId(const Json &value)
{
    // readInt keeps an integer and parses the text form of anything else.
    return readInt(value);
}

ThemeNotifier::ThemeNotifier(std::shared_ptr<Preferences> prefs, QObject *parent)
    : QObject(parent)
    , m_prefs(std::move(prefs))
{
    loadTheme();
}

void ThemeNotifier::loadTheme()
{
    // Without preferences the members keep the defaults from their declarations.
    if (!m_prefs)
        return;
    m_isDark = m_prefs->getBool(theme_keys::isDark).value_or(false);
    m_primary = storedThemeColor(*m_prefs, theme_keys::primaryColor, theme_defaults::primary);
    m_secondary = storedThemeColor(*m_prefs, theme_keys::secondaryColor, theme_defaults::secondary);
    m_tertiary = storedThemeColor(*m_prefs, theme_keys::tertiaryColor, theme_defaults::tertiary);
    m_coloresId = m_prefs->getInt(theme_keys::coloresId);
}

void ThemeNotifier::toggleTheme()
{
    m_isDark = !m_isDark;
    if (m_prefs)
        m_prefs->setBool(theme_keys::isDark, m_isDark);
    emit changed();
}

void ThemeNotifier::setPrimaryColor(Argb color)
{
    m_primary = color;
    // The colour is unsigned, so widening it stores a positive number, which storedThemeColor
    // reads back unchanged.
    if (m_prefs)
        m_prefs->setInt(theme_keys::primaryColor, qint64(color));
    emit changed();
}

void ThemeNotifier::setSecondaryColor(Argb color)
{
    m_secondary = color;
    if (m_prefs)
        m_prefs->setInt(theme_keys::secondaryColor, qint64(color));
    emit changed();
}

void ThemeNotifier::setTertiaryColor(Argb color)
{
    m_tertiary = color;
    if (m_prefs)
        m_prefs->setInt(theme_keys::tertiaryColor, qint64(color));
    emit changed();
}

// Emits no signal, as the id alters nothing that is drawn. An empty id clears the member but
// leaves the preference.
void ThemeNotifier::storeColoresId(const std::optional<qint64> &id)
{
    m_coloresId = id;
    if (id && m_prefs)
        m_prefs->setInt(theme_keys::coloresId, *id);
}

void ThemeNotifier::applyRecord(const Json &record)
{
    const std::optional<qint64> id = readColoresId(valueAt(record, "id"));
    const std::optional<QString> mode = readText(valueAt(record, "tema_color"));

    // The present colour is the fallback, so a missing or malformed field leaves that one colour
    // as it was while the others still apply.
    m_primary = hexToColor(readTextValue(record, "color_primario"), m_primary);
    m_secondary = hexToColor(readTextValue(record, "color_secundario"), m_secondary);
    m_tertiary = hexToColor(readTextValue(record, "color_terciario"), m_tertiary);
    // Any other mode text, or none, keeps the present setting.
    if (mode) {
        const QString lower = mode->toLower();
        if (lower == QLatin1String("dark"))
            m_isDark = true;
        else if (lower == QLatin1String("light"))
            m_isDark = false;
    }
    // An unreadable id forgets the one in memory but leaves the stored
    // one: the next save looks the record up again.
    m_coloresId = id;

    if (m_prefs) {
        m_prefs->setBool(theme_keys::isDark, m_isDark);
        m_prefs->setInt(theme_keys::primaryColor, qint64(m_primary));
        m_prefs->setInt(theme_keys::secondaryColor, qint64(m_secondary));
        m_prefs->setInt(theme_keys::tertiaryColor, qint64(m_tertiary));
        if (id)
            m_prefs->setInt(theme_keys::coloresId, *id);
    }
    emit changed();
}

// The notifier is reached after a wait only through a guarded pointer taken
// before it: a run that ends while a request is out leaves nothing to update.
QCoro::Task<void> ThemeNotifier::syncFromApi(std::shared_ptr<ColoresApi> colores)
{
    const QPointer<ThemeNotifier> theme(this);
    try {
        if (!colores)
            co_return;
        const std::optional<Json> record = co_await colores->obtenerUltimo();
        if (record && theme)
            theme->applyRecord(*record);
    } catch (...) {
        // Synchronising is best effort: sign-in and the home screen go on
        // with the colours already held.
    }
}

QCoro::Task<void> ThemeNotifier::saveToApi(std::shared_ptr<ColoresApi> colores)
{
    if (!colores)
        co_return;
    const QPointer<ThemeNotifier> theme(this);
    // The whole theme is copied before the first wait. What is sent is therefore one consistent
    // state, and no member is read after the notifier may have gone; a change made during the
    // request waits for the next save.
    const QString mode = m_isDark ? QStringLiteral("dark") : QStringLiteral("light");
    const QString primario = colorToHex(m_primary);
    const QString secundario = colorToHex(m_secondary);
    const QString terciario = colorToHex(m_tertiary);
    const std::optional<qint64> knownId = m_coloresId;

    std::optional<qint64> newId;
    if (knownId) {
        const Json reply = co_await colores->actualizar(primario, secundario, terciario, *knownId, mode);
        newId = readColoresId(valueAt(reply, "id"));
    } else {
        const std::optional<Json> record = co_await colores->obtenerUltimo();
        if (record) {
            // A record without a readable id cannot be updated, so control falls through to
            // creating one.
            if (const std::optional<qint64> existing = readColoresId(valueAt(*record, "id"))) {
                // Kept before the update is sent: if that request throws, the next save already
                // knows the id and skips the lookup.
                if (theme)
                    theme->storeColoresId(existing);
                co_await colores->actualizar(primario, secundario, terciario, *existing, mode);
                co_return;
            }
        }
        const Json reply = co_await colores->crear(primario, secundario, terciario, mode);
        newId = readColoresId(valueAt(reply, "id"));
    }
    // A reply without a readable id leaves the known one in place.
    if (newId && theme)
        theme->storeColoresId(newId);
}

/*
 * Reads typed values out of a key-value store that hands back variants, with one store in memory
 * and one on QSettings. The typed getters go through the virtual value(), so both stores convert
 * alike, and a value of an unsuitable type reads as none. The QSettings store saves on every
 * change and restricts the file's permissions around each save. One process-wide slot holds the
 * store in use; it is filled with the QSettings one on first request unless another was set
 * before.
 */
#include "core/preferences.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>

#include <limits>

namespace {
std::shared_ptr<Preferences> &sharedSlot()
{
    static std::shared_ptr<Preferences> prefs;
    return prefs;
}

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A settings store kept in a file of its own (not the registry, not the
// system's preferences daemon), whose permissions are ours to set.
bool isPlainFile(const QSettings &settings)
{
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    return settings.format() == QSettings::IniFormat;
#else
    // On the remaining systems the native format is a text file too, so both formats qualify.
    return settings.format() == QSettings::IniFormat || settings.format() == QSettings::NativeFormat;
#endif
}
}

std::optional<QString> Preferences::getString(const QString &key) const
{
    const std::optional<QVariant> v = value(key);
    if (!v || v->isNull())
        return std::nullopt;
    switch (v->typeId()) {
    case QMetaType::QString:
        return v->toString();
    case QMetaType::QByteArray:
        return QString::fromUtf8(v->toByteArray());
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return v->toString();
    default:
        // A list or any other structured value is not a text.
        return std::nullopt;
    }
}

std::optional<bool> Preferences::getBool(const QString &key) const
{
    const std::optional<QVariant> v = value(key);
    if (!v)
        return std::nullopt;
    // Numbers are not taken as booleans: a stored 1 gives none, and so does "TRUE", as the text
    // match below is case-sensitive.
    if (v->typeId() == QMetaType::Bool)
        return v->toBool();
    // Settings files give a stored boolean back as its text.
    if (v->typeId() == QMetaType::QString) {
        const QString s = v->toString();
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

std::optional<qint64> Preferences::getInt(const QString &key) const
{
    const std::optional<QVariant> v = value(key);
    if (!v)
        return std::nullopt;
    switch (v->typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return v->toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong u = v->toULongLong();
        // Anything above 9223372036854775807 would turn negative in the cast, so it counts as
        // none.
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    case QMetaType::QString: {
        bool ok = false;
        // Base 10 is fixed, so "010" gives 10 and "0x10" gives none.
        const qint64 n = v->toString().toLongLong(&ok, 10);
        if (ok)
            return n;
        return std::nullopt;
    }
    // Doubles and booleans end here: a stored 3.0 is none, not 3.
    default:
        return std::nullopt;
    }
}

std::shared_ptr<Preferences> Preferences::shared()
{
    std::shared_ptr<Preferences> &slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<SettingsPreferences>();
    return slot;
}

// Holders of the previous store keep it alive and go on using it; only later calls of shared() see
// the new one. After a null, the next shared() creates a settings store again.
void Preferences::setShared(std::shared_ptr<Preferences> prefs)
{
    sharedSlot() = std::move(prefs);
}

std::optional<QVariant> MemoryPreferences::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void MemoryPreferences::setValue(const QString &key, const QVariant &value)
{
    m_values.insert(key, value);
}

void MemoryPreferences::remove(const QString &key)
{
    m_values.remove(key);
}

SettingsPreferences::SettingsPreferences()
    : m_settings(std::make_unique<QSettings>())
{
    // Done at construction so that a run which only reads also tightens an existing file.
    restrictFile();
}

SettingsPreferences::SettingsPreferences(const QString &fileName)
    : m_settings(std::make_unique<QSettings>(fileName, QSettings::IniFormat))
{
    restrictFile();
}

void SettingsPreferences::restrictFile() const
{
    if (!isPlainFile(*m_settings))
        return;
    const QString path = m_settings->fileName();
    // A failure is only logged, and the store goes on working with the file as it is.
    if (QFile::exists(path) && !QFile::setPermissions(path, ownerOnly))
        qWarning().noquote() << QStringLiteral("No se pudieron restringir los permisos de ") + path;
}

void SettingsPreferences::syncPrivately()
{
    // The file is made owner-only before the first write: the settings are
    // saved through a temporary file that takes the existing file's
    // permissions, and a new one would otherwise follow the umask (0644).
    if (isPlainFile(*m_settings)) {
        const QString path = m_settings->fileName();
        if (!QFile::exists(path) && QDir().mkpath(QFileInfo(path).absolutePath())) {
            QFile file(path);
            // Append keeps whatever another process may have written between the existence check
            // and this open.
            if (file.open(QIODevice::WriteOnly | QIODevice::Append, ownerOnly))
                file.close();
        }
    }
    // Before the sync, because the replacement file takes over these permissions; again after it,
    // for a file that the sync itself created.
    restrictFile();
    m_settings->sync();
    restrictFile();
}

std::optional<QVariant> SettingsPreferences::value(const QString &key) const
{
    if (!m_settings->contains(key))
        return std::nullopt;
    return m_settings->value(key);
}

void SettingsPreferences::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
    // Written at once so that a crash right after sign-in keeps the session.
    syncPrivately();
}

void SettingsPreferences::remove(const QString &key)
{
    m_settings->remove(key);
    syncPrivately();
}

int Preferences::getIntOr(const QString &key, int fallback) const
{
    const std::optional<qint64> v = getInt(key);
    // Compared as 64-bit before narrowing: 2147483648 gives the fallback instead of wrapping to a
    // negative number.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return fallback;
    return int(*v);
}

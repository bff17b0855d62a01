// The local key-value preferences (session user, tenant, theme colours,
// printer settings, tour flags...). Screens and services receive one; the
// program uses QSettings, tests an in-memory store.
#pragma once

#include <QHash>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class Preferences {
public:
    virtual ~Preferences() = default;
    virtual std::optional<QVariant> value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;

    bool contains(const QString &key) const { return value(key).has_value(); }
    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const; // only a stored boolean (or "true"/"false")
    std::optional<qint64> getInt(const QString &key) const;
    // A stored integer that fits an int; `fallback` when absent or not one.
    int getIntOr(const QString &key, int fallback) const;
    void setString(const QString &key, const QString &v) { setValue(key, v); }
    void setBool(const QString &key, bool v) { setValue(key, v); }
    void setInt(const QString &key, qint64 v) { setValue(key, v); }

    // The store the program uses for this run (set once at start-up).
    static std::shared_ptr<Preferences> shared();
    static void setShared(std::shared_ptr<Preferences> prefs);
};

class MemoryPreferences : public Preferences {
public:
    std::optional<QVariant> value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;

private:
    QHash<QString, QVariant> m_values;
};

// The settings file holds the signed-in user's record (ID number, e-mail,
// phone): it is kept readable and writable by its owner alone (0600), a file
// left with wider permissions by an earlier version included.
class SettingsPreferences : public Preferences {
public:
    // Default: the application's own settings file (organisation and app name).
    SettingsPreferences();
    explicit SettingsPreferences(const QString &fileName);
    std::optional<QVariant> value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;

private:
    // Writes the pending changes to a file that only its owner can read.
    void syncPrivately();
    void restrictFile() const;

    std::unique_ptr<QSettings> m_settings;
};

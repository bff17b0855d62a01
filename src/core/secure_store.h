// The secure credential store for the session's bearer token. The program
// uses the platform keychain (qtkeychain); where no keychain service is
// reachable the value lives in memory for this run only, never in the clear
// on disk. Tests use MemorySecureStore.
#pragma once

#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(const QString &key) = 0;
    virtual QCoro::Task<void> write(const QString &key, const QString &value) = 0;
    virtual QCoro::Task<void> remove(const QString &key) = 0;
};

class MemorySecureStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(const QString &key) override;
    QCoro::Task<void> write(const QString &key, const QString &value) override;
    QCoro::Task<void> remove(const QString &key) override;
    // For tests: what is held right now.
    std::optional<QString> peek(const QString &key) const;

private:
    QHash<QString, QString> m_values;
};

class KeychainSecureStore : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("marva"));
    QCoro::Task<std::optional<QString>> read(const QString &key) override;
    QCoro::Task<void> write(const QString &key, const QString &value) override;
    QCoro::Task<void> remove(const QString &key) override;
    // True once the keychain failed and values are kept in memory.
    bool usingMemoryFallback() const { return m_fallback; }

private:
    QString m_service;
    bool m_fallback = false;
    MemorySecureStore m_memory;
};

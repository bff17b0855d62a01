// The program's self-update: the update manifest on the download host, the
// comparison with the running version, the backend's preparation of the
// tenant's database, the download of the disk image with its digest check,
// and the installer script run with administrator rights. Installing is
// possible on macOS only; elsewhere the last step says so and runs nothing.
//
// The installer runs as the system's administrator, so nothing from outside
// ever becomes part of a command: paths and ids reach the installer as
// argument items, the script's values stand quoted in it, the download and
// the script live in a folder only this user can open, and the script checks
// the image's digest again, on a copy of its own, right before it uses it.
#pragma once

#include "core/process_runner.h"
#include "data/app_error.h"
#include "data/json.h"

#include <QList>
#include <QSslConfiguration>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;

// The manifest as the program keeps it.
struct VersionInfo {
    QString version;
    QString releaseDate;
    QString changelog; // empty when absent
    std::optional<QString> sha256;

    // Raises DataError when a required key ("version", "releaseDate",
    // "downloadUrl") is missing, null or not text, or when an optional one
    // ("changelog", "sha256") is neither text nor null.
    static VersionInfo fromJson(const Json &json);

    // -1, 0 or 1 as this version is older than, equal to or newer than `other`.
    int compareVersion(const QString &other) const;
};

namespace update_version {
// The version reported when the build names none.
inline const QString builtIn = QStringLiteral("1.6.5.58");
// "1.6.5+58" and "1.6.5.58" both give 1, 6, 5, 58; a piece that is not a
// whole number counts as 0.
QList<qint64> parts(const QString &version);
// -1, 0 or 1 as `a` is older than, equal to or newer than `b`; missing
// positions count as 0.
int compare(const QString &a, const QString &b);
// The version of a build's version text: "1.7.0" stays, "1.7.0+61" and
// "1.7.0.61" give "1.7.0.61"; anything else gives the built-in version.
QString fromBuildText(const QString &text);
}

// A failure of the update itself; printed() is the message alone.
class UpdateError : public AppError {
public:
    using AppError::AppError;
    QString printed() const override { return m_message; }
};

// The user cancelled the administrator prompt.
class MacUpdateCanceledException : public UpdateError {
public:
    MacUpdateCanceledException();
};

// Installing is not possible on this system; nothing was run.
class UpdateUnavailableError : public UpdateError {
public:
    static inline const QString text
        = QStringLiteral("La instalación automática no está disponible en este sistema (solo en macOS): el "
                         "instalador se descargó y verificó, pero no se ejecutó.");
    UpdateUnavailableError()
        : UpdateError(text)
    {
    }
};

// What the service needs of the machine it runs on.
struct UpdatePlatform {
    // Runs the installer (osascript) on macOS.
    std::shared_ptr<ProcessRunner> runner;
    // The system's temporary folder, in which each download gets a private folder.
    QString temporaryFolder;
    // Whether this system can install (macOS only).
    bool installSupported = false;
    // The process the installer ends before it replaces the program, and the
    // user the new version is opened for.
    qint64 processId = 0;
    qint64 userId = -1;
    // The download host's trust; none: the system's roots alone (tests give a private root).
    std::optional<QSslConfiguration> downloadTrust;

    static UpdatePlatform system();
};

// The values of the installer script; the program uses the defaults apart
// from the image and its digest, tests point the folders into a sandbox.
struct InstallerScriptValues {
    QString dmgPath;
    QString sha256;
    QString appName = QStringLiteral("OXA.app");
    QString applicationsFolder = QStringLiteral("/Applications");
    QString volumesFolder = QStringLiteral("/Volumes");
    QString searchPath = QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin");
};

// The installer script for these values; each value stands inside single quotes.
QString installerScriptText(const InstallerScriptValues &values);

class UpdateService {
public:
    // Bytes received so far, and the total or -1 when it is not known.
    using Progress = std::function<void(qint64 received, qint64 total)>;

    static inline const QString scriptFileName = QStringLiteral("update_oxa_mac.command");
    static inline const QString imageFileName = QStringLiteral("Velto_OXA_Installer.dmg");
    static inline const QString preparationPath = QStringLiteral("/tenant/system/apply-pending-migrations");

    UpdateService(std::shared_ptr<ApiClient> backend, QString updateBaseUrl, UpdatePlatform platform);

    // The download host (scheme and host, no trailing "/"): the environment's
    // MARVA_UPDATE_URL, else the one supplied with the build; empty when none.
    static QString downloadHost();
    // The host followed by "/velto_oxa/windows".
    static QString updateBaseUrlFor(const QString &downloadHost);
    // The host part of an update base URL ("updates.example.com"), empty when none.
    static QString hostNameOf(const QString &updateBaseUrl);

    QString manifestUrl() const;
    QString diskImageUrl() const;

    // The running program's version, compiled into the build.
    static QString getCurrentVersion();

    QCoro::Task<VersionInfo> checkForUpdates() const;
    // The backend's preparation result: "message", "applied_count",
    // "already_up_to_date" and, when a harmless failure was skipped,
    // "skipped_non_critical".
    QCoro::Task<Json> prepareTenantForUpdate() const;
    // The path of the downloaded image, its digest checked against `sha256`.
    QCoro::Task<QString> downloadMacInstaller(Progress onProgress, std::optional<QString> sha256) const;
    // Writes the installer script for the image beside it; its path.
    QCoro::Task<QString> createMacUpdateScript(QString dmgPath, QString sha256) const;
    // Runs the script with administrator rights; ends normally when it ended with status 0.
    QCoro::Task<void> executeMacUpdateScript(QString scriptPath) const;

    // The argument list osascript is given for a script: a fixed program
    // that takes the script's path, the process id and the user id as items.
    static QStringList installerArguments(const QString &scriptPath, qint64 processId, qint64 userId);

    // Whether an install (from any screen) is running in this process.
    static bool installRunning();
    // Held while an install runs; taking it fails while another one holds it.
    class InstallTicket {
    public:
        ~InstallTicket();
        InstallTicket(const InstallTicket &) = delete;
        InstallTicket &operator=(const InstallTicket &) = delete;
        static std::shared_ptr<InstallTicket> take();

    private:
        InstallTicket() = default;
    };

private:
    std::shared_ptr<ApiClient> m_backend;
    std::shared_ptr<ApiClient> m_plain;
    QString m_baseUrl;
    QString m_host;
    UpdatePlatform m_platform;
};

// Whether a message of the preparation names the known harmless failure
// (the cache table that already exists).
bool isSkippablePreparationMessage(const QString &message);

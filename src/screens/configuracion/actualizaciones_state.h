// What the updates screen knows and says, without widgets: the last manifest
// and the check's flags, the card shown, the messages of each step, and the
// install sequence itself (preparation, download, script, installer), which
// goes on to its end when the screen is closed and reports only to a screen
// that is still there.
#pragma once

#include "services/update_service.h"
#include "ui/toast_service.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

struct UpdateNotice {
    QString text;
    ToastKind kind = ToastKind::Plain;
    bool operator==(const UpdateNotice &) const = default;
};

namespace actualizaciones {

// The message after a preparation; raises when "applied_count" is not a
// whole number or "message" is neither text nor absent.
UpdateNotice preparationNotice(const Json &result);
// The warning shown when the preparation failed or answered badly.
UpdateNotice preparationWarning();
// How an install that did not end normally is told.
UpdateNotice failureNotice(const std::exception_ptr &error);
// Bytes received over the total when the total is at least 1, else 0.
double progressOf(qint64 received, qint64 total);
// "42%": the progress times 100, without decimals.
QString percentText(double progress);
// The lines of the "Información" card.
QStringList informationLines(const QString &hostName);

} // namespace actualizaciones

class ActualizacionesState {
public:
    enum class Card { Checking, Available, UpToDate };

    std::optional<VersionInfo> latest;
    bool checking = false;
    bool updateAvailable = false;
    double progress = 0;
    // The download and installation are running (the progress row shows).
    bool updating = false;
    // From the confirmation until the install ends: a second one is not started.
    bool busy = false;

    Card card() const;
    void checkStarted() { checking = true; }
    // The manifest read: kept, and compared with the running version.
    void checked(VersionInfo manifest, const QString &currentVersion);
    void checkFailed() { checking = false; }
};

// What the install sequence tells its screen; each callback runs only while
// the screen exists (the sequence guards them).
struct InstallReport {
    std::function<void(const UpdateNotice &)> notify;
    std::function<void(double)> progress;
    std::function<void(bool)> updating;
};

// Preparation (its failure never stops the update), then download, script
// and installer, told step by step. Raises what the download or the
// installation raised; `ticket` is held until the sequence ends.
QCoro::Task<void> runInstall(std::shared_ptr<const UpdateService> service, VersionInfo manifest, InstallReport report,
    std::shared_ptr<UpdateService::InstallTicket> ticket);

/*
 * Turns the facts of an update check and of an installation into what the user reads, and runs the
 * installation as one coroutine. ActualizacionesState keeps the last manifest and the check's
 * flags, and card() derives the visible card from them. runInstall goes through preparation,
 * download, script and installer in that order, reports through the callbacks of InstallReport,
 * and takes its progress fraction and some of its wording from the free functions. A failed
 * preparation ends as a warning, while an exception from a later step leaves the coroutine for its
 * caller.
 */
#include "screens/configuracion/actualizaciones_state.h"

#include "data/app_error.h"
#include "data/json_cast.h"

#include <QDebug>

#include <cmath>

namespace actualizaciones {

// Count and message are both checked before a case is chosen, so a malformed one raises even where
// the chosen text would not use it. A skipped check wins over "already up to date" and is the one
// case that shows the backend's own message. With neither flag, an applied_count of 3 gives "Se
// aplicaron 3 cambios pendientes."; an absent or null count reads as 0.
UpdateNotice preparationNotice(const Json &result)
{
    qint64 applied = 0;
    if (const Json *count = findValue(result, "applied_count"); count && !count->is_null()) {
        if (!count->is_number_integer())
            throw DataError(QStringLiteral("\"applied_count\" no es un número entero: ") + jsonToText(*count));
        applied = count->get<qint64>();
    }
    // Counts only a real JSON true: an absent key, null, 1 or "true" reads as false.
    const auto exactlyTrue = [&](std::string_view key) {
        const Json *value = findValue(result, key);
        return value && value->is_boolean() && value->get<bool>();
    };
    const bool upToDate = exactlyTrue("already_up_to_date");
    const bool skipped = exactlyTrue("skipped_non_critical");
    QString message;
    if (const Json *text = findValue(result, "message"); text && !text->is_null()) {
        if (!text->is_string())
            throw DataError(QStringLiteral("\"message\" no es texto: ") + jsonToText(*text));
        message = toQString(text->get<std::string>()).trimmed();
    }

    if (skipped)
        return { message.isEmpty()
                ? QStringLiteral("Se omitio una verificacion no critica y la actualizacion continuara.")
                : message,
            ToastKind::Success };
    if (upToDate)
        return { QStringLiteral("Base de datos lista. No habia cambios pendientes."), ToastKind::Success };
    return { QStringLiteral("Base de datos lista. Se aplicaron %1 cambios pendientes.").arg(applied),
        ToastKind::Success };
}

UpdateNotice preparationWarning()
{
    return { QStringLiteral(
                 "No se pudo preparar automaticamente la base de datos, pero la actualizacion continuara. Las "
                 "migraciones pendientes se pueden aplicar manualmente."),
        ToastKind::Plain };
}

// Rethrows to find the type, since an exception_ptr cannot be asked for it directly; it must
// therefore hold an exception. A cancellation returns a plain notice, and anything else passes
// through the empty handler to the error text below.
UpdateNotice failureNotice(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MacUpdateCanceledException &) {
        return { QStringLiteral("Actualización cancelada. Puedes intentarlo de nuevo cuando quieras."),
            ToastKind::Plain };
    } catch (...) {
    }
    return { QStringLiteral("Error al actualizar: ") + printedText(error), ToastKind::Error };
}

double progressOf(qint64 received, qint64 total)
{
    // Keeps a zero or negative total out of the division. 50 of 200 bytes give 0.25, and 250 of
    // 200 are held at 1.
    if (total < 1)
        return 0;
    return std::clamp(double(received) / double(total), 0.0, 1.0);
}

QString percentText(double progress)
{
    // Adding a half before the floor rounds to the nearest whole percent: 0.426 becomes 43.1 and
    // is shown as "43%".
    return QString::number(qint64(std::floor(progress * 100.0 + 0.5))) + QLatin1Char('%');
}

QStringList informationLines(const QString &hostName)
{
    return { QStringLiteral("• Las actualizaciones se descargan desde ")
            + (hostName.isEmpty() ? QStringLiteral("(servidor no configurado)") : hostName),
        QStringLiteral("• Windows: Se descarga y ejecuta el instalador automáticamente"),
        QStringLiteral("• Android/iOS: Se abre la tienda de aplicaciones correspondiente"),
        QStringLiteral("• macOS: Se descarga y se actualiza automáticamente"),
        QStringLiteral("• Linux: Se descarga el paquete de instalación") };
}

} // namespace actualizaciones

// A running check hides the previous result without erasing it, so that result's card returns if
// the check fails.
ActualizacionesState::Card ActualizacionesState::card() const
{
    if (checking)
        return Card::Checking;
    if (latest && updateAvailable)
        return Card::Available;
    return Card::UpToDate;
}

void ActualizacionesState::checked(VersionInfo manifest, const QString &currentVersion)
{
    // Must come before the move below, which leaves the manifest without its contents.
    updateAvailable = manifest.compareVersion(currentVersion) > 0;
    latest = std::move(manifest);
    checking = false;
}

// The parameters are taken by value so that the coroutine frame owns them across each suspension,
// whatever the caller does meanwhile; notify may refer to the report for the same reason.
QCoro::Task<void> runInstall(std::shared_ptr<const UpdateService> service, VersionInfo manifest, InstallReport report,
    std::shared_ptr<UpdateService::InstallTicket> ticket)
{
    (void)ticket; // held by this frame until the sequence ends
    const auto notify = [&report](const UpdateNotice &notice) {
        if (report.notify)
            report.notify(notice);
    };

    notify({ QStringLiteral("Preparando base de datos del tenant antes de actualizar..."), ToastKind::Success });
    std::optional<UpdateNotice> prepared;
    std::exception_ptr preparationFailure;
    try {
        const Json result = co_await service->prepareTenantForUpdate();
        prepared = actualizaciones::preparationNotice(result);
    } catch (...) {
        // Kept for after the handler, so the warning is chosen below and the update goes on.
        preparationFailure = std::current_exception();
    }
    if (prepared) {
        notify(*prepared);
    } else {
        qDebug().noquote() << QStringLiteral("Preparacion automatica de actualizacion omitida: ")
                + printedText(preparationFailure);
        notify(actualizaciones::preparationWarning());
    }

    if (report.updating)
        report.updating(true);
    notify({ QStringLiteral("Descargando instalador..."), ToastKind::Success });
    // Made before the wait: a temporary inside the awaited expression would
    // have to outlive the suspension.
    UpdateService::Progress onProgress = [progress = report.progress](qint64 received, qint64 total) {
        if (progress)
            progress(actualizaciones::progressOf(received, total));
    };
    QCoro::Task<QString> download = service->downloadMacInstaller(std::move(onProgress), manifest.sha256);
    const QString image = co_await std::move(download);
    notify({ QStringLiteral("Descarga completada. Preparando instalación..."), ToastKind::Success });
    const QString script = co_await service->createMacUpdateScript(image, manifest.sha256.value_or(QString()));
    notify({ QStringLiteral("Se solicitará permiso de administrador para instalar la actualización."),
        ToastKind::Success });
    co_await service->executeMacUpdateScript(script);
    if (report.updating)
        report.updating(false);
    notify({ QStringLiteral("Actualización completada. OXA se reiniciará automáticamente."), ToastKind::Success });
}

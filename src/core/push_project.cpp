/*
 * Fills the push options from environment variables, where an unset one reads as empty and so
 * counts as missing, and ends every start-up in a PlainError whose text tells incomplete options
 * from complete ones.
 */
#include "core/push_project.h"

#include "data/app_error.h"

#include <QtGlobal>

PushProjectOptions PushProjectOptions::fromSettings()
{
    PushProjectOptions o;
    o.apiKey = qEnvironmentVariable("MARVA_PUSH_API_KEY");
    o.appId = qEnvironmentVariable("MARVA_PUSH_APP_ID");
    o.messagingSenderId = qEnvironmentVariable("MARVA_PUSH_SENDER_ID");
    o.projectId = qEnvironmentVariable("MARVA_PUSH_PROJECT_ID");
    o.storageBucket = qEnvironmentVariable("MARVA_PUSH_STORAGE_BUCKET");
    o.bundleId = qEnvironmentVariable("MARVA_PUSH_BUNDLE_ID");
    return o;
}

bool PushProjectOptions::isComplete() const
{
    return !apiKey.isEmpty() && !appId.isEmpty() && !messagingSenderId.isEmpty() && !projectId.isEmpty()
        && !storageBucket.isEmpty() && !bundleId.isEmpty();
}

QCoro::Task<void> initializePushProject(const PushProjectOptions &options)
{
    if (!options.isComplete())
        throw PlainError(QStringLiteral("faltan las opciones del proyecto de mensajería push"));
    throw PlainError(QStringLiteral("la mensajería push no está disponible en esta plataforma"));
    // Control never gets here, but the keyword makes this function a coroutine, so both errors are
    // kept in the returned task and surface where it is awaited.
    co_return;
}

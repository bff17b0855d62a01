// Start-up of the outside push-messaging project. There is no such service
// on this platform, so initialisation always fails with a reason; start-up
// logs it and goes on. The project's options are settings (environment or
// build), never literals in the code.
#pragma once

#include <QString>

#include <QCoro/QCoroTask>

struct PushProjectOptions {
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
    QString storageBucket;
    QString bundleId;

    // MARVA_PUSH_API_KEY, MARVA_PUSH_APP_ID, MARVA_PUSH_SENDER_ID,
    // MARVA_PUSH_PROJECT_ID, MARVA_PUSH_STORAGE_BUCKET, MARVA_PUSH_BUNDLE_ID.
    static PushProjectOptions fromSettings();
    bool isComplete() const;
};

// Raises PlainError with the reason the project could not be started.
QCoro::Task<void> initializePushProject(const PushProjectOptions &options);

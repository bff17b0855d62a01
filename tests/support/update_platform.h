// The machine a self-update test runs on: its own temporary folder, the
// recording process runner, and whether it installs (as a Mac would). The
// running program is process 4242 of user 501.
#pragma once

#include "core/process_runner.h"
#include "services/update_service.h"

#include <memory>

inline UpdatePlatform recordedUpdatePlatform(
    const QString &temporary, std::shared_ptr<RecordingProcessRunner> runner = nullptr, bool installs = false)
{
    UpdatePlatform platform;
    platform.runner = std::move(runner);
    platform.temporaryFolder = temporary;
    platform.installSupported = installs;
    platform.processId = 4242;
    platform.userId = 501;
    return platform;
}

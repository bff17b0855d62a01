#pragma once
// The demo backend's executable of this build.

#include <QString>

QString demoBackendPath();

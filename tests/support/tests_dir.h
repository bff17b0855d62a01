#pragma once
// Where this checkout's tests folder is, for tests that read files kept
// beside them (certificates, recorded replies).

#include <QString>

namespace testsupport {

QString testsDir();

}

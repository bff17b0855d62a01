// The demo's update host: the manifest of a newer version and its disk image
// (bytes of no use, with their true digest), served at the update channel's
// paths of the demo backend's own address, so that the updates screen can be
// walked through to its install step.
#pragma once

#include "fake_backend.h"

void addDemoUpdateChannel(FakeBackend &backend);

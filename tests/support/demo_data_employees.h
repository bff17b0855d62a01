// The demo's staff: the two employees of the fixtures completed with their
// identity, dates, salary and state, more employees over both branches and
// departments than a page of the list holds, and two users not yet linked
// to any employee, so that an employee can be linked to one.
#pragma once

#include "fake_backend.h"

void addDemoEmployees(FakeBackend &backend);

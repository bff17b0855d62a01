// The demo's sales beyond the tests' fixtures: more than a page of sales over
// both branches, sellers and states, an invoiced credit sale with a balance
// and payment proofs, and layaways on credit. Only the demo executable adds
// them: the tests' fixtures stay small.
#pragma once

#include "fake_backend.h"

void addDemoSales(FakeBackend &backend);

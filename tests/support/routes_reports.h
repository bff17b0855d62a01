// What the home's dashboard and the report documents both read of a range of
// days, worked out in one place so that their figures agree.
#pragma once

#include "support/fake_backend.h"

#include <vector>

namespace fakereports {

// The sales of the asked days ("fecha_desde", "fecha_hasta", Honduras days)
// that count: issued, neither annulled nor a layaway still waiting.
std::vector<Json> salesOfRange(FakeBackend::Store &store, const FakeBackend::RecordedRequest &request);

// The money received on the asked days, whatever the method and whatever
// day its sale was made: a sale's payments, a layaway's deposit and each
// partial payment, a subscription's charge, less what was given back. An
// unpaid credit sale adds nothing of what it still owes.
double collectedInRange(FakeBackend::Store &store, const FakeBackend::RecordedRequest &request);

} // namespace fakereports

// How a write's failure is told: a request that timed out after it was sent
// may have been applied by the backend, so it is worded as an unknown
// outcome instead of a plain failure, and nothing resends it.
#pragma once

#include <QString>

#include <exception>

namespace write_outcome {

// True when the request left and no answer came back (a send or receive time-out).
bool isUnknown(const std::exception_ptr &error);
// "<prefix><failure's text>", or for an unknown outcome the sentence that
// the backend may have applied it and the user should check before repeating.
QString message(const QString &prefix, const std::exception_ptr &error);

} // namespace write_outcome

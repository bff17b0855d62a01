// The demo's record of money received: every payment is one entry with its
// kind, method, amount, register (the cash flow open for its user at its
// branch), user, branch, moment and the document it belongs to, and every
// figure of money received (the home's income, the sales-detail report's
// payments by method, the profit report's income, a cash flow's collections
// and the cash it expects) is a sum over it. Sales figures stay sums of the
// sales. The record is appended to, never rewritten: money given back is an
// entry of its own.
#pragma once

#include "support/fake_backend.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fakepayments {

using Store = FakeBackend::Store;
using Request = FakeBackend::RecordedRequest;

// Why money came in or went out. A return's credit to the customer's
// balance in favour is recorded too, as "Devolución", but moves no money:
// no figure of money received counts it.
enum class Kind {
    Venta, // a sale's payment at the counter or at its invoice
    Anticipo, // a layaway's deposit
    Abono, // a partial payment of a credit sale or a layaway
    Suscripcion, // a subscription's charge
    Ajuste, // a correction of a sale's payments, either way
    Reembolso, // an annulled or deleted sale's payments given back
    Devolucion, // a return credited to the customer's balance
};

// Records what the stored sales' payments hold beyond the record, dated by
// each payment's own moment: the seeded sales, and anything a test wrote
// into the store. A route that changes payments calls it before its change,
// and then recordSale after it, so that only what the request itself did is
// taken as done now. Every sum below opens the record first.
void open(Store &store);

// Records the sale's payments as they stand now, as done by the request's
// user at this moment in the cash flow that user has open at the sale's
// branch: a payment not yet recorded as money received of `received` kind,
// a payment gone or lowered as an "Ajuste" (a "Reembolso" when the sale is
// annulled, which gives back everything it took).
void recordSale(Store &store, const Request &request, const Json &sale, Kind received);
// A sale deleted for good gives back what its payments took.
void refundSale(Store &store, const Request &request, const Json &sale);
// A return's credit to its customer's balance in favour (`amount` > 0), or
// that credit taken back (`amount` < 0) when the return changes or is
// annulled: the balance moves and the record notes it.
void creditReturn(Store &store, const Request &request, const Json &devolucion, double amount);

// A payment by "Saldo" is the customer's balance in favour spent: recording
// the sale lowers the balance by what its "Saldo" payments take beyond what
// the record already holds of them, and raises it again by what they give
// back (a payment lowered or dropped, an annulled or deleted sale). The
// balance as the sale would leave it is checked first: the backend's words
// when the sale's "Saldo" payments have no customer or ask for more than the
// customer holds in favour; none when they may be recorded.
std::optional<std::string> balanceRefusal(Store &store, const Json &sale);
// Moves the customer's balance in favour by `cents` (a credit above 0) and
// logs the change in the customer's balance log, naming what moved it
// (`cause`: {"venta_id": …} or {"devolucion_id": …}) and who did.
void moveBalance(Store &store, const Request *request, const Json &clienteId, long long cents, const Json &cause);

// The cash flow that `user` has open at `branch` now (the latest opened when
// there are several); none when the user has no till open there.
const Json *openTill(Store &store, const Json &branch, const Json &user);

// Money received, in cents: in all and per method, the methods in the order
// they were first met.
struct Collected {
    long long cents = 0;
    std::vector<std::pair<std::string, long long>> byMethod;
    long long of(const std::string &method) const;
};

// What came in on the Honduras days from `desde` to `hasta` ("yyyy-MM-dd";
// an empty bound is open).
Collected inDays(Store &store, const std::string &desde, const std::string &hasta);
// What the cash flow took while it was open.
Collected ofFlow(Store &store, long long flujoId);

} // namespace fakepayments

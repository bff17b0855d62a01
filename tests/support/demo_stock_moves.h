// Every kind of stock movement the demo writes, made over HTTP on a running
// demo backend with its seeded data, and what each kind's row of the ledger
// must then read as its branch, origin and destination: the demo's own
// tests read the rows, the ledger screens' tests what they show of them.
#pragma once

#include <httplib.h>

#include <string>
#include <vector>

namespace demostock {

// One movement as its ledger lists it.
struct Moved {
    std::string ledger; // "/api/productos/3/movimientos"
    std::string tipo, sucursal, origen, destino;
};

// What the moves below left in the ledgers, oldest first within each
// ledger; empty when a request was refused, with `failed` telling which.
struct Outcome {
    std::vector<Moved> rows;
    std::string failed;
};

// Product 3 ("Jugo de naranja", 80 at the main branch once 2 went into
// quarantine and 3 were sold) through its opening, that intake, that sale,
// both adjustments, a single and a bulk transfer, damaged stock recovered
// and annulled, a production, sales with and without a customer (one
// annulled), a return (annulled) and a purchase (voided).
Outcome moveAProductThroughEveryKind(httplib::Client &client, const std::string &token);

// The simple ingredient 1 ("Harina de trigo") through a purchase and its
// void, both adjustments, a transfer, the production of the composed
// ingredient 3 that uses it, damaged stock recovered and a bulk transfer;
// ingredient 3's production; and a new ingredient's opening stock.
Outcome moveIngredientsThroughEveryKind(httplib::Client &client, const std::string &token);

// The newest `count` rows of a ledger, oldest first; empty when it cannot be read.
std::vector<Moved> newestRows(
    httplib::Client &client, const std::string &token, const std::string &ledger, size_t count);

} // namespace demostock

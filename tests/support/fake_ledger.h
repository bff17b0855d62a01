// The demo's stock ledger: every move of a product's or an ingredient's
// stock is one movement with its branch, quantity, kind and moment, and the
// stock that the lists, searches and forms read (a product's "existencias"
// and "stocks_por_sucursal", an ingredient's stock rows) is only ever written
// as the sum of those movements. The ledger is appended to, never rewritten
// (a seed puts its rows at their times and sizes the openings before them).
#pragma once

#include "support/fake_backend.h"

#include <map>
#include <optional>
#include <string>

namespace fakeledger {

using Store = FakeBackend::Store;
using Request = FakeBackend::RecordedRequest;

enum class Kind { Producto, Ingrediente };

// What a movement says beyond its quantity.
struct Entry {
    std::string tipo; // "Venta", "Compra", "Ajuste entrada"...
    std::string documento; // "Factura 000-001-01-00000042", "Compra #3"
    std::string notas;
    std::string tercero; // the supplier, the customer or the other branch, when there is one
    // The other end of the move: where the stock came from when it enters
    // the branch, where it went when it leaves ("Consumidor final", the
    // supplier, the other branch, "Inventario dañado", "Ajuste manual"...).
    // The row's "origen" and "destino" are the branch and this, by the
    // direction of the move.
    std::string contraparte;
    Json referencia; // the id of the document that moved the stock
    // Who moved it, for a seeded row that no request carries ("Carlos Reyes");
    // a request's own user otherwise.
    std::string usuario = {};
};

// Whether the item keeps a stock at all: services and unlimited products do not.
bool tracksStock(Store &store, Kind kind, long long item);

// Appends the movement of `quantity` (positive enters the branch, negative
// leaves it) and writes the item's stock from the ledger. The user is the one
// whose token the request carries. Nothing is recorded for an item that
// keeps no stock (false then). It happens now, or at `at` for a seeded one
// ("2024-03-05T15:00:00.000000Z"), which takes its place among the rows by
// that time.
bool move(Store &store, const Request *request, Kind kind, long long item, long long branch, double quantity,
    const Entry &entry, const std::string &at = {});

// A purchase's lines entering the stock of its branch (sign +1), or leaving
// it again when the purchase is voided (-1), each as a movement citing it.
void movePurchase(Store &store, const Request *request, const Json &purchase, int sign, const std::string &at = {});

// A damaged-stock record's quantity leaving its branch's stock for the
// quarantine (sign -1) or coming back from it (+1), as `tipo` ("Ingreso a
// cuarentena", "Recuperado de cuarentena", "Cuarentena anulada").
void moveDamaged(Store &store, const Request *request, const Json &record, int sign, const std::string &tipo,
    const std::string &at = {});

// A production of `quantity` of the item at `branch`: it enters the branch,
// and what its recipe uses per unit made (a product's "ingredientes", a
// composed ingredient's "componentes"), times the quantity, leaves the same
// branch, one "Producción" row in each ingredient's ledger, all in one write.
// Every ingredient is checked before anything is written: when the branch
// holds too little of one, nothing changes and the refusal, in the backend's
// words, names it.
std::optional<std::string> produce(Store &store, const Request *request, Kind kind, long long item, long long branch,
    double quantity, const Entry &entry);

// The stock per branch and in total, as the sum of the movements.
std::map<long long, double> stockByBranch(Store &store, Kind kind, long long item);
double stockAt(Store &store, Kind kind, long long item, long long branch);
double totalOf(Store &store, Kind kind, long long item);

// A product's stock as the backend answers it: a whole quantity without
// decimals (12, -1, as the product form reads the unlimited mark), any other
// to its two places (2.5, 0.75).
Json quantity(double stock);

// A product record as it is read alone (its detail, its ledger's header):
// its "existencias" is what its own branch ("sucursal_id") holds, beside
// its stock per branch. A product that keeps no stock keeps its figure.
void showOwnBranchStock(Store &store, Json &product);

// The movements of an item, oldest first, each with the stock it left in its
// branch ("stock_resultante").
Json movements(Store &store, Kind kind, long long item);

// A seed's: the item's opening at `branch` ("Stock inicial") holds
// `quantity` more (less when negative), a new opening when it has none
// there, so that what the seed then moves leaves the stock it was seeded
// with. Nothing for an item that keeps no stock.
void raiseOpening(Store &store, Kind kind, long long item, long long branch, double quantity);

// Opens the item's ledger if it is not open yet: what its seeded stock holds
// beyond the movements stored so far becomes its "Stock inicial", the first
// row, once. Every function above opens the ledger first.
void open(Store &store, Kind kind, long long item);

} // namespace fakeledger

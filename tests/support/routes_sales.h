// The money of a stored sale as the backend works it out, shared by the
// sales endpoints and the demo's seeded sales so that both answer alike.
#pragma once

#include "data/json.h"
#include "support/fake_backend.h"

#include <optional>
#include <string>

namespace fakesales {

// True when the company's "modo_isv" says that prices already hold the tax.
bool isvInclusivo(const Json &empresa);

// The product as a sale's line carries it: the catalogue's record with its
// tax ("impuestos") as the tax list holds it now. `taxes` is that list.
Json lineProduct(const Json &product, const Json &taxes);

// Sets "subtotal", "isv", "total", "saldo_pendiente" and "estado_cobro" of a
// sale from its lines, its tip ("propina") and its payments. Only a
// "Factura" carries tax, each line taxed by its product's tax and rounded to
// the cent by itself; shipping lines ("es_envio") and combo lines are never
// taxed. "subtotal" is the lines and the shipping without the tax, "total"
// adds the tax; the tip is collected apart, so the balance is what the
// payments leave of the total and the tip. An annulled sale owes nothing.
void settle(Json &sale, bool isvInclusivo);
// An invoiced sale's products leave its branch's stock (sign -1), or come
// back (+1) when it is annulled or deleted after its invoice, each as a row
// of the product's ledger citing the sale. `request` carries the user who
// does it; a seed gives none and the moment `at` instead of now.
void moveSoldStock(FakeBackend::Store &store, const FakeBackend::RecordedRequest *request, const Json &sale, int sign,
    const std::string &at = {});
// A standing return's products enter its branch's stock again (+1); an
// annulled one's leave it (-1). As above for `request` and `at`.
void moveReturnedStock(FakeBackend::Store &store, const FakeBackend::RecordedRequest *request, const Json &record,
    int sign, const std::string &at = {});

// The document number of a sale being issued: a "Factura" takes the next
// fiscal number of its branch's active authorisation (and its "cai_id"),
// anything else none. The refusal when the branch cannot invoice.
std::optional<FakeBackend::ScriptedReply> issueDocumentNumber(FakeBackend::Store &store, Json &sale);

} // namespace fakesales

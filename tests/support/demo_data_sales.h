// The demo's sales beyond the tests' fixtures: more than a page of sales over
// both branches, sellers and states, an invoiced credit sale with a balance
// and payment proofs, and layaways on credit. Only the demo executable adds
// them: the tests' fixtures stay small.
#pragma once

#include "fake_backend.h"

void addDemoSales(FakeBackend &backend);

// The stock rows of the stored sales from id `firstSale` on, as invoicing
// each (and voiding an invoiced one) wrote them, at the sale's own time and
// branch. A product's opening at that branch holds what its sales took, so
// that its stock stays the one it was seeded with.
void addSoldStock(FakeBackend &backend, long long firstSale);

// The same for the stored returns from id `firstReturn` on: what a standing
// one brought back, an annulled one with its void, the opening holding that
// much less.
void addReturnedStock(FakeBackend &backend, long long firstReturn);

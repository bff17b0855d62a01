// The demo company's purchases: one of products, one of ingredients and one
// already voided, from its suppliers to its main branch.
#pragma once

class FakeBackend;

void addDemoPurchases(FakeBackend &backend);

// The demo company's purchases: one of products, one of ingredients and one
// already voided, from its suppliers to its main branch, each with its rows
// in the stock ledgers of what it bought.
#pragma once

class FakeBackend;

void addDemoPurchases(FakeBackend &backend);

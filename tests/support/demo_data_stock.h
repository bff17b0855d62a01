// The demo company's stock: more products than a page of the list holds,
// over both branches; recipes for the dishes the kitchen sells, so that the
// month's sales consume ingredients; and damaged stock of the last weeks
// from its suppliers, in both branches and at every stage. Every stock is
// the sum of its ledger: a new product's opens with the stock it was
// created with, and each damaged record left its branch's stock at its
// intake (and came back if it was recovered).
#pragma once

#include <chrono>

class FakeBackend;

// Products after the seeded catalogue's, each with its stock per branch.
void addDemoProducts(FakeBackend &backend);

void addDemoStockReports(
    FakeBackend &backend, std::chrono::system_clock::time_point nowUtc = std::chrono::system_clock::now());

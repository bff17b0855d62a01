// The demo company's stock reports: recipes for the dishes the kitchen sells,
// so that the month's sales consume ingredients, and damaged stock of the
// last weeks from its suppliers, in both branches and at every stage.
#pragma once

#include <chrono>

class FakeBackend;

void addDemoStockReports(
    FakeBackend &backend, std::chrono::system_clock::time_point nowUtc = std::chrono::system_clock::now());

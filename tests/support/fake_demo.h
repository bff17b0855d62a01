// What the demo backend adds to the demo company's stored data at its start.
#pragma once

#include <chrono>

class FakeBackend;

// The current month's business, dated from now in Honduras time: paid sales
// on every day of the month up to today, the month's expenses, and the
// administrator's register open since this morning. Every stored sale's
// amounts are worked out again from its lines, and the branch's invoicing
// authorisation is put in force past today with its counter at the last
// fiscal number issued.
void addDemoMonth(
    FakeBackend &backend, std::chrono::system_clock::time_point nowUtc = std::chrono::system_clock::now());

// The platform's operator, who signs in to the company "master" as
// operador / operador123: an administrator of the platform's own tenant,
// whose company has its own records (its users, one branch, the company
// record, the taxes and currencies) and none of the demo shop's. The tenants
// and the notification channel are the platform's and shared.
void addPlatformOperator(FakeBackend &backend);

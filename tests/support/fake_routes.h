// The fake backend's endpoints beyond the generic resources, one installer
// per domain (sales, stock, purchases...). Each domain keeps its endpoints in
// its own routes_<domain>.cpp and adds one call to installDomainRoutes.
// Handlers keep no state of their own: whatever they change lives in the
// backend's store, so one table serves every backend of the process.
#pragma once

#include "support/fake_backend.h"

#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

// A route's work: the request, the pattern's captures and the store; none to
// let the next route or the generic resources answer.
struct FakeBackend::RouteHandler
    : std::function<std::optional<ScriptedReply>(const RecordedRequest &, const std::smatch &, Store &)> {
    using function::function;
};

// Endpoints with their patterns compiled, tried in the order they were added.
// The domain endpoints are one such table built once per process: compiling
// a hundred patterns for every backend a test makes costs more than the test.
class FakeRouteTable {
public:
    using Handler = FakeBackend::RouteHandler;
    struct Route {
        std::string method;
        std::regex pattern;
        Handler handler;
    };

    void add(const std::string &method, const std::string &pathPattern, Handler handler);
    const std::vector<Route> &routes() const { return m_routes; }

private:
    std::vector<Route> m_routes;
};

// Every domain's endpoints, built on first use and shared by all backends.
const FakeRouteTable &domainRoutes();
// The endpoints of the public API ("api/public/..."), reached without a
// session; built on first use and shared the same way.
const FakeRouteTable &publicRoutes();

void installDomainRoutes(FakeRouteTable &routes);
void installSalesRoutes(FakeRouteTable &routes);
void installCustomerRoutes(FakeRouteTable &routes);
void installProductRoutes(FakeRouteTable &routes);
void installProductFormRoutes(FakeRouteTable &routes);
void installStockRoutes(FakeRouteTable &routes);
// Supplies and the operative inventory.
void installSupplyRoutes(FakeRouteTable &routes);
void installIngredientRoutes(FakeRouteTable &routes);
void installPurchaseRoutes(FakeRouteTable &routes);
void installCashRoutes(FakeRouteTable &routes);
void installAccountingRoutes(FakeRouteTable &routes);
void installPersonnelRoutes(FakeRouteTable &routes);
void installRelationsRoutes(FakeRouteTable &routes);
void installQuoteRoutes(FakeRouteTable &routes);
void installReportRoutes(FakeRouteTable &routes);
// The reports drawn as documents: sales detail, invoices, outgoings, profit.
void installReportPdfRoutes(FakeRouteTable &routes);
// The damaged-stock report and the ingredient balance (routes_report_stock.cpp).
void installReportStockRoutes(FakeRouteTable &routes);
void installAdminRoutes(FakeRouteTable &routes);
void installBranchRoutes(FakeRouteTable &routes);
void installDocumentRoutes(FakeRouteTable &routes);
void installKitchenRoutes(FakeRouteTable &routes);
// Combos and the product attributes with their report.
void installComboRoutes(FakeRouteTable &routes);
// Self-registration: e-mail and phone verification, the new company.
void installOnboardingRoutes(FakeRouteTable &routes);
// What a company of its own starts with (resource name -> list), for
// FakeBackend::addTenant: its administrator, one branch, the given roles and
// taxes, and the currencies with the lempira as its own; no products,
// customers, sales or logo of any other company. A self-registered company
// starts so, and the platform's own.
Json newCompanyRecords(const std::string &company, const Json &admin, const std::string &email,
    const std::string &phone, const Json &roles, const Json &impuestos, Json monedas);
// The operator's tenants and notifications, and the notification channel.
void installMasterRoutes(FakeRouteTable &routes);
// The public stand-in of the notification server's polling endpoint.
void installNtfyStandInRoutes(FakeRouteTable &routes);

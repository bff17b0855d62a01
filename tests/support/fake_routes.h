// The fake backend's endpoints beyond the generic resources, one installer
// per domain (sales, stock, purchases...). Each domain keeps its endpoints in
// its own routes_<domain>.cpp and adds one call to installDomainRoutes.
// Handlers keep no state of their own: whatever they change lives in the
// backend's store, so one table serves every backend of the process.
#pragma once

class FakeRouteTable;

// Every domain's endpoints, built on first use and shared by all backends.
const FakeRouteTable &domainRoutes();
// The endpoints of the public API ("api/public/..."), reached without a
// session; built on first use and shared the same way.
const FakeRouteTable &publicRoutes();

void installDomainRoutes(FakeRouteTable &routes);
void installSalesRoutes(FakeRouteTable &routes);
void installCustomerRoutes(FakeRouteTable &routes);
void installProductRoutes(FakeRouteTable &routes);
void installStockRoutes(FakeRouteTable &routes);
void installPurchaseRoutes(FakeRouteTable &routes);
void installCashRoutes(FakeRouteTable &routes);
void installAccountingRoutes(FakeRouteTable &routes);
void installPersonnelRoutes(FakeRouteTable &routes);
void installRelationsRoutes(FakeRouteTable &routes);
void installReportRoutes(FakeRouteTable &routes);
void installAdminRoutes(FakeRouteTable &routes);
void installDocumentRoutes(FakeRouteTable &routes);
void installKitchenRoutes(FakeRouteTable &routes);
// Self-registration: e-mail and phone verification, the new company.
void installOnboardingRoutes(FakeRouteTable &routes);

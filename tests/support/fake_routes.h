// The fake backend's endpoints beyond the generic resources, one installer
// per domain (sales, stock, purchases...). Each domain keeps its endpoints in
// its own routes_<domain>.cpp and adds one call to installDomainRoutes.
#pragma once

class FakeBackend;

void installDomainRoutes(FakeBackend &backend);
void installSalesRoutes(FakeBackend &backend);
void installProductRoutes(FakeBackend &backend);
void installStockRoutes(FakeBackend &backend);
void installPurchaseRoutes(FakeBackend &backend);
void installCashRoutes(FakeBackend &backend);
void installAccountingRoutes(FakeBackend &backend);
void installPersonnelRoutes(FakeBackend &backend);
void installRelationsRoutes(FakeBackend &backend);
void installReportRoutes(FakeBackend &backend);
void installAdminRoutes(FakeBackend &backend);
void installDocumentRoutes(FakeBackend &backend);

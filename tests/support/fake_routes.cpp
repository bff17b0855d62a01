#include "support/fake_routes.h"

#include "support/fake_backend.h"

const FakeRouteTable &domainRoutes()
{
    // A function-local static is built once, even when several threads ask.
    static const FakeRouteTable table = [] {
        FakeRouteTable routes;
        installDomainRoutes(routes);
        return routes;
    }();
    return table;
}

void installDomainRoutes(FakeRouteTable &routes)
{
    // One line per domain.
    installSupplyRoutes(routes);
    installSalesRoutes(routes);
    installCustomerRoutes(routes);
    installProductFormRoutes(routes);
    installProductRoutes(routes);
    installStockRoutes(routes);
    installPurchaseRoutes(routes);
    installCashRoutes(routes);
    installAccountingRoutes(routes);
    installPersonnelRoutes(routes);
    installRelationsRoutes(routes);
    installQuoteRoutes(routes);
    installReportPdfRoutes(routes);
    installReportRoutes(routes);
    installAdminRoutes(routes);
    installBranchRoutes(routes);
    installDocumentRoutes(routes);
    installKitchenRoutes(routes);
    installComboRoutes(routes);
}

const FakeRouteTable &publicRoutes()
{
    static const FakeRouteTable table = [] {
        FakeRouteTable routes;
        installOnboardingRoutes(routes);
        return routes;
    }();
    return table;
}

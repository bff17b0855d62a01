/*
 * Assembles the fake backend's two route tables, one for the domain endpoints and one for the
 * public ones. Each is filled by its installers on the first call and then handed out by const
 * reference, so callers share one table and cannot add routes to it.
 */
#include "support/fake_routes.h"

#include "support/fake_backend.h"

// Business goals, the growth assistant and the balance-in-favour report
// (routes_bi.cpp).
void installBusinessIntelligenceRoutes(FakeRouteTable &routes);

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

// The order of the calls is the matching order: where patterns of two domains fit the same
// request, the one installed earlier is tried first, and the later one is reached only if that
// gives no answer.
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
    installBusinessIntelligenceRoutes(routes);
    installReportPdfRoutes(routes);
    installReportRoutes(routes);
    installReportStockRoutes(routes);
    installAdminRoutes(routes);
    installBranchRoutes(routes);
    installDocumentRoutes(routes);
    installKitchenRoutes(routes);
    installComboRoutes(routes);
    installMasterRoutes(routes);
}

const FakeRouteTable &publicRoutes()
{
    static const FakeRouteTable table = [] {
        FakeRouteTable routes;
        installOnboardingRoutes(routes);
        installNtfyStandInRoutes(routes);
        return routes;
    }();
    return table;
}

#include "support/fake_routes.h"

#include "support/fake_backend.h"

void installDomainRoutes(FakeBackend &backend)
{
    // One line per domain, e.g. installSalesRoutes(backend);
    (void)backend;
    installSalesRoutes(backend);
    installProductRoutes(backend);
    installStockRoutes(backend);
    installPurchaseRoutes(backend);
    installCashRoutes(backend);
    installAccountingRoutes(backend);
    installPersonnelRoutes(backend);
    installRelationsRoutes(backend);
    installReportRoutes(backend);
    installAdminRoutes(backend);
    installDocumentRoutes(backend);
}

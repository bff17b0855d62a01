// The restaurant's own endpoints: a table is shown as its bare record (the
// tables screens read it at the top level), not wrapped in "data" as the
// generic resources answer. The kitchen list and its state change live with
// the sales, whose records they are.
#include "support/fake_backend.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

using namespace fakekit;
using Store = FakeBackend::Store;

void installKitchenRoutes(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/mesas/(\d+))", [](const Request &, const std::smatch &m, Store &store) {
        const Json *table = store.find("mesas", matchId(m));
        if (!table)
            return std::optional(notFound());
        return std::optional(ok(*table));
    });
}

// The fake backend's endpoints of the invoice view: the password check an
// administrator passes before a sale is reversed. The reversal and the
// payment adjustment themselves are sales endpoints (routes_sales.cpp).
#include "support/fake_backend.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

using namespace fakekit;

void installDocumentRoutes(FakeRouteTable &routes)
{
    routes.add("POST", R"(api/auth/verify-password)", [](const Request &request, const std::smatch &, Store &store) {
        const auto fields = store.fields(request).value_or(Json::object());
        const Json &given = field(fields, "password");
        if (!given.is_string() || given.get<std::string>().empty()) {
            return std::optional(FakeBackend::json(422,
                Json { { "message", "El campo password es obligatorio." },
                    { "errors", { { "password", Json::array({ "El campo password es obligatorio." }) } } } }));
        }
        const auto expected = store.passwordOf(request);
        if (!expected || *expected != given.get<std::string>())
            return std::optional(failure(422, "La contraseña es incorrecta."));
        return std::optional(FakeBackend::json(200, Json { { "valid", true } }));
    });
}

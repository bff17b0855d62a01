// The public self-registration API of the fake backend: an e-mail code (the
// demo's is always 123456: no mail leaves this computer), the phone's
// availability, the exchange of the verification page's ID token for a phone
// token, and the registration itself, which makes a company whose
// administrator can sign in at once with the verified e-mail and the password.
#include "support/fake_backend.h"
#include "support/fake_columns.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

#include <random>

using namespace fakekit;

namespace {

// What the verification page (fixtures/firebase_sms_bridge.html) of the demo
// gives for a confirmed phone: this prefix, the phone's digits, a dot and a nonce.
const std::string pageTokenPrefix = "demo-firebase-id-token.";
// The send route stores this code under the e-mail and the confirm route compares with the stored
// copy, so both follow a change made here.
const std::string demoEmailCode = "123456";

// The unsigned char parameter matters: std::tolower is undefined for negative values, which the
// bytes of accented letters can be where char is signed.
std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Blanks inside the text stay: "  a b " gives first 2 and last 4, so three characters, "a b". Text
// made only of blanks gives an empty string.
std::string trim(const std::string &s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Drops everything but ASCII digits, so "+504 9999" becomes "5049999". The phone routes use it to
// check the format and to build the expected ID token.
std::string digitsOf(const std::string &s)
{
    std::string out;
    for (const char c : s) {
        if (c >= '0' && c <= '9')
            out += c;
    }
    return out;
}

// Appends 24 random hex digits to the prefix. The generator is static, so it is seeded once and
// its state carries on from call to call.
std::string newToken(const std::string &prefix)
{
    static std::mt19937_64 random(std::random_device {}());
    static const char hex[] = "0123456789abcdef";
    std::string token = prefix;
    for (int i = 0; i < 24; ++i)
        token += hex[random() % 16];
    return token;
}

// A 422 that names no field, for refusals that concern the whole request; the routes use invalid()
// when one field is at fault.
Reply refused(const std::string &message)
{
    return failure(422, message);
}

// The record of an entry of `resource` whose `key` is `value`; none when missing.
Json *entryOf(Store &store, const std::string &resource, const std::string &key, const std::string &value)
{
    // Iterating by reference makes the returned pointer refer to the stored record itself, which
    // lets remember() change it in place.
    for (Json &entry : store.list(resource)) {
        if (text(field(entry, key)) == value)
            return &entry;
    }
    return nullptr;
}

// Keeps one entry per value of `key`: an existing entry gets `otherKey` overwritten, otherwise a
// new one is added. A new code or token thus replaces the earlier one for the same e-mail or
// phone.
void remember(Store &store, const std::string &resource, const std::string &key, const std::string &value,
    const std::string &otherKey, const std::string &otherValue)
{
    if (Json *entry = entryOf(store, resource, key, value)) {
        (*entry)[otherKey] = otherValue;
        return;
    }
    store.list(resource).push_back(Json { { key, value }, { otherKey, otherValue } });
}

// The length is counted in bytes and lower-case letters are not demanded: "ABCDEFGH1!" passes with
// exactly 10.
bool strongPassword(const std::string &password)
{
    bool upper = false, digit = false, symbol = false;
    for (const unsigned char c : password) {
        upper = upper || std::isupper(c);
        digit = digit || std::isdigit(c);
        // Whatever is neither a letter nor a digit counts as a symbol, a space included.
        symbol = symbol || !std::isalnum(c);
    }
    return password.size() >= 10 && upper && digit && symbol;
}

// "Café La Ceiba" -> "cafe-la-ceiba": letters and digits, the rest a single "-".
std::string slugOf(const std::string &name)
{
    // Accented letters take more than one byte in UTF-8, so they are matched as strings and not as
    // single characters.
    static const std::vector<std::pair<std::string, char>> folded { { "á", 'a' }, { "é", 'e' }, { "í", 'i' },
        { "ó", 'o' }, { "ú", 'u' }, { "ü", 'u' }, { "ñ", 'n' }, { "Á", 'a' }, { "É", 'e' }, { "Í", 'i' }, { "Ó", 'o' },
        { "Ú", 'u' }, { "Ñ", 'n' } };
    std::string slug;
    // The step is left out of the loop header because a folded letter advances by its whole byte
    // width, other input by one byte.
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = name[i];
        char out = 0;
        size_t width = 1;
        // The 0x80 limit keeps the bytes of accented letters out of this branch whatever the
        // locale says, so that the table below handles them.
        if (std::isalnum(c) && c < 0x80) {
            out = char(std::tolower(c));
        } else {
            for (const auto &[from, to] : folded) {
                if (name.compare(i, from.size(), from) == 0) {
                    out = to;
                    width = from.size();
                    break;
                }
            }
        }
        // A separator is added only after a letter or digit, so runs collapse and none can lead:
        // in "Café & Té" the blank gives "-", then "&" and the second blank add nothing, which
        // ends as "cafe-te".
        if (out)
            slug += out;
        else if (!slug.empty() && slug.back() != '-')
            slug += '-';
        i += width;
    }
    while (!slug.empty() && slug.back() == '-')
        slug.pop_back();
    // A name without any usable character, such as "!!!", still needs a domain, hence the
    // fallback. The slug is plain ASCII by now, so cutting at 40 cannot split a character.
    return slug.empty() ? "empresa" : slug.substr(0, 40);
}

// A body that is missing or not a JSON object becomes an empty object, so the routes can read
// fields from it and let their own checks refuse the request.
Json bodyOf(const Request &request)
{
    const auto body = request.json();
    return body && body->is_object() ? *body : Json::object();
}

} // namespace

// Builds the starting lists of a new company, keyed by resource name. Roles and taxes are taken
// over unchanged; `monedas` comes by value because its default flags are rewritten here.
Json newCompanyRecords(const std::string &company, const Json &admin, const std::string &email,
    const std::string &phone, const Json &roles, const Json &impuestos, Json monedas)
{
    const std::string now = Store::now();
    Json user = admin;
    // The administrator has no employee record in the new company, so the link is an explicit null
    // and the embedded employee goes.
    user["empleado_id"] = nullptr;
    user.erase("empleado");
    // The id must stay 1: the registration route gives the administrator sucursal_id 1.
    const Json sucursal { { "id", 1 }, { "nombre", "Casa Matriz" }, { "direccion", "" }, { "telefono", phone },
        { "email", email }, { "created_at", now }, { "updated_at", now } };
    // Overwrites the flag on each currency, so a default chosen in the source list does not carry
    // over; only HNL ends up true.
    for (Json &moneda : monedas)
        moneda["es_predeterminada"] = text(field(moneda, "codigo")) == "HNL";
    const Json empresa { { "id", 1 }, { "nombre", company }, { "razon_social", company },
        { "nombre_comercial", company }, { "direccion", "" }, { "telefono", phone }, { "email", email }, { "rtn", "" },
        { "sitio_web", nullptr }, { "logo", "" }, { "logo_light", "" }, { "logo_ticket", "" },
        { "representante_legal", field(admin, "name") }, { "actividad_economica", nullptr },
        { "propinas_habilitadas", false }, { "venta_rapida", false }, { "modo_isv", "inclusivo" },
        { "created_at", now }, { "updated_at", now } };
    // Single records are wrapped with Json::array so that each resource, even `empresa`, is a
    // list.
    return Json { { "users", Json::array({ user }) }, { "roles", roles }, { "sucursales", Json::array({ sucursal }) },
        { "impuestos", impuestos }, { "monedas", monedas }, { "empresa", Json::array({ empresa }) } };
}

// The steps share state through the store's onboarding lists. Send saves a code, confirm exchanges
// it for an e-mail token, the firebase route saves a phone token, and self-register demands both
// tokens before it adds to onboarding_companies. That last list is what send and check consult for
// e-mails and phones already taken. The check route saves nothing, and registration does not
// depend on it.
void installOnboardingRoutes(FakeRouteTable &routes)
{
    routes.add(
        "POST", R"(api/public/email-verify/send)", [](const Request &request, const std::smatch &, Store &store) {
            const std::string email = lower(trim(text(field(bodyOf(request), "email"))));
            if (email.find('@') == std::string::npos)
                return invalid("email", "El correo no es válido.");
            if (entryOf(store, "onboarding_companies", "admin_email", email))
                return refused("Ya existe una empresa registrada con este correo.");
            remember(store, "onboarding_email_codes", "email", email, "code", demoEmailCode);
            return ok(Json { { "message", "Código enviado." } });
        });

    routes.add(
        "POST", R"(api/public/email-verify/confirm)", [](const Request &request, const std::smatch &, Store &store) {
            const Json body = bodyOf(request);
            const std::string email = lower(trim(text(field(body, "email"))));
            const Json *sent = entryOf(store, "onboarding_email_codes", "email", email);
            // An e-mail that was never sent a code gets the same answer as a wrong code. The null
            // test must come first, since the second operand dereferences `sent`.
            if (!sent || text(field(*sent, "code")) != trim(text(field(body, "code"))))
                return refused("Código incorrecto o expirado.");
            const std::string token = newToken("ev-");
            // Confirming again replaces the token, so only the latest one is accepted by
            // self-register.
            remember(store, "onboarding_email_tokens", "email", email, "token", token);
            return ok(Json { { "verified", true }, { "verified_token", token } });
        });

    routes.add(
        "POST", R"(api/public/phone-verify/check)", [](const Request &request, const std::smatch &, Store &store) {
            const std::string phone = trim(text(field(bodyOf(request), "phone")));
            // Demands "+" followed by digits only, at least eight: "+50499998888" has 12
            // characters and 11 digits and passes, while "+504 9999-8888" has 14 and 11 and fails.
            // The size test also protects phone[0] from empty input.
            if (phone.size() < 9 || phone[0] != '+' || digitsOf(phone).size() != phone.size() - 1)
                return invalid("phone", "El teléfono no es válido.");
            // A taken number is a normal answer with `available` false, not an error status.
            if (entryOf(store, "onboarding_companies", "admin_phone", phone))
                return ok(Json { { "available", false },
                    { "message",
                        "Este número de teléfono ya está registrado con una empresa. Puedes solicitar apoyo a nuestro "
                        "equipo técnico." } });
            return ok(Json { { "available", true } });
        });

    routes.add(
        "POST", R"(api/public/phone-verify/firebase)", [](const Request &request, const std::smatch &, Store &store) {
            const Json body = bodyOf(request);
            const std::string phone = trim(text(field(body, "phone")));
            const std::string idToken = text(field(body, "firebase_id_token"));
            // For "+50499998888" this is "demo-firebase-id-token.50499998888."; the closing dot
            // stops a token for a longer number with the same first digits from matching.
            const std::string expected = pageTokenPrefix + digitsOf(phone) + ".";
            // Only the beginning is compared, since the nonce after the dot varies. A shorter
            // token simply compares unequal.
            if (digitsOf(phone).empty() || idToken.compare(0, expected.size(), expected) != 0)
                return refused("No se pudo verificar el teléfono.");
            const std::string token = newToken("pv-");
            // The key is the phone as sent, apart from outer blanks, so self-register must receive
            // the same spelling to find this token.
            remember(store, "onboarding_phone_tokens", "phone", phone, "token", token);
            return ok(Json { { "verified", true }, { "phone_verified_token", token } });
        });

    // The checks run first and the records are written last, so a refusal returns before this
    // handler adds a user, a tenant or a company.
    routes.add("POST", R"(api/public/self-register)", [](const Request &request, const std::smatch &, Store &store) {
        const Json body = bodyOf(request);
        const std::string company = trim(text(field(body, "company_name")));
        const std::string admin = trim(text(field(body, "admin_name")));
        const std::string email = lower(trim(text(field(body, "admin_email"))));
        const std::string phone = trim(text(field(body, "admin_phone")));
        // Not trimmed: blanks at either end are part of the password.
        const std::string password = text(field(body, "admin_password"));
        // The honeypot field has to be empty, and the terms must be the JSON value true; the
        // string "true" is refused.
        if (!text(field(body, "honeypot")).empty() || field(body, "terms_accepted") != Json(true))
            return refused("No se pudo registrar la empresa.");
        if (company.size() < 3)
            return invalid("company_name", "El nombre de la empresa es obligatorio.");
        if (admin.size() < 3)
            return invalid("admin_name", "El nombre del administrador es obligatorio.");
        if (!strongPassword(password))
            return invalid(
                "admin_password", "La contraseña debe tener al menos 10 caracteres, mayúsculas, números y símbolos.");
        // Works on a copy that lives only for this statement: just a refusal matters, and the code
        // below goes on reading `body`. The local `refused` hides the function of that name only
        // inside this if.
        if (Json typed = body; auto refused = fakecolumns::typeFields("self-register", typed, store, std::nullopt))
            return *refused;
        const Json *emailToken = entryOf(store, "onboarding_email_tokens", "email", email);
        const Json *phoneToken = entryOf(store, "onboarding_phone_tokens", "phone", phone);
        // Each token is looked up by its own e-mail or phone, so one issued for another address or
        // number does not fit. The null tests guard the dereferences.
        if (!emailToken || text(field(*emailToken, "token")) != text(field(body, "email_verified_token")) || !phoneToken
            || text(field(*phoneToken, "token")) != text(field(body, "phone_verified_token")))
            return refused("Verifica tu correo y tu teléfono antes de registrar la empresa.");
        // Checked again here because another registration may have taken the e-mail after the code
        // was sent.
        if (entryOf(store, "onboarding_companies", "admin_email", email))
            return refused("Ya existe una empresa registrada con este correo.");

        const std::string base = slugOf(company);
        std::string domain = base;
        // Numbers are appended to `base`, not to the last attempt, so a taken "cafe-la-ceiba"
        // leads to "cafe-la-ceiba-2", then "cafe-la-ceiba-3".
        for (int n = 2; store.hasTenant(domain) || entryOf(store, "onboarding_companies", "domain", domain); ++n)
            domain = base + "-" + std::to_string(n);

        // The administrator holds every right, as the demo's own administrator does.
        Json record = Json::object();
        // Copies the first user that has the "Admin" role, which brings the roles along;
        // record.empty() keeps later matches from replacing it. With no such user the record
        // starts empty.
        for (const Json &user : store.list("users")) {
            for (const Json &role : field(user, "roles")) {
                if (text(field(role, "nombre")) == "Admin" && record.empty())
                    record = user;
            }
        }
        // One above the highest id in use: ids 3 and 7 give 8, an empty list gives 1. A user
        // without a readable id counts as 0.
        long long nextId = 1;
        for (const Json &user : store.list("users"))
            nextId = std::max(nextId, idOf(field(user, "id")).value_or(0) + 1);
        record["id"] = nextId;
        record["name"] = admin;
        record["username"] = email;
        record["email"] = email;
        // The copied user's employee link must not pass to the new administrator.
        record.erase("empleado");
        record.erase("empleado_id");
        record["sucursal_id"] = 1;
        // The record has to be complete by this point, as both the login and the new tenant's user
        // list are made from it, under the same domain.
        store.addUser(email, password, record, domain);
        store.addTenant(domain,
            newCompanyRecords(
                company, record, email, phone, store.list("roles"), store.list("impuestos"), store.list("monedas")));
        // From here on the e-mail, phone and domain count as taken for the checks in the other
        // routes and in later registrations.
        store.list("onboarding_companies")
            .push_back(
                Json { { "domain", domain }, { "name", company }, { "admin_email", email }, { "admin_phone", phone } });
        return ok(Json { { "message", "Empresa registrada correctamente. Ya puedes iniciar sesión." },
                      { "tenant", { { "domain", domain }, { "name", company } } } },
            201);
    });
}

// The customer endpoints of the fake backend beyond generic CRUD: the list
// with its search, type filter and orders, one customer as its bare record,
// the multipart create and update that turn the address text into the
// default address (with the lookups' names) and log a balance or credit
// change, and the country, department and city lookups.
#include "support/fake_backend.h"
#include "support/fake_columns.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

#include <cmath>

#include <QString>

#include <map>

using namespace fakekit;

namespace {

// Filters, sorts and edits the customer records held in the Store, beside three fixed tables of
// places. The tables are linked by id: a country's id keys its departments and a department's id
// keys its cities, and the address code walks them in that order. Create and update share
// applyCustomerFields, which can stop half way with a refusal, so both hand it a working record
// that is not the stored one. Their handlers save that record only after it has been accepted.
struct Place {
    long long id;
    const char *name;
};

const std::vector<Place> &paises()
{
    static const std::vector<Place> list = { { 1, "Honduras" }, { 2, "Guatemala" }, { 3, "El Salvador" } };
    return list;
}

// Keyed by country id. Department ids are a separate series: 1 is Atlántida here but Honduras
// among the countries.
const std::map<long long, std::vector<Place>> &departamentos()
{
    static const std::map<long long, std::vector<Place>> byPais = {
        { 1, { { 8, "Francisco Morazán" }, { 5, "Cortés" }, { 1, "Atlántida" } } },
        { 2, { { 21, "Guatemala" } } },
        { 3, { { 31, "San Salvador" } } },
    };
    return byPais;
}

const std::map<long long, std::vector<Place>> &ciudades()
{
    // Keyed by department id alone, without the country. A department added to the table above
    // needs an entry here too, or addressFrom turns down its addresses.
    static const std::map<long long, std::vector<Place>> byDepartamento = {
        { 8, { { 801, "Tegucigalpa" }, { 802, "Comayagüela" }, { 803, "Valle de Ángeles" } } },
        { 5, { { 501, "San Pedro Sula" }, { 502, "Puerto Cortés" }, { 503, "Choloma" } } },
        { 1, { { 101, "La Ceiba" }, { 102, "Tela" } } },
        { 21, { { 2101, "Ciudad de Guatemala" } } },
        { 31, { { 3101, "San Salvador" } } },
    };
    return byDepartamento;
}

Json placesJson(const std::vector<Place> &places)
{
    // Starts as an array because a default Json is null; with no places the result is still an
    // empty list.
    Json list = Json::array();
    for (const Place &p : places)
        list.push_back(Json { { "id", p.id }, { "name", p.name } });
    return list;
}

// Gives null for an unknown id, which addressFrom takes as the sign of a bad address.
Json lookupIn(const std::vector<Place> &places, long long id)
{
    for (const Place &p : places) {
        if (p.id == id)
            return Json { { "id", p.id }, { "name", p.name } };
    }
    return nullptr;
}

// Searches only below the given parent, so an existing id under the wrong parent gives null just
// as an unknown one does.
Json lookupIn(const std::map<long long, std::vector<Place>> &byParent, long long parent, long long id)
{
    const auto found = byParent.find(parent);
    return found == byParent.end() ? Json(nullptr) : lookupIn(found->second, id);
}

// The default address from the form's address text, or none when it is not
// a map naming a known country, department and city.
std::optional<Json> addressFrom(const Json &text)
{
    if (!text.is_string())
        return std::nullopt;
    // With exceptions turned off, broken JSON comes back as a discarded value, which then fails
    // the object test below.
    const Json parsed = Json::parse(text.get<std::string>(), nullptr, false);
    if (!parsed.is_object())
        return std::nullopt;
    const auto pais = idOf(field(parsed, "pais"));
    const auto depto = idOf(field(parsed, "departamento"));
    const auto ciudad = idOf(field(parsed, "ciudad"));
    if (!pais || !depto || !ciudad)
        return std::nullopt;
    // Each level is looked up under the one above it. With pais 1, departamento 8 and ciudad 801
    // the names are Honduras, Francisco Morazán and Tegucigalpa. With pais 2 and the same
    // departamento the lookup finds only 21 listed there, so the department is null and there is
    // no address. The text in direccion is copied without a check.
    Json address { { "direccion", field(parsed, "direccion") }, { "pais", lookupIn(paises(), *pais) },
        { "departamento", lookupIn(departamentos(), *pais, *depto) },
        { "ciudad", lookupIn(ciudades(), *depto, *ciudad) } };
    if (address["pais"].is_null() || address["departamento"].is_null() || address["ciudad"].is_null())
        return std::nullopt;
    return address;
}

// Trims through QString, so Unicode spaces count as blank too; the name checks use this to refuse
// a name made only of spaces.
std::string customerTrimmedText(const Json &value)
{
    return QString::fromStdString(text(value)).trimmed().toStdString();
}

// The needle must already be case-folded, since only the value is folded here. Folding keeps
// accents, so "comayaguela" does not find "Comayagüela". A value that is not a string never
// matches.
bool containsFolded(const Json &value, const QString &needle)
{
    return value.is_string() && QString::fromStdString(value.get<std::string>()).toCaseFolded().contains(needle);
}

// The form's fields written onto the record in their columns' types (the
// points a whole number, the credit limit and the balance in favour decimal
// texts, 0.00 when left empty, the wholesale flag a boolean), the address
// text as the default address; the backend's refusal of what a column
// cannot hold.
std::optional<Reply> applyCustomerFields(Json &record, Json fields, Store &store)
{
    // The fields are a copy taken by value, so whatever typing does to them stays out of the
    // caller's form. A create has no id to pass, as its record carries none yet.
    if (auto refused = fakecolumns::typeFields("clientes", fields, store, idOf(field(record, "id"))))
        return refused;
    for (const auto &entry : fields.items()) {
        const std::string &key = entry.key();
        // The form cannot replace the id or the creation time, and the address goes under another
        // key below. Other keys are copied as they come, so a null overwrites the old value unless
        // the column is an amount.
        if (key == "id" || key == "created_at" || key == "direccion")
            continue;
        const bool amount = key == "credito" || key == "saldo";
        record[key] = amount && entry.value().is_null() ? money(0) : entry.value();
    }
    // A form without direccion keeps the record's address. By this point the other fields are
    // already written, so a refusal here leaves the passed record half changed.
    if (fields.contains("direccion")) {
        const auto address = addressFrom(field(fields, "direccion"));
        if (!address)
            return invalid("direccion", "La dirección no es válida.");
        record["direccion_predeterminada"] = *address;
    }
    return std::nullopt;
}

} // namespace

void installCustomerRoutes(FakeRouteTable &routes)
{
    routes.add("GET", R"(api/clientes)", [](const Request &request, const std::smatch &, Store &store) {
        // Trimmed before the emptiness test, so a search of spaces alone filters nothing; folded
        // because containsFolded expects it.
        const QString needle
            = QString::fromStdString(query(request, "busqueda").value_or(std::string())).trimmed().toCaseFolded();
        const std::string tipo = query(request, "tipo_cliente").value_or(std::string());
        const std::string orden = query(request, "orden").value_or(std::string("Fecha creado Desc"));
        std::vector<Json> matching;
        for (const Json &c : store.list("clientes")) {
            if (!tipo.empty() && text(field(c, "tipo_cliente")) != tipo)
                continue;
            if (!needle.isEmpty()) {
                bool found = false;
                for (const char *key : { "nombre", "dni", "rtn", "email", "telefono" })
                    found = found || containsFolded(field(c, key), needle);
                if (!found)
                    continue;
            }
            matching.push_back(c);
        }
        // A strict less-than. The descending orders swap its arguments rather than negate it: a
        // negated result would be true for equal names and break the ordering std::stable_sort
        // requires.
        const auto byName = [](const Json &a, const Json &b) {
            return QString::fromStdString(text(field(a, "nombre"))).toCaseFolded()
                < QString::fromStdString(text(field(b, "nombre"))).toCaseFolded();
        };
        // Times are compared as text and the id settles ties: of customers 4 and 7 created at the
        // same moment, ascending puts 4 first and descending puts 7 first.
        const auto byCreation = [](const Json &a, const Json &b) {
            const std::string ca = text(field(a, "created_at")), cb = text(field(b, "created_at"));
            return ca != cb ? ca < cb : idOf(field(a, "id")).value_or(0) < idOf(field(b, "id")).value_or(0);
        };
        if (orden == "Nombre Asc")
            std::stable_sort(matching.begin(), matching.end(), byName);
        else if (orden == "Nombre Desc")
            std::stable_sort(
                matching.begin(), matching.end(), [&](const Json &a, const Json &b) { return byName(b, a); });
        else if (orden == "Fecha creado Asc")
            std::stable_sort(matching.begin(), matching.end(), byCreation);
        else
            std::stable_sort(
                matching.begin(), matching.end(), [&](const Json &a, const Json &b) { return byCreation(b, a); });
        return std::optional(ok(page(matching, request)));
    });

    // One customer: the record itself, not wrapped in "data".
    routes.add("GET", R"(api/clientes/(\d+))", [](const Request &, const std::smatch &m, Store &store) {
        const Json *record = store.find("clientes", matchId(m));
        if (!record)
            return std::optional(failure(404, "Cliente no encontrado."));
        return std::optional(ok(*record));
    });

    routes.add("POST", R"(api/clientes/store)", [](const Request &request, const std::smatch &, Store &store) {
        const auto fields = store.fields(request);
        if (!fields)
            return std::optional(failure(422, "Datos inválidos."));
        if (customerTrimmedText(field(*fields, "nombre")).empty())
            return std::optional(invalid("nombre", "El campo nombre es obligatorio."));
        // Starting values for whatever the form leaves out: without tipo_cliente, for example, the
        // customer becomes a Persona.
        Json record { { "nombre", nullptr }, { "dni", nullptr }, { "tipo_dni", nullptr }, { "email", nullptr },
            { "telefono", nullptr }, { "rtn", nullptr }, { "puntos", 0 }, { "credito", "0.00" }, { "saldo", "0.00" },
            { "foto", nullptr }, { "tipo_cliente", "Persona" }, { "mayorista", false },
            { "direccion_predeterminada", nullptr } };
        if (auto refused = applyCustomerFields(record, *fields, store))
            return refused;
        // The local record is moved from here, so the answer is built from what insert returned.
        const Json stored = store.insert("clientes", std::move(record));
        return std::optional(ok(Json { { "message", "Cliente creado" }, { "data", stored } }, 201));
    });

    // A change of the balance or the credit limit goes to the customer's log.
    routes.add("POST", R"(api/clientes/update/(\d+))", [](const Request &request, const std::smatch &m, Store &store) {
        const long long id = matchId(m);
        Json *record = store.find("clientes", id);
        if (!record)
            return std::optional(failure(404, "Cliente no encontrado."));
        const auto fields = store.fields(request);
        if (!fields)
            return std::optional(failure(422, "Datos inválidos."));
        // Unlike a create, an update may omit the name; only a name that is sent blank is refused.
        if (fields->contains("nombre") && customerTrimmedText(field(*fields, "nombre")).empty())
            return std::optional(invalid("nombre", "El campo nombre es obligatorio."));
        // Works on a copy, so a refusal leaves the stored customer untouched and the old amounts
        // stay readable for the comparison below.
        Json updated = *record;
        if (auto refused = applyCustomerFields(updated, *fields, store))
            return refused;
        Json cambios = Json::object();
        // Must run before the record is overwritten, as it needs both versions. Amounts are
        // compared as numbers: a saldo going from "100.00" to "150.00" logs anterior 100 and nuevo
        // 150, while a rewritten but equal amount logs nothing.
        for (const char *key : { "saldo", "credito" }) {
            if (num(field(updated, key)) != num(field(*record, key)))
                cambios[key] = Json { { "anterior", num(field(*record, key)) }, { "nuevo", num(field(updated, key)) } };
        }
        updated["updated_at"] = Store::now();
        *record = updated;
        if (!cambios.empty())
            store.insert("clientes_historial",
                Json { { "cliente_id", id }, { "cambios_hechos", cambios }, { "modificado_por", "Ana Martínez" },
                    { "modificado_por_email", "admin@demo.test" }, { "creado_en", Store::now() } });
        return std::optional(ok(Json { { "message", "Cliente actualizado" }, { "data", updated } }));
    });

    routes.add("GET", R"(api/geo/paises)",
        [](const Request &, const std::smatch &, Store &) { return std::optional(ok(placesJson(paises()))); });
    routes.add("GET", R"(api/geo/(\d+)/departamentos)", [](const Request &, const std::smatch &m, Store &) {
        // An unknown country answers with an empty list rather than a failure.
        const auto found = departamentos().find(matchId(m));
        return std::optional(ok(found == departamentos().end() ? Json::array() : placesJson(found->second)));
    });
    routes.add("GET", R"(api/geo/(\d+)/ciudades)", [](const Request &, const std::smatch &m, Store &) {
        // The number in this path is a department, not a country: 1 lists La Ceiba and Tela, the
        // cities of Atlántida.
        const auto found = ciudades().find(matchId(m));
        return std::optional(ok(found == ciudades().end() ? Json::array() : placesJson(found->second)));
    });
}

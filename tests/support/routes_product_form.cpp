// The fake backend's answers to the product forms: the lookups of one branch
// (its ingredients as records of that branch) and of one category, the
// creation of a product from the form's multipart fields (checked as the
// backend checks them, stored with numbers, flags, its stock in its branch,
// its recipe and its attributes, so that the list and the point of sale show
// it), and one product with its recipe and attributes beside it.
#include "support/fake_backend.h"
#include "support/fake_columns.h"
#include "support/fake_kit.h"
#include "support/fake_ledger.h"
#include "support/fake_routes.h"

using namespace fakekit;

namespace product_form_fake {

namespace {

    Json unitOf(Store &store, const Json &ingredient)
    {
        if (const auto id = idOf(field(ingredient, "unidad_id"))) {
            if (const Json *u = store.find("unidades", *id)) {
                const Json &simbolo = field(*u, "simbolo");
                return Json { { "id", (*u)["id"] }, { "nombre", field(*u, "nombre") },
                    { "simbolo", simbolo.is_null() ? field(*u, "abreviatura") : simbolo } };
            }
        }
        return Json();
    }

    // The branch's ingredients as the product forms choose them: the record
    // of each ingredient in that branch, with the ingredient inside.
    Json ingredientsOf(Store &store, long long branch)
    {
        Json out = Json::array();
        const Json &stocks = store.list("ingredientes-stock");
        for (const Json &ingredient : store.list("ingredientes")) {
            const auto id = idOf(field(ingredient, "id"));
            Json record = Json();
            bool anyRow = false;
            for (const Json &row : stocks) {
                if (idOf(field(row, "ingrediente_id")) != id)
                    continue;
                anyRow = true;
                if (idOf(field(row, "sucursal_id")) == branch)
                    record = row;
            }
            // An ingredient whose stock was never listed is kept in its own
            // branch, where it gets its record now.
            if (record.is_null() && (anyRow || idOf(field(ingredient, "sucursal_id")) != branch))
                continue;
            if (record.is_null())
                record = store.insert("ingredientes-stock",
                    Json { { "ingrediente_id", *id }, { "sucursal_id", branch },
                        { "existencias", num(field(ingredient, "existencias")) }, { "stock_minimo", nullptr },
                        { "cantidad_lote", money(0) } });
            out.push_back(Json { { "id", record["id"] }, { "ingrediente_id", *id }, { "sucursal_id", branch },
                { "existencias", num(field(record, "existencias")) }, { "nombre", field(ingredient, "nombre") },
                { "ingrediente",
                    { { "id", *id }, { "nombre", field(ingredient, "nombre") },
                        { "unidades", unitOf(store, ingredient) } } } });
        }
        return out;
    }

    Json names(const Json &list)
    {
        Json out = Json::array();
        for (const Json &record : list)
            out.push_back(field(record, "nombre"));
        return out;
    }

    Json lookups(Store &store)
    {
        return Json { { "sucursales", store.list("sucursales") }, { "categorias", store.list("categorias") },
            { "marcas", store.list("marcas") }, { "impuestos", store.list("impuestos") },
            { "unidades", store.list("unidad") }, { "atributos", store.list("atributos") },
            { "atributos_sugeridos", names(store.list("atributos")) }, { "proveedores", store.list("proveedores") } };
    }

    Json brief(const Json *record)
    {
        return record ? Json { { "id", (*record)["id"] }, { "nombre", field(*record, "nombre") } } : Json();
    }

    bool numberText(const Json &value)
    {
        const std::string t = text(value);
        return !t.empty() && t.find_first_not_of("0123456789.") == std::string::npos && num(value) >= 0;
    }

    // The recipe and attributes of a stored product, named.
    Json withRelations(Store &store, const Json &product)
    {
        Json ingredientes = Json::array();
        for (Json row : field(product, "ingredientes").is_array() ? product["ingredientes"] : Json::array()) {
            if (const auto id = idOf(field(row, "ingrediente_id")))
                row["ingrediente"] = brief(store.find("ingredientes", *id));
            ingredientes.push_back(row);
        }
        // The record carries its category, brand, tax, unit and branch as
        // records, as the backend loads its relations; the shelf label reads
        // the brand's name from "marca".
        Json record = product;
        static const std::pair<const char *, const char *> relations[]
            = { { "categorias", "categoria_id" }, { "marcas", "marca_id" }, { "impuestos", "impuesto_id" },
                  { "unidades", "unidad_id" }, { "sucursales", "sucursal_id" } };
        for (const auto &[resource, key] : relations) {
            const auto id = idOf(field(product, key));
            const Json *related
                = id ? store.find(std::string(resource) == "unidades" ? "unidad" : resource, *id) : nullptr;
            if (related && !record.contains(resource))
                record[resource] = *related;
        }
        if (record.contains("marcas") && !record.contains("marca"))
            record["marca"] = record["marcas"];
        Json imagenes = Json::array();
        for (const Json &image : store.list("catalogo_imagenes")) {
            if (idOf(field(image, "producto_id")) == idOf(field(product, "id")))
                imagenes.push_back(image);
        }
        record["catalogo_imagenes"] = imagenes;
        return Json { { "producto", record }, { "ingredientes", ingredientes },
            { "atributos", field(product, "atributos").is_array() ? product["atributos"] : Json::array() },
            { "stocks_por_sucursal",
                field(product, "stocks_por_sucursal").is_array() ? product["stocks_por_sucursal"] : Json::array() } };
    }

    // What the backend refuses of a product's fields: a blank or long name,
    // a price that is no number, an unknown category or type, a barcode in use
    // by another product; the stock only when it is sent.
    std::optional<Reply> refusal(Store &store, const Json &f, std::optional<long long> self)
    {
        if (text(field(f, "nombre")).find_first_not_of(" \t") == std::string::npos)
            return invalid("nombre", "El campo nombre es obligatorio.");
        if (text(field(f, "nombre")).size() > 255)
            return invalid("nombre", "El nombre no debe tener más de 255 caracteres.");
        for (const char *key : { "precio", "precio_compra", "precio_mayorista", "existencias" }) {
            if ((!self || f.contains(key)) && !numberText(field(f, key)))
                return invalid(key, std::string("El campo ") + key + " debe ser un número.");
        }
        for (const char *key : { "precio_catalogo", "comision" }) {
            if (!text(field(f, key)).empty() && !numberText(field(f, key)))
                return invalid(key, std::string("El campo ") + key + " debe ser un número.");
        }
        if (const auto category = idOf(field(f, "categoria_id")); category && !store.find("categorias", *category))
            return invalid("categoria_id", "La categoría seleccionada no existe.");
        const std::string tipo = text(field(f, "tipo"));
        if (tipo != "Estandar" && tipo != "Compuesto" && tipo != "Servicio")
            return invalid("tipo", "El tipo seleccionado no es válido.");
        const std::string code = text(field(f, "codigo_barra"));
        for (const Json &other : store.list("productos")) {
            if (!code.empty() && text(field(other, "codigo_barra")) == code && idOf(field(other, "id")) != self)
                return invalid("codigo_barra", "El código de barra ya está en uso.");
        }
        return std::nullopt;
    }

    // The product's fields as sent, in their columns' types: an empty number
    // stands for no value, an id of 0 for no record; what was not sent stays
    // as it was.
    void writeFields(Store &store, Json &product, const Json &f)
    {
        for (const char *key :
            { "nombre", "descripcion", "codigo_barra", "tipo", "catalogo_slug", "descripcion_catalogo" }) {
            if (!field(f, key).is_null() || !product.contains(key))
                product[key] = text(field(f, key));
        }
        for (const char *key : { "precio", "precio_compra", "precio_mayorista", "precio_catalogo", "comision" }) {
            if (f.contains(key) || !product.contains(key))
                product[key] = field(f, key);
        }
        for (const char *key :
            { "sucursal_id", "categoria_id", "marca_id", "impuesto_id", "unidad_id", "proveedor_id" }) {
            if (f.contains(key) || !product.contains(key))
                product[key] = idOf(field(f, key)) && *idOf(field(f, key)) > 0 ? Json(*idOf(field(f, key))) : Json();
        }
        // The record's related records follow its ids.
        static const std::pair<const char *, const char *> relations[] = { { "categorias", "categoria_id" },
            { "marcas", "marca_id" }, { "impuestos", "impuesto_id" }, { "unidades", "unidad_id" } };
        for (const auto &[resource, key] : relations)
            product.erase(resource);
        product.erase("marca");
        for (const char *key : { "acumula_puntos", "publicado_catalogo", "mostrar_precio_catalogo",
                 "mostrar_stock_catalogo", "catalogo_destacado", "producible" }) {
            if (f.contains(key) || !product.contains(key))
                product[key] = truthy(field(f, key));
        }
        if (!field(f, "foto").is_null() || !product.contains("foto")) {
            product["foto"] = field(f, "foto").is_null() ? Json() : Json(text(field(f, "foto")));
            product["imagen"] = product["foto"];
        }
        if (field(f, "atributos_presentes").is_null() && product.contains("atributos"))
            return;
        // A custom attribute becomes an attribute of the catalog.
        Json atributos = Json::array();
        // Rows the form left out leave gaps, so the rows may come as an object.
        if (field(f, "atributos").is_array() || field(f, "atributos").is_object()) {
            for (const Json &row : f["atributos"]) {
                auto id = idOf(field(row, "atributo_id"));
                const Json *attribute = id ? store.find("atributos", *id) : nullptr;
                if (!attribute) {
                    const std::string nombre = text(field(row, "nombre"));
                    for (const Json &known : store.list("atributos")) {
                        if (text(field(known, "nombre")) == nombre)
                            attribute = &known;
                    }
                    if (!attribute)
                        attribute = &store.insert("atributos", Json { { "nombre", nombre } });
                }
                atributos.push_back(Json { { "atributo_id", (*attribute)["id"] },
                    { "nombre", field(*attribute, "nombre") }, { "valor", text(field(row, "valor")) } });
            }
        }
        product["atributos"] = atributos;
    }

} // namespace

} // namespace product_form_fake

void installProductFormRoutes(FakeRouteTable &routes)
{
    using namespace product_form_fake;

    // The lookups for one branch or one category; without either the
    // product domain's general answer serves.
    routes.add("GET", R"(api/productos/foraneas)", [](const Request &request, const std::smatch &, Store &store) {
        const auto branch = query(request, "sucursal_id");
        if (!branch && !query(request, "categoria_id"))
            return std::optional<Reply>();
        Json reply = lookups(store);
        const auto branchId = branch ? idOf(Json(*branch)) : std::nullopt;
        reply["ingredientes"] = branchId ? ingredientsOf(store, *branchId) : Json::array();
        return std::optional(ok(reply));
    });

    routes.add("GET", R"(api/productos/(\d+))", [](const Request &, const std::smatch &m, Store &store) {
        // Its stock as its ledger sums it, per branch and at its own branch.
        fakeledger::open(store, fakeledger::Kind::Producto, matchId(m));
        const Json *product = store.find("productos", matchId(m));
        if (!product)
            return std::optional(failure(404, "Producto no encontrado."));
        Json shown = withRelations(store, *product);
        fakeledger::showOwnBranchStock(store, shown["producto"]);
        return std::optional(ok(shown));
    });

    routes.add("POST", R"(api/productos/store)", [](const Request &request, const std::smatch &, Store &store) {
        auto fields = store.fields(request);
        if (!fields)
            return std::optional(failure(422, "Datos inválidos."));
        if (auto refused = fakecolumns::typeFields("productos", *fields, store, std::nullopt))
            return refused;
        const Json &f = *fields;
        if (auto refused = refusal(store, f, std::nullopt))
            return refused;
        const auto branch = idOf(field(f, "sucursal_id"));
        const Json *sucursal = branch ? store.find("sucursales", *branch) : nullptr;
        if (!sucursal)
            return std::optional(invalid("sucursal_id", "La sucursal seleccionada no existe."));
        if (!idOf(field(f, "categoria_id")))
            return std::optional(invalid("categoria_id", "La categoría seleccionada no existe."));
        const std::string tipo = text(field(f, "tipo"));

        const bool sinLimite = truthy(field(f, "sin_limite"));
        const double existencias = num(field(f, "existencias"));
        Json product = Json::object();
        writeFields(store, product, f);
        product["sin_limite"] = sinLimite;
        product["existencias"] = sinLimite ? -1.0 : existencias;
        product["stocks_por_sucursal"] = Json::array({ Json {
            { "sucursal_id", *branch }, { "existencias", product["existencias"] }, { "sucursal", brief(sucursal) } } });
        product["sucursales"] = brief(sucursal);

        Json ingredientes = Json::array();
        if (tipo == "Compuesto" && field(f, "ingredientes").is_array()) {
            for (const Json &row : f["ingredientes"]) {
                const auto id = idOf(field(row, "ingrediente_id"));
                const Json *ingredient = id ? store.find("ingredientes", *id) : nullptr;
                if (!ingredient)
                    return std::optional(invalid("ingredientes", "Un ingrediente de la receta no existe."));
                ingredientes.push_back(Json { { "ingrediente_id", *id }, { "sucursal_id", *branch },
                    { "cantidad", num(field(row, "cantidad")) }, { "nombre", field(*ingredient, "nombre") } });
            }
        }
        product["ingredientes"] = ingredientes;
        const Json &stored = store.insert("productos", std::move(product));
        return std::optional(ok(Json { { "message", "Producto creado" }, { "data", stored } }, 201));
    });

    // An update leaves the branch and the stock alone; the recipe names each
    // ingredient by its record in the product's branch.
    routes.add("POST", R"(api/productos/update/(\d+))", [](const Request &request, const std::smatch &m, Store &store) {
        Json *product = store.find("productos", matchId(m));
        if (!product)
            return std::optional(failure(404, "Producto no encontrado."));
        auto fields = store.fields(request);
        if (!fields)
            return std::optional(failure(422, "Datos inválidos."));
        if (auto refused = fakecolumns::typeFields("productos", *fields, store, matchId(m)))
            return refused;
        const Json &f = *fields;
        if (auto refused = refusal(store, f, matchId(m)))
            return refused;
        Json ingredientes = Json::array();
        if (text(field(f, "tipo")) == "Compuesto" && field(f, "ingredientes").is_array()) {
            for (const Json &row : f["ingredientes"]) {
                const auto recordId = idOf(field(row, "ingrediente_sucursal_id"));
                const Json *record = recordId ? store.find("ingredientes-stock", *recordId) : nullptr;
                const auto id = record ? idOf(field(*record, "ingrediente_id")) : std::nullopt;
                const Json *ingredient = id ? store.find("ingredientes", *id) : nullptr;
                if (!ingredient || idOf(field(*record, "sucursal_id")) != idOf(field(*product, "sucursal_id")))
                    return std::optional(
                        invalid("ingredientes", "Un ingrediente de la receta no está en la sucursal del producto."));
                ingredientes.push_back(Json { { "ingrediente_id", *id }, { "ingrediente_sucursal_id", *recordId },
                    { "sucursal_id", field(*product, "sucursal_id") }, { "cantidad", num(field(row, "cantidad")) },
                    { "nombre", field(*ingredient, "nombre") } });
            }
        }
        // Re-read: the attributes may have added records to the store.
        writeFields(store, *store.find("productos", matchId(m)), f);
        product = store.find("productos", matchId(m));
        (*product)["ingredientes"] = ingredientes;
        (*product)["updated_at"] = Store::now();
        return std::optional(ok(Json { { "message", "Producto actualizado" }, { "data", *product } }));
    });
}

// The product endpoints of the fake backend beyond generic CRUD: the
// filtered list, the lookup tables of the product forms, the point of sale's
// catalogue, the export list, stock movements and history, stock adjustment,
// production and transfer, and the online catalogue's pictures.
#include "support/fake_backend.h"
#include "support/fake_kit.h"
#include "support/fake_routes.h"

#include <QString>

#include <cmath>
#include <map>

using namespace fakekit;
using Store = FakeBackend::Store;

namespace {

std::string branchNameOf(Store &store, const Json &sucursalId)
{
    const auto id = idOf(sucursalId);
    const Json *record = id ? store.find("sucursales", *id) : nullptr;
    return record ? text(field(*record, "nombre")) : std::string();
}

// A movement as the ledger lists it: what entered or left which branch, by
// whom and why.
void addMovement(Store &store, const Json &product, const std::string &tipo, double entrada, double salida,
    const Json &sucursalId, const std::string &notas, const std::string &tercero = std::string())
{
    const Json &sucursal = idOf(sucursalId) ? Json(*idOf(sucursalId)) : Json(nullptr);
    store.insert("productos_movimientos",
        Json { { "producto_id", product["id"] }, { "tipo", tipo }, { "entrada", entrada }, { "salida", salida },
            { "sucursal_id", sucursal }, { "sucursal", branchNameOf(store, sucursal) }, { "tercero", tercero },
            { "usuario", "Ana Martínez" }, { "estado", "Aplicado" }, { "notas", notas },
            { "fecha_hora", Store::now() } });
}

// The product's stock in one branch moves by `delta`; a branch it had no
// entry for gets one.
void moveBranchStock(Store &store, Json &product, const Json &sucursalId, double delta)
{
    const auto branch = idOf(sucursalId);
    if (!branch)
        return;
    if (!product["stocks_por_sucursal"].is_array())
        product["stocks_por_sucursal"] = Json::array();
    for (Json &row : product["stocks_por_sucursal"]) {
        if (idOf(field(row, "sucursal_id")) == branch) {
            row["existencias"] = num(field(row, "existencias")) + delta;
            return;
        }
    }
    product["stocks_por_sucursal"].push_back(Json { { "sucursal_id", *branch }, { "existencias", delta },
        { "sucursal", { { "id", *branch }, { "nombre", branchNameOf(store, Json(*branch)) } } } });
}

void addProductHistory(Store &store, long long productId, const Json &cambios)
{
    store.insert("productos_historial",
        Json { { "producto_id", productId }, { "cambios_hechos", cambios }, { "modificado_por", "Ana Martínez" },
            { "modificado_por_email", "admin@demo.test" }, { "creado_en", Store::now() } });
}

// The product's category, brand, tax and unit as records, as the backend
// loads its relations.
void productWithRelations(Store &store, Json &product)
{
    static const std::pair<const char *, const char *> relations[] = { { "categorias", "categoria_id" },
        { "marcas", "marca_id" }, { "impuestos", "impuesto_id" }, { "unidades", "unidad_id" } };
    for (const auto &[resource, key] : relations) {
        const auto id = idOf(field(product, key));
        const Json *record = id ? store.find(std::string(resource) == "unidades" ? "unidad" : resource, *id) : nullptr;
        if (record && !product.contains(resource))
            product[resource] = *record;
    }
}

bool unlimited(const Json &product)
{
    return truthy(field(product, "sin_limite")) || text(field(product, "tipo")) == "Servicio"
        || num(field(product, "existencias")) == -1;
}

// The products that pass the list's and the export's filters.
std::vector<Json> filteredProducts(Store &store, const Request &request)
{
    const std::string busqueda = query(request, "busqueda").value_or(std::string());
    std::vector<Json> out;
    for (const Json &product : store.list("productos")) {
        if (!mentions(field(product, "nombre"), busqueda) && !mentions(field(product, "codigo_barra"), busqueda))
            continue;
        const auto matches = [&](const char *key, const char *recordKey) {
            const auto filter = query(request, key);
            const auto wanted = filter ? idOf(Json(*filter)) : std::nullopt;
            return !wanted || idOf(field(product, recordKey)) == wanted;
        };
        if (!matches("categoria", "categoria_id") || !matches("marca", "marca_id")
            || !matches("sucursal", "sucursal_id"))
            continue;
        out.push_back(product);
    }
    return out;
}

void sortProducts(std::vector<Json> &products, const std::string &orden)
{
    const auto price = [](const Json &p) { return num(field(p, "precio")); };
    const auto created = [](const Json &p) { return text(field(p, "created_at")) + "#" + text(field(p, "id")); };
    if (orden == "Precio Asc")
        std::stable_sort(
            products.begin(), products.end(), [&](const Json &a, const Json &b) { return price(a) < price(b); });
    else if (orden == "Precio Desc")
        std::stable_sort(
            products.begin(), products.end(), [&](const Json &a, const Json &b) { return price(a) > price(b); });
    else if (orden == "Fecha creado Asc")
        std::stable_sort(
            products.begin(), products.end(), [&](const Json &a, const Json &b) { return created(a) < created(b); });
    else
        std::stable_sort(
            products.begin(), products.end(), [&](const Json &a, const Json &b) { return created(a) > created(b); });
}

// The master lists' search, blind to case.
bool mentionsFolded(const Json &value, const std::string &needle)
{
    if (needle.empty())
        return true;
    return QString::fromStdString(text(value)).contains(QString::fromStdString(needle), Qt::CaseInsensitive);
}

Json names(const Json &list, const char *key)
{
    Json out = Json::array();
    for (const Json &record : list)
        out.push_back(field(record, key));
    return out;
}

} // namespace

void installProductRoutes(FakeRouteTable &routes)
{
    // The catalog master lists answer with the paging keys at the top level.
    for (const char *resource : { "categorias", "unidad", "atributos", "impuestos" }) {
        const std::string name = resource;
        routes.add("GET", "api/" + name, [name](const Request &request, const std::smatch &, Store &store) {
            const std::string q = query(request, "q").value_or(std::string());
            std::vector<Json> matching;
            for (const Json &record : store.list(name)) {
                if (mentionsFolded(field(record, "nombre"), q))
                    matching.push_back(record);
            }
            return std::optional(ok(flatPage(matching, request)));
        });
    }

    // The brands come newest first, so that a brand just created is on the
    // first page the list reopens on, however many pages the brands fill.
    routes.add("GET", "api/marcas", [](const Request &request, const std::smatch &, Store &store) {
        const std::string busqueda = query(request, "busqueda").value_or(std::string());
        std::vector<Json> matching;
        const Json &marcas = store.list("marcas");
        for (auto it = marcas.rbegin(); it != marcas.rend(); ++it) {
            if (mentionsFolded(field(*it, "nombre"), busqueda) || mentionsFolded(field(*it, "descripcion"), busqueda))
                matching.push_back(*it);
        }
        return std::optional(ok(page(matching, request)));
    });

    // Categories, brands and units: one record is the object itself, and a
    // record without a name is refused as the backend does; every other
    // write falls through to the generic resource.
    for (const char *resource : { "categorias", "marcas", "unidad" }) {
        const std::string name = resource;
        routes.add("GET", "api/" + name + R"(/(\d+))", [name](const Request &, const std::smatch &m, Store &store) {
            const Json *record = store.find(name, matchId(m));
            return std::optional(record ? ok(*record) : notFound());
        });
        const auto requireName = [](const Request &request, const std::smatch &, Store &store) -> std::optional<Reply> {
            const auto fields = store.fields(request);
            if (fields && text(field(*fields, "nombre")).find_first_not_of(" \t\r\n") == std::string::npos)
                return invalid("nombre", "El campo nombre es obligatorio.");
            return std::nullopt;
        };
        routes.add("POST", "api/" + name + "/store", requireName);
        routes.add("POST", "api/" + name + R"(/update/(\d+))", requireName);
    }

    // A category, brand or unit that products still use cannot be deleted.
    static const struct {
        const char *resource, *key, *message;
    } inUse[] = {
        { "categorias", "categoria_id", "No se puede eliminar la categoría porque tiene productos asociados." },
        { "marcas", "marca_id", "No se puede eliminar la marca porque tiene productos asociados." },
        { "unidad", "unidad_id", "No se puede eliminar la unidad porque tiene productos asociados." },
    };
    for (const auto &rule : inUse) {
        const std::string key = rule.key, message = rule.message;
        routes.add("DELETE", std::string("api/") + rule.resource + R"(/(\d+))",
            [key, message](const Request &, const std::smatch &m, Store &store) -> std::optional<Reply> {
                const long long id = matchId(m);
                for (const Json &product : store.list("productos")) {
                    if (idOf(field(product, key)) == id)
                        return failure(422, message);
                }
                return std::nullopt; // the generic resource deletes it
            });
    }

    routes.add("GET", R"(api/productos)", [](const Request &request, const std::smatch &, Store &store) {
        std::vector<Json> products = filteredProducts(store, request);
        sortProducts(products, query(request, "orden").value_or(std::string()));
        for (Json &product : products)
            productWithRelations(store, product);
        return std::optional(ok(page(products, request)));
    });

    routes.add("GET", R"(api/productos/foraneas)", [](const Request &, const std::smatch &, Store &store) {
        Json ingredientes = Json::array();
        for (const Json &product : store.list("productos")) {
            if (text(field(product, "tipo")) == "Estandar")
                ingredientes.push_back(Json { { "id", product["id"] }, { "nombre", field(product, "nombre") } });
        }
        return std::optional(
            ok(Json { { "sucursales", store.list("sucursales") }, { "categorias", store.list("categorias") },
                { "marcas", store.list("marcas") }, { "impuestos", store.list("impuestos") },
                { "unidades", store.list("unidad") }, { "atributos", store.list("atributos") },
                { "atributos_sugeridos", names(store.list("atributos"), "nombre") }, { "ingredientes", ingredientes },
                { "proveedores", store.list("proveedores") } }));
    });

    routes.add("GET", R"(api/productos/productosPOS)", [](const Request &, const std::smatch &, Store &store) {
        return std::optional(ok(Json { { "productos", store.list("productos") } }));
    });

    routes.add("GET", R"(api/productos/export)", [](const Request &request, const std::smatch &, Store &store) {
        Json list = Json::array();
        for (Json &product : filteredProducts(store, request))
            list.push_back(std::move(product));
        return std::optional(ok(Json { { "productos", list } }));
    });

    routes.add("GET", R"(api/productos/(\d+)/movimientos)", [](const Request &, const std::smatch &m, Store &store) {
        const long long id = std::stoll(m[1]);
        const Json *product = store.find("productos", id);
        if (!product)
            return std::optional(failure(404, "Producto no encontrado."));
        // Newest first; what the recorded movements do not explain of each
        // branch's stock shows as its initial stock, the oldest row.
        std::vector<Json> rows;
        std::map<long long, double> net;
        for (const Json &movement : store.list("productos_movimientos")) {
            if (idOf(field(movement, "producto_id")) != id)
                continue;
            rows.insert(rows.begin(), movement);
            if (const auto branch = idOf(field(movement, "sucursal_id")))
                net[*branch] += num(field(movement, "entrada")) - num(field(movement, "salida"));
        }
        double entradas = 0, salidas = 0;
        for (const Json &row : rows) {
            entradas += num(field(row, "entrada"));
            salidas += num(field(row, "salida"));
        }
        const Json &stocks = field(*product, "stocks_por_sucursal");
        if (stocks.is_array()) {
            for (const Json &entry : stocks) {
                const auto branch = idOf(field(entry, "sucursal_id"));
                const double initial = num(field(entry, "existencias")) - (branch ? net[*branch] : 0);
                if (!branch || initial == 0)
                    continue;
                rows.push_back(Json { { "referencia_id", id }, { "documento", "Creación" },
                    { "tipo", initial > 0 ? "Stock inicial" : "Ajuste salida" },
                    { "entrada", initial > 0 ? initial : 0.0 }, { "salida", initial < 0 ? -initial : 0.0 },
                    { "sucursal_id", *branch }, { "sucursal", branchNameOf(store, Json(*branch)) },
                    { "usuario", "Ana Martínez" }, { "estado", "Aplicado" },
                    { "fecha_hora", field(*product, "created_at") } });
                (initial > 0 ? entradas : salidas) += std::abs(initial);
            }
        }
        double total = 0;
        if (stocks.is_array())
            for (const Json &entry : stocks)
                total += num(field(entry, "existencias"));
        Json producto = *product;
        producto["existencias_total"] = total;
        Json data = Json::array();
        for (Json &row : rows)
            data.push_back(std::move(row));
        return std::optional(ok(Json { { "producto", producto },
            { "resumen",
                { { "total_movimientos", data.size() }, { "total_entradas", entradas },
                    { "total_salidas", salidas } } },
            { "data", data } }));
    });

    routes.add("GET", R"(api/productos/(\d+)/history)", [](const Request &, const std::smatch &m, Store &store) {
        const long long id = std::stoll(m[1]);
        if (!store.find("productos", id))
            return std::optional(failure(404, "Producto no encontrado."));
        Json out = Json::array();
        for (const Json &entry : store.list("productos_historial")) {
            if (idOf(field(entry, "producto_id")) == id)
                out.push_back(Json { { "id", entry["id"] }, { "cambios_hechos", entry["cambios_hechos"] },
                    { "modificado_por", entry["modificado_por"] },
                    { "modificado_por_email", entry["modificado_por_email"] }, { "creado_en", entry["creado_en"] } });
        }
        return std::optional(ok(out));
    });

    routes.add(
        "POST", R"(api/productos/(\d+)/ajustar-stock)", [](const Request &request, const std::smatch &m, Store &store) {
            const long long id = std::stoll(m[1]);
            Json *product = store.find("productos", id);
            if (!product)
                return std::optional(failure(404, "Producto no encontrado."));
            const auto fields = store.fields(request).value_or(Json::object());
            const std::string tipo = text(field(fields, "tipo"));
            const double cantidad = num(field(fields, "cantidad"));
            if (tipo != "entrada" && tipo != "salida")
                return std::optional(invalid("tipo", "El tipo de ajuste debe ser entrada o salida."));
            if (cantidad <= 0)
                return std::optional(invalid("cantidad", "La cantidad debe ser mayor que cero."));
            if (text(field(fields, "motivo")).empty())
                return std::optional(invalid("motivo", "El motivo es obligatorio."));
            if (unlimited(*product))
                return std::optional(failure(422, "El producto no maneja existencias."));
            const double before = num(field(*product, "existencias"));
            if (tipo == "salida" && cantidad > before)
                return std::optional(invalid("cantidad", "La cantidad supera las existencias disponibles."));
            (*product)["existencias"] = tipo == "entrada" ? before + cantidad : before - cantidad;
            moveBranchStock(store, *product, field(fields, "sucursal_id"), tipo == "entrada" ? cantidad : -cantidad);
            if (tipo == "entrada") {
                for (const char *key : { "precio_compra", "precio", "precio_mayorista" }) {
                    if (!field(fields, key).is_null())
                        (*product)[key] = num(fields[key]);
                }
            }
            (*product)["updated_at"] = Store::now();
            const std::string detalle = text(field(fields, "detalle"));
            addMovement(store, *product, tipo == "entrada" ? "Ajuste entrada" : "Ajuste salida",
                tipo == "entrada" ? cantidad : 0.0, tipo == "salida" ? cantidad : 0.0, field(fields, "sucursal_id"),
                text(field(fields, "motivo")) + (detalle.empty() ? std::string() : ": " + detalle));
            addProductHistory(store, id,
                Json { { "existencias", { { "antes", before }, { "despues", (*product)["existencias"] } } } });
            return std::optional(ok(Json { { "message", "Stock ajustado" }, { "data", *product } }));
        });

    routes.add(
        "POST", R"(api/productos/producir/(\d+))", [](const Request &request, const std::smatch &m, Store &store) {
            const long long id = std::stoll(m[1]);
            Json *product = store.find("productos", id);
            if (!product)
                return std::optional(failure(404, "Producto no encontrado."));
            const auto fields = store.fields(request).value_or(Json::object());
            const double cantidad = num(field(fields, "cantidad"));
            if (cantidad <= 0)
                return std::optional(invalid("cantidad", "La cantidad debe ser mayor que cero."));
            if (!unlimited(*product)) {
                (*product)["existencias"] = num(field(*product, "existencias")) + cantidad;
                moveBranchStock(store, *product, field(fields, "sucursal_id"), cantidad);
            }
            addMovement(store, *product, "Producción", cantidad, 0.0, field(fields, "sucursal_id"), "Producción");
            return std::optional(ok(Json { { "message", "Producción registrada" }, { "data", *product } }));
        });

    routes.add("POST", R"(api/productos/transferir)", [](const Request &request, const std::smatch &, Store &store) {
        const auto fields = store.fields(request).value_or(Json::object());
        const auto id = idOf(field(fields, "producto_id"));
        Json *product = id ? store.find("productos", *id) : nullptr;
        if (!product)
            return std::optional(invalid("producto_id", "El producto no existe."));
        if (idOf(field(fields, "sucursal_origen_id")) == idOf(field(fields, "sucursal_destino_id")))
            return std::optional(
                invalid("sucursal_destino_id", "La sucursal de destino debe ser distinta de la de origen."));
        const double cantidad = num(field(fields, "cantidad"));
        if (cantidad <= 0)
            return std::optional(invalid("cantidad", "La cantidad debe ser mayor que cero."));
        if (!unlimited(*product) && cantidad > num(field(*product, "existencias")))
            return std::optional(invalid("cantidad", "La cantidad supera las existencias disponibles."));
        // The stock leaves the origin and reaches the destination, in the
        // product's own count and in its stock per branch.
        if (!unlimited(*product)) {
            (*product)["existencias"] = num(field(*product, "existencias")) - cantidad;
            const auto origen = idOf(field(fields, "sucursal_origen_id"));
            const auto destino = idOf(field(fields, "sucursal_destino_id"));
            if ((*product)["stocks_por_sucursal"].is_array()) {
                bool reached = false;
                for (Json &row : (*product)["stocks_por_sucursal"]) {
                    const auto branch = idOf(field(row, "sucursal_id"));
                    if (branch == origen)
                        row["existencias"] = num(field(row, "existencias")) - cantidad;
                    else if (branch == destino) {
                        row["existencias"] = num(field(row, "existencias")) + cantidad;
                        reached = true;
                    }
                }
                if (!reached && destino) {
                    Json branch = Json { { "id", *destino } };
                    if (const Json *record = store.find("sucursales", *destino))
                        branch["nombre"] = field(*record, "nombre");
                    (*product)["stocks_por_sucursal"].push_back(
                        Json { { "sucursal_id", *destino }, { "existencias", cantidad }, { "sucursal", branch } });
                }
            }
            (*product)["updated_at"] = Store::now();
        }
        const std::string origen = branchNameOf(store, field(fields, "sucursal_origen_id"));
        const std::string destino = branchNameOf(store, field(fields, "sucursal_destino_id"));
        addMovement(store, *product, "Transferencia salida", 0.0, cantidad, field(fields, "sucursal_origen_id"),
            "Transferencia a " + destino, destino);
        addMovement(store, *product, "Transferencia entrada", cantidad, 0.0, field(fields, "sucursal_destino_id"),
            "Transferencia desde " + origen, origen);
        return std::optional(ok(Json { { "message", "Transferencia registrada" } }));
    });

    routes.add("POST", R"(api/catalogo/productos/(\d+)/imagenes)",
        [](const Request &request, const std::smatch &m, Store &store) {
            const long long id = std::stoll(m[1]);
            if (!store.find("productos", id))
                return std::optional(failure(404, "Producto no encontrado."));
            bool any = false;
            store.fields(request); // keeps the uploaded files under their names
            for (const auto &part : request.parts) {
                if (part.name != "imagenes[]" || part.filename.empty())
                    continue;
                store.insert("catalogo_imagenes",
                    Json { { "producto_id", id }, { "nombre", part.filename }, { "url", "storage/" + part.filename } });
                any = true;
            }
            if (!any)
                return std::optional(invalid("imagenes", "Debe adjuntar al menos una imagen."));
            Json images = Json::array();
            for (const Json &image : store.list("catalogo_imagenes")) {
                if (idOf(field(image, "producto_id")) == id)
                    images.push_back(image);
            }
            return std::optional(ok(Json { { "message", "Imágenes guardadas" }, { "data", images } }));
        });

    routes.add("DELETE", R"(api/catalogo/productos/(\d+)/imagenes/(\d+))",
        [](const Request &, const std::smatch &m, Store &store) {
            Json &images = store.list("catalogo_imagenes");
            for (auto it = images.begin(); it != images.end(); ++it) {
                if (idOf(field(*it, "id")) == std::stoll(m[2]) && idOf(field(*it, "producto_id")) == std::stoll(m[1])) {
                    images.erase(it);
                    return std::optional(ok(Json { { "message", "Imagen eliminada" } }));
                }
            }
            return std::optional(failure(404, "Imagen no encontrada."));
        });
}

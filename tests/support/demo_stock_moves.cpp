/*
 * Drives a running backend over HTTP through a fixed sequence of stock writes and returns, beside
 * them, the ledger rows those writes should leave. Both scenarios send through a small runner that
 * remembers the first refusal and turns the later requests into no-ops, so the steps need no
 * checks between them and the outcome is decided once at the end. The expected rows are written by
 * hand in the order of the requests, so a step that is added, removed or moved needs its row
 * changed too. A separate reader fetches a ledger's real rows in the same oldest-first order for
 * comparison.
 */
#include "support/demo_stock_moves.h"

#include "data/json.h"

namespace demostock {

namespace {

    // The requests name the branches by id, 1 and 2, while the ledger rows show these names; they
    // must match the seeded ones letter for letter.
    const std::string matriz = "Casa Matriz";
    const std::string norte = "Sucursal Norte";

    // The requests of one run, stopping at the first refusal.
    class Run {
    public:
        // The client is kept by reference and must outlive the run. The token goes out with each
        // request.
        Run(httplib::Client &client, const std::string &token)
            : m_client(client)
            , m_headers { { "Authorization", "Bearer " + token } }
        {
        }

        // The reply's body; null once any request of the run was refused.
        Json post(const std::string &path, const Json &body) { return send("POST", path, body); }
        // The null body is never sent: the DELETE branch of send() ignores it.
        Json remove(const std::string &path) { return send("DELETE", path, Json()); }

        // The id a write answered, under the key where it keeps its record.
        static std::string idIn(const Json &reply, const char *key)
        {
            // A null reply, a missing key or a record without an id all give an empty string, so
            // callers build the next path unchecked. dump() writes the number 12 as plain digits;
            // a text id would keep its quotation marks.
            const Json *record = reply.is_object() && reply.contains(key) ? &reply.at(key) : nullptr;
            return record && record->is_object() && record->contains("id") ? record->at("id").dump() : std::string();
        }

        const std::string &failed() const { return m_failed; }

    private:
        Json send(const std::string &method, const std::string &path, const Json &body)
        {
            // Later steps build on earlier ones, so after a refusal nothing more is sent and the
            // first failure stays the one reported.
            if (!m_failed.empty())
                return Json();
            const auto result = method == "DELETE" ? m_client.Delete(path, m_headers)
                                                   : m_client.Post(path, m_headers, body.dump(), "application/json");
            // An empty result means that no answer came at all. Redirects count as refusals as
            // well.
            if (!result || result->status >= 300) {
                m_failed = method + " " + path + " answered "
                    + (result ? std::to_string(result->status) + ": " + result->body : std::string("nothing"));
                return Json();
            }
            // Parsing without exceptions: a body that is not JSON gives a discarded value, in
            // which idIn() finds no id.
            return Json::parse(result->body, nullptr, false);
        }

        httplib::Client &m_client;
        httplib::Headers m_headers;
        std::string m_failed;
    };

    // After a refusal the rows are dropped, so that nobody compares a ledger with movements that
    // were not made.
    Outcome outcomeOf(const Run &run, std::vector<Moved> rows)
    {
        if (!run.failed().empty())
            return { {}, run.failed() };
        return { std::move(rows), {} };
    }

    // Text comes back without quotation marks. A missing key reads as "null" and a number as its
    // digits, so a wrong row shows up in a comparison instead of throwing.
    std::string textOf(const Json &row, const char *key)
    {
        const Json &value = row.is_object() && row.contains(key) ? row.at(key) : Json();
        return value.is_string() ? value.get<std::string>() : value.dump();
    }

} // namespace

// By the quantities sent, branch 1 goes from 80 to 85, 80, 70 and 74, returns to 74 after each
// damaged intake is undone, falls to 72 and 70 with the sales, and ends at 72 once the second
// sale, the return and the purchase are undone.
Outcome moveAProductThroughEveryKind(httplib::Client &client, const std::string &token)
{
    Run run(client, token);
    const std::string ledger = "/api/productos/3/movimientos";
    const auto adjust = [&](const char *tipo) {
        run.post("/api/productos/3/ajustar-stock",
            Json { { "sucursal_id", 1 }, { "tipo", tipo }, { "cantidad", 5 }, { "motivo", "Conteo" } });
    };
    adjust("entrada");
    adjust("salida");
    // The 10 units reach branch 2 before the bulk transfer takes 4 of them back, so the second
    // step does not depend on what that branch held.
    run.post("/api/productos/transferir",
        Json { { "producto_id", 3 }, { "sucursal_origen_id", 1 }, { "sucursal_destino_id", 2 }, { "cantidad", 10 } });
    run.post("/api/transferencias-inventario/masiva",
        Json { { "sucursal_origen_id", 2 }, { "sucursal_destino_id", 1 },
            { "detalles", Json::array({ { { "tipo", "Producto" }, { "referencia_id", 3 }, { "cantidad", 4 } } }) } });
    const Json damaged { { "item_id", 3 }, { "item_type", "PRODUCTO" }, { "cantidad", 3 }, { "sucursal_id", 1 } };
    // The same intake is made twice because a record can end in two ways: this one is recovered,
    // the next is deleted.
    const std::string recovered = Run::idIn(run.post("/api/damaged-stock/ingresar", damaged), "data");
    run.post("/api/damaged-stock/resolver/" + recovered, Json { { "resultado", "RECUPERADO" } });
    const std::string annulled = Run::idIn(run.post("/api/damaged-stock/ingresar", damaged), "data");
    run.remove("/api/damaged-stock/" + annulled);
    run.post("/api/productos/producir/3", Json { { "sucursal_id", 2 }, { "cantidad", 6 } });
    // Stores a sale, then bills it under the id just received. The payment of 70 is the 2 units at
    // 35.
    const auto sell = [&](const Json &cliente) {
        Json sale { { "tipo_documento", "Recibo" },
            { "items", Json::array({ { { "producto_id", 3 }, { "cantidad", 2 }, { "precio", 35 } } }) },
            { "pagos", Json::array({ { { "metodo", "Efectivo" }, { "monto", 70 } } }) } };
        // Without a customer the key is left out altogether, and the row is expected to read
        // "Consumidor final".
        if (!cliente.is_null())
            sale["cliente_id"] = cliente;
        const std::string id = Run::idIn(run.post("/api/ventas/store", sale), "venta");
        run.post("/api/ventas/facturar/" + id, Json::object());
        return id;
    };
    sell(2);
    // The argument is evaluated first, so the sale is stored and billed before its annulment is
    // sent.
    run.post("/api/ventas/" + sell(Json()) + "/anular", Json { { "notas", "Error de caja" } });
    const Json devolucion { { "sucursal_id", 1 }, { "cliente_id", 2 }, { "fecha", "2026-03-10" },
        { "motivo", "Dañado" },
        { "detalles", Json::array({ { { "producto_id", 3 }, { "cantidad", 1 }, { "monto_saldo", 35 } } }) } };
    run.post("/api/devoluciones/anular/" + Run::idIn(run.post("/api/devoluciones/store", devolucion), "data"),
        Json::object());
    // Unlike the sale and the return, a purchase carries its lines as JSON text inside the JSON
    // body, hence the dump(). The total is 5 units at 10.
    const Json compra { { "proveedor_id", 1 }, { "sucursal_id", 1 }, { "fecha", "2026-03-10" }, { "total", "50.00" },
        { "detalles", Json::array({ { { "producto_id", 3 }, { "cantidad", 5 }, { "precio", 10 } } }).dump() } };
    run.post("/api/compras/anular/" + Run::idIn(run.post("/api/compras/store", compra), "data"), Json::object());

    const std::string proveedor = "Café Montaña S.A.", cliente = "María López";
    // The first three rows come from the seeded data, not from the requests above. A transfer
    // leaves two rows, the way out before the way in, and an undone movement repeats its row with
    // origin and destination exchanged.
    return outcomeOf(run,
        {
            { ledger, "Stock inicial", matriz, "Creación", matriz },
            { ledger, "Ingreso a cuarentena", matriz, matriz, "Inventario dañado" },
            { ledger, "Venta", matriz, matriz, "Hotel Plaza Morazán" },
            { ledger, "Ajuste entrada", matriz, "Ajuste manual", matriz },
            { ledger, "Ajuste salida", matriz, matriz, "Ajuste manual" },
            { ledger, "Transferencia salida", matriz, matriz, norte },
            { ledger, "Transferencia entrada", norte, matriz, norte },
            { ledger, "Transferencia salida", norte, norte, matriz },
            { ledger, "Transferencia entrada", matriz, norte, matriz },
            { ledger, "Ingreso a cuarentena", matriz, matriz, "Inventario dañado" },
            { ledger, "Recuperado de cuarentena", matriz, "Inventario dañado", matriz },
            { ledger, "Ingreso a cuarentena", matriz, matriz, "Inventario dañado" },
            { ledger, "Cuarentena anulada", matriz, "Inventario dañado", matriz },
            { ledger, "Producción", norte, "Producción", norte },
            { ledger, "Venta", matriz, matriz, cliente },
            { ledger, "Venta", matriz, matriz, "Consumidor final" },
            { ledger, "Venta anulada", matriz, "Consumidor final", matriz },
            { ledger, "Devolución", matriz, cliente, matriz },
            { ledger, "Devolución anulada", matriz, matriz, cliente },
            { ledger, "Compra", matriz, proveedor, matriz },
            { ledger, "Compra anulada", matriz, matriz, proveedor },
        });
}

// Unlike the product's run, the rows leave out what the seed had already written, so they are the
// newest of each ledger and not the whole of it. The production writes to two ledgers: flour
// leaves one and the composed ingredient enters the other.
Outcome moveIngredientsThroughEveryKind(httplib::Client &client, const std::string &token)
{
    Run run(client, token);
    const std::string harina = "/api/ingredientes/1/movimientos";
    const std::string masa = "/api/ingredientes/3/movimientos";
    // The quantity is fractional on purpose of the sum: 2.5 at 10 makes the total of 25.00.
    const Json compra { { "proveedor_id", 1 }, { "sucursal_id", 1 }, { "fecha", "2026-03-10" }, { "total", "25.00" },
        { "detalles", Json::array({ { { "ingrediente_id", 1 }, { "cantidad", 2.5 }, { "precio", 10 } } }).dump() } };
    run.post("/api/compras/anular/" + Run::idIn(run.post("/api/compras/store", compra), "data"), Json::object());
    for (const char *tipo : { "entrada", "salida" })
        run.post("/api/ingredientes/1/ajustar-stock",
            Json { { "sucursal_id", 1 }, { "tipo", tipo }, { "cantidad", 2 }, { "motivo", "Conteo" } });
    run.post("/api/ingredientes/transferir",
        Json {
            { "ingrediente_id", 1 }, { "sucursal_origen_id", 1 }, { "sucursal_destino_id", 2 }, { "cantidad", 5.0 } });
    // One batch of 20 uses 5 of the flour.
    run.post("/api/ingredientes/producir/3", Json { { "sucursal_id", 1 }, { "lotes", 1.0 } });
    const Json damaged { { "item_id", 1 }, { "item_type", "INGREDIENTE" }, { "cantidad", 1.5 }, { "sucursal_id", 1 } };
    run.post("/api/damaged-stock/resolver/" + Run::idIn(run.post("/api/damaged-stock/ingresar", damaged), "data"),
        Json { { "resultado", "RECUPERADO" } });
    // Branch 2 received 5 in the transfer above, which covers the 3 it gives back here.
    run.post("/api/transferencias-inventario/masiva",
        Json { { "sucursal_origen_id", 2 }, { "sucursal_destino_id", 1 },
            { "detalles",
                Json::array({ { { "tipo", "Ingrediente" }, { "referencia_id", 1 }, { "cantidad", 3 } } }) } });
    // The new ingredient's id becomes part of its ledger's path below. This reply keeps its record
    // under "ingrediente", not "data".
    const std::string nuevo = Run::idIn(run.post("/api/ingredientes/store",
                                            Json { { "nombre", "Azúcar" }, { "tipo", "Simple" }, { "unidad_id", 2 },
                                                { "sucursal_id", 2 }, { "existencias", 8 } }),
        "ingrediente");

    const std::string proveedor = "Café Montaña S.A.";
    return outcomeOf(run,
        {
            { harina, "Compra", matriz, proveedor, matriz },
            { harina, "Compra anulada", matriz, matriz, proveedor },
            { harina, "Ajuste de entrada", matriz, "Ajuste manual", matriz },
            { harina, "Ajuste de salida", matriz, matriz, "Ajuste manual" },
            { harina, "Transferencia (salida)", matriz, matriz, norte },
            { harina, "Transferencia (entrada)", norte, matriz, norte },
            { harina, "Producción", matriz, matriz, "Producción" },
            { harina, "Ingreso a cuarentena", matriz, matriz, "Inventario dañado" },
            { harina, "Recuperado de cuarentena", matriz, "Inventario dañado", matriz },
            { harina, "Transferencia (salida)", norte, norte, matriz },
            { harina, "Transferencia (entrada)", matriz, norte, matriz },
            { masa, "Producción", matriz, "Producción", matriz },
            { "/api/ingredientes/" + nuevo + "/movimientos", "Stock inicial", norte, "Creación", norte },
        });
}

// Gives exactly `count` rows or none: a ledger with fewer rows counts as unreadable rather than
// giving a shorter list.
std::vector<Moved> newestRows(
    httplib::Client &client, const std::string &token, const std::string &ledger, size_t count)
{
    const auto result = client.Get(ledger, { { "Authorization", "Bearer " + token } });
    if (!result || result->status != 200)
        return {};
    const Json reply = Json::parse(result->body, nullptr, false);
    const Json &data = reply.is_object() && reply.contains("data") ? reply.at("data") : Json();
    if (!data.is_array() || data.size() < count)
        return {};
    // The ledger lists the newest first.
    std::vector<Moved> out;
    // The test comes before the decrement, so the unsigned index does not wrap inside the loop: a
    // count of 3 visits 2, 1 and 0, and a count of 0 visits nothing.
    for (size_t i = count; i-- > 0;) {
        const Json &row = data.at(i);
        out.push_back(
            { ledger, textOf(row, "tipo"), textOf(row, "sucursal"), textOf(row, "origen"), textOf(row, "destino") });
    }
    return out;
}

} // namespace demostock

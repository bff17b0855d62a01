/*
 * Builds purchase records, appends them to the backend's own list and then replays each stored
 * purchase into the stock ledgers. The order matters: the ledger step reads the purchases back
 * from the store, so they are seeded first, with the voided one's later `updated_at` already in
 * place.
 */
#include "support/demo_data_purchases.h"

#include "fake_backend.h"
#include "fake_kit.h"
#include "fake_ledger.h"

namespace {

struct Linea {
    const char *key; // "producto_id" or "ingrediente_id"
    long long item;
    double cantidad;
    double precio;
};

// The total is summed from the lines, so the two agree: 24 at 18.5 and 48 at 9.75 give 444 + 468 =
// 912. A line's id is the purchase id times ten plus a running number, 11 and 12 for purchase 1,
// which stays unique up to nine lines.
Json purchase(
    long long id, long long proveedor, const char *fecha, const char *estado, std::initializer_list<Linea> lines)
{
    Json detalle = Json::array();
    double total = 0;
    long long lineId = 0;
    for (const Linea &l : lines) {
        const double subtotal = l.cantidad * l.precio;
        total += subtotal;
        detalle.push_back(
            Json { { "id", id * 10 + ++lineId }, { "compra_id", id }, { l.key, l.item }, { "cantidad", l.cantidad },
                { "precio", fakekit::money(l.precio) }, { "subtotal", fakekit::money(subtotal) } });
    }
    const std::string stamp = std::string(fecha) + "T15:00:00.000000Z";
    return Json { { "id", id }, { "proveedor_id", proveedor }, { "sucursal_id", 1 }, { "fecha", fecha },
        { "total", fakekit::money(total) }, { "comprobante", "" }, { "estado", estado },
        { "detalle", std::move(detalle) }, { "created_at", stamp }, { "updated_at", stamp } };
}

} // namespace

void addDemoPurchases(FakeBackend &backend)
{
    Json compras = backend.records("compras");
    compras.push_back(
        purchase(1, 1, "2024-03-04", "Completada", { { "producto_id", 1, 24, 18.5 }, { "producto_id", 4, 48, 9.75 } }));
    compras.push_back(purchase(
        2, 3, "2024-03-05", "Completada", { { "ingrediente_id", 1, 25, 21 }, { "ingrediente_id", 2, 10, 32.5 } }));
    compras.push_back(purchase(3, 2, "2024-03-06", "Anulada", { { "ingrediente_id", 4, 5, 120 } }));
    compras.back()["updated_at"] = "2024-03-07T14:30:00.000000Z";
    backend.seedResource("compras", compras);
    // Each entered its branch's stock, and the voided one left it again, as
    // registering and voiding a purchase write them.
    backend.changeStore([](FakeBackend::Store &store) {
        for (const Json &compra : store.list("compras")) {
            fakeledger::movePurchase(store, nullptr, compra, +1, fakekit::text(fakekit::field(compra, "created_at")));
            // The same lines go out again with the opposite sign: purchase 3 brings in 5 on 6
            // March and takes 5 out on 7 March.
            if (fakekit::text(fakekit::field(compra, "estado")) == "Anulada")
                fakeledger::movePurchase(
                    store, nullptr, compra, -1, fakekit::text(fakekit::field(compra, "updated_at")));
        }
    });
}

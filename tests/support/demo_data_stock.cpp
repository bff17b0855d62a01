/*
 * Fills the backend with products, recipes and damaged stock, and writes the ledger rows that go
 * with them. Each step copies a list, extends or edits it, seeds it back and only then touches the
 * ledgers, which work on what is stored. Product figures are computed from a running number and so
 * repeat on each run, while the dates of the stock reports are counted back from the time passed
 * in. Recipes and damaged items find their products and ingredients by exact name, and what isn't
 * found is left out silently.
 */
#include "support/demo_data_stock.h"

#include "support/fake_backend.h"
#include "support/fake_kit.h"
#include "support/fake_ledger.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace {

// Gives the first record with exactly this name, or null. The pointer leads into `records`, so it
// holds only while that list lives unchanged.
const Json *dsByName(const Json &records, const std::string &name)
{
    for (const Json &r : records) {
        if (r.value("nombre", std::string()) == name)
            return &r;
    }
    return nullptr;
}

// "yyyy-MM-ddThh:mm:00.000000Z" of a time `daysAgo` days before today in
// Honduras time (UTC-6), at `hour` there.
std::string dsStamp(std::chrono::system_clock::time_point nowUtc, int daysAgo, int hour, int minute)
{
    using namespace std::chrono;
    const sys_seconds now = floor<seconds>(nowUtc);
    // Shifting by six hours before cutting to days gives the date in Honduras, not the UTC one: at
    // 03:00 UTC on 10 May it is still 21:00 on 9 May there, so today is the 9th.
    const local_days today = floor<days>(local_seconds { now.time_since_epoch() - hours(6) });
    // Adds the six hours back, which may roll the date over: 18:10 three days before 9 May is 6
    // May there and 00:10 on 7 May in UTC. The date is therefore split up only after this step.
    const sys_seconds utc { (today - days(daysAgo) + hours(hour) + minutes(minute)).time_since_epoch() + hours(6) };
    const sys_days day = floor<days>(utc);
    const year_month_day ymd { day };
    const hh_mm_ss hms { utc - day };
    char out[40];
    std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d:00.000000Z", int(ymd.year()), unsigned(ymd.month()),
        unsigned(ymd.day()), int(hms.hours().count()), int(hms.minutes().count()));
    return out;
}

} // namespace

// More products than a page of the list holds, over both branches, each
// with its stock per branch as the backend lists it, so that the product
// list pages, filters by branch and sums the global lookup's stock.
void addDemoProducts(FakeBackend &backend)
{
    // None repeats a name of the seeded catalogue: one name is one product.
    static const char *const names[] = { "Agua mineral 1.5 L", "Arroz blanco 1 lb", "Azúcar morena 2 lb",
        "Frijoles negros 1 lb", "Harina de maíz 1 kg", "Manteca vegetal", "Leche semidescremada 1 L", "Queso seco 1 lb",
        "Mantequilla crema", "Huevos cartón 30", "Pan molde blanco", "Tortillas paquete 10", "Jugo de naranja 1 L",
        "Refresco cola 2 L", "Galletas de soda", "Chocolate en barra", "Café molido 400 g", "Té de manzanilla",
        "Salsa de tomate", "Mayonesa 400 g", "Aceite vegetal 1 L", "Sal refinada 1 kg", "Pasta espagueti",
        "Atún en lata", "Sardinas en salsa", "Detergente 1 kg", "Jabón de baño", "Papel higiénico 4", "Cloro 1 L",
        "Velas blancas", "Fósforos caja", "Servilletas 100", "Vasos desechables 25", "Platos desechables 25",
        "Bolsas de basura", "Esponja lavaplatos", "Cepillo dental", "Pasta dental", "Desodorante", "Champú 400 ml" };
    Json productos = backend.records("productos");
    const Json sucursales = backend.records("sucursales");
    long long id = 0;
    // New ids continue after the highest stored one, and the first of them is kept to tell the new
    // products from the old when the ledgers are opened.
    for (const Json &p : productos)
        id = std::max(id, p.value("id", 0LL));
    const long long firstNew = id + 1;
    // An unknown branch gives an empty name, not an error.
    const auto branchName = [&](long long sid) {
        for (const Json &s : sucursales) {
            if (s.value("id", 0LL) == sid)
                return s.value("nombre", std::string());
        }
        return std::string();
    };
    // The place of the name in the list, from 1. Branch, prices, stock, dates and the choice of
    // drinks all follow from it, so a name inserted in the middle changes every product after it.
    int n = 0;
    for (const char *name : names) {
        ++n;
        const long long sid = n % 3 == 0 ? 2 : 1;
        // Costs run from 10 to 99 and prices lie 5 to 44 above them, so no product sells below its
        // cost. Number 12 costs 10 + 84 = 94, sells at 94 + 5 + 36 = 135 and has 156 % 60 = 36 in
        // stock.
        const double costo = 10.0 + (n * 7) % 90;
        const double precio = costo + 5.0 + (n * 3) % 40;
        const double stock = (n * 13) % 60;
        // Drinks are "Bebidas", the rest of the shelf "Abarrotes"; a few carry a description.
        const bool drink = n == 1 || n == 13 || n == 14 || n == 17 || n == 18;
        const Json descripcion = n % 5 == 0 ? Json(std::string("Producto nacional, precio al detalle")) : Json(nullptr);
        Json stocks = Json::array();
        stocks.push_back(Json { { "sucursal_id", sid }, { "existencias", stock },
            { "sucursal", { { "id", sid }, { "nombre", branchName(sid) } } } });
        // Has to equal the sum of the branch rows, as it becomes the product's `existencias`.
        // Number 12 has 36 at branch 2 and 10 at branch 1, so 46.
        double total = stock;
        // Every fourth product is stocked at the other branch too. For numbers 20 and 40 the
        // formula gives 0, so they list a second branch with nothing in it.
        if (n % 4 == 0) {
            const long long other = sid == 1 ? 2 : 1;
            stocks.push_back(Json { { "sucursal_id", other }, { "existencias", (n * 5) % 25 },
                { "sucursal", { { "id", other }, { "nombre", branchName(other) } } } });
            total += (n * 5) % 25;
        }
        char barcode[40];
        // Uses `id + 1` because the id is raised only when the record is built below, so the
        // barcode ends in the product's own id. Padding to seven digits makes it 13 digits long.
        std::snprintf(barcode, sizeof barcode, "750200%07lld", id + 1);
        char created[40];
        // The day stays between 1 and 28, so it is a valid date in February.
        std::snprintf(created, sizeof created, "2024-02-%02dT10:%02d:00.000000Z", 1 + n % 28, n % 60);
        productos.push_back(Json { { "id", ++id }, { "nombre", name }, { "descripcion", descripcion },
            { "codigo_barra", barcode }, { "imagen", nullptr }, { "foto", nullptr }, { "marca_id", 1 + n % 2 },
            { "precio_compra", costo }, { "precio", precio }, { "precio_mayorista", precio }, { "unidad_id", 1 },
            { "sucursal_id", sid }, { "impuesto_id", 1 }, { "tipo", "Estandar" }, { "existencias", total },
            { "sin_limite", false }, { "categoria_id", drink ? 1 : 4 }, { "acumula_puntos", true },
            { "comision", nullptr }, { "proveedor_id", nullptr }, { "stocks_por_sucursal", stocks },
            { "sucursales", { { "id", sid }, { "nombre", branchName(sid) } } }, { "created_at", created },
            { "updated_at", created } });
    }
    // Every product lists its stock per branch, the demo's own ones too.
    for (Json &p : productos) {
        // The products added above already have their rows. The older ones get a single row that
        // puts their whole stock at their own branch, or at branch 1 when they name none.
        if (p.contains("stocks_por_sucursal"))
            continue;
        const long long sid = p.value("sucursal_id", 1LL);
        p["stocks_por_sucursal"] = Json::array({ Json { { "sucursal_id", sid }, { "existencias", p["existencias"] },
            { "sucursal", { { "id", sid }, { "nombre", branchName(sid) } } } } });
    }
    // The products must be stored before their ledgers are opened below.
    backend.seedResource("productos", productos);
    // Each new product's ledger opens with the stock it was created with, as
    // the backend writes a created product's first rows.
    backend.changeStore([firstNew, last = id](FakeBackend::Store &store) {
        // The new ids follow each other without gaps, so first and last are enough to reach each
        // new product. Older products keep the ledgers they have.
        for (long long product = firstNew; product <= last; ++product)
            fakeledger::open(store, fakeledger::Kind::Producto, product);
    });
}

// Turns some products into dishes with recipes, lowers one ingredient and adds damaged stock, all
// dated relative to `nowUtc`, so the reports look recent whenever the demo starts. The products
// are read from the backend here, so those to be found by name must be seeded before the call.
void addDemoStockReports(FakeBackend &backend, std::chrono::system_clock::time_point nowUtc)
{
    const Json ingredientes = backend.records("ingredientes");
    const Json stock = backend.records("ingredientes-stock");
    const Json sucursales = backend.records("sucursales");
    // Finds an ingredient's stock record at one branch. It returns Json rather than a number so
    // that an ingredient not stocked there can be null.
    const auto stockRecord = [&](long long ingrediente, long long sucursal) -> Json {
        for (const Json &s : stock) {
            if (s.value("ingrediente_id", 0LL) == ingrediente && s.value("sucursal_id", 0LL) == sucursal)
                return s.value("id", 0LL);
        }
        return nullptr;
    };

    // The dishes made in the kitchen, by their recipes.
    struct Part {
        const char *ingrediente;
        double cantidad;
    };
    struct Recipe {
        const char *producto;
        // The list only refers to its parts, which live as long as `recipes` does; a Recipe must
        // not outlive this function.
        std::initializer_list<Part> parts;
    };
    const Recipe recipes[] = {
        { "Tres leches", { { "Harina de trigo", 0.15 }, { "Crema ácida", 0.05 } } },
        { "Pollo chuco", { { "Harina de trigo", 0.12 }, { "Frijoles fritos", 0.2 } } },
        { "Baleada sencilla",
            { { "Masa para baleadas", 1 }, { "Frijoles fritos", 0.15 }, { "Queso seco", 0.05 },
                { "Crema ácida", 0.03 } } },
    };
    Json productos = backend.records("productos");
    for (const Recipe &recipe : recipes) {
        for (Json &p : productos) {
            // The search goes on after a match, so every product of that name gets the recipe,
            // each with the stock records of its own branch.
            if (p.value("nombre", std::string()) != recipe.producto)
                continue;
            const long long sucursal = p.value("sucursal_id", 1LL);
            Json parts = Json::array();
            for (const Part &part : recipe.parts) {
                const Json *ingrediente = dsByName(ingredientes, part.ingrediente);
                // An ingredient missing from the catalogue is left out, and the recipe keeps its
                // other parts.
                if (!ingrediente)
                    continue;
                const long long id = ingrediente->value("id", 0LL);
                parts.push_back(
                    Json { { "ingrediente_id", id }, { "ingrediente_sucursal_id", stockRecord(id, sucursal) },
                        { "sucursal_id", sucursal }, { "cantidad", part.cantidad }, { "nombre", part.ingrediente } });
            }
            p["tipo"] = "Compuesto";
            p["ingredientes"] = parts;
            // Made in the kitchen from its recipe, so the list offers to produce it.
            p["producible"] = true;
        }
    }
    backend.seedResource("productos", productos);

    // The main branch's sour cream runs low: the kitchen's cakes used it up,
    // and the count found it out.
    if (const Json *crema = dsByName(ingredientes, "Crema ácida")) {
        // In the evening there, so the stored UTC time already belongs to the next day.
        const std::string at = dsStamp(nowUtc, 3, 18, 10);
        backend.changeStore([id = crema->value("id", 0LL), at](FakeBackend::Store &store) {
            fakeledger::move(store, nullptr, fakeledger::Kind::Ingrediente, id, 1, -3.6,
                { "Ajuste de salida", "Ajuste manual", "Usada en los pasteles", "", "Ajuste manual", nullptr }, at);
        });
    }

    // Damaged stock of the last weeks.
    struct Damaged {
        const char *item;
        bool ingrediente;
        double cantidad;
        long long sucursal;
        // Json rather than a number, so that an item without a supplier can hold null, as the
        // second \"Queso seco\" case does at branch 2.
        Json proveedor;
        const char *etapa;
        const char *resultado;
        int daysAgo;
        const char *notas;
    };
    const Damaged damaged[] = {
        { "Leche entera 1 l", false, 6, 1, 2, "FINALIZADO", "DESECHADO", 27, "Cadena de frío rota en la entrega" },
        { "Jugo de naranja", false, 4, 1, 2, "EN_RECLAMO", "PENDIENTE", 21, "Envases inflados" },
        { "Harina de trigo", true, 5.5, 1, 3, "FINALIZADO", "RECUPERADO", 18, "Sacos mojados por fuera" },
        { "Agua purificada 600 ml", false, 12, 1, 3, "FINALIZADO", "RECUPERADO", 14, "Fardo golpeado" },
        { "Frijoles rojos 1 lb", false, 3, 1, 3, "RECIBIDO", "PENDIENTE", 9, "Bolsas rotas" },
        { "Queso seco", true, 1.25, 2, nullptr, "FINALIZADO", "DESECHADO", 6, "Moho" },
        { "Café americano", false, 2, 1, 1, "EN_RECLAMO", "PENDIENTE", 4, "Lote con sabor rancio" },
        { "Crema ácida", true, 0.75, 1, 2, "RECIBIDO", "PENDIENTE", 1, "Fecha de vencimiento pasada" },
    };
    Json records = backend.records("damaged-stock");
    long long id = 0;
    for (const Json &r : records)
        id = std::max(id, r.value("id", 0LL));
    const long long firstNew = id + 1;
    const Json stored = productos;
    for (const Damaged &d : damaged) {
        // The flag picks the list to search, since the ids of products and ingredients are
        // separate and `item_type` has to match the list.
        const Json *item = dsByName(d.ingrediente ? ingredientes : stored, d.item);
        const Json *sucursal = nullptr;
        for (const Json &s : sucursales) {
            if (s.value("id", 0LL) == d.sucursal)
                sucursal = &s;
        }
        // Skipped before an id is taken, so the ids of the stored records still follow each other.
        if (!item || !sucursal)
            continue;
        // Hour and minute are derived from the age to spread the intakes over the day: 27 days ago
        // gives 12:09 there, stored as 18:09 UTC.
        const std::string at = dsStamp(nowUtc, d.daysAgo, 9 + d.daysAgo % 8, (d.daysAgo * 7) % 60);
        // A finished one was settled the day after its intake.
        const bool finished = std::string(d.etapa) == "FINALIZADO";
        // A finished entry needs an age of at least one day, or its settlement would lie in the
        // future. An open one keeps its intake time as its last update.
        const std::string settled = finished ? dsStamp(nowUtc, d.daysAgo - 1, 11, 0) : at;
        records.push_back(Json { { "id", ++id }, { "item_id", item->value("id", 0LL) },
            { "item_type", d.ingrediente ? "INGREDIENTE" : "PRODUCTO" }, { "item_nombre", d.item },
            { "cantidad", d.cantidad }, { "sucursal_id", d.sucursal },
            { "sucursal", { { "id", d.sucursal }, { "nombre", sucursal->value("nombre", std::string()) } } },
            { "proveedor_id", d.proveedor }, { "etapa", d.etapa }, { "resultado", d.resultado }, { "notas", d.notas },
            { "created_at", at }, { "updated_at", settled } });
    }
    // Stored first, as the ledger step below reads the records back, including the settlement time
    // in `updated_at`.
    backend.seedResource("damaged-stock", records);
    // Each left its branch's stock at its intake, and a recovered one came
    // back when it was settled, as the quarantine's intake and resolution
    // write them.
    backend.changeStore([firstNew](FakeBackend::Store &store) {
        for (const Json &record : store.list("damaged-stock")) {
            // Records that were there before this call get no new rows.
            if (fakekit::idOf(fakekit::field(record, "id")).value_or(0) < firstNew)
                continue;
            fakeledger::moveDamaged(store, nullptr, record, -1, "Ingreso a cuarentena",
                fakekit::text(fakekit::field(record, "created_at")));
            // Only a recovered item returns: the 5.5 of flour leave 18 days ago and come back 17
            // days ago. Discarded and still pending ones keep just the row that took them out.
            if (fakekit::text(fakekit::field(record, "resultado")) == "RECUPERADO")
                fakeledger::moveDamaged(store, nullptr, record, +1, "Recuperado de cuarentena",
                    fakekit::text(fakekit::field(record, "updated_at")));
        }
    });
}

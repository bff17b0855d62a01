#include "support/demo_data_stock.h"

#include "support/fake_backend.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace {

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
    const local_days today = floor<days>(local_seconds { now.time_since_epoch() - hours(6) });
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

void addDemoStockReports(FakeBackend &backend, std::chrono::system_clock::time_point nowUtc)
{
    const Json ingredientes = backend.records("ingredientes");
    const Json stock = backend.records("ingredientes-stock");
    const Json sucursales = backend.records("sucursales");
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
            if (p.value("nombre", std::string()) != recipe.producto)
                continue;
            const long long sucursal = p.value("sucursal_id", 1LL);
            Json parts = Json::array();
            for (const Part &part : recipe.parts) {
                const Json *ingrediente = dsByName(ingredientes, part.ingrediente);
                if (!ingrediente)
                    continue;
                const long long id = ingrediente->value("id", 0LL);
                parts.push_back(
                    Json { { "ingrediente_id", id }, { "ingrediente_sucursal_id", stockRecord(id, sucursal) },
                        { "sucursal_id", sucursal }, { "cantidad", part.cantidad }, { "nombre", part.ingrediente } });
            }
            p["tipo"] = "Compuesto";
            p["ingredientes"] = parts;
        }
    }
    backend.seedResource("productos", productos);

    // The main branch's sour cream runs low: the kitchen's cakes use it up.
    Json stockRecords = stock;
    if (const Json *crema = dsByName(ingredientes, "Crema ácida")) {
        for (Json &s : stockRecords) {
            if (s.value("ingrediente_id", 0LL) == crema->value("id", 0LL) && s.value("sucursal_id", 0LL) == 1)
                s["existencias"] = 2.4;
        }
    }
    backend.seedResource("ingredientes-stock", stockRecords);

    // Damaged stock of the last weeks.
    struct Damaged {
        const char *item;
        bool ingrediente;
        double cantidad;
        long long sucursal;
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
        { "Agua purificada 600 ml", false, 12, 2, 3, "FINALIZADO", "RECUPERADO", 14, "Fardo golpeado" },
        { "Frijoles rojos 1 lb", false, 3, 1, 3, "RECIBIDO", "PENDIENTE", 9, "Bolsas rotas" },
        { "Queso seco", true, 1.25, 2, nullptr, "FINALIZADO", "DESECHADO", 6, "Moho" },
        { "Café americano", false, 2, 1, 1, "EN_RECLAMO", "PENDIENTE", 4, "Lote con sabor rancio" },
        { "Crema ácida", true, 0.75, 1, 2, "RECIBIDO", "PENDIENTE", 1, "Fecha de vencimiento pasada" },
    };
    Json records = backend.records("damaged-stock");
    long long id = 0;
    for (const Json &r : records)
        id = std::max(id, r.value("id", 0LL));
    const Json stored = productos;
    for (const Damaged &d : damaged) {
        const Json *item = dsByName(d.ingrediente ? ingredientes : stored, d.item);
        const Json *sucursal = nullptr;
        for (const Json &s : sucursales) {
            if (s.value("id", 0LL) == d.sucursal)
                sucursal = &s;
        }
        if (!item || !sucursal)
            continue;
        const std::string at = dsStamp(nowUtc, d.daysAgo, 9 + d.daysAgo % 8, (d.daysAgo * 7) % 60);
        records.push_back(Json { { "id", ++id }, { "item_id", item->value("id", 0LL) },
            { "item_type", d.ingrediente ? "INGREDIENTE" : "PRODUCTO" }, { "item_nombre", d.item },
            { "cantidad", d.cantidad }, { "sucursal_id", d.sucursal },
            { "sucursal", { { "id", d.sucursal }, { "nombre", sucursal->value("nombre", std::string()) } } },
            { "proveedor_id", d.proveedor }, { "etapa", d.etapa }, { "resultado", d.resultado }, { "notas", d.notas },
            { "created_at", at }, { "updated_at", at } });
    }
    backend.seedResource("damaged-stock", records);
}

/*
 * Fills an already seeded fake backend with the larger data set the demo shows. Most steps here
 * work the same way: take a copy of a stored list with records(), change or extend it, and hand
 * the whole list back with seedResource(). New ids continue from the highest stored one, so
 * brands, customers and sales never clash with those the backend already holds. Steps share
 * nothing but the backend, so a later step sees what earlier ones stored, and their order in
 * addDemoData matters. Running it twice on one backend would add the brands, customers and sales
 * again and credit the return a second time.
 */
#include "support/demo_data_all.h"

#include "support/demo_data_employees.h"
#include "support/demo_data_purchases.h"
#include "support/demo_data_sales.h"
#include "support/demo_data_stock.h"
#include "support/demo_data_updates.h"
#include "support/fake_backend.h"
#include "support/fake_demo.h"
#include "support/fake_kit.h"
#include "support/routes_sales.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>

namespace {

// More brands than a page holds, so that the demo's brand list pages. Only
// the demo gets them: the tests' fixtures stay small.
void addDemoBrands(FakeBackend &backend)
{
    // These 28 names are appended in this order after the stored brands, and their ids follow the
    // same order.
    static const char *const names[] = { "Aguas del Norte", "Arrocera Olancho", "Bocadillos Lempa", "Café Copán",
        "Café Marcala", "Cerámica Valle", "Chocolates Roatán", "Cremería Danlí", "Dulces Comayagua", "Empaques Sula",
        "Especias Yojoa", "Frijoles Catacamas", "Galletas Tela", "Harinas Choluteca", "Helados Ceibeños",
        "Jugos Tropicales", "Lácteos Sula", "Maíz Dorado", "Mariscos Trujillo", "Miel de Intibucá", "Panadería Central",
        "Pastas Siguatepeque", "Quesos Juticalpa", "Salsas Gracias", "Snacks Pinares", "Té de Montaña",
        "Tortillería Lenca", "Velas del Lago" };
    Json records = backend.records("marcas");
    // Starting from 0 makes the first brand id 1 when nothing is stored. With a highest stored id
    // of 3, the pre-increment below gives the new brands 4 to 31.
    long long id = 0;
    for (const Json &r : records)
        id = std::max(id, r.value("id", 0LL));
    for (const char *name : names) {
        records.push_back(Json { { "id", ++id }, { "nombre", name }, { "descripcion", nullptr },
            { "created_at", "2024-02-01T14:00:00.000000Z" }, { "updated_at", "2024-02-01T14:00:00.000000Z" } });
    }
    // The copy still begins with the brands that were stored before, so they stay in the list that
    // is handed back.
    backend.seedResource("marcas", records);
}

// Three business goals: this month's sales (worked out by the backend from
// the stored sales), new customers with a current value given, and March's
// sales, met.
void addDemoGoals(FakeBackend &backend)
{
    // Moves the clock to UTC-6 before splitting it, so that gmtime_r yields the date there
    // whatever time zone the machine has. At 03:00 UTC on 1 May this gives 21:00 on 30 April, and
    // the goals belong to April.
    const std::time_t now = std::time(nullptr) - 6 * 3600;
    std::tm day {};
    gmtime_r(&now, &day);
    char first[40], last[40]; // room for any int the compiler can imagine
    std::snprintf(first, sizeof first, "%04d-%02d-01", day.tm_year + 1900, day.tm_mon + 1);
    // Every month has a 28th, so the end date is valid in February too, without working out the
    // month's length.
    std::snprintf(last, sizeof last, "%04d-%02d-28", day.tm_year + 1900, day.tm_mon + 1);
    // The first two goals take their dates from the clock and move along with it; the third is
    // fixed to March 2024, so its result rests on sales dated in that month.
    backend.seedResource("negocio-inteligente/metas",
        Json::array({ Json { { "id", 1 }, { "nombre", "Ventas del mes" }, { "tipo", "ventas" },
                          { "valor_objetivo", 50000.0 }, { "valor_actual", nullptr }, { "asignado_a", 1 },
                          { "fecha_inicio", first }, { "fecha_fin", last }, { "estado", "Activa" } },
            Json { { "id", 2 }, { "nombre", "Clientes nuevos" }, { "tipo", "clientes" }, { "valor_objetivo", 20.0 },
                { "valor_actual", 12.0 }, { "asignado_a", nullptr }, { "fecha_inicio", first }, { "fecha_fin", last },
                { "estado", "Activa" } },
            Json { { "id", 3 }, { "nombre", "Ventas de marzo" }, { "tipo", "ventas" }, { "valor_objetivo", 1500.0 },
                { "valor_actual", nullptr }, { "asignado_a", nullptr }, { "fecha_inicio", "2024-03-01" },
                { "fecha_fin", "2024-03-31" }, { "estado", "Cumplida" } } }));
}

// Two returns of the demo's invoiced sales, one of them annulled; the
// standing one is credited to its customer's balance as the backend does.
void addDemoReturns(FakeBackend &backend)
{
    // Each monto_total equals the monto_saldo of its only line. The 35.0 of return 1 is repeated
    // as a literal in the loop below, so amount and customer id must be changed in both places.
    backend.seedResource("devoluciones", Json::parse(R"([
        {"id": 1, "sucursal_id": 1, "cliente_id": 6, "fecha": "2024-03-06", "motivo": "Producto dañado",
         "notas": "Envase roto", "estado": "Registrada", "monto_total": 35.0,
         "detalle": [{"producto_id": 3, "cantidad": 1.0, "monto_saldo": 35.0, "observacion": "Derramado"}],
         "created_at": "2024-03-06T16:00:00.000000Z", "updated_at": "2024-03-06T16:00:00.000000Z"},
        {"id": 2, "sucursal_id": 1, "cliente_id": 2, "fecha": "2024-03-07", "motivo": "Cambio de opinión",
         "notas": null, "estado": "Anulada", "monto_total": 25.0,
         "detalle": [{"producto_id": 1, "cantidad": 1.0, "monto_saldo": 25.0, "observacion": null}],
         "created_at": "2024-03-07T15:00:00.000000Z", "updated_at": "2024-03-07T15:30:00.000000Z"}
    ])"));
    // Only return 1 is credited: customer 6 goes from, say, 10 to 45. The annulled return's 25.0
    // is not added to customer 2. With no customer 6 the loop changes nothing, though the return
    // is still stored.
    Json clientes = backend.records("clientes");
    for (Json &c : clientes) {
        if (c.value("id", 0LL) == 6)
            c["saldo"] = fakekit::num(fakekit::field(c, "saldo")) + 35.0;
    }
    backend.seedResource("clientes", clientes);
    // Comes after the returns are stored, since it is handed only the backend and a number, not
    // the records themselves.
    addReturnedStock(backend, 1);
}

// Customers with a balance in favour, its log and sales of every kind (a
// credit invoice to collect, one paid with the balance), and more customers
// than a page holds, so that every customer page of the demo has content.
void addDemoCustomers(FakeBackend &backend)
{
    Json clientes = backend.records("clientes");
    // Gives a pointer into clientes itself, so edits through it reach the list. It holds only
    // until the list grows: push_back may move the elements, which is why both edits below come
    // before the new customers are added.
    const auto customer = [&](long long id) -> Json * {
        for (Json &c : clientes) {
            if (c.value("id", 0LL) == id)
                return &c;
        }
        return nullptr;
    };
    // These balances agree with the last "nuevo" value of each customer's log further down, 150.5
    // and 1200. The sale lambda does not touch balances, so a balance, its log and the payments
    // made with "Saldo" must be kept in step by hand.
    if (Json *maria = customer(2)) {
        (*maria)["saldo"] = 150.5;
        (*maria)["puntos"] = 42;
    }
    if (Json *sol = customer(5)) {
        (*sol)["saldo"] = 1200;
        (*sol)["puntos"] = 310;
    }
    // Only the facts that differ between the new customers; the rest is filled in by the loop.
    // Each depto must also be a key of departamentos, because at() throws for an unknown one and
    // the loading then stops.
    static const struct {
        const char *nombre, *tipo, *telefono, *ciudad;
        long long ciudadId, depto;
    } more[] = {
        { "Abarrotería La Bendición", "Empresa", "2556-1020", "San Pedro Sula", 501, 5 },
        { "Carlos Mejía", "Persona", "9988-1122", "Tegucigalpa", 801, 8 },
        { "Comercial Los Pinos", "Empresa", "2234-5566", "Tegucigalpa", 801, 8 },
        { "Daniela Castro", "Persona", "3322-4455", "La Ceiba", 101, 1 },
        { "Ferretería El Martillo", "Empresa", "2557-8899", "Choloma", 503, 5 },
        { "Gabriela Núñez", "Persona", "9456-7788", "Comayagüela", 802, 8 },
        { "Jorge Ramírez", "Persona", "8765-4321", "Puerto Cortés", 502, 5 },
        { "Librería Central", "Empresa", "2238-0011", "Tegucigalpa", 801, 8 },
        { "Marco Antonio Flores", "Persona", "3190-2233", "Tela", 102, 1 },
        { "Pulpería Doña Tere", "Empresa", "2442-3344", "La Ceiba", 101, 1 },
        { "Roberto Aguilar", "Persona", "9812-6677", "Valle de Ángeles", 803, 8 },
        { "Valeria Mendoza", "Persona", "3345-9900", "San Pedro Sula", 501, 5 },
    };
    static const std::map<long long, const char *> departamentos
        = { { 8, "Francisco Morazán" }, { 5, "Cortés" }, { 1, "Atlántida" } };
    long long id = 0;
    for (const Json &c : clientes)
        id = std::max(id, c.value("id", 0LL));
    int day = 1;
    for (const auto &m : more) {
        // Compared as std::string because tipo is a plain char pointer, and == on two pointers
        // would compare addresses. A company gets no tipo_dni, a credit of 3000 and the wholesale
        // mark; a person gets "DNI", no credit and no mark.
        const bool empresa = std::string(m.tipo) == "Empresa";
        char created[40];
        // One day later for each customer: the 12 rows run from 2024-02-01 to 2024-02-12. More
        // than 29 rows would run past the end of that February.
        std::snprintf(created, sizeof created, "2024-02-%02dT15:00:00.000000Z", day++);
        clientes.push_back(Json { { "id", ++id }, { "nombre", m.nombre }, { "dni", nullptr },
            { "tipo_dni", empresa ? Json(nullptr) : Json("DNI") }, { "email", nullptr }, { "telefono", m.telefono },
            { "rtn", nullptr }, { "puntos", 0 }, { "credito", empresa ? 3000 : 0 }, { "saldo", 0 }, { "foto", nullptr },
            { "tipo_cliente", m.tipo }, { "mayorista", empresa },
            { "direccion_predeterminada",
                { { "direccion", "Barrio El Centro" }, { "pais", { { "id", 1 }, { "name", "Honduras" } } },
                    { "departamento", { { "id", m.depto }, { "name", departamentos.at(m.depto) } } },
                    { "ciudad", { { "id", m.ciudadId }, { "name", m.ciudad } } } } },
            { "created_at", created }, { "updated_at", created } });
    }
    backend.seedResource("clientes", clientes);

    // Customer 5's log tells one story: raised to 1500, then 300 spent, leaving 1200. The venta_id
    // 8 is a literal while sale ids are computed, so it names the invoice with the 300 "Saldo"
    // payment, the second sale made below, only as long as the highest stored sale id is 6.
    backend.seedResource("clientes_historial", Json::parse(R"([
  {"id": 1, "cliente_id": 2, "cambios_hechos": {"saldo": {"anterior": 0, "nuevo": 150.5}},
   "modificado_por": "Ana Martínez", "modificado_por_email": "admin@demo.test", "creado_en": "2024-03-02 10:15:00"},
  {"id": 2, "cliente_id": 5, "cambios_hechos": {"saldo": {"anterior": 0, "nuevo": 1500}},
   "modificado_por": "Ana Martínez", "modificado_por_email": "admin@demo.test", "creado_en": "2024-03-01 09:00:00"},
  {"id": 3, "cliente_id": 5, "cambios_hechos": {"saldo": {"anterior": 1500, "nuevo": 1200}, "venta_id": 8},
   "modificado_por": "Carlos Reyes", "modificado_por_email": "carlos@demo.test", "creado_en": "2024-03-08 16:40:00"}
])"));

    // The sales of Distribuidora El Sol and María López beside the demo's own.
    Json ventas = backend.records("ventas");
    long long ventaId = 0;
    for (const Json &v : ventas)
        ventaId = std::max(ventaId, v.value("id", 0LL));
    // Taken before sale() starts to raise ventaId; it marks where the new sales begin, for
    // addSoldStock at the end.
    const long long firstNew = ventaId + 1;
    const Json sucursal = Json::parse(R"({"id": 1, "nombre": "Casa Matriz",
        "direccion": "Barrio El Centro, Avenida Cervantes, Tegucigalpa", "telefono": "2237-1000"})");
    const Json vendedor = Json::parse(R"({"id": 2, "name": "Carlos Reyes"})");
    const Json productos = backend.records("productos");
    const Json impuestos = backend.records("impuestos");
    // Looks the product up among those stored at this moment, so products added later would not be
    // found. An unknown id gives an object with nothing but that id, and so without a price.
    const auto product = [&](long long id) {
        for (const Json &p : productos) {
            if (p.value("id", 0LL) == id)
                return fakesales::lineProduct(p, impuestos);
        }
        return Json { { "id", id } };
    };
    const Json empresas = backend.records("empresa");
    // The first company's setting decides for all the sales; with no company stored it is false,
    // and the check for empty keeps empresas[0] from being read.
    const bool inclusivo = !empresas.empty() && fakesales::isvInclusivo(empresas[0]);
    // A sale of `cantidad` units of one product, `pagado` of it paid with `metodo`.
    const auto sale = [&](long long clienteId, const char *numero, const char *condicion, long long productoId,
                          int cantidad, double pagado, const char *metodo, const char *fecha) {
        const Json producto = product(productoId);
        const double precio = fakekit::num(fakekit::field(producto, "precio"));
        // The price comes from the stored product but the paid amounts are literals in the calls,
        // so a new price can change whether a sale counts as paid.
        const double total = cantidad * precio;
        // Stays null when the customer is unknown, and the sale then carries null for name, rtn
        // and phone. A customer that is found must have these three keys, as a const Json may not
        // be indexed by a missing one.
        const Json *c = nullptr;
        for (const Json &r : clientes) {
            if (r.value("id", 0LL) == clienteId)
                c = &r;
        }
        const long long sid = ++ventaId;
        // Paying more than the total leaves 0, not a negative debt.
        const double saldo = std::max(0.0, total - pagado);
        // With nothing paid the list stays empty and metodo is not used, as in the last call
        // below.
        Json pagos = Json::array();
        if (pagado > 0)
            pagos.push_back(
                Json { { "id", sid * 100 }, { "metodo", metodo }, { "monto", pagado }, { "monto_entregado", pagado },
                    { "puntos", nullptr }, { "referencia", nullptr }, { "recibo", nullptr }, { "created_at", fecha } });
        // estado_cobro follows from the debt. At a price of 22, 40 units with 880 paid leave 0,
        // "Pagada"; 75 units make 1650, so 400 paid leaves 1250, "Parcial"; 20 units with nothing
        // paid leave 440, "Pendiente".
        ventas.push_back(Json { { "id", sid }, { "numero_factura", numero }, { "tipo_documento", "Factura" },
            { "tipo_registro", "Venta" }, { "estado", "Facturada" }, { "condicion_pago", condicion },
            { "estado_cobro", saldo <= 0 ? "Pagada" : (pagado > 0 ? "Parcial" : "Pendiente") },
            { "subtotal", fakekit::money(total) }, { "isv", fakekit::money(0) }, { "propina", fakekit::money(0) },
            { "costo_envio", fakekit::money(0) }, { "total", fakekit::money(total) },
            { "saldo_pendiente", fakekit::money(saldo) }, { "fecha", fecha }, { "fecha_vencimiento", nullptr },
            { "notas", nullptr }, { "moneda", "HNL" }, { "cliente_id", clienteId },
            { "cliente",
                { { "id", clienteId }, { "nombre", c ? (*c)["nombre"] : Json() }, { "rtn", c ? (*c)["rtn"] : Json() },
                    { "telefono", c ? (*c)["telefono"] : Json() } } },
            { "sucursal_id", 1 }, { "sucursal", sucursal }, { "vendedor_id", 2 }, { "vendedor", vendedor },
            { "usuario", vendedor }, { "mesa_id", nullptr }, { "estado_cocina", nullptr },
            { "detalles",
                Json::array({ { { "id", sid * 100 }, { "producto_id", productoId }, { "producto", producto },
                    { "cantidad", cantidad }, { "precio", precio }, { "subtotal", total } } }) },
            { "pagos", pagos }, { "created_at", fecha }, { "updated_at", fecha } });
        // Works on the element inside ventas, so it has to follow the push_back.
        fakesales::settle(ventas.back(), inclusivo);
    };
    // Ids are given in the order of these calls, so moving or inserting one changes which sale the
    // customer log's venta_id points to.
    sale(5, "000-001-01-00000101", "Credito", 10, 75, 400, "Efectivo", "2024-03-07T16:20:00.000000Z");
    sale(5, "000-001-01-00000102", "Contado", 8, 5, 300, "Saldo", "2024-03-08T16:40:00.000000Z");
    sale(5, "000-001-01-00000103", "Credito", 10, 40, 880, "Transferencia", "2024-03-09T11:05:00.000000Z");
    sale(2, "000-001-01-00000104", "Contado", 10, 3, 66, "Saldo", "2024-03-09T13:30:00.000000Z");
    sale(2, "000-001-01-00000105", "Credito", 10, 20, 0, "Efectivo", "2024-03-10T09:45:00.000000Z");
    backend.seedResource("ventas", ventas);
    // Needs the sales stored first, because it receives only the backend and the first new id.
    addSoldStock(backend, firstNew);
}

} // namespace

// Products come before customers because sale() copies each product and its price as stored at
// that time. Customers come before returns so that the credit can find a customer added there. An
// exception from any step passes to the caller, with the earlier steps' data already stored.
void addDemoData(FakeBackend &backend)
{
    addDemoBrands(backend);
    addDemoProducts(backend);
    addDemoCustomers(backend);
    addDemoEmployees(backend);
    addDemoSales(backend);
    addDemoReturns(backend);
    addDemoPurchases(backend);
    addDemoMonth(backend);
    addDemoStockReports(backend);
    addDemoUpdateChannel(backend);
    addDemoGoals(backend);
    // The notification channel's stand-in, and the platform's operator.
    backend.seedResource("ntfy_channel", Json::array({ Json { { "id", 1 }, { "enabled", true } } }));
    addPlatformOperator(backend);
}

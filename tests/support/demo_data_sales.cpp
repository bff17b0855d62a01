/*
 * Derives new sales from two fixture sales used as templates: each copy gets its own id, customer,
 * seller, scaled lines and payments, and is then settled. The finished list is seeded before its
 * stock movements are written, because the ledger step reads the sales back from the store. That
 * step, shared by sales and returns, raises or lowers a product's opening by what a standing
 * record moved, so the final stock is unchanged. Dates and variety come from loop counters, so
 * each run gives the same data. The two payment proofs are stored under the paths that the
 * featured sale's payments name.
 */
#include "demo_data_sales.h"

#include "fake_kit.h"
#include "fake_ledger.h"
#include "routes_sales.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// A small transfer receipt (a picture) and a card voucher (a PDF), the
// proofs of the demo's featured credit sale.
const char transferenciaPng[]
    = "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\xf0\x00\x00\x01\x40"
      "\x08\x02\x00\x00\x00\x0d\x8a\x66\x04\x00\x00\x02\xf4\x49\x44\x41\x54\x78\xda\xed\xdc\xc1\x0d\x84"
      "\x30\x10\x04\x41\x47\xc4\x83\xfc\x48\xc3\xa9\x22\xf9\x45\x14\xe0\x65\xa7\x46\x15\x01\xea\xd7\x59"
      "\x7b\xe3\xb8\x4e\x68\x63\xf8\x04\x08\x1a\x04\x0d\x82\x06\x41\x23\x68\x10\x34\x08\x1a\x04\x0d\x82"
      "\x46\xd0\x20\x68\x10\x34\x08\x1a\x04\x8d\xa0\x41\xd0\x20\x68\x10\x34\x08\x1a\x41\x83\xa0\x41\xd0"
      "\x20\x68\x10\x34\x82\x06\x41\x83\xa0\x41\xd0\x20\x68\x04\x0d\x82\x06\x41\x83\xa0\x41\xd0\x08\x1a"
      "\x04\x0d\x82\x06\x41\x23\x68\x10\x34\x08\x1a\x04\x0d\x82\x46\xd0\x20\x68\x10\x34\xbc\x16\xf4\x5a"
      "\x37\xb4\x21\x68\x04\x0d\x82\x06\x41\x83\xa0\x11\x34\x08\x1a\x04\x0d\x82\x06\x41\x23\x68\x10\x34"
      "\x08\x1a\x04\x0d\x82\x46\xd0\x20\x68\x10\x34\x08\x1a\x04\x8d\xa0\x21\x2e\xe8\x69\xbb\x27\x62\x41"
      "\x0b\x5a\xd0\x82\x16\xb4\xa0\x4d\xd0\x82\x36\x41\x0b\x5a\xd0\x08\x5a\xd0\x82\x16\xb4\xa0\x3d\xac"
      "\x80\xa0\x41\xd0\x08\xda\x57\x40\xd0\x20\x68\x10\x34\x08\x1a\x41\x83\xa0\x41\xd0\x20\x68\x10\x34"
      "\x82\x06\x41\x83\xa0\x41\xd0\x20\x68\x04\x0d\x82\x86\xdf\x07\xed\x46\xd5\x4a\x9d\xfd\x0a\xda\x04"
      "\x2d\x68\x13\xb4\x99\xa0\x4d\xd0\x82\x36\x41\x0b\xda\x04\x2d\x68\x6b\x17\x34\x78\x29\x04\x41\x83"
      "\xa0\x11\x34\x08\x1a\x04\x0d\x82\x06\x41\x23\x68\x10\x34\x08\x1a\x04\x0d\x82\x46\xd0\x20\x68\x10"
      "\x34\x08\x1a\x04\x8d\xa0\x21\x23\x68\x17\x9d\xe6\xea\xdb\x4c\xd0\x26\x68\x41\x9b\xa0\x05\x6d\x82"
      "\x36\x13\xb4\x99\xa0\x4d\xd0\x1e\x56\xf0\xb0\x02\x82\x06\x41\x83\xa0\x41\xd0\x08\x1a\x04\x0d\x82"
      "\x06\x41\x83\xa0\x11\x34\x08\x1a\x04\x0d\x82\x06\x41\x23\x68\x10\x34\x08\x1a\x04\x0d\x8e\x64\xa3"
      "\x4f\x4a\x05\x2d\x68\x41\x0b\xda\x04\x2d\x68\x13\xb4\xa0\x05\x2d\x68\x41\x0b\x5a\xd0\x82\x16\xb4"
      "\xa0\x4d\xd0\x1e\x56\x40\xd0\x08\x1a\x04\x0d\x82\x06\x41\x83\xa0\x11\x34\x08\x1a\x04\x0d\x82\x06"
      "\x41\x23\x68\x10\x34\x08\x1a\x04\x0d\x82\x46\xd0\x20\x68\x10\x34\x94\x08\xda\x8d\xaa\x95\x3a\xfb"
      "\x15\xb4\x09\x5a\xd0\x26\x68\x33\x41\x9b\xa0\x05\x6d\x82\x16\xb4\x09\x5a\xd0\xd6\x2e\x68\xf0\x52"
      "\x08\x82\x06\x41\x23\x68\x10\x34\x08\x1a\x04\x0d\x82\x46\xd0\x20\x68\x10\x34\x08\x1a\x04\x8d\xa0"
      "\x41\xd0\x20\x68\x10\x34\x08\x1a\x41\x43\x46\xd0\x2e\x3a\xcd\xd5\xb7\x99\xa0\x4d\xd0\x82\x36\x41"
      "\x0b\xda\x04\x6d\x26\x68\x33\x41\x9b\xa0\x3d\xac\xe0\x61\x05\x04\x0d\x82\x06\x41\x83\xa0\x11\x34"
      "\x08\x1a\x04\x0d\x82\x06\x41\x23\x68\x10\x34\x08\x1a\x04\x0d\x82\x46\xd0\x20\x68\x10\x34\x08\x1a"
      "\x1c\xc9\x46\x9f\x94\x0a\x5a\xd0\x82\x16\xb4\x09\x5a\xd0\x26\x68\x41\x0b\x5a\xd0\x82\x16\xb4\xa0"
      "\x05\x2d\x68\x41\x9b\xa0\x3d\xac\x80\xa0\x11\x34\x08\x1a\x04\x0d\x82\x06\x41\x23\x68\x10\x34\x08"
      "\x1a\x04\x0d\x82\x46\xd0\x20\x68\x10\x34\x08\x1a\x04\x8d\xa0\x41\xd0\x20\x68\x28\x11\xb4\x1b\x55"
      "\x2b\x75\xf6\x2b\x68\x13\xb4\xa0\x4d\xd0\x66\x82\x36\x41\x0b\xda\x04\x2d\x68\x13\xb4\xa0\xad\x5d"
      "\xd0\xe0\xa5\x10\x04\x0d\x82\x46\xd0\x20\x68\x10\x34\x08\x1a\x04\x8d\xa0\x41\xd0\x20\x68\x10\x34"
      "\x08\x1a\x41\x83\xa0\x41\xd0\x20\x68\x10\x34\x82\x86\x8c\xa0\x5d\x74\x9a\xab\x6f\x33\x41\x9b\xa0"
      "\x05\x6d\x82\x16\xb4\x09\xda\xcc\x3f\x27\x81\xdf\xa1\x41\xd0\x08\x1a\x04\x0d\x82\x06\x41\x83\xa0"
      "\x11\x34\x08\x1a\x04\x0d\x82\x06\x41\x23\x68\x10\x34\x08\x1a\x04\x0d\x82\x46\xd0\x20\x68\xf8\xce"
      "\x03\x15\x37\x94\xb0\x74\xf0\x97\x1c\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

// The xref offsets, the stream's /Length and startxref count the bytes of this very text, line
// feeds included. Object 4 starts at 241 and takes 226 bytes, 175 of them the stream, so object 5
// starts at 467. Changing a word of the voucher means counting all of them again.
const char voucherPdf[] = R"PDF(%PDF-1.4
1 0 obj
<< /Type /Catalog /Pages 2 0 R >>
endobj
2 0 obj
<< /Type /Pages /Kids [3 0 R] /Count 1 >>
endobj
3 0 obj
<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>
endobj
4 0 obj
<< /Length 175 >>
stream
BT /F1 20 Tf 60 760 Td (Comprobante de pago) Tj 0 -36 Td /F1 12 Tf (Voucher de tarjeta No. 000123) Tj 0 -20 Td (Monto: L. 250.00) Tj 0 -20 Td (Casa Matriz - Tegucigalpa) Tj ET
endstream
endobj
5 0 obj
<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>
endobj
xref
0 6
0000000000 65535 f 
0000000009 00000 n 
0000000058 00000 n 
0000000115 00000 n 
0000000241 00000 n 
0000000467 00000 n 
trailer
<< /Size 6 /Root 1 0 R >>
startxref
537
%%EOF
)PDF";

// Copies only the four fields a sale carries of its branch. An unknown id still gives an object,
// with an empty name and without address or phone keys.
Json branchOf(const Json &branches, long long id)
{
    for (const Json &b : branches)
        if (b.value("id", 0LL) == id)
            return Json { { "id", id }, { "nombre", b.value("nombre", std::string()) },
                { "direccion", b.value("direccion", std::string()) },
                { "telefono", b.value("telefono", std::string()) } };
    return Json { { "id", id }, { "nombre", "" } };
}

// Day 0 is 7 March, day 24 is 31 March and day 25 is 1 April. The table ends in December, so `day`
// may run from 0 to 299, the last being 31 December. The minutes are fixed at 15.
std::string stamp(int day, int hour)
{
    // Days counted from 7 March 2024, the day after the fixtures' last sale.
    static const int monthDays[] = { 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 }; // March...December
    int month = 3, dayOfMonth = 7 + day;
    // Takes off whole months while the day doesn't fit the current one: day 40 starts as 47 March,
    // loses 31 and becomes 16 April. The bound on `m` keeps the index inside the ten entries.
    for (int m = 0; dayOfMonth > monthDays[m] && m < 9; ++m) {
        dayOfMonth -= monthDays[m];
        ++month;
    }
    char text[40];
    std::snprintf(text, sizeof text, "2024-%02d-%02dT%02d:15:00.000000Z", month, dayOfMonth, hour);
    return text;
}

// The lines of `base` with every quantity multiplied by `times`; the total of the lines.
double scaledLines(Json &sale, const Json &base, int times, long long firstLineId)
{
    double total = 0;
    Json lines = Json::array();
    for (Json line : base) {
        const double price = fakekit::num(line.value("precio", Json()));
        // The counter is this function's own copy, so the caller has to move its own on after the
        // call. Both loops and the featured sale add 10, which leaves room for ten lines a sale.
        line["id"] = firstLineId++;
        // A line without a quantity counts as one. The quantity is kept as an int, which the
        // subtotal below relies on when it reads it back.
        line["cantidad"] = line.value("cantidad", 1) * times;
        const double subtotal = static_cast<double>(line["cantidad"].get<int>()) * price;
        line["subtotal"] = fakekit::money(subtotal);
        total += subtotal;
        lines.push_back(std::move(line));
    }
    sale["detalles"] = std::move(lines);
    return total;
}

// The amount handed over equals the amount paid, so no payment here has change to give back.
// Reference and receipt stay null unless given, as for the cash payments.
Json payment(long long id, const char *method, double amount, const std::string &at, Json reference = nullptr,
    Json receipt = nullptr)
{
    return Json { { "id", id }, { "metodo", method }, { "monto", amount }, { "monto_entregado", amount },
        { "puntos", nullptr }, { "referencia", std::move(reference) }, { "recibo", std::move(receipt) },
        { "created_at", at } };
}

} // namespace

void addDemoSales(FakeBackend &backend)
{
    Json sales = backend.records("ventas");
    // Entries 0 and 3 are the templates, so with fewer than four sales nothing is added at all,
    // neither sales nor stock rows nor proof files.
    if (sales.size() < 4)
        return;
    // Both templates are copies, not references: `sales` grows below, and growing may move its
    // elements.
    const Json invoiced = sales[0]; // a cash sale, invoiced
    const Json layaway = sales[3]; // a layaway on credit
    const Json branches = backend.records("sucursales");
    const Json empresas = backend.records("empresa");
    const bool inclusivo = !empresas.empty() && fakesales::isvInclusivo(empresas[0]);
    const Json customers = backend.records("clientes");
    static const std::pair<long long, const char *> sellers[] = { { 1, "Ana Martínez" }, { 2, "Carlos Reyes" } };

    // New ids continue after the highest stored one. Invoice numbers continue after the count of
    // numbered sales, which fits as long as the stored numbers run from 1 without gaps: after
    // three numbered sales the next one ends in 00000004.
    long long id = 0, invoices = 0;
    for (const Json &s : sales) {
        id = std::max(id, s.value("id", 0LL));
        if (!s.value("numero_factura", std::string()).empty())
            ++invoices;
    }
    // Kept before `id` moves on, so that addSoldStock writes rows for the new sales only and
    // leaves the fixtures' stock alone.
    const long long firstNew = id + 1;
    long long lineId = 1000, paymentId = 1000;
    // Wraps around when the index passes the end of the list, so any index works, but the list
    // must hold at least one customer. A missing `rtn` or `telefono` becomes null, so both keys
    // are present in the result.
    const auto customerAt = [&](size_t i) {
        const Json &c = customers[i % customers.size()];
        return Json { { "id", c.value("id", 0LL) }, { "nombre", c.value("nombre", std::string()) },
            { "rtn", c.contains("rtn") ? c["rtn"] : Json() },
            { "telefono", c.contains("telefono") ? c["telefono"] : Json() } };
    };
    // Each call uses up a number. The loop below calls it only for sales that are not pending, so
    // the sequence has no gaps.
    const auto invoiceNumber = [&] {
        char number[32];
        std::snprintf(number, sizeof number, "000-001-01-%08lld", ++invoices);
        return std::string(number);
    };

    // More sales than a page holds, over two branches, two sellers and the three states.
    for (int i = 0; i < 36; ++i) {
        Json sale = invoiced;
        sale["id"] = ++id;
        // Every fifth sale goes to branch 2, seven of the 36, the first at i = 4.
        const long long branch = i % 5 == 4 ? 2 : 1;
        const auto &seller = sellers[i % 2];
        // The states exclude each other in this order: annulled first, then pending, then credit.
        // At i = 19 all three remainders match, and the sale is annulled. The 36 come out as 5
        // annulled, 8 pending and 23 invoiced, 3 of those on credit.
        const bool annulled = i % 7 == 5;
        const bool pending = !annulled && i % 4 == 3;
        const bool credit = !annulled && !pending && i % 6 == 1;
        // One sale a day, at hours from 9 to 16: i = 19 falls on 26 March at 12:15.
        const std::string at = stamp(i, 9 + i % 8);
        sale["estado"] = annulled ? "Anulada" : pending ? "Pendiente" : "Facturada";
        sale["tipo_documento"] = pending ? "Recibo" : "Factura";
        // Annulled sales get a number too. That marks them as invoiced before their void, so
        // addSoldStock writes both their way out and their way back.
        sale["numero_factura"] = pending ? "" : invoiceNumber();
        sale["condicion_pago"] = credit ? "Credito" : "Contado";
        sale["cliente"] = customerAt(i + 1);
        sale["cliente_id"] = sale["cliente"]["id"];
        sale["sucursal_id"] = branch;
        sale["sucursal"] = branchOf(branches, branch);
        sale["vendedor_id"] = seller.first;
        sale["vendedor"] = Json { { "id", seller.first }, { "name", seller.second } };
        sale["usuario"] = sale["vendedor"];
        sale["mesa_id"] = nullptr;
        sale["notas"] = annulled ? Json("Cliente canceló el pedido") : Json();
        // The quantities are one to four times the template's, so the totals differ from sale to
        // sale.
        const double total = scaledLines(sale, invoiced["detalles"], 1 + i % 4, lineId);
        lineId += 10;
        // A pending sale has paid nothing, a credit sale 40 percent rounded down to a whole
        // amount, and the others, annulled ones included, the full total. A total of 250 on credit
        // gives 100. Where nothing was paid, the payment list stays empty.
        const double paid = pending ? 0.0 : credit ? std::floor(total * 0.4) : total;
        sale["pagos"] = paid > 0 ? Json::array({ payment(++paymentId, "Efectivo", paid, at) }) : Json::array();
        // Comes after the lines, the condition and the payments are in place. Nothing in this
        // function writes the sale's totals itself, and the copy still carries the template's.
        fakesales::settle(sale, inclusivo);
        sale["fecha"] = at;
        sale["created_at"] = at;
        // For an annulled sale this is also the time of its void in the ledger, so both of its
        // rows carry the same moment.
        sale["updated_at"] = at;
        sales.push_back(std::move(sale));
    }

    // The newest sale: invoiced on credit, with a balance to collect and two
    // payments whose proofs open in the viewer.
    {
        Json sale = invoiced;
        sale["id"] = ++id;
        // Day 40 is 16 April, past the last day of the loop above (11 April) and of the layaways
        // below, which makes this the newest by date although the layaways get higher ids.
        const std::string at = stamp(40, 10);
        sale["estado"] = "Facturada";
        sale["tipo_documento"] = "Factura";
        sale["numero_factura"] = invoiceNumber();
        sale["condicion_pago"] = "Credito";
        sale["fecha_vencimiento"] = "2024-05-15";
        sale["cliente"] = customerAt(5); // the hotel
        sale["cliente_id"] = sale["cliente"]["id"];
        sale["vendedor_id"] = 1;
        sale["vendedor"] = Json { { "id", 1 }, { "name", "Ana Martínez" } };
        sale["usuario"] = sale["vendedor"];
        sale["mesa_id"] = nullptr;
        // The returned total isn't needed, as the two payments are fixed sums, 750 together.
        scaledLines(sale, invoiced["detalles"], 12, lineId);
        lineId += 10;
        // The receipt paths are the names given to addFile at the end, with "storage/" in front,
        // and must change together with them. The card payment's 250 and 000123 are also printed
        // in the voucher's text.
        sale["pagos"] = Json::array({ payment(++paymentId, "Transferencia", 500.0, at, "TRF-88120",
                                          "storage/comprobantes/transferencia-demo.png"),
            payment(
                ++paymentId, "Tarjeta", 250.0, stamp(41, 16), "VOU-000123", "storage/comprobantes/voucher-demo.pdf") });
        fakesales::settle(sale, inclusivo);
        sale["fecha"] = at;
        sale["created_at"] = at;
        // The time of the second payment, a day after the sale.
        sale["updated_at"] = stamp(41, 16);
        sales.push_back(std::move(sale));
    }

    // Layaways on credit, each with a first payment and a balance.
    for (int i = 0; i < 6; ++i) {
        Json sale = layaway;
        sale["id"] = ++id;
        // One every five days, from 17 March to 11 April.
        const std::string at = stamp(10 + 5 * i, 11);
        // Only the last one is annulled. The invoice number, like the branch, stays the
        // template's, and addSoldStock looks at that number to decide whether the annulled one
        // moved stock. The standing ones move none.
        sale["estado"] = i == 5 ? "Anulada" : "Apartado";
        sale["cliente"] = customerAt(i + 2);
        sale["cliente_id"] = sale["cliente"]["id"];
        sale["vendedor_id"] = sellers[i % 2].first;
        sale["vendedor"] = Json { { "id", sellers[i % 2].first }, { "name", sellers[i % 2].second } };
        sale["usuario"] = sale["vendedor"];
        const double total = scaledLines(sale, layaway["detalles"], 1 + i % 3, lineId);
        lineId += 10;
        // The first payment is 30 percent of the total, rounded down.
        const double paid = std::floor(total * 0.3);
        sale["pagos"] = Json::array({ payment(++paymentId, "Efectivo", paid, at) });
        fakesales::settle(sale, inclusivo);
        sale["fecha"] = at;
        sale["created_at"] = at;
        sale["updated_at"] = at;
        sales.push_back(std::move(sale));
    }
    // Must come before addSoldStock, which reads the sales from the store and not from this list.
    backend.seedResource("ventas", sales);
    addSoldStock(backend, firstNew);
    // The length is passed explicitly because the picture contains zero bytes, at which a plain C
    // string would end. The minus one drops the terminator the compiler adds to the literal.
    backend.addFile("comprobantes/transferencia-demo.png", std::string(transferenciaPng, sizeof transferenciaPng - 1));
    backend.addFile("comprobantes/voucher-demo.pdf", std::string(voucherPdf, sizeof voucherPdf - 1));
}

namespace {

// What the seeded records of one kind wrote in their products' ledgers, by
// the route's own writer: `sign` at the record's time, and back again at
// its void's when it was voided. A standing one's quantities go into the
// opening the other way, so that the stock stays the one it was seeded with.
struct SeededMoves {
    const char *resource; // "ventas"
    const char *lines; // "detalles"
    const char *at; // the key of the record's time: "fecha"
    int sign; // -1: its lines leave the branch
    // The request is null for seeded rows, as no recorded request caused them. The last two
    // arguments are the sign and the time of the rows.
    void (*write)(FakeBackend::Store &, const FakeBackend::RecordedRequest *, const Json &, int, const std::string &);
    bool (*moved)(const Json &record); // whether it moved stock at all
};

void addSeededMoves(FakeBackend &backend, const SeededMoves &kind, long long first)
{
    using fakekit::field;
    using fakekit::text;
    backend.changeStore([kind, first](FakeBackend::Store &store) {
        // A copy, so the loop doesn't depend on the store's list while the ledgers are being
        // written.
        const Json records = store.list(kind.resource);
        for (const Json &record : records) {
            // A record is skipped when it has no id or one below `first`, when it names no branch,
            // or when its kind says it moved nothing.
            const auto branch = fakekit::idOf(field(record, "sucursal_id"));
            if (fakekit::idOf(field(record, "id")).value_or(0) < first || !branch || !kind.moved(record))
                continue;
            const bool voided = text(field(record, "estado")) == "Anulada";
            // A voided record needs no change of the opening, since its two writes cancel each
            // other.
            if (!voided) {
                for (const Json &line : field(record, kind.lines)) {
                    // Lines without a product, or flagged `es_envio`, leave the opening as it is.
                    // For a sale of 3 the sign is -1, so the opening rises by 3 and the write
                    // below takes the 3 out again. For a return of 3 the opening drops by 3 first.
                    if (const auto product = fakekit::idOf(field(line, "producto_id"));
                        product && !fakekit::truthy(field(line, "es_envio")))
                        fakeledger::raiseOpening(store, fakeledger::Kind::Producto, *product, *branch,
                            -kind.sign * fakekit::num(field(line, "cantidad")));
                }
            }
            kind.write(store, nullptr, record, kind.sign, text(field(record, kind.at)));
            if (voided)
                kind.write(store, nullptr, record, -kind.sign, text(field(record, "updated_at")));
        }
    });
}

} // namespace

void addSoldStock(FakeBackend &backend, long long firstSale)
{
    // Only an invoice takes the stock: an annulled sale without a number was
    // never invoiced.
    addSeededMoves(backend,
        { "ventas", "detalles", "fecha", -1, fakesales::moveSoldStock,
            [](const Json &sale) {
                // Pending sales and layaways match neither case and so write no rows.
                const std::string estado = fakekit::text(fakekit::field(sale, "estado"));
                return estado == "Facturada"
                    || (estado == "Anulada" && !fakekit::text(fakekit::field(sale, "numero_factura")).empty());
            } },
        firstSale);
}

// Every return counts as moved, whatever its state; a voided one gets its second row from
// addSeededMoves. The returns have to be in the store before the call.
void addReturnedStock(FakeBackend &backend, long long firstReturn)
{
    addSeededMoves(backend,
        { "devoluciones", "detalle", "created_at", +1, fakesales::moveReturnedStock,
            [](const Json &) { return true; } },
        firstReturn);
}

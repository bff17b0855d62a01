#include "demo_data_sales.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// A small transfer receipt (a picture) and a card voucher (a PDF), the
// proofs of the demo's featured credit sale.
const unsigned char transferenciaPng[] = {
    0x89,
    0x50,
    0x4e,
    0x47,
    0x0d,
    0x0a,
    0x1a,
    0x0a,
    0x00,
    0x00,
    0x00,
    0x0d,
    0x49,
    0x48,
    0x44,
    0x52,
    0x00,
    0x00,
    0x00,
    0xf0,
    0x00,
    0x00,
    0x01,
    0x40,
    0x08,
    0x02,
    0x00,
    0x00,
    0x00,
    0x0d,
    0x8a,
    0x66,
    0x04,
    0x00,
    0x00,
    0x02,
    0xf4,
    0x49,
    0x44,
    0x41,
    0x54,
    0x78,
    0xda,
    0xed,
    0xdc,
    0xc1,
    0x0d,
    0x84,
    0x30,
    0x10,
    0x04,
    0x41,
    0x47,
    0xc4,
    0x83,
    0xfc,
    0x48,
    0xc3,
    0xa9,
    0x22,
    0xf9,
    0x45,
    0x14,
    0xe0,
    0x65,
    0xa7,
    0x46,
    0x15,
    0x01,
    0xea,
    0xd7,
    0x59,
    0x7b,
    0xe3,
    0xb8,
    0x4e,
    0x68,
    0x63,
    0xf8,
    0x04,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x06,
    0x41,
    0x23,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x46,
    0xd0,
    0x20,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x8d,
    0xa0,
    0x41,
    0xd0,
    0x20,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x41,
    0x83,
    0xa0,
    0x41,
    0xd0,
    0x20,
    0x68,
    0x10,
    0x34,
    0x82,
    0x06,
    0x41,
    0x83,
    0xa0,
    0x41,
    0xd0,
    0x20,
    0x68,
    0x04,
    0x0d,
    0x82,
    0x06,
    0x41,
    0x83,
    0xa0,
    0x41,
    0xd0,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x06,
    0x41,
    0x23,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x46,
    0xd0,
    0x20,
    0x68,
    0x10,
    0x34,
    0xbc,
    0x16,
    0xf4,
    0x5a,
    0x37,
    0xb4,
    0x21,
    0x68,
    0x04,
    0x0d,
    0x82,
    0x06,
    0x41,
    0x83,
    0xa0,
    0x11,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x06,
    0x41,
    0x23,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x46,
    0xd0,
    0x20,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x8d,
    0xa0,
    0x21,
    0x2e,
    0xe8,
    0x69,
    0xbb,
    0x27,
    0x62,
    0x41,
    0x0b,
    0x5a,
    0xd0,
    0x82,
    0x16,
    0xb4,
    0xa0,
    0x4d,
    0xd0,
    0x82,
    0x36,
    0x41,
    0x0b,
    0x5a,
    0xd0,
    0x08,
    0x5a,
    0xd0,
    0x82,
    0x16,
    0xb4,
    0xa0,
    0x3d,
    0xac,
    0x80,
    0xa0,
    0x41,
    0xd0,
    0x08,
    0xda,
    0x57,
    0x40,
    0xd0,
    0x20,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x41,
    0x83,
    0xa0,
    0x41,
    0xd0,
    0x20,
    0x68,
    0x10,
    0x34,
    0x82,
    0x06,
    0x41,
    0x83,
    0xa0,
    0x41,
    0xd0,
    0x20,
    0x68,
    0x04,
    0x0d,
    0x82,
    0x86,
    0xdf,
    0x07,
    0xed,
    0x46,
    0xd5,
    0x4a,
    0x9d,
    0xfd,
    0x0a,
    0xda,
    0x04,
    0x2d,
    0x68,
    0x13,
    0xb4,
    0x99,
    0xa0,
    0x4d,
    0xd0,
    0x82,
    0x36,
    0x41,
    0x0b,
    0xda,
    0x04,
    0x2d,
    0x68,
    0x6b,
    0x17,
    0x34,
    0x78,
    0x29,
    0x04,
    0x41,
    0x83,
    0xa0,
    0x11,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x06,
    0x41,
    0x23,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x46,
    0xd0,
    0x20,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x8d,
    0xa0,
    0x21,
    0x23,
    0x68,
    0x17,
    0x9d,
    0xe6,
    0xea,
    0xdb,
    0x4c,
    0xd0,
    0x26,
    0x68,
    0x41,
    0x9b,
    0xa0,
    0x05,
    0x6d,
    0x82,
    0x36,
    0x13,
    0xb4,
    0x99,
    0xa0,
    0x4d,
    0xd0,
    0x1e,
    0x56,
    0xf0,
    0xb0,
    0x02,
    0x82,
    0x06,
    0x41,
    0x83,
    0xa0,
    0x41,
    0xd0,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x06,
    0x41,
    0x83,
    0xa0,
    0x11,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x06,
    0x41,
    0x23,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x8e,
    0x64,
    0xa3,
    0x4f,
    0x4a,
    0x05,
    0x2d,
    0x68,
    0x41,
    0x0b,
    0xda,
    0x04,
    0x2d,
    0x68,
    0x13,
    0xb4,
    0xa0,
    0x05,
    0x2d,
    0x68,
    0x41,
    0x0b,
    0x5a,
    0xd0,
    0x82,
    0x16,
    0xb4,
    0xa0,
    0x4d,
    0xd0,
    0x1e,
    0x56,
    0x40,
    0xd0,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x06,
    0x41,
    0x83,
    0xa0,
    0x11,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x06,
    0x41,
    0x23,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x46,
    0xd0,
    0x20,
    0x68,
    0x10,
    0x34,
    0x94,
    0x08,
    0xda,
    0x8d,
    0xaa,
    0x95,
    0x3a,
    0xfb,
    0x15,
    0xb4,
    0x09,
    0x5a,
    0xd0,
    0x26,
    0x68,
    0x33,
    0x41,
    0x9b,
    0xa0,
    0x05,
    0x6d,
    0x82,
    0x16,
    0xb4,
    0x09,
    0x5a,
    0xd0,
    0xd6,
    0x2e,
    0x68,
    0xf0,
    0x52,
    0x08,
    0x82,
    0x06,
    0x41,
    0x23,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x46,
    0xd0,
    0x20,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x8d,
    0xa0,
    0x41,
    0xd0,
    0x20,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x41,
    0x43,
    0x46,
    0xd0,
    0x2e,
    0x3a,
    0xcd,
    0xd5,
    0xb7,
    0x99,
    0xa0,
    0x4d,
    0xd0,
    0x82,
    0x36,
    0x41,
    0x0b,
    0xda,
    0x04,
    0x6d,
    0x26,
    0x68,
    0x33,
    0x41,
    0x9b,
    0xa0,
    0x3d,
    0xac,
    0xe0,
    0x61,
    0x05,
    0x04,
    0x0d,
    0x82,
    0x06,
    0x41,
    0x83,
    0xa0,
    0x11,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x06,
    0x41,
    0x23,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x46,
    0xd0,
    0x20,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x1c,
    0xc9,
    0x46,
    0x9f,
    0x94,
    0x0a,
    0x5a,
    0xd0,
    0x82,
    0x16,
    0xb4,
    0x09,
    0x5a,
    0xd0,
    0x26,
    0x68,
    0x41,
    0x0b,
    0x5a,
    0xd0,
    0x82,
    0x16,
    0xb4,
    0xa0,
    0x05,
    0x2d,
    0x68,
    0x41,
    0x9b,
    0xa0,
    0x3d,
    0xac,
    0x80,
    0xa0,
    0x11,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x06,
    0x41,
    0x23,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x46,
    0xd0,
    0x20,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x8d,
    0xa0,
    0x41,
    0xd0,
    0x20,
    0x68,
    0x28,
    0x11,
    0xb4,
    0x1b,
    0x55,
    0x2b,
    0x75,
    0xf6,
    0x2b,
    0x68,
    0x13,
    0xb4,
    0xa0,
    0x4d,
    0xd0,
    0x66,
    0x82,
    0x36,
    0x41,
    0x0b,
    0xda,
    0x04,
    0x2d,
    0x68,
    0x13,
    0xb4,
    0xa0,
    0xad,
    0x5d,
    0xd0,
    0xe0,
    0xa5,
    0x10,
    0x04,
    0x0d,
    0x82,
    0x46,
    0xd0,
    0x20,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x8d,
    0xa0,
    0x41,
    0xd0,
    0x20,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x41,
    0x83,
    0xa0,
    0x41,
    0xd0,
    0x20,
    0x68,
    0x10,
    0x34,
    0x82,
    0x86,
    0x8c,
    0xa0,
    0x5d,
    0x74,
    0x9a,
    0xab,
    0x6f,
    0x33,
    0x41,
    0x9b,
    0xa0,
    0x05,
    0x6d,
    0x82,
    0x16,
    0xb4,
    0x09,
    0xda,
    0xcc,
    0x3f,
    0x27,
    0x81,
    0xdf,
    0xa1,
    0x41,
    0xd0,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x06,
    0x41,
    0x83,
    0xa0,
    0x11,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x06,
    0x41,
    0x23,
    0x68,
    0x10,
    0x34,
    0x08,
    0x1a,
    0x04,
    0x0d,
    0x82,
    0x46,
    0xd0,
    0x20,
    0x68,
    0xf8,
    0xce,
    0x03,
    0x15,
    0x37,
    0x94,
    0xb0,
    0x74,
    0xf0,
    0x97,
    0x1c,
    0x00,
    0x00,
    0x00,
    0x00,
    0x49,
    0x45,
    0x4e,
    0x44,
    0xae,
    0x42,
    0x60,
    0x82,
};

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
<< /Length 172 >>
stream
BT /F1 20 Tf 60 760 Td (Comprobante de pago) Tj 0 -36 Td /F1 12 Tf (Voucher de tarjeta No. 000123) Tj 0 -20 Td (Monto: L. 250.00) Tj 0 -20 Td (Venta #6 - Casa Matriz) Tj ET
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
0000000464 00000 n 
trailer
<< /Size 6 /Root 1 0 R >>
startxref
534
%%EOF
)PDF";

Json branchOf(const Json &branches, long long id)
{
    for (const Json &b : branches)
        if (b.value("id", 0LL) == id)
            return Json { { "id", id }, { "nombre", b.value("nombre", std::string()) },
                { "direccion", b.value("direccion", std::string()) },
                { "telefono", b.value("telefono", std::string()) } };
    return Json { { "id", id }, { "nombre", "" } };
}

std::string stamp(int day, int hour)
{
    // Days counted from 7 March 2024, the day after the fixtures' last sale.
    static const int monthDays[] = { 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 }; // March...December
    int month = 3, dayOfMonth = 7 + day;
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
        const double price = line.value("precio", 0.0);
        line["id"] = firstLineId++;
        line["cantidad"] = line.value("cantidad", 1) * times;
        const double subtotal = static_cast<double>(line["cantidad"].get<int>()) * price;
        line["subtotal"] = subtotal;
        total += subtotal;
        lines.push_back(std::move(line));
    }
    sale["detalles"] = std::move(lines);
    return total;
}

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
    if (sales.size() < 4)
        return;
    const Json invoiced = sales[0]; // a cash sale, invoiced
    const Json layaway = sales[3]; // a layaway on credit
    const Json branches = backend.records("sucursales");
    const Json customers = backend.records("clientes");
    static const std::pair<long long, const char *> sellers[] = { { 1, "Ana Martínez" }, { 2, "Carlos Reyes" } };

    long long id = 0, invoices = 0;
    for (const Json &s : sales) {
        id = std::max(id, s.value("id", 0LL));
        if (!s.value("numero_factura", std::string()).empty())
            ++invoices;
    }
    long long lineId = 1000, paymentId = 1000;
    const auto customerAt = [&](size_t i) {
        const Json &c = customers[i % customers.size()];
        return Json { { "id", c.value("id", 0LL) }, { "nombre", c.value("nombre", std::string()) },
            { "rtn", c.contains("rtn") ? c["rtn"] : Json() },
            { "telefono", c.contains("telefono") ? c["telefono"] : Json() } };
    };
    const auto invoiceNumber = [&] {
        char number[32];
        std::snprintf(number, sizeof number, "000-001-01-%08lld", ++invoices);
        return std::string(number);
    };

    // More sales than a page holds, over two branches, two sellers and the three states.
    for (int i = 0; i < 36; ++i) {
        Json sale = invoiced;
        sale["id"] = ++id;
        const long long branch = i % 5 == 4 ? 2 : 1;
        const auto &seller = sellers[i % 2];
        const bool annulled = i % 7 == 5;
        const bool pending = !annulled && i % 4 == 3;
        const bool credit = !annulled && !pending && i % 6 == 1;
        const std::string at = stamp(i, 9 + i % 8);
        sale["estado"] = annulled ? "Anulada" : pending ? "Pendiente" : "Facturada";
        sale["tipo_documento"] = pending ? "Recibo" : "Factura";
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
        const double total = scaledLines(sale, invoiced["detalles"], 1 + i % 4, lineId);
        lineId += 10;
        sale["total"] = total;
        sale["subtotal"] = total;
        sale["isv"] = 0.0;
        const double paid = pending ? 0.0 : credit ? std::floor(total * 0.4) : total;
        sale["pagos"] = paid > 0 ? Json::array({ payment(++paymentId, "Efectivo", paid, at) }) : Json::array();
        sale["saldo_pendiente"] = annulled ? 0.0 : total - paid;
        sale["estado_cobro"] = annulled || paid >= total ? "Pagada" : paid > 0 ? "Parcial" : "Pendiente";
        sale["fecha"] = at;
        sale["created_at"] = at;
        sale["updated_at"] = at;
        sales.push_back(std::move(sale));
    }

    // The newest sale: invoiced on credit, with a balance to collect and two
    // payments whose proofs open in the viewer.
    {
        Json sale = invoiced;
        sale["id"] = ++id;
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
        const double total = scaledLines(sale, invoiced["detalles"], 12, lineId);
        lineId += 10;
        sale["total"] = total;
        sale["subtotal"] = total;
        sale["isv"] = 0.0;
        sale["pagos"] = Json::array({ payment(++paymentId, "Transferencia", 500.0, at, "TRF-88120",
                                          "storage/comprobantes/transferencia-demo.png"),
            payment(
                ++paymentId, "Tarjeta", 250.0, stamp(41, 16), "VOU-000123", "storage/comprobantes/voucher-demo.pdf") });
        sale["saldo_pendiente"] = total - 750.0;
        sale["estado_cobro"] = "Parcial";
        sale["fecha"] = at;
        sale["created_at"] = at;
        sale["updated_at"] = stamp(41, 16);
        sales.push_back(std::move(sale));
    }

    // Layaways on credit, each with a first payment and a balance.
    for (int i = 0; i < 6; ++i) {
        Json sale = layaway;
        sale["id"] = ++id;
        const std::string at = stamp(10 + 5 * i, 11);
        sale["estado"] = i == 5 ? "Anulada" : "Apartado";
        sale["cliente"] = customerAt(i + 2);
        sale["cliente_id"] = sale["cliente"]["id"];
        sale["vendedor_id"] = sellers[i % 2].first;
        sale["vendedor"] = Json { { "id", sellers[i % 2].first }, { "name", sellers[i % 2].second } };
        sale["usuario"] = sale["vendedor"];
        const double total = scaledLines(sale, layaway["detalles"], 1 + i % 3, lineId);
        lineId += 10;
        sale["total"] = total;
        sale["subtotal"] = total;
        const double paid = std::floor(total * 0.3);
        sale["pagos"] = Json::array({ payment(++paymentId, "Efectivo", paid, at) });
        sale["saldo_pendiente"] = i == 5 ? 0.0 : total - paid;
        sale["estado_cobro"] = "Parcial";
        sale["fecha"] = at;
        sale["created_at"] = at;
        sale["updated_at"] = at;
        sales.push_back(std::move(sale));
    }
    backend.seedResource("ventas", sales);
    backend.addFile("comprobantes/transferencia-demo.png",
        std::string(reinterpret_cast<const char *>(transferenciaPng), sizeof transferenciaPng));
    backend.addFile("comprobantes/voucher-demo.pdf", std::string(voucherPdf, sizeof voucherPdf - 1));
}

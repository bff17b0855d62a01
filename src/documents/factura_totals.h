// The figures every sale document prints for one stored sale: net subtotal,
// shipping, ISV by tax and grand total. Worked in doubles and rounded to two
// places (halves away from zero) at the end, each line's tax to the cent by
// itself as the point of sale charges it, so that the invoice view, its
// tickets, the letter invoice and the quotation all show the same amounts,
// and the amounts the sale was charged.
// Pure: never fails, an absent or unreadable value counts as 0 or absent.
#pragma once

#include "data/json.h"

#include <functional>
#include <optional>

struct FacturaTotals {
    double subtotal = 0;
    double envio = 0;
    double isv = 0;
    double total = 0;
    // One map per tax, sorted by "nombre": "id" (the record's own id value,
    // else the group key text, 0 for the fallback group), "nombre",
    // "porcentaje" and "total" (both rounded to two places).
    Json impuestos = Json::array();
};

// Says whether a tax record's "activo" (JSON null when absent) applies.
// venta_doc::isImpuestoActivo is the one the documents pass, and the one
// used when the predicate given is empty.
using ImpuestoActivoPredicate = std::function<bool(const Json &activo)>;

// `venta` may be JSON null (no sale: all zeros, no groups). A "detalles"
// that is not a list counts as no lines. `isvInclusivo`: the line prices
// already include ISV. An invoice whose lines do not give its stored ISV
// (within a cent a taxed line) is not worked out from its lines: its stored
// subtotal (else the lines, less the ISV when the prices hold it) and its
// stored ISV, as one group, are its figures.
FacturaTotals calculateFacturaTotals(
    const Json &venta, const ImpuestoActivoPredicate &isActivo, bool isvInclusivo = false);

// The active tax percentage of one line (0 when untaxed); ignores the
// document type and shipping. A document's rows take their prices from
// precioFilaDetalle, which does look at the type.
double porcentajeImpuestoDeDetalle(const Json &detalle, const ImpuestoActivoPredicate &isActivo);

// Whether the sale is a fiscal invoice, the one document that carries ISV:
// its "tipo_documento" is exactly "Factura". A receipt ("Recibo", any other
// value or none) carries none.
bool ventaLlevaIsv(const Json &venta);

// The unit price every document's rows show for a line of `venta` charged
// at its "precio", so that all of them show the same rows. A document that
// carries no ISV shows the price charged, whatever the company's pricing
// and the print option: its rows then add up to its subtotal and total,
// which hold no ISV either. On an invoice the line's active tax is taken
// out of a price that holds it ("modo_isv" inclusive) unless `conIsv`, and
// added to one that does not when `conIsv`.
double precioFilaDetalle(const Json &venta, const Json &empresa, const Json &detalle, bool conIsv);

// The line's tax record: the first map among its "impuesto", "impuestos",
// the product's "impuestos", "impuesto", the billable item's "impuesto",
// "impuestos".
std::optional<Json> impuestoFromDetalle(const Json &detalle);

// Amounts as the totals read them (same rule as venta_doc::toDouble).
double parseFacturaMoney(const Json &value);

// round(v x 100) / 100, halves away from zero.
double roundFactura2(double value);

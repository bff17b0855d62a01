// The pieces the letter invoice and the letter quotation lay out alike: their
// text sizes, the lines they print, the branch and customer lines under the
// company, the salesperson and cashier lines, the two-column header and the
// total in words.
#pragma once

#include "data/json.h"
#include "documents/carta_moneda.h"
#include "documents/pdf/pdf_document.h"

#include <QList>
#include <QString>

namespace carta {

// Noto Sans 12 for headings and totals, 10 for the header lines, 9 for the
// table and 8 for the small lines under a product.
struct Styles {
    pdf::TextStyle base = pdf::TextStyle::noto(12);
    pdf::TextStyle s10 = base.sized(10);
    pdf::TextStyle cell = base.sized(9);
    pdf::TextStyle small = base.sized(8);
};

// The sale's lines that are not shipping lines (esEnvio), in order. Raises
// as venta_doc::detalles does.
QList<Json> lineasImpresas(const Json &venta);

// The savings of those lines (venta_doc::ahorroLinea), in lempiras.
double ahorroLineas(const QList<Json> &lineas);

// The branch's "Sucursal: " name, address and "Tel.: " that are not empty;
// nothing with template 1.
QList<pdf::Block> sucursalLines(const Json &venta, int posTemplate, const Styles &st);

// "Datos del cliente" with the customer's name, RTN and telephone, then
// "Dirección: " when `direccion` is not blank (two lines at most).
QList<pdf::Block> clienteLines(const Json &cliente, const QString &direccion, const Styles &st);

// "Vendedor: " and "Cajero: " against the right edge for the ones the sale
// names, after a small space; nothing when it names neither.
QList<pdf::Block> vendedorCajeroLines(const Json &venta, const Styles &st);

// The header: the company and customer column beside the title column.
pdf::Block headerRow(const QList<pdf::Block> &left, const QList<pdf::Block> &right);

// "Total en letras:" and the total in words with the currency's names.
QList<pdf::Block> totalEnLetras(double total, const MonedaImpresa &moneda, const Styles &st);

} // namespace carta

// The pieces the letter invoice and the letter quotation share: what they
// are drawn from and how it is read afresh at every build, their text sizes,
// the lines they print, the company, branch and customer lines of the
// header, the salesperson and cashier lines, the two-column header, the
// product table's frame and product cell, and the total in words.
#pragma once

#include "data/json.h"
#include "documents/carta_moneda.h"
#include "documents/carta_sources.h"
#include "documents/pdf/pdf_document.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace carta {

// What a letter document of a stored sale is drawn from; each document adds
// its own options.
struct Content {
    Json venta = Json::object();
    Json empresa = Json::object(); // null or not a map: no company lines
    std::optional<Json> moneda; // the chosen currency record
    double tasaBase = 1; // the rate of the currency that was the default at load
    bool showCodigo = true;
    bool showDescripcion = false;
    int posTemplate = 2; // 1 leaves the branch lines out
    QColor secondary = QColor::fromRgba(0xFF800080u);
    std::optional<QImage> logo;
};

// What a build reads afresh, in this order: the stored template option and
// secondary colour, the sale with its company from the source, and the
// company logo (a failure leaves it out). Raises when the sale cannot be had.
struct Loaded {
    int posTemplate = 2;
    QColor secondary;
    Json venta;
    Json empresa;
    std::optional<QImage> logo;
};
QCoro::Task<Loaded> load(qint64 ventaId, CartaPdfSources sources);
// The loaded parts into the content.
void apply(Content &content, Loaded loaded);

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

// The customer's main address: of its "direcciones", the first map entry
// whose "predeterminada" `esPredeterminada` accepts, else the first entry;
// its "direccion", "ciudad", "departamento" and "pais" as `parte` reads them,
// those not blank joined by ", " and trimmed. Without such parts, the
// customer's own "direccion", trimmed; empty when the customer is no map.
QString direccionPrincipal(const Json &cliente, const std::function<bool(const Json &flag)> &esPredeterminada,
    const std::function<QString(const Json &part)> &parte);

// "Datos del cliente" with the customer's name, RTN and telephone, then
// "Dirección: " when `direccion` is not blank (two lines at most).
QList<pdf::Block> clienteLines(const Json &cliente, const QString &direccion, const Styles &st);

// "Vendedor: " and "Cajero: " against the right edge for the ones the sale
// names, after a small space; nothing when it names neither.
QList<pdf::Block> vendedorCajeroLines(const Json &venta, const Styles &st);

// The company's logo (120 wide; `upscale`: a smaller one is drawn larger),
// its "razon_social" in bold and "RTN: ", each when there is one.
QList<pdf::Block> empresaLines(const Json &empresa, const std::optional<QImage> &logo, bool upscale, const Styles &st);

// The header: the company and customer column beside the title column.
pdf::Block headerRow(const QList<pdf::Block> &left, const QList<pdf::Block> &right);

// The product table without rows: "Código" (50, with codes), "Producto" (the
// rest), "Cant" (40, centred), "Precio" (70) and "Total" (75, right-aligned);
// the header bold in white on `headerColor`, a grid of `gridWidth` in grey.
// `headerAlign`: every header cell's alignment, else its column's.
pdf::Table productTable(bool showCodigo, const QColor &headerColor, double gridWidth,
    std::optional<pdf::Align> headerAlign, const Styles &st);

// The normalised description of the line's "producto" map, else of its
// "facturable" map; empty without either. `productoSinClaveCae`: a product
// map that has no "descripcion" at all gives way to the billable item too.
QString descripcionLinea(const Json &detalle, bool productoSinClaveCae);

// The product cell: the line's name; under it `descripcion` when given, and
// "Precio normal: " with `precioNormal` when given, small and grey.
pdf::Block productoCell(const Json &detalle, const std::optional<QString> &descripcion,
    const std::optional<QString> &precioNormal, const Styles &st);

// "Total en letras:" and the total in words with the currency's names.
QList<pdf::Block> totalEnLetras(double total, const MonedaImpresa &moneda, const Styles &st);

} // namespace carta

// The sales-detail report: three key figures, the amounts collected by
// payment method as a pie with its legend, and the ten best customers, on
// Letter pages in Noto Sans with the secondary theme colour. The pie's
// colours come from the company's theme or from a fixed classic palette.
#pragma once

#include "data/json.h"
#include "documents/report_pdf_parts.h"

#include <QByteArray>
#include <QColor>
#include <QLineF>
#include <QList>
#include <QPolygonF>
#include <QSizeF>
#include <QString>

namespace detalles_ventas {

// One method's collected amount.
struct MetodoPagoTotal {
    QString metodo;
    double total = 0;
};

// One customer of the ranking.
struct TopClienteRow {
    QString cliente;
    qint64 cantidadVentas = 0;
    double totalVendido = 0;
};

// "pagos_por_metodo" as a list of maps or a map of totals, largest first.
QList<MetodoPagoTotal> pagosPorMetodo(const Json &reply);
// The map entries of "top_clientes" in the reply's order.
QList<TopClienteRow> topClientes(const Json &reply);
double totalCobrado(const QList<MetodoPagoTotal> &rows);

// The generated colour of hue `hueDegrees` (saturation 0.65, value 0.9).
QColor hsvColor(double hueDegrees);
// The pie's colours for `rowCount` methods (at least six): the company's
// primary, secondary and tertiary and then generated hues, or the classic
// six repeated.
QList<QColor> chartPalette(
    int rowCount, bool classic, const QColor &primary, const QColor &secondary, const QColor &tertiary);

// The pie in the canvas's own coordinates (y grows downwards; the angles are
// those of a y-up drawing): one polygon per wedge, its first point the
// centre, and the white line drawn after each wedge.
struct PieGeometry {
    QList<QPolygonF> wedges;
    QList<QLineF> separators;
};
PieGeometry pieGeometry(const QList<double> &totals, const QSizeF &canvas);

// "Efectivo  (66%)": the percentage of the collected total, rounded.
QString legendLabel(const MetodoPagoTotal &row, double totalCobrado);

QByteArray buildDetallesVentasPdf(const Json &reply, const report_pdf::ReportInputs &inputs, bool classicPalette);

} // namespace detalles_ventas

// The ingredient and product balance of a range of days, without widgets:
// the screen's own number readers and formats, how a reply becomes the
// summary, the branch list, the two tables and the low-stock alerts. Every
// figure and every low-stock mark is the backend's; nothing is computed here.
#pragma once

#include "data/json.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace balance_ingredientes {

inline const QString titulo = QStringLiteral("Reporte: Balance de ingredientes y productos");
inline const QString sinAlertas = QStringLiteral("No hay ingredientes bajo stock en el rango consultado.");
// At most this many alerts; the table still marks every low-stock row.
constexpr int maxAlertas = 12;

// A number as it is, a text read as a decimal with a point (no comma), 0 otherwise.
double toDouble(const Json &value);
// A number cut toward zero, a text read as a whole number, 0 otherwise.
qint64 toInt(const Json &value);
// toDouble with exactly two decimals, a point and no grouping ("12.00").
QString qty(const Json &value);
// "1.234,50", a no-break space and "L. ": points group the thousands, a
// comma before the two decimals, a minus sign in front of a negative amount.
QString money(double amount);
// toDouble with one decimal and " días"; "N/D" when absent.
QString cobertura(const Json &value);
// Only the JSON value true marks a row low in stock.
bool bajoStock(const Json &row);

struct Reporte {
    Json resumen = Json::object();
    QList<Json> ingredientes; // object entries only, in the order received
    QList<Json> productos;
    QList<Json> sucursales;
};
// A JSON object reply read leniently: an absent "resumen" is empty, an absent
// or odd list is empty, entries that are not objects are skipped.
Reporte readReporte(const Json &reply);

struct Resumen {
    QString label;
    QString value;
};
// "Ingredientes monitoreados", "Ingredientes bajo stock",
// "Sugerido comprar/producir", "Productos vendidos".
QList<Resumen> resumen(const Json &resumen);

QStringList ingredienteHeaders();
QStringList ingredienteTexts(const Json &row);
QStringList productoHeaders();
QStringList productoTexts(const Json &row);

// The rows whose alert is shown: the first twelve low-stock ones.
QList<Json> alertas(const QList<Json> &ingredientes);
// An alert's three lines: the ingredient, its branch and stock, its
// threshold and the suggestion.
QStringList alertaLines(const Json &row);

// A branch entry's menu value (its "id" as text) and label ("-" without a name).
QString sucursalValue(const Json &sucursal);
QString sucursalLabel(const Json &sucursal);

} // namespace balance_ingredientes

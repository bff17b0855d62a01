// The rules of the bulk stock transfer form, without widgets: a line of the
// batch and the item it was found as, the checks of the line dialog and of
// "Transferir todo", the batch request, and the one text a failure is told in.
#pragma once

#include "data/json.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <exception>
#include <optional>

namespace transferencias {

// One line of the batch, in the order shown.
struct DetalleRow {
    QString tipo = QStringLiteral("Producto"); // "Producto" or "Ingrediente"
    std::optional<QString> itemId;
    std::optional<QString> itemNombre;
    // The stock in the origin branch as the search reported it; -1: unlimited.
    std::optional<double> disponible;
    std::optional<QString> unidad;
    bool sinLimite = false;
    std::optional<QString> tipoProducto; // a product's "tipo" ("Servicio")
    QString cantidad; // as typed, trimmed

    // Forgets the item and the quantity; the line type stays.
    void limpiarItem();
};

// A number is its value; anything else is read from its text with a point;
// what does not read gives 0.
double toDouble(const Json &value);
// The shortest text that reads back to the value, always with a point (5.0, 2.5).
QString stockText(double value);
// A line's "Disponible" column: "-" without a stock, "Sin límite" for -1,
// else the stock and the unit.
QString disponibleText(const DetalleRow &row);
// A search result's name: its "nombre", or "Item".
QString nombreResultado(const Json &result);
// The line under a search result: "Disponible: " and its stock and unit, or
// "Disponible: Sin límite".
QString disponibleResultado(const Json &result);
// The line with the item of a search result chosen; type and quantity kept.
DetalleRow elegir(DetalleRow row, const Json &result);

// The quantity trimmed and with every "," as ".", read as a decimal number.
std::optional<double> cantidadDe(const QString &text);

// The line dialog's check before it confirms: the first failure's text.
std::optional<QString> checkLinea(const DetalleRow &row);

struct SucursalErrores {
    std::optional<QString> origen;
    std::optional<QString> destino;
    bool any() const { return origen || destino; }
};
SucursalErrores checkSucursales(const std::optional<QString> &origen, const std::optional<QString> &destino);
// The checks of the lines before sending: the first failure's toast.
std::optional<QString> checkDetalles(const QList<DetalleRow> &rows);

// The batch as "/transferencias-inventario/masiva" takes it; none when an id
// does not read as an integer (the checks come first).
std::optional<Json> bulkJson(
    const QString &origen, const QString &destino, const QDate &fecha, const QList<DetalleRow> &rows);

// The failure of a request as one text: the first of a refusal's "errors",
// else its "message", else the request error's own message, else the
// failure's text, else `fallback`.
QString friendlyError(const std::exception_ptr &error, const QString &fallback);

// The company's "actividad_economica" in the reply of GET "/empresa", trimmed.
QString actividadDe(const Json &empresaReply);
bool esRestaurante(const QString &actividad);

// The branches as the two drop-downs list them: the "id" text and the
// "nombre" (or "Sucursal " and the id).
QList<QPair<QString, QString>> opcionesSucursal(const Json &sucursales);

// The success toast: the reply's "message" when it has one.
QString mensajeExito(const Json &reply);

} // namespace transferencias

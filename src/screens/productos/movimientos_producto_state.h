// What the product's stock ledger and its adjustment dialog decide without
// a window: how the ledger's reply is read, the header's facts, each
// movement's resulting stock with its user, origin and destination texts,
// the prices handed to the adjustment, and the adjustment's first branch,
// field checks and request.
#pragma once

#include "data/field_errors.h"
#include "data/json.h"
#include "data/write_outcome.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace movimientos_producto {

// The reply of "/productos/<id>/movimientos": "producto" (a map or none),
// "resumen" (a map), "data" (a list of maps) and the product's
// "stocks_por_sucursal" (a list); PlainError "Respuesta invalida del
// servidor" for any of them of another kind.
struct Ledger {
    std::optional<Json> producto;
    Json resumen = Json::object();
    Json rows = Json::array();
    Json stocks = Json::array();
};
Ledger read(const Json &reply);

// "Código: …" (only with a code), "Stock actual: …", "Stock total: …"
// ("existencias" without "existencias_total"), "Movimientos: …".
QStringList facts(const std::optional<Json> &producto, const Json &resumen);

// The origin and destination a movement shows when it brings none of its own.
QString origenText(const Json &row);
QString destinoText(const Json &row);
// The rows as shown: the walked "stock_resultante", "usuario" trimmed, and
// "origen" / "destino" replaced by the texts above when blank.
QList<Json> prepared(const Json &stocks, const Json &rows);

// A number as it is, else its text read as a number; none otherwise.
std::optional<double> numValue(const Json &value);

} // namespace movimientos_producto

namespace ajuste_producto {

inline const write_outcome::Words words { QStringLiteral("el ajuste pudo haberse registrado"),
    QStringLiteral("los movimientos del producto") };

// The text a price box starts with: empty for none, 12 for 12.0, 12.50 for 12.5.
QString formatInitialNumber(std::optional<double> value);
// The branch chosen at first: the first stock entry's "sucursal_id", else
// the first branch's "id", else none.
std::optional<QString> firstBranch(const Json &stocks, const Json &branches);
// A price box's value: none for a blank text or one that does not parse.
std::optional<double> optionalPrice(const QString &text);

struct Form {
    QString tipo = QStringLiteral("entrada");
    QString cantidad;
    QString motivo;
    QString detalle;
    QString precioCompra;
    QString precio;
    QString precioMayorista;
};
// The messages under the fields ("cantidad", "motivo", "precio_compra",
// "precio", "precio_mayorista"); empty when the form may be sent.
FieldErrors validate(const Form &form);

// What is sent: the branch and type, the quantity, the reason and the detail
// trimmed, and the prices only for an entry.
struct Request {
    qint64 sucursalId = 0;
    QString tipo;
    double cantidad = 0;
    QString motivo;
    QString detalle;
    std::optional<double> precioCompra;
    std::optional<double> precio;
    std::optional<double> precioMayorista;
};
// From a form that passed its checks; none when the branch is not a whole number.
std::optional<Request> request(const Form &form, const QString &branch);

} // namespace ajuste_producto

// What the product detail decides without a window: how the product's
// reply is read, its fifteen data rows (amounts as "1.234,50"), the stock
// lines of each branch, the recipe lines, the photo's and the label logo's
// addresses, the way back to the list it came from, the label count, and
// which commands the user's rights offer.
#pragma once

#include "data/json.h"

#include <QList>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace ver_producto {

// The reply of "/productos/<id>": the product is its "producto" when that
// holds a value (a map; PlainError otherwise), else the reply itself; the
// recipe and the branch stock are the reply's own "ingredientes" and
// "stocks_por_sucursal". PlainError for a reply that is no map.
struct Detalle {
    Json producto = Json::object();
    Json ingredientes = Json::array();
    Json stocks = Json::array();
};
Detalle read(const Json &reply);

// The company map of an "/empresa" reply: its "empresa" map, else its
// "data" map, else itself; none for a reply that is no map.
std::optional<Json> empresaMap(const Json &reply);
// The label logo's name: the company's "logo_ticket" when it is not empty.
std::optional<QString> logoTicket(const Json &empresaReply);

// A number of the backend (a number or its text), 0 when unreadable, as
// "#,##0.00" with a grouping point and a decimal comma: 1234.5 reads "1.234,50".
QString monto(const Json &value);
// A "Servicio" product, or one whose "existencias" are -1 (unlimited, not counted).
bool sinStock(const Json &producto);

struct Fila {
    QString label;
    std::optional<QString> value; // none reads "-"
};
// "ID", "Código", "Precio compra", "Precio", "Tipo", "Existencias actuales",
// "Stock total", "Sucursales con stock", "Sucursal actual", "Categoría",
// "Marca", "Proveedor", "Unidad", "Impuesto", "Acumula Puntos".
QList<Fila> filas(const Json &producto, const Json &stocks);
// "1.500,00 kg", or "Sin Stock".
QString existenciasActuales(const Json &producto);
// The first of the brand's keys that holds a value; none without any.
std::optional<QString> marca(const Json &producto);

struct StockLinea {
    QString sucursal; // "Sucursal" without a branch name
    QString existencias; // as an amount
    std::optional<QString> minimo; // "Stock mínimo: 5.0" when the minimum is above 0
};
QList<StockLinea> stockLineas(const Json &stocks);

struct Ingrediente {
    QString nombre; // "-" without one
    QString cantidad; // "-" without one, and the unit after a blank
};
QList<Ingrediente> ingredientes(const Json &lista);

// The link back to the list the detail was opened from ("/productos" or
// "/productos/consulta-global", with the list's keys that were not blank).
QString backUri(const QUrlQuery &query);

// The photo's stored name: "foto" when it holds a value, else "imagen"; empty for none.
QString fotoName(const Json &producto);

// The labels asked for: the trimmed text as a whole number, 1 when it is
// not one or below 1, at most 500.
int etiquetas(const QString &text);

// What the detail offers by the user's rights: the transfer to a user who
// may create transfers, of a product whose stock is counted.
struct Rights {
    bool transferir = false;
};
bool offersTransfer(const Rights &rights, const Json &producto);

} // namespace ver_producto

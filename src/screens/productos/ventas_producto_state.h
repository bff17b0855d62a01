// What the sales of a product decide without a window: the header's texts
// from the product record, and each sale of a page as the row the table
// and the cards show (customer, document, money, date as it stands in the
// reply, whether it can be collected).
#pragma once

#include "data/json.h"
#include "models/venta.h"

#include <QString>
#include <QStringList>

namespace ventas_producto {

// The product's "nombre", or "Producto #<id>" when it is blank.
QString nombre(const Json &producto, qint64 id);
// "Código: …" (only with a code) and "Ventas: <total>".
QStringList facts(const Json &producto, qint64 total);

// "fecha", else "updated_at", as "yyyy-MM-dd HH:mm" as the reply wrote it
// (no change of zone); "-" without either.
QString fecha(const Venta &venta);

// The row of one sale: "id", "titulo" ("Venta #4 · Recibo"), "cliente",
// "documento", "estado", "condicion", "cobro", "total", "saldo", "fecha" as
// shown, and "cobrable" and "cobrar" (the collect button's tooltip).
Json fila(const Venta &venta);
// A sales reply read as a page of sales (TypeFailure for another shape),
// as {"data": rows, "meta": {"current_page", "last_page", "total"}}.
Json pagina(const Json &body);

} // namespace ventas_producto

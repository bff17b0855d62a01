// What the customer's sales page decides without a window: the balance
// filter's choices, the header's texts from the customer record, and each
// sale of a page as the row the table and the cards show (document, dates,
// money, whether it can be collected).
#pragma once

#include "data/json.h"
#include "models/venta.h"
#include "screens/common/ventas_registro.h"

#include <QList>
#include <QString>

namespace ventas_cliente {

struct Filtro {
    QString value;
    QString label;
};
// "Todas" (all), "Deuda pendiente", "Uso de Saldo", in this order.
const QList<Filtro> &filtros();

// The header of the page from the customer record (none when it could not be read).
struct Cabecera {
    QString nombre; // the name, or "Cliente #<id>" when it is blank
    QString saldo; // "Saldo: L. 1500.50"
    QString credito; // "Crédito: L. 0.00"
};
Cabecera cabecera(const Json &cliente, qint64 id);
// The search text of the sales request: the customer's name trimmed.
QString busqueda(const Json &cliente);
// "Ventas: 12".
QString ventasText(qint64 total);

// A sale's document, collect rule and tooltip: those of every record's
// sales (screens/common/ventas_registro.h).
using ventas_registro::cobrable;
using ventas_registro::cobrarTooltip;
using ventas_registro::documento;
// "fecha", else "updated_at", as "yyyy-MM-dd HH:mm" in local time; "-" without either.
QString fecha(const Venta &venta);

// The row of one sale: "id", "titulo" ("Venta #4 · Recibo"), "documento",
// "estado", "condicion", "cobro", "total", "saldo", "fecha" as shown, and
// "cobrable" and "cobrar" (the collect button's tooltip).
Json fila(const Venta &venta);
// A sales reply read as the sales list reads it (TypeFailure for another
// shape), as {"data": rows, "meta": {"current_page", "last_page", "total"}},
// each sale made a row by `row`.
Json pagina(const Json &body, Json (*row)(const Venta &) = fila);

} // namespace ventas_cliente

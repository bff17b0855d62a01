// A record's sales (a customer's, a product's), as the pages that list them
// share it: each sale's document, whether its balance can be collected, the
// row the table and the cards show, a sales reply read as a page; and, with
// widgets, the list of those rows with "Ver factura" and "Cobrar", and the
// collection through the partial-payment dialog.
#pragma once

#include "data/json.h"
#include "models/venta.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/row_actions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AuthService;
class FilePicker;
class VentasService;

namespace ventas_registro {

// "numero_factura", or "Recibo" when it is blank.
QString documento(const Venta &venta);
// An invoiced credit sale with a pending balance above zero (the permission aside).
bool cobrable(const Venta &venta);
// "Cobrar (saldo: L. 215.00)".
QString cobrarTooltip(const Venta &venta);

// The row of one sale: "id", "titulo" ("Venta #4 · Recibo"), "cliente" (only
// when `cliente` is given: the customer's name, "-" when none), "documento",
// "estado", "condicion", "cobro", "total", "saldo", "fecha" (`fecha` as
// shown), and "cobrable" and "cobrar" (the collect button's tooltip).
Json fila(const Venta &venta, const QString &fecha, bool conCliente);
// A sales reply read as the sales list reads it (TypeFailure for another
// shape), as {"data": rows, "meta": {"current_page", "last_page", "total"}},
// each sale made a row by `row`.
Json pagina(const Json &body, const std::function<Json(const Venta &)> &row);

// The sales list of a record's page.
struct ListaSpec {
    QString emptyText; // "Sin ventas para este cliente"
    bool conCliente = false; // a "Cliente" column after "#"
    QList<int> widths; // of the columns before "Acciones"
    QList<int> cardHidden; // the columns the cards leave out ("Acciones" is always)
    QString searchKey; // the request's search key, when it is not the default
};
PagedListView *lista(const ListaSpec &spec, PagedListView::Fetch fetch, QWidget *parent);
// "Ver factura" on every row, "Cobrar" on the collectable ones for a user
// who may record payments; both run with the sale's id.
QList<RowAction> acciones(
    const AuthService *session, std::function<void(qint64)> verFactura, std::function<void(qint64)> cobrar);
// The texts of the actions row `row` offers.
QStringList ofrecidas(const PagedListView *list, const QList<RowAction> &actions, int row);
// Collects the sale's balance through the partial-payment dialog; `saved`
// runs after a recorded payment, while `owner` exists.
void cobrar(QWidget *owner, std::shared_ptr<VentasService> ventas, qint64 ventaId, std::shared_ptr<FilePicker> picker,
    std::function<void()> saved);

} // namespace ventas_registro

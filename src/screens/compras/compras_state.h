// What the purchase screens decide without a window: how a purchase row is
// read (voided or not, its texts), the state filter's entries, how a void
// ended; the entry form's lines with their subtotal and the total rule, its
// checks and its request; the words of a failed save; the company's
// activity. The list filters' rules are the returns list's (devoluciones).
#pragma once

#include "core/api_request.h"
#include "data/field_errors.h"
#include "data/json.h"
#include "screens/devoluciones/devoluciones_state.h"
#include "services/compras_service.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace compras {

// ---------------------------------------------------------------- list --

// "Todos los Estados" ("all"), "Pendiente", "Completada", "Anulada".
const QList<devoluciones::Choice> &estados();

// A purchase is voided when its "estado" reads "anulada" in any case, or
// when its "anulada" is the JSON boolean true (a text "1" is not).
bool anulada(const Json &row);
QString proveedorText(const Json &row); // the supplier's "nombre", "-" when none
QString sucursalText(const Json &row); // likewise
// The "total" as the backend sent it, "0.00" when absent.
QString totalText(const Json &row);
// The stored proof's name, empty when none.
QString comprobanteOf(const Json &row);
// A row's id when it reads as an integer above 0; none otherwise (nothing
// is opened for a row whose id cannot be read).
std::optional<qint64> usableId(const Json &row);

// How a void ended: the dialog closes (and the list reloads) on a success
// and on an unknown outcome; a refusal keeps it open.
devoluciones::AnularOutcome anularTold(const std::exception_ptr &error, const QString &success);

// A lenient write's answer made an ordinary one: its body on a 2xx, else
// the failure a refused or failed request raises (with its status and body),
// so that the one write judgement applies.
QCoro::Task<Json> strict(QCoro::Task<ApiResponse> write, QString method, QString path);

// ------------------------------------------------------------ detail --

// The parts of a purchase the detail shows, read from its record (bare or in
// "data"). Lines without a product (an ingredient purchase) read as well.
struct Detalle {
    std::optional<qint64> id;
    QString fecha; // "yyyy-MM-dd", the stored date's own day
    QString proveedor; // "-" when none
    QString sucursal; // "-" when none
    QString total; // two decimals, no grouping
    QString comprobante;
    bool anulada = false;
};
// Raises the reading failure of a record it cannot read.
Detalle detalleOf(const Json &reply);
// The record of a one-record reply: its "data" object, else the reply.
Json recordOf(const Json &reply);

// -------------------------------------------------------------- form --

// "Producto" or "Ingrediente".
QString tipoText(LineaCompra::Tipo tipo);

struct LineaForm {
    LineaCompra::Tipo tipo = LineaCompra::Tipo::Producto;
    std::optional<qint64> itemId;
    QString itemNombre;
    QString cantidad = QStringLiteral("1");
    QString precio = QStringLiteral("0.00");
};

// "Subtotal: " and quantity times price (0 for what does not read), in the
// shortest form with a decimal ("Subtotal: 7.5", "Subtotal: 0.0").
QString subtotalText(const LineaForm &linea);
// The sum of quantity times price over the lines, two decimals, no grouping.
QString totalDe(const QList<LineaForm> &lineas);
// Whether the activity names a restaurant ("Restaurante", any case and blanks).
bool esRestaurante(const QString &actividad);
// The company's "actividad_economica" in a "/empresa" reply: under
// "empresa", else "data", else the reply itself; trimmed, empty when none.
QString actividadDe(const Json &reply);
// The text a search result shows: "nombre", else "descripcion", else "Item".
QString itemLabel(const Json &record);

class CompraForm {
public:
    QString fecha; // yyyy-MM-dd
    QString total = QStringLiteral("0.00");
    std::optional<qint64> proveedorId;
    std::optional<qint64> sucursalId;
    QList<LineaForm> lineas { LineaForm {} };
    QString actividad;

    bool restaurante() const { return esRestaurante(actividad); }
    void agregarDetalle() { lineas.append(LineaForm {}); }
    // Removes the line (the last one too) and recomputes the total.
    void eliminarDetalle(int index);
    void setCantidad(int index, const QString &text);
    void setPrecio(int index, const QString &text);
    // A new kind clears the line's item: an id of the other kind is never
    // sent under this kind's key.
    void setTipo(int index, LineaCompra::Tipo tipo);
    void setItem(int index, qint64 id, const QString &nombre);
    void recalcularTotal() { total = totalDe(lineas); }

    // "Requerido" under a supplier or branch not chosen (the save stops with
    // "Complete los campos obligatorios" before any other check).
    FieldErrors validateHeader() const;
    // The date, the total and each line's item ("detalle.N.item"), quantity
    // and price.
    FieldErrors validate() const;
    // Whether every line has an item and there is one at least.
    bool hasValidLines() const;
    MultipartForm toForm(const std::optional<ComprobanteAdjunto> &comprobante) const;
};

// The field keys of a line's parts, as validate() names them.
QString lineKey(int index, const char *part);

// The sentence of a failed save: for a 422 the first message of its "errors"
// with its field's label ("Detalles: …"), else its "message"; fixed texts
// for 401, 403, a time-out and no connection; else the failure's own words,
// else `fallback`.
QString friendlyError(const std::exception_ptr &error, const QString &fallback);
QString labelForField(const QString &key);

} // namespace compras

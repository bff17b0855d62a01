// What the purchase screens decide without a window: how a purchase row is
// read (voided or not, its texts), the state filter's entries, how a void
// ended; the entry form's lines with their subtotal and the total rule, its
// checks and its request; the words of a failed save; the company's
// activity. The list filters' rules are the document lists' (common).
#pragma once

#include "core/api_request.h"
#include "data/field_errors.h"
#include "data/json.h"
#include "screens/common/document_list.h"
#include "screens/common/record_texts.h"
#include "screens/common/record_writes.h"
#include "services/compras_service.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace compras {

// ---------------------------------------------------------------- list --

// "Todos los Estados" ("all"), "Pendiente", "Completada", "Anulada".
const QList<document_list::Choice> &estados();

// A purchase is voided when its "estado" reads "anulada" in any case, or
// when its "anulada" is the JSON boolean true (a text "1" is not).
bool anulada(const Json &row);
QString proveedorText(const Json &row); // the supplier's "nombre", "-" when none
QString sucursalText(const Json &row); // likewise
// The "total" as the backend sent it, "0.00" when absent.
QString totalText(const Json &row);
// The stored proof's name, empty when none.
QString comprobanteOf(const Json &row);
// A row's id (screens/common/record_texts.h).
using record_texts::usableId;

// How a void ended: the dialog closes (and the list reloads) on a success
// and on an unknown outcome; a refusal keeps it open.
document_list::AnularOutcome anularTold(const std::exception_ptr &error, const QString &success);

// The lenient write made an ordinary one (screens/common/record_writes.h).
using record_writes::strict;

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
// The record of a one-record reply (screens/common/record_texts.h).
using record_texts::recordOf;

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

// The sentence of a failed save and its fields' labels (screens/common/record_writes.h).
using record_writes::friendlyError;
using record_writes::labelForField;

} // namespace compras

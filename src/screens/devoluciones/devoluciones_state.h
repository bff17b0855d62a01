// What the returns screens decide without a window: the list's filters and
// the administrator's branch, how a return row is read and which of its
// buttons a user gets, the words of an annul's outcome; the create and edit
// form's values, lines, quantity clamp, credited amounts, checks and body,
// with the check that no sold line is credited beyond what was sold.
#pragma once

#include "data/field_errors.h"
#include "data/json.h"
#include "data/write_outcome.h"
#include "screens/common/document_list.h"
#include "screens/common/record_texts.h"
#include "ui/frames/paged_list_state.h"

#include <QDate>
#include <QList>
#include <QString>

#include <exception>
#include <map>
#include <optional>
#include <vector>

namespace devoluciones {

// ---------------------------------------------------------------- list --

// The list's filters, their choices and a row's id and date are those of
// every document list (screens/common/document_list.h).
using document_list::argsOf;
using document_list::Choice;
using document_list::fechaText;
using document_list::idText;
using document_list::ListaArgs;
using document_list::ListaState;
using document_list::ordenes;
using document_list::sucursalOptions;

// "Todos los Estados" ("all"), "Registrada", "Anulada".
const QList<Choice> &estados();

// What a row shows.
QString sucursalText(const Json &row); // "-" when missing
QString clienteText(const Json &row);
QString motivoText(const Json &row);
QString estadoText(const Json &row);
int itemsOf(const Json &row); // entries of "detalle"; 0 when none
bool anulada(const Json &row); // "estado" lower-cased is "anulada"

// A row's button as a user with or without the right sees it.
struct RowButton {
    bool shown = false;
    bool enabled = false;
    QString tooltip;
    bool operator==(const RowButton &) const = default;
};
RowButton editarButton(const Json &row, bool mayEditar);
RowButton anularButton(const Json &row, bool mayAnular);

using document_list::AnularOutcome;
AnularOutcome anularOk(const Json &reply);
// A refusal keeps the dialog open; an unknown outcome (write_outcome) is
// told as such, and the dialog closes on a reloaded page.
AnularOutcome anularFailed(const std::exception_ptr &error);

// ---------------------------------------------------------------- form --

// Typed and stored decimals are read by data/json_cast.h's parseDecimalText
// and readDecimal: "," as ".", none when they do not read.
// "1.0", "2.5", "3.0" (screens/common/record_texts.h).
using record_texts::shortDecimal;
// Two decimals, the double's exact value rounded to the nearest hundredth.
QString twoDecimals(double value);

struct DetalleRow {
    std::optional<QString> productoId;
    std::optional<QString> productoNombre;
    std::optional<double> precioUnitario;
    std::optional<double> cantidadMaxima;
    // The sold line it was picked from ("venta id/position"), none for a
    // stored line or an empty one.
    std::optional<QString> origen;
    QString cantidad = QStringLiteral("1");
    QString monto = QStringLiteral("0.00");
    QString observacion;

    // The edit form's line built from named values: quantity and amount
    // written with two decimals, no maximum.
    static DetalleRow stored(std::optional<QString> productoId, std::optional<QString> productoNombre,
        double cantidad = 1, double montoSaldo = 0, std::optional<double> precioUnitario = std::nullopt,
        QString observacion = QString());
};

// What the quantity rule wrote back into a line's fields.
struct Rewrite {
    std::optional<QString> cantidad; // the quantity text, when it was replaced
    std::optional<QString> monto; // the amount text, when it was computed
    // "Máximo: …" when the sold quantity lowered what was typed, so that the
    // change is told rather than made silently.
    std::optional<QString> limite;
};

// "Factura: …" or "Venta #…"; the "fecha  •  Total: …" line; a sold line's
// product name ("Producto" when none) and its "Cantidad: …".
QString ventaTitulo(const Json &venta);
QString ventaSubtitulo(const Json &venta);
QString lineaVendidaNombre(const Json &linea);
QString lineaVendidaCantidad(const Json &linea);
// A customer of the picker matches the filter (trimmed, lower-cased) by
// "nombre", "rtn" or "telefono"; an empty filter keeps everyone.
bool clienteMatches(const Json &cliente, const QString &filter);
QString clienteNombre(const Json &cliente); // "Cliente" when missing

// The text of a save or load failure: a 422's "message", else the failure's
// own message, else `fallback`.
QString friendlyError(const std::exception_ptr &error, const QString &fallback);

class DevolucionForm {
public:
    bool edit = false;
    qint64 id = 0;
    Json sucursales = Json::array();
    std::optional<QString> sucursalId;
    Json clientes = Json::array();
    std::optional<QString> clienteId;
    std::optional<QString> clienteNombre;
    QString fecha;
    QString motivo;
    QString notas;
    std::vector<DetalleRow> lineas;
    // What the customer was sold of each product at the return's branch, by
    // product id, when the form knows it (the edit form learns it on opening).
    std::map<QString, double> vendido;

    // Today's date, "Producto dañado", one empty line.
    static DevolucionForm nuevo(const QDate &today);
    // The edit form of a stored return. DataError for a "detalle" that is
    // neither a list nor absent.
    static DevolucionForm fromStored(qint64 id, const Json &stored);

    // The branch list arrived: the create form takes its first entry when
    // none is chosen.
    void setSucursales(const Json &list);
    // Another branch or customer: what is known of the quantities sold no
    // longer applies.
    void elegirSucursal(const std::optional<QString> &id);
    void elegirCliente(const QString &id, const QString &nombre);
    // Learns the quantities sold from the customer's sales at the branch
    // (the sales' "detalles"). A product that the stored return already
    // credits beyond them keeps what it credits, so that a return left as
    // it came is never refused here.
    void setVentas(const Json &ventas);
    void agregarDetalle();
    void eliminarDetalle(int index);
    // Fills a line from a sold line of `venta` (position `index` in its
    // "detalles"): quantity "1", amount one unit's price.
    void elegirLineaVendida(int line, const Json &venta, int index);
    // The quantity rule: at least 1, at most the sold line's quantity, the
    // amount the quantity times the unit price. `text` is what the user typed.
    Rewrite cambiarCantidad(int line, const QString &text);
    double total() const;

    // The field checks, keyed "fecha", "motivo", "cantidad_<n>" and "monto_<n>".
    FieldErrors validate() const;
    // The lines that are sent ("detalles").
    Json detalles() const;
    // The one sentence refusing lines that credit more than was sold of a
    // sold line (or of a product, where the form knows the quantity sold);
    // none when every sum stays within it.
    std::optional<QString> excesoVendido() const;
    Json toBody(const Json &detalles) const;
};

// The outcome of pressing "Guardar" before anything is sent.
struct SavePlan {
    QString sucursalError; // "Seleccione una sucursal"
    QString clienteError; // "Seleccione un cliente"
    FieldErrors fields;
    QString toast; // a refusal told as a toast
    std::optional<Json> body; // set when the request may go
};
SavePlan planGuardar(const DevolucionForm &form);

// A 2xx reply that holds a non-null "error": its text, else none.
std::optional<QString> replyError(const Json &reply);
// A save of the form whose outcome is unknown (write_outcome).
inline const write_outcome::Words saveWords { QStringLiteral("la devolución pudo haberse guardado"),
    QStringLiteral("la lista de devoluciones") };
// The words of a failed save: an unknown outcome as such, else friendlyError.
QString saveFailure(const std::exception_ptr &error);

} // namespace devoluciones

// What the ingredient screens know without any widget: how a stock row (one
// ingredient's stock in one branch) and an ingredient record read, the
// checks and totals of the production, transfer and adjustment dialogs, the
// component rows of the forms with their checks, the simple ingredients
// offered as components, the message of a refused save, and the ledger's
// stock after each movement. The screens and dialogs are drawn over these;
// tests read them with tables.
#pragma once

#include "data/field_errors.h"
#include "data/json.h"
#include "data/write_outcome.h"

#include <QDate>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace ingredientes {

// --- a stock row of the list ------------------------------------------------

// The row's "ingrediente", an empty object when missing.
Json ingredienteOf(const Json &row);
// The ingredient's id as the list shows it and puts it in paths: "-" without one.
QString idText(const Json &row);
// The ingredient's id ("id" of "ingrediente", else "ingrediente_id"); 0 when unreadable.
qint64 ingredienteId(const Json &row);
// The row's "sucursal_id"; 0 when unreadable.
qint64 sucursalId(const Json &row);
QString nombreOf(const Json &row);
QString tipoOf(const Json &row);
QString unidadNombre(const Json &row); // "nombre" of the ingredient's "unidades"
// "simbolo" of a "unidades" object, else its "nombre", else empty.
QString unidadTexto(const Json &ingrediente);
QString sucursalNombre(const Json &row); // "-" when missing
// The stock through formatQty ("0" when missing).
QString existenciasText(const Json &row);
// A number of a row: a number, or its text parsed ("," is not read); 0 otherwise.
double numberOf(const Json &value);

// What the signed-in user may do from the list.
struct Rights {
    bool ver = false, editar = false, crear = false, transferir = false;
};
enum class Action { Producir, Ver, Movimientos, Editar, Duplicar, Transferir };
QString actionText(Action action);
// Whether a row shows the action ("Producir" only on a composed ingredient).
bool shows(Action action, const Rights &rights, const Json &row);
// An action on one ingredient needs its id: a row without one shows it greyed.
bool enabled(const Json &row);
// The location each navigating action goes to.
QString pathOf(Action action, const Json &row);

// The list's first branch filter: an administrator's own branch, else "all".
QString startBranch(bool admin, const std::optional<qint64> &ownBranch);

// "Ingredientes_2025-03-05.csv" or ".xlsx".
QString exportFileName(const QDate &today, bool excel);

// --- production -------------------------------------------------------------

// Trimmed, "," read as ".", parsed; 0 when unreadable.
double parseNum(const QString &text);
// Batch size × batches when both are above 0, else 0.
double totalProduccion(double cantidadLote, double lotes);
// The value with the unit after a blank, or alone when there is no unit.
QString withUnit(const QString &value, const QString &unit);

struct Produccion {
    QString nombre, unidad;
    qint64 ingredienteId = 0, sucursalId = 0;
    double existencias = 0, cantidadLote = 0;
};
Produccion produccionOf(const Json &row);
// The first refusal before sending, none when it may be sent.
std::optional<QString> produccionProblem(const Produccion &p, double lotes);
QString produccionDone(const Produccion &p, double lotes);

// --- transfer ---------------------------------------------------------------

struct Transferencia {
    QString nombre;
    qint64 ingredienteId = 0, origenId = 0;
    double disponible = 0;
};
Transferencia transferenciaOf(const Json &row);
// Trimmed, "," read as "."; none when unreadable.
std::optional<double> parseCantidad(const QString &text);
// The refusals before a transfer, in order; none when it may be sent. A row
// without an ingredient or branch id is refused like the production's.
std::optional<QString> transferProblem(
    const Transferencia &t, std::optional<qint64> destino, std::optional<double> cantidad);
// The toasts after a transfer, in order (the last one stays on screen).
QStringList transferDone(double disponible, double cantidad);

// How a failed stock write of the dialogs is told: refused, in the
// backend's words, else `fallback`; not known to have failed, with `words`.
QString stockWriteFailure(
    const std::exception_ptr &failure, const QString &fallback, const write_outcome::Words &words);
inline const write_outcome::Words produceWords { QStringLiteral("la producción pudo haberse registrado"),
    QStringLiteral("las existencias del ingrediente") };
inline const write_outcome::Words transferWords { QStringLiteral("la transferencia pudo haberse registrado"),
    QStringLiteral("las existencias del ingrediente") };
inline const write_outcome::Words adjustWords { QStringLiteral("el ajuste pudo haberse registrado"),
    QStringLiteral("los movimientos del ingrediente") };
inline const write_outcome::Words saveWords { QStringLiteral("el ingrediente pudo haberse guardado"),
    QStringLiteral("la lista de ingredientes") };

// --- the ingredient record and its forms -------------------------------------

// An id as the forms read one: an integer, a number's integer part, or a
// text parsed as an integer; none otherwise.
std::optional<qint64> idValue(const Json &value);
// A quantity of a record or a row: a number; a text with "," read as "."
// parsed; none otherwise (and for text that does not parse).
std::optional<double> quantityValue(const Json &value);
// A typed text read as a quantity (trimmed, "," read as "."); none when not a number.
std::optional<double> typedQuantity(const QString &text);

// One component row of a form: the chosen ingredient and the quantity, as
// loaded (a number) or typed (a text).
struct Componente {
    std::optional<qint64> ingredienteId;
    Json cantidad; // a number, the text typed, or null
};
// The rows of a record's "componentes": the id of a nested "ingrediente",
// else "ingrediente_id", "id" or "componente_id"; the quantity "cantidad",
// else "pivot"."cantidad" (0 when neither reads). Entries without an id are dropped.
QList<Componente> componentesOf(const Json &record);
// A row's quantity: its number, or its text read as a quantity; 0 otherwise.
double cantidadOf(const Componente &row);
// The first failing row of a composed ingredient's components; none when all pass.
std::optional<QString> componentesProblem(const QList<Componente> &rows);

// Whether a stock entry belongs to the branch: its "sucursal_id" as text,
// else its "sucursal"."id" as text.
bool stockDeSucursal(const Json &entry, const QString &branch);
// The number under `key` ("stock_minimo", "cantidad_lote") of the first
// entry of the branch that has one that reads.
std::optional<double> stockValue(const Json &entries, const QString &branch, const char *key);
// The edit form's reading of a branch setting: the first entry whose
// "sucursal"."id", else "sucursal_id", as text is the branch gives its
// number (a text with "," read as "."), none when it holds none.
std::optional<double> stockValueEdit(const Json &entries, const QString &branch, const char *key);
// The edit form's stock lines under a branch filter (empty: every entry):
// those whose "sucursal"."id" as text is the filter.
QList<Json> stocksFiltrados(const Json &entries, const QString &filter);
// The first stock entry's branch ("sucursal_id", else "sucursal"."id") as text.
std::optional<QString> primeraSucursal(const Json &entries);

// The simple ingredients a component row offers, from a list reply's
// "data", each with its stock in `branch` as "existencias" when known.
Json opcionesSimples(const Json &reply, const QString &branch);
// "Harina | 12.5 kg", "Harina | kg" or "Harina".
QString optionLabel(const Json &option);
// The id, the name and the unit, for the picker's search.
QString optionSearch(const Json &option);

// The checks of the create form, in order.
struct CrearValores {
    QString nombre, existencias, stockMinimo, cantidadLote;
    QString tipo = QStringLiteral("Simple");
    std::optional<QString> unidad, sucursalStock, sucursalLote;
    QList<Componente> componentes;
};
// The fields' own messages by key ("nombre", "existencias", "stock_minimo", "cantidad_lote").
FieldErrors fieldProblems(const CrearValores &v);
// The toast that stops a save whose fields passed; none when it may be sent.
std::optional<QString> crearProblem(const CrearValores &v);

// The number text a field shows ("5.0"), empty for none.
QString fieldText(const std::optional<double> &value);

// The message of a refused save of the edit form: the body's "message",
// "mensaje" or "error", else the first usable entry of "errors", else a
// text body, else the failure's own words, else `fallback`.
QString extractBackendMessage(const std::exception_ptr &failure, const QString &fallback);

// One per-branch setting of the edit form: the problem of its typed text,
// or the number to send (an empty field is 0).
struct PerBranch {
    std::optional<QString> problem;
    double value = 0;
};
PerBranch perBranchValue(const QString &typed, const QString &unparsable, const QString &negative);

// --- adjustment ---------------------------------------------------------------

// The stock of a branch entry as the adjustment shows it: "-" without a
// branch, "0" when no entry is of that branch; whole numbers without
// decimals, others with two.
QString stockActualTexto(const Json &entries, const std::optional<QString> &branch);
// The quantity of an adjustment: the trimmed text as a decimal with a
// point, above 0; none otherwise.
std::optional<double> cantidadAjuste(const QString &text);

// --- the movements ledger ---------------------------------------------------

// A number or its text (a point only); whole numbers without decimals,
// others with two, no thousands separators: 12, 12.50, -3.
QString ledgerQty(const Json &value);
// "-" for blank; the text as it is when it is no ISO date-time; else in
// Honduras time "dd/MM/yyyy hh:mm AM".
QString ledgerDate(const Json &value);
// The rows (newest first) with "stock_resultante": each branch's stock
// walked back from its current stock.
QList<Json> preparedMovimientos(const Json &branchStocks, const Json &rows);

} // namespace ingredientes

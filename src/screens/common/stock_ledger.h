// The rules shared by the stock ledgers of products and ingredients: how a
// quantity and a moment are written, the stock each movement left in its
// branch (walked back from the branch's current stock, newest row first),
// and what the manual adjustment dialogs show and accept.
#pragma once

#include "data/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace stock_ledger {

// One reply of a ledger: the record (its branch stock inside it), "resumen"
// and the movement rows "data".
struct Reply {
    std::optional<Json> record;
    Json resumen = Json::object();
    Json rows = Json::array();
    Json stocks = Json::array();
};
// Reads `recordKey` (a map or none) with its branch stock under `stocksKey`
// (a list or none), "resumen" (a map or none) and "data" (a list or none, of
// maps only where `rowsAreMaps`); any of another kind throws PlainError
// "Respuesta invalida del servidor".
Reply read(const Json &reply, const char *recordKey, const char *stocksKey, bool rowsAreMaps);

// Whole numbers without decimals, others with exactly two, no grouping: 12, 12.50, -3.
QString plainQty(double value);
// A number or its text (a point only), 0 when missing or unreadable, written as plainQty.
QString qty(const Json &value);
// "-" for blank; the text as it is when it is no date-time; else in
// Honduras time "dd/MM/yyyy hh:mm AM".
QString fecha(const Json &value);

// The branch key of a stock entry: its branch's trimmed "nombre", else the
// text of "sucursal_id", else "sin-sucursal".
QString stockKey(const Json &entry);
// The branch key of a movement row: its trimmed "sucursal" text, else the
// text of "sucursal_id", else "sin-sucursal".
QString rowKey(const Json &row);
// Copies of the rows (in the reply's order, newest first) with
// "stock_resultante": the stock its branch held right after the movement,
// from each branch's current stock minus the later movements' net.
QList<Json> walk(const Json &branchStocks, const Json &rows);

// The header's last fact: "Movimientos: " and the reply's "total_movimientos", 0 without one.
QString movimientosFact(const Json &resumen);

// The stock of the chosen branch in the stock entries: "-" without a
// choice, "0" when no entry is of that branch.
QString stockActualTexto(const Json &entries, const std::optional<QString> &branch);
// The quantity of an adjustment: the trimmed text as a decimal with a
// point, above 0; none otherwise.
std::optional<double> cantidadAjuste(const QString &text);

} // namespace stock_ledger

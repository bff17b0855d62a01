/*
 * Reads stock rows and turns them into the texts, ids, paths, refusals and messages used by the
 * list and its dialogs. Readers of the nested ingredient go through ingredienteOf, so a missing
 * object ends in a fallback value. Production and transfer take the same path: a struct is read
 * from the row, checked together with the typed amount, and then used for the closing message. Ids
 * that cannot be read become 0, which both checks refuse. Nothing here keeps state between calls,
 * and the adjustment and ledger functions hand their work to stock_ledger.
 */
#include "screens/ingredientes/ingredientes_state.h"

#include "data/number_text.h"
#include "screens/common/stock_ledger.h"

#include "data/app_error.h"
#include "data/date_format.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "services/ingredientes_service.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace ingredientes {

namespace {

    // Tests for null only, so an empty text counts as present: a branch named "" shows blank, not
    // "-".
    bool present(const Json &value)
    {
        return !value.is_null();
    }
} // namespace

// --- a stock row ------------------------------------------------------------------

Json ingredienteOf(const Json &row)
{
    // A text, number or array under the key is treated like a missing object, so callers can look
    // up keys without checking.
    const Json &value = valueAt(row, "ingrediente");
    return value.is_object() ? value : Json::object();
}

QString idText(const Json &row)
{
    // The copy needs a name because id may refer into it; a temporary would be gone after the
    // statement.
    const Json ingrediente = ingredienteOf(row);
    const Json &id = valueAt(ingrediente, "id");
    return present(id) ? readString(id) : QStringLiteral("-");
}

qint64 ingredienteId(const Json &row)
{
    const Json ingrediente = ingredienteOf(row);
    // The row's own "ingrediente_id" is used only when the nested id is null. idText has no such
    // fallback, so a row with just "ingrediente_id" 7 shows "-" yet can be produced or transferred
    // as 7.
    const Json &id = present(valueAt(ingrediente, "id")) ? valueAt(ingrediente, "id") : valueAt(row, "ingrediente_id");
    return parseIntText(readString(id)).value_or(0);
}

qint64 sucursalId(const Json &row)
{
    return parseIntText(readString(valueAt(row, "sucursal_id"))).value_or(0);
}

QString nombreOf(const Json &row)
{
    return readString(valueAt(ingredienteOf(row), "nombre"));
}

QString tipoOf(const Json &row)
{
    return readString(valueAt(ingredienteOf(row), "tipo"));
}

QString unidadNombre(const Json &row)
{
    return readString(valueAt(valueAt(ingredienteOf(row), "unidades"), "nombre"));
}

// Takes the ingredient itself, unlike unidadNombre, which takes the whole row.
QString unidadTexto(const Json &ingrediente)
{
    const Json &unidades = valueAt(ingrediente, "unidades");
    const QString simbolo = readString(valueAt(unidades, "simbolo"));
    return simbolo.isEmpty() ? readString(valueAt(unidades, "nombre")) : simbolo;
}

QString sucursalNombre(const Json &row)
{
    const Json &nombre = valueAt(valueAt(row, "sucursal"), "nombre");
    return present(nombre) ? readString(nombre) : QStringLiteral("-");
}

QString existenciasText(const Json &row)
{
    return Formatters::formatQty(valueAt(row, "existencias"));
}

double numberOf(const Json &value)
{
    // A missing number and a real 0 look the same afterwards, so a row without stock data has
    // nothing to transfer.
    return readDouble(value).value_or(0);
}

QString actionText(Action action)
{
    // There is no default label: an Action added later and not listed would be named "Transferir"
    // here, and judged by the transfer right in shows.
    switch (action) {
    case Action::Producir:
        return QStringLiteral("Producir");
    case Action::Ver:
        return QStringLiteral("Ver");
    case Action::Movimientos:
        return QStringLiteral("Movimientos");
    case Action::Editar:
        return QStringLiteral("Editar");
    case Action::Duplicar:
        return QStringLiteral("Duplicar");
    case Action::Transferir:
        break;
    }
    return QStringLiteral("Transferir");
}

// Only Producir looks at the row; the others depend on the rights alone.
bool shows(Action action, const Rights &rights, const Json &row)
{
    switch (action) {
    case Action::Producir:
        return rights.editar && tipoOf(row) == QLatin1String("Compuesto");
    case Action::Ver:
    case Action::Movimientos:
        return rights.ver;
    case Action::Editar:
        return rights.editar;
    case Action::Duplicar:
        return rights.crear;
    case Action::Transferir:
        break;
    }
    return rights.transferir;
}

bool enabled(const Json &row)
{
    // Relies on the "-" that idText returns for a null id, so the two must change together.
    return idText(row) != QLatin1String("-");
}

QString pathOf(Action action, const Json &row)
{
    // A row without an id would put "-" into the path, so callers test enabled first.
    const QString id = idText(row);
    switch (action) {
    case Action::Ver:
        return QStringLiteral("/ingredientes/ver/") + id;
    case Action::Movimientos:
        return QStringLiteral("/ingredientes/") + id + QStringLiteral("/movimientos");
    case Action::Editar:
        return QStringLiteral("/ingredientes/editar/") + id;
    case Action::Duplicar:
        return QStringLiteral("/ingredientes/nuevo?duplicar=") + id;
    case Action::Producir:
    case Action::Transferir:
        break;
    }
    return QString();
}

QString startBranch(bool admin, const std::optional<qint64> &ownBranch)
{
    return admin && ownBranch ? QString::number(*ownBranch) : QStringLiteral("all");
}

QString exportFileName(const QDate &today, bool excel)
{
    // Year first with padded digits makes the names sort by date.
    return QStringLiteral("Ingredientes_") + today.toString(QStringLiteral("yyyy-MM-dd"))
        + (excel ? QStringLiteral(".xlsx") : QStringLiteral(".csv"));
}

// --- production ---------------------------------------------------------------------

double parseNum(const QString &text)
{
    // Unreadable text and a typed 0 both give 0, which produccionProblem refuses either way.
    // parseCantidad keeps the two apart.
    return typedQuantity(text).value_or(0);
}

double totalProduccion(double cantidadLote, double lotes)
{
    // 2.5 per batch and 4 batches give 10; a negative, zero or NaN factor gives 0, since its
    // comparison is false.
    return cantidadLote > 0 && lotes > 0 ? cantidadLote * lotes : 0;
}

QString withUnit(const QString &value, const QString &unit)
{
    return unit.isEmpty() ? value : value + QLatin1Char(' ') + unit;
}

Produccion produccionOf(const Json &row)
{
    Produccion p;
    const Json ingrediente = ingredienteOf(row);
    p.nombre = readString(valueAt(ingrediente, "nombre"));
    p.unidad = unidadTexto(ingrediente);
    p.ingredienteId = ingredienteId(row);
    p.sucursalId = sucursalId(row);
    p.existencias = numberOf(valueAt(row, "existencias"));
    // The batch size comes from the stock row, not the ingredient, because it is set per branch.
    p.cantidadLote = numberOf(valueAt(row, "cantidad_lote"));
    return p;
}

std::optional<QString> produccionProblem(const Produccion &p, double lotes)
{
    // Defects of the row come before the typed batches, so the user is not asked to correct input
    // that could not help.
    if (p.ingredienteId < 1 || p.sucursalId < 1)
        return QStringLiteral("Fila inválida (ingrediente/sucursal).");
    // Written as a negated comparison so that NaN is refused as well.
    if (!(p.cantidadLote > 0))
        return QStringLiteral("Este ingrediente no tiene cantidad por lote configurada para esta sucursal.");
    if (!(lotes > 0))
        return QStringLiteral("Lotes inválidos (>0).");
    return std::nullopt;
}

QString produccionDone(const Produccion &p, double lotes)
{
    // Multiplies without the guard of totalProduccion, so it expects values that produccionProblem
    // has passed.
    return QStringLiteral("Producción registrada (+")
        + withUnit(Formatters::formatQty(p.cantidadLote * lotes), p.unidad) + QLatin1Char(')');
}

// --- transfer -------------------------------------------------------------------------

Transferencia transferenciaOf(const Json &row)
{
    Transferencia t;
    t.nombre = nombreOf(row);
    t.ingredienteId = ingredienteId(row);
    t.origenId = sucursalId(row);
    t.disponible = numberOf(valueAt(row, "existencias"));
    return t;
}

std::optional<double> parseCantidad(const QString &text)
{
    return typedQuantity(text);
}

std::optional<QString> transferProblem(
    const Transferencia &t, std::optional<qint64> destino, std::optional<double> cantidad)
{
    // A row without a readable ingredient or branch would book a move of
    // ingredient 0 or from branch 0: it is never sent.
    if (t.ingredienteId < 1 || t.origenId < 1)
        return QStringLiteral("Fila inválida (ingrediente/sucursal).");
    if (!destino || !cantidad || !(*cantidad > 0))
        return QStringLiteral("Selecciona sucursal y cantidad válida (>0)");
    // The whole stock may be moved: with 8 available, 8 passes and 8.5 is refused. At zero or
    // negative stock every amount is refused, as it is above 0 by now.
    if (*cantidad > t.disponible)
        return QStringLiteral("Cantidad supera el stock disponible (") + Formatters::formatQty(t.disponible)
            + QStringLiteral(").");
    return std::nullopt;
}

QStringList transferDone(double disponible, double cantidad)
{
    // Computed from the stock passed in, not from a fresh reading of the backend.
    const double rest = disponible - cantidad;
    QStringList toasts { QStringLiteral("Transferencia realizada"),
        QStringLiteral("Stock restante en origen: ") + Formatters::formatQty(rest) };
    // Strictly below 5: moving 8 of 12 leaves 4 and adds the warning, while 8 of 13 leaves 5 and
    // does not.
    if (rest < 5)
        toasts << QStringLiteral("Stock bajo (restante: ") + Formatters::formatQty(rest) + QLatin1Char(')');
    return toasts;
}

QString stockWriteFailure(const std::exception_ptr &failure, const QString &fallback, const write_outcome::Words &words)
{
    // Checked first, because a write that may have been booked must not be told as refused; the
    // user could then book it twice.
    if (write_outcome::isUnknown(failure))
        return write_outcome::unknownText(words);
    return write_outcome::refusedText(failure, fallback);
}

// --- adjustment ---------------------------------------------------------------------------

QString stockActualTexto(const Json &entries, const std::optional<QString> &branch)
{
    // This and the functions below pass straight to stock_ledger, so a change of rule belongs
    // there.
    return stock_ledger::stockActualTexto(entries, branch);
}

std::optional<double> cantidadAjuste(const QString &text)
{
    return stock_ledger::cantidadAjuste(text);
}

// --- the ledger -------------------------------------------------------------------------------

QString ledgerQty(const Json &value)
{
    return stock_ledger::qty(value);
}

QString ledgerDate(const Json &value)
{
    return stock_ledger::fecha(value);
}

QList<Json> preparedMovimientos(const Json &branchStocks, const Json &rows)
{
    // The rows must arrive newest first, since the walk back starts from the current stock.
    return stock_ledger::walk(branchStocks, rows);
}

} // namespace ingredientes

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

    bool present(const Json &value)
    {
        return !value.is_null();
    }

    // Whole numbers without decimals, others with exactly two, no grouping.
    // A quantity of a record: a number; a text read with "," as "." (none when it does not parse).
    std::optional<double> readQuantity(const Json &value)
    {
        if (value.is_number())
            return value.get<double>();
        if (value.is_string())
            return typedQuantity(readString(value));
        return std::nullopt;
    }

} // namespace

// --- a stock row ------------------------------------------------------------------

Json ingredienteOf(const Json &row)
{
    const Json &value = valueAt(row, "ingrediente");
    return value.is_object() ? value : Json::object();
}

QString idText(const Json &row)
{
    const Json ingrediente = ingredienteOf(row);
    const Json &id = valueAt(ingrediente, "id");
    return present(id) ? readString(id) : QStringLiteral("-");
}

qint64 ingredienteId(const Json &row)
{
    const Json ingrediente = ingredienteOf(row);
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
    return readDouble(value).value_or(0);
}

QString actionText(Action action)
{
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
    return idText(row) != QLatin1String("-");
}

QString pathOf(Action action, const Json &row)
{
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
    return QStringLiteral("Ingredientes_") + today.toString(QStringLiteral("yyyy-MM-dd"))
        + (excel ? QStringLiteral(".xlsx") : QStringLiteral(".csv"));
}

// --- production ---------------------------------------------------------------------

double parseNum(const QString &text)
{
    return typedQuantity(text).value_or(0);
}

double totalProduccion(double cantidadLote, double lotes)
{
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
    p.cantidadLote = numberOf(valueAt(row, "cantidad_lote"));
    return p;
}

std::optional<QString> produccionProblem(const Produccion &p, double lotes)
{
    if (p.ingredienteId < 1 || p.sucursalId < 1)
        return QStringLiteral("Fila inválida (ingrediente/sucursal).");
    if (!(p.cantidadLote > 0))
        return QStringLiteral("Este ingrediente no tiene cantidad por lote configurada para esta sucursal.");
    if (!(lotes > 0))
        return QStringLiteral("Lotes inválidos (>0).");
    return std::nullopt;
}

QString produccionDone(const Produccion &p, double lotes)
{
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
    if (*cantidad > t.disponible)
        return QStringLiteral("Cantidad supera el stock disponible (") + Formatters::formatQty(t.disponible)
            + QStringLiteral(").");
    return std::nullopt;
}

QStringList transferDone(double disponible, double cantidad)
{
    const double rest = disponible - cantidad;
    QStringList toasts { QStringLiteral("Transferencia realizada"),
        QStringLiteral("Stock restante en origen: ") + Formatters::formatQty(rest) };
    if (rest < 5)
        toasts << QStringLiteral("Stock bajo (restante: ") + Formatters::formatQty(rest) + QLatin1Char(')');
    return toasts;
}

QString stockWriteFailure(const std::exception_ptr &failure, const QString &fallback, const write_outcome::Words &words)
{
    if (write_outcome::isUnknown(failure))
        return write_outcome::unknownText(words);
    return write_outcome::refusedText(failure, fallback);
}

// --- the record and its forms ------------------------------------------------------------

std::optional<qint64> idValue(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && std::fabs(d) < 9e15)
            return qint64(std::trunc(d));
        return std::nullopt;
    }
    if (value.is_string())
        return parseIntText(readString(value));
    return std::nullopt;
}

std::optional<double> quantityValue(const Json &value)
{
    return readQuantity(value);
}

std::optional<double> typedQuantity(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return parseDoubleText(t);
}

QList<Componente> componentesOf(const Json &record)
{
    QList<Componente> rows;
    const Json &list = valueAt(record, "componentes");
    if (!list.is_array())
        return rows;
    for (const Json &entry : list) {
        if (!entry.is_object())
            continue;
        const Json &nested = valueAt(entry, "ingrediente");
        const std::optional<qint64> id = nested.is_object()
            ? idValue(valueAt(nested, "id"))
            : idValue(firstPresent(entry, { "ingrediente_id", "id", "componente_id" }));
        if (!id)
            continue;
        const Json &cantidad = valueAt(entry, "cantidad");
        double qty = 0;
        if (cantidad.is_number() || cantidad.is_string())
            qty = readQuantity(cantidad).value_or(0);
        else if (valueAt(entry, "pivot").is_object())
            qty = readQuantity(valueAt(valueAt(entry, "pivot"), "cantidad")).value_or(0);
        rows.append({ id, Json(qty) });
    }
    return rows;
}

double cantidadOf(const Componente &row)
{
    if (row.cantidad.is_number())
        return row.cantidad.get<double>();
    if (row.cantidad.is_string())
        return typedQuantity(readString(row.cantidad)).value_or(0);
    return 0;
}

std::optional<QString> componentesProblem(const QList<Componente> &rows)
{
    QSet<qint64> seen;
    for (int i = 0; i < rows.size(); ++i) {
        const QString n = QString::number(i + 1);
        if (!rows[i].ingredienteId)
            return QStringLiteral("Componente sin ingrediente en fila ") + n;
        if (!(cantidadOf(rows[i]) > 0))
            return QStringLiteral("Cantidad inválida (>0) en fila ") + n;
        if (seen.contains(*rows[i].ingredienteId))
            return QStringLiteral("Ingrediente duplicado en componentes");
        seen.insert(*rows[i].ingredienteId);
    }
    return std::nullopt;
}

bool stockDeSucursal(const Json &entry, const QString &branch)
{
    const Json &own = valueAt(entry, "sucursal_id");
    if (present(own))
        return readString(own) == branch;
    const Json &id = valueAt(valueAt(entry, "sucursal"), "id");
    return present(id) && readString(id) == branch;
}

std::optional<double> stockValue(const Json &entries, const QString &branch, const char *key)
{
    if (branch.isEmpty() || !entries.is_array())
        return std::nullopt;
    for (const Json &entry : entries) {
        if (!entry.is_object() || !stockDeSucursal(entry, branch))
            continue;
        const Json &value = valueAt(entry, key);
        if (value.is_number() || value.is_string())
            return readQuantity(value);
    }
    return std::nullopt;
}

std::optional<double> stockValueEdit(const Json &entries, const QString &branch, const char *key)
{
    if (branch.isEmpty() || !entries.is_array())
        return std::nullopt;
    for (const Json &entry : entries) {
        if (!entry.is_object())
            continue;
        const Json &nested = valueAt(valueAt(entry, "sucursal"), "id");
        const QString id = readString(present(nested) ? nested : valueAt(entry, "sucursal_id"));
        if (id == branch)
            return readQuantity(valueAt(entry, key));
    }
    return std::nullopt;
}

QList<Json> stocksFiltrados(const Json &entries, const QString &filter)
{
    QList<Json> out;
    if (!entries.is_array())
        return out;
    for (const Json &entry : entries) {
        if (!filter.isEmpty()) {
            const Json &sucursal = valueAt(entry, "sucursal");
            if (!sucursal.is_object() || readString(valueAt(sucursal, "id")) != filter)
                continue;
        }
        out.append(entry);
    }
    return out;
}

std::optional<QString> primeraSucursal(const Json &entries)
{
    if (!entries.is_array() || entries.empty())
        return std::nullopt;
    const Json &first = entries.front();
    const Json &own = valueAt(first, "sucursal_id");
    if (present(own))
        return readString(own);
    const Json &id = valueAt(valueAt(first, "sucursal"), "id");
    if (present(id))
        return readString(id);
    return std::nullopt;
}

Json opcionesSimples(const Json &reply, const QString &branch)
{
    Json options = Json::array();
    const Json &data = valueAt(reply, "data");
    if (!data.is_array())
        return options;
    for (const Json &item : data) {
        if (!item.is_object())
            continue;
        Json option;
        if (valueAt(item, "ingrediente").is_object())
            option = valueAt(item, "ingrediente");
        else if (isPresent(item, "id") && isPresent(item, "nombre"))
            option = item;
        else
            continue;
        Json stock = firstPresent(item, { "existencias", "stock", "cantidad" });
        if (stock.is_null() && valueAt(item, "pivot").is_object())
            stock = valueAt(valueAt(item, "pivot"), "existencias");
        if (!stock.is_null())
            option["existencias"] = stock;
        if (valueAt(option, "existencias").is_null() && valueAt(option, "sucursales").is_array()) {
            for (const Json &entry : valueAt(option, "sucursales")) {
                if (!entry.is_object() || readString(valueAt(valueAt(entry, "sucursal"), "id")) != branch)
                    continue;
                option["existencias"] = firstPresent(entry, { "existencias", "cantidad", "stock" });
                break;
            }
        }
        options.push_back(std::move(option));
    }
    return options;
}

QString optionLabel(const Json &option)
{
    const QString nombre = readString(valueAt(option, "nombre"));
    const QString unidad = unidadTexto(option);
    const Json &stock = valueAt(option, "existencias");
    if (stock.is_null())
        return unidad.isEmpty() ? nombre : nombre + QStringLiteral(" | ") + unidad;
    return nombre + QStringLiteral(" | ") + withUnit(Formatters::formatQty(stock), unidad);
}

QString optionSearch(const Json &option)
{
    return readString(valueAt(option, "id")) + QLatin1Char(' ') + readString(valueAt(option, "nombre"))
        + QLatin1Char(' ') + unidadTexto(option);
}

FieldErrors fieldProblems(const CrearValores &v)
{
    FieldErrors problems;
    if (v.nombre.trimmed().isEmpty())
        problems.append({ QStringLiteral("nombre"), QStringLiteral("Ingrese nombre") });
    const bool simple = v.tipo != QLatin1String("Compuesto");
    if (simple) {
        if (v.existencias.trimmed().isEmpty())
            problems.append({ QStringLiteral("existencias"), QStringLiteral("Ingrese cantidad") });
        else if (const auto qty = typedQuantity(v.existencias); !qty || *qty < 0)
            problems.append({ QStringLiteral("existencias"), QStringLiteral("Cantidad inválida (>=0)") });
    }
    if (!v.stockMinimo.trimmed().isEmpty()) {
        if (const auto min = typedQuantity(v.stockMinimo); !min || *min < 0)
            problems.append({ QStringLiteral("stock_minimo"), QStringLiteral("Umbral inválido (>=0)") });
    }
    if (!simple && !v.cantidadLote.trimmed().isEmpty()) {
        if (const auto lote = typedQuantity(v.cantidadLote); !lote || *lote < 0)
            problems.append({ QStringLiteral("cantidad_lote"), QStringLiteral("Cantidad inválida") });
    }
    return problems;
}

std::optional<QString> crearProblem(const CrearValores &v)
{
    const auto none = [](const std::optional<QString> &s) { return !s || s->isEmpty(); };
    if (none(v.unidad))
        return QStringLiteral("Seleccione unidad");
    if (v.tipo != QLatin1String("Compuesto")) {
        if (none(v.sucursalStock))
            return QStringLiteral("Seleccione sucursal");
        return std::nullopt;
    }
    if (auto problem = componentesProblem(v.componentes))
        return problem;
    if (!v.cantidadLote.trimmed().isEmpty() && none(v.sucursalLote))
        return QStringLiteral("Seleccione sucursal para cantidad por lote");
    return std::nullopt;
}

QString fieldText(const std::optional<double> &value)
{
    return value ? decimalNumberText(*value) : QString();
}

QString extractBackendMessage(const std::exception_ptr &failure, const QString &fallback)
{
    if (!failure)
        return fallback;
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError &error) {
        if (error.response()) {
            const Json &body = error.response()->body;
            if (body.is_object()) {
                const Json &first = firstPresent(body, { "message", "mensaje", "error" });
                if (!first.is_null()) {
                    const QString text = readString(first);
                    if (!text.trimmed().isEmpty())
                        return text;
                }
                const Json &errors = valueAt(body, "errors");
                if (errors.is_object()) {
                    for (const auto &entry : errors.items()) {
                        const Json &value = entry.value();
                        QString text;
                        if (value.is_array()) {
                            if (!value.empty())
                                text = readString(value.front());
                        } else if (!value.is_null()) {
                            text = readString(value);
                        }
                        if (!text.trimmed().isEmpty())
                            return text;
                    }
                }
            } else if (body.is_string()) {
                const QString text = readString(body);
                if (!text.trimmed().isEmpty())
                    return text;
            }
        }
        return error.message().trimmed().isEmpty() ? fallback : error.message();
    } catch (const AppError &error) {
        return error.message().trimmed().isEmpty() ? fallback : error.message();
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        return text.trimmed().isEmpty() ? fallback : text;
    } catch (...) {
    }
    return fallback;
}

PerBranch perBranchValue(const QString &typed, const QString &unparsable, const QString &negative)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    const std::optional<double> value = typedQuantity(text);
    if (!value)
        return { unparsable, 0 };
    if (*value < 0)
        return { negative, 0 };
    return { std::nullopt, *value };
}

// --- adjustment ---------------------------------------------------------------------------

QString stockActualTexto(const Json &entries, const std::optional<QString> &branch)
{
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
    return stock_ledger::walk(branchStocks, rows);
}

} // namespace ingredientes

// An ingredient's record and its create and edit forms: its ids, quantities,
// components and per-branch stock settings, and the checks before a save.
#include "screens/ingredientes/ingredientes_state.h"

#include "data/app_error.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "data/number_text.h"
#include "services/ingredientes_service.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace ingredientes {

namespace {

    bool given(const Json &value)
    {
        return !value.is_null();
    }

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

// --- the record and its forms ------------------------------------------------------------

std::optional<qint64> idValue(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number()) {
        const double d = value.get<double>();
        // Converting NaN, an infinity or a double beyond the range of qint64 is undefined, so
        // those give none. The bound also lies below 2^53, where doubles still hold whole numbers
        // exactly. 7.9 becomes 7 and -7.9 becomes -7.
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
    // A comma is read as the decimal mark, not as a thousands separator: "1,5" means 1.5, and
    // "1,234" is parsed as "1.234".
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
        // Once a nested "ingrediente" object is there, only its id counts: if that cannot be read,
        // the entry is dropped even when "ingrediente_id" stands beside it.
        const std::optional<qint64> id = nested.is_object()
            ? idValue(valueAt(nested, "id"))
            : idValue(firstPresent(entry, { "ingrediente_id", "id", "componente_id" }));
        if (!id)
            continue;
        const Json &cantidad = valueAt(entry, "cantidad");
        // The pivot is consulted only when the entry's own quantity is neither number nor text. A
        // text that does not parse gives 0 without trying the pivot, and componentesProblem later
        // refuses that 0.
        double qty = 0;
        if (cantidad.is_number() || cantidad.is_string())
            qty = readQuantity(cantidad).value_or(0);
        else if (valueAt(entry, "pivot").is_object())
            qty = readQuantity(valueAt(valueAt(entry, "pivot"), "cantidad")).value_or(0);
        rows.append({ id, Json(qty) });
    }
    return rows;
}

// A row holds its quantity as Json, which may be a number or typed text. Whatever cannot be read
// counts as 0, so callers see no difference between a bad text and a real zero.
double cantidadOf(const Componente &row)
{
    if (row.cantidad.is_number())
        return row.cantidad.get<double>();
    if (row.cantidad.is_string())
        return typedQuantity(readString(row.cantidad)).value_or(0);
    return 0;
}

// Stops at the first problem in row order, counting rows from 1 in the message. An empty list has
// no problem here, so a composed ingredient without components passes.
std::optional<QString> componentesProblem(const QList<Componente> &rows)
{
    QSet<qint64> seen;
    for (int i = 0; i < rows.size(); ++i) {
        const QString n = QString::number(i + 1);
        if (!rows[i].ingredienteId)
            return QStringLiteral("Componente sin ingrediente en fila ") + n;
        // Written as a negated comparison so that NaN, for which every comparison is false, is
        // refused along with zero and negatives.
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
    // A "sucursal_id" that is not null settles the match alone; the nested branch is read only in
    // its absence. Both are compared as text with the branch.
    if (given(own))
        return readString(own) == branch;
    const Json &id = valueAt(valueAt(entry, "sucursal"), "id");
    return given(id) && readString(id) == branch;
}

std::optional<double> stockValue(const Json &entries, const QString &branch, const char *key)
{
    if (branch.isEmpty() || !entries.is_array())
        return std::nullopt;
    for (const Json &entry : entries) {
        if (!entry.is_object() || !stockDeSucursal(entry, branch))
            continue;
        const Json &value = valueAt(entry, key);
        // A matching entry whose value is neither number nor text is passed over, and a later
        // entry of the same branch may still answer. A text that does not parse ends the search
        // with none.
        if (value.is_number() || value.is_string())
            return readQuantity(value);
    }
    return std::nullopt;
}

// Differs from stockValue in two ways: the nested branch id is preferred over "sucursal_id", and
// the first entry of the branch decides, even when its value is missing or unreadable.
std::optional<double> stockValueEdit(const Json &entries, const QString &branch, const char *key)
{
    if (branch.isEmpty() || !entries.is_array())
        return std::nullopt;
    for (const Json &entry : entries) {
        if (!entry.is_object())
            continue;
        const Json &nested = valueAt(valueAt(entry, "sucursal"), "id");
        const QString id = readString(given(nested) ? nested : valueAt(entry, "sucursal_id"));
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
        // An empty filter keeps every element as it is. With a filter, only the nested branch id
        // is compared, so an entry that carries just "sucursal_id" is left out.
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
    // Only the first entry is looked at: when it names no branch the result is none, whatever the
    // later entries hold.
    const Json &first = entries.front();
    const Json &own = valueAt(first, "sucursal_id");
    if (given(own))
        return readString(own);
    const Json &id = valueAt(valueAt(first, "sucursal"), "id");
    if (given(id))
        return readString(id);
    return std::nullopt;
}

// Accepts two row shapes: one wrapping the ingredient in "ingrediente", and one that is the
// ingredient itself, with id and name. Rows of neither shape are skipped. Each option is a copy,
// so adding the stock leaves the reply unchanged.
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
        // A stock found on the row replaces the option's own: a row with "stock" 5 around an
        // ingredient with "existencias" 2 gives 5. When the row has none, the guard keeps the 2
        // from being overwritten with null.
        if (!stock.is_null())
            option["existencias"] = stock;
        // Last resort, when neither the row nor the ingredient gave a stock. The first entry of
        // the branch decides, and the loop ends right after the write because it walks a list
        // inside the option being changed.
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
    // Only null counts as an unknown stock, so a stock of 0 still appears in the label. Without a
    // stock, the unit alone follows the name.
    if (stock.is_null())
        return unidad.isEmpty() ? nombre : nombre + QStringLiteral(" | ") + unidad;
    return nombre + QStringLiteral(" | ") + withUnit(Formatters::formatQty(stock), unidad);
}

QString optionSearch(const Json &option)
{
    return readString(valueAt(option, "id")) + QLatin1Char(' ') + readString(valueAt(option, "nombre"))
        + QLatin1Char(' ') + unidadTexto(option);
}

// Collects the problems of all fields instead of stopping at the first, with at most one for each
// field, under the field's key. What belongs to selections and components is left to crearProblem.
FieldErrors fieldProblems(const CrearValores &v)
{
    FieldErrors problems;
    if (v.nombre.trimmed().isEmpty())
        problems.append({ QStringLiteral("nombre"), QStringLiteral("Ingrese nombre") });
    const bool simple = v.tipo != QLatin1String("Compuesto");
    if (simple) {
        // An initial stock is required for a simple ingredient, and zero is allowed: "0" passes,
        // while blank, "-1" and "abc" are reported.
        if (v.existencias.trimmed().isEmpty())
            problems.append({ QStringLiteral("existencias"), QStringLiteral("Ingrese cantidad") });
        else if (const auto qty = typedQuantity(v.existencias); !qty || *qty < 0)
            problems.append({ QStringLiteral("existencias"), QStringLiteral("Cantidad inválida (>=0)") });
    }
    if (!v.stockMinimo.trimmed().isEmpty()) {
        if (const auto min = typedQuantity(v.stockMinimo); !min || *min < 0)
            problems.append({ QStringLiteral("stock_minimo"), QStringLiteral("Umbral inválido (>=0)") });
    }
    // A blank lot quantity is fine. For a simple ingredient the lot is not checked at all, so text
    // left over from switching the type does not block the save.
    if (!simple && !v.cantidadLote.trimmed().isEmpty()) {
        if (const auto lote = typedQuantity(v.cantidadLote); !lote || *lote < 0)
            problems.append({ QStringLiteral("cantidad_lote"), QStringLiteral("Cantidad inválida") });
    }
    return problems;
}

// Returns one message only, in a fixed order: the unit first, then the stock branch of a simple
// ingredient, or the components and then the lot's branch of a composed one.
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
    // The branch is required as soon as any lot text is typed, "0" included.
    if (!v.cantidadLote.trimmed().isEmpty() && none(v.sucursalLote))
        return QStringLiteral("Seleccione sucursal para cantidad por lote");
    return std::nullopt;
}

QString fieldText(const std::optional<double> &value)
{
    return value ? decimalNumberText(*value) : QString();
}

// Rethrows the stored failure to learn its type. For an HTTP error the order is the body's
// message, the first usable text under "errors", the error's own message, then the fallback. A
// body of {"errors":{"nombre":["Ya existe"]}} gives "Ya existe". Handlers are tried from top to
// bottom, so a broader type must not move above a narrower one.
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
                // One of the three keys is picked; if its text is blank, the search moves on to
                // "errors" and not to the remaining keys.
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
    // Reached only for a thrown object that is not a std::exception or one of the types above.
    return fallback;
}

// Callers must look at the problem before the number, since a refused text also carries 0. "2,5"
// gives 2.5 with no problem, "-1" gives the `negative` text, and blank input returns a default
// PerBranch.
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

} // namespace ingredientes

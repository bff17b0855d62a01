#include "support/fake_columns.h"

#include "support/fake_kit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <vector>

namespace fakecolumns {

namespace {

    enum class Type {
        Integer, // ids, counts, numbers of a sequence
        Decimal, // amounts, rates and percentages: a text with `places` decimals
        Boolean,
        Date, // "yyyy-MM-dd", a Honduras day
        DateTime, // "yyyy-MM-dd hh:mm:ss", Honduras time
    };

    struct Column {
        // A key of the record, or a path into its lists: "detalles.*.debe" is
        // the "debe" of every line of "detalles".
        std::string name;
        Type type;
        int places = 2;
    };

    // The typed columns of each resource whose records the program's forms
    // write; a column not named here holds text.
    const std::map<std::string, std::vector<Column>> &tables()
    {
        using T = Type;
        static const std::map<std::string, std::vector<Column>> described {
            { "mesas", { { "capacidad", T::Integer }, { "sucursal_id", T::Integer } } },
            { "cajas", { { "sucursal_id", T::Integer }, { "responsable_id", T::Integer } } },
            { "combos",
                { { "discount_value", T::Decimal }, { "is_active", T::Boolean }, { "is_limited_time", T::Boolean },
                    { "items.*.product_id", T::Integer }, { "items.*.combo_unit_price", T::Decimal } } },
            { "clientes",
                { { "puntos", T::Integer }, { "credito", T::Decimal }, { "saldo", T::Decimal },
                    { "mayorista", T::Boolean } } },
            // A product's stock is its ledger's sum, kept apart.
            { "productos",
                { { "precio", T::Decimal }, { "precio_compra", T::Decimal }, { "precio_mayorista", T::Decimal },
                    { "precio_catalogo", T::Decimal }, { "comision", T::Decimal }, { "sucursal_id", T::Integer },
                    { "categoria_id", T::Integer }, { "marca_id", T::Integer }, { "impuesto_id", T::Integer },
                    { "unidad_id", T::Integer }, { "proveedor_id", T::Integer }, { "sin_limite", T::Boolean },
                    { "acumula_puntos", T::Boolean }, { "publicado_catalogo", T::Boolean },
                    { "mostrar_precio_catalogo", T::Boolean }, { "mostrar_stock_catalogo", T::Boolean },
                    { "catalogo_destacado", T::Boolean }, { "producible", T::Boolean },
                    { "impuestos.porcentaje", T::Decimal }, { "impuestos.activo", T::Boolean } } },
            { "insumos",
                { { "sucursal_id", T::Integer }, { "categoria_id", T::Integer }, { "unidad_id", T::Integer },
                    { "stock_actual", T::Decimal } } },
            // The form's amounts of an ingredient; its stock in each branch
            // is its ledger's sum, kept apart.
            { "ingredientes",
                { { "unidad_id", T::Integer }, { "sucursal_id", T::Integer }, { "existencias", T::Decimal },
                    { "stock_minimo", T::Decimal }, { "cantidad_lote", T::Decimal },
                    { "componentes.*.ingrediente_id", T::Integer }, { "componentes.*.cantidad", T::Decimal } } },
            { "ingredientes-stock", { { "stock_minimo", T::Decimal }, { "cantidad_lote", T::Decimal } } },
            // A return's form sends its lines as "detalles"; it keeps them as "detalle".
            { "devoluciones",
                { { "sucursal_id", T::Integer }, { "cliente_id", T::Integer }, { "monto_total", T::Decimal },
                    { "detalles.*.producto_id", T::Integer }, { "detalles.*.monto_saldo", T::Decimal },
                    { "detalle.*.producto_id", T::Integer }, { "detalle.*.monto_saldo", T::Decimal } } },
            { "empleados",
                { { "salario_base", T::Decimal }, { "comision", T::Decimal }, { "sucursal_id", T::Integer },
                    { "departamento_id", T::Integer }, { "puesto_id", T::Integer }, { "fecha_ingreso", T::Date },
                    { "fecha_nacimiento", T::Date } } },
            { "gastos",
                { { "monto", T::Decimal }, { "sucursal_id", T::Integer }, { "proveedor_id", T::Integer },
                    { "cliente_id", T::Integer }, { "usuario_id", T::Integer } } },
            // An order's total is worked out from its lines.
            { "pedidos",
                { { "cliente_id", T::Integer }, { "sucursal_id", T::Integer }, { "total", T::Decimal },
                    { "detalles.*.producto_id", T::Integer }, { "detalles.*.cantidad", T::Decimal },
                    { "detalles.*.precio", T::Decimal } } },
            { "damaged-stock",
                { { "item_id", T::Integer }, { "sucursal_id", T::Integer }, { "proveedor_id", T::Integer },
                    { "cantidad", T::Decimal } } },
            { "categorias", { { "publicado_catalogo", T::Boolean } } },
            { "monedas", { { "tasa_cambio", T::Decimal, 4 }, { "es_predeterminada", T::Boolean } } },
            { "impuestos", { { "porcentaje", T::Decimal }, { "activo", T::Boolean } } },
            { "cuentas-contables",
                { { "nivel", T::Integer }, { "cuenta_padre_id", T::Integer }, { "moneda_id", T::Integer },
                    { "activa", T::Boolean } } },
            { "periodos-contables", { { "fecha_inicio", T::Date }, { "fecha_fin", T::Date } } },
            { "asientos",
                { { "fecha", T::Date }, { "detalles.*.cuenta_contable_id", T::Integer },
                    { "detalles.*.debe", T::Decimal }, { "detalles.*.haber", T::Decimal } } },
            { "balances", { { "fecha", T::Date } } },
            { "cai",
                { { "sucursal_id", T::Integer }, { "fecha_limite", T::Date }, { "numero_inicial", T::Integer },
                    { "numero_final", T::Integer }, { "numero_actual", T::Integer } } },
            { "oportunidades",
                { { "cliente_id", T::Integer }, { "usuario_id", T::Integer }, { "probabilidad", T::Integer },
                    { "valor_estimado", T::Decimal }, { "fecha_cierre", T::Date } } },
            { "actividades",
                { { "cliente_id", T::Integer }, { "oportunidad_id", T::Integer }, { "usuario_id", T::Integer },
                    { "fecha_programada", T::DateTime } } },
            { "departamentos", { { "activo", T::Boolean } } },
            { "puestos", { { "departamento_id", T::Integer } } },
            { "contratos",
                { { "empleado_id", T::Integer }, { "puesto_id", T::Integer }, { "moneda_id", T::Integer },
                    { "salario", T::Decimal }, { "fecha_inicio", T::Date }, { "fecha_fin", T::Date } } },
            { "vacaciones", { { "empleado_id", T::Integer }, { "fecha_inicio", T::Date }, { "fecha_fin", T::Date } } },
            { "asistencias", { { "empleado_id", T::Integer }, { "fecha", T::Date } } },
            { "deducciones", { { "porcentaje", T::Decimal }, { "monto_fijo", T::Decimal }, { "activo", T::Boolean } } },
            { "beneficios", { { "monto", T::Decimal }, { "activo", T::Boolean } } },
            { "planillas", { { "fecha_inicio", T::Date }, { "fecha_fin", T::Date }, { "usuario_id", T::Integer } } },
            { "suscripciones-clientes",
                { { "cliente_id", T::Integer }, { "plan_id", T::Integer }, { "fecha_inicio", T::Date },
                    { "proximo_pago", T::Date }, { "dia_cobro", T::Integer }, { "monto_personalizado", T::Decimal },
                    { "aplicar_mora", T::Boolean } } },
            { "suscripciones-clientes/planes",
                { { "precio_mensual", T::Decimal }, { "intervalo_meses", T::Integer }, { "tasa_mora", T::Decimal },
                    { "impuesto_id", T::Integer }, { "activo", T::Boolean } } },
            { "negocio-inteligente/metas",
                { { "valor_objetivo", T::Decimal }, { "valor_actual", T::Decimal }, { "asignado_a", T::Integer },
                    { "fecha_inicio", T::Date }, { "fecha_fin", T::Date } } },
        };
        return described;
    }

    std::string columnTrimmed(const std::string &text)
    {
        const auto first = text.find_first_not_of(" \t\r\n");
        if (first == std::string::npos)
            return {};
        return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    }

    // A whole number, as the backend's integer rule reads it: a JSON integer,
    // a real without a fraction, or a text of digits with an optional sign.
    std::optional<Json> asInteger(const Json &value)
    {
        if (value.is_number_integer())
            return value;
        if (value.is_number_float()) {
            const double v = value.get<double>();
            if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9e15)
                return Json(static_cast<long long>(v));
            return std::nullopt;
        }
        if (!value.is_string())
            return std::nullopt;
        static const std::regex digits(R"([+-]?\d{1,18})");
        const std::string text = columnTrimmed(value.get<std::string>());
        if (!std::regex_match(text, digits))
            return std::nullopt;
        return Json(std::stoll(text));
    }

    // A number as the backend's numeric rule reads it ("12", "-3.5", ".5",
    // "1e3"; not "12,5", "abc" or a flag), written with the column's places.
    std::optional<Json> asDecimal(const Json &value, int places)
    {
        double v = 0;
        if (value.is_number()) {
            v = value.get<double>();
        } else if (value.is_string()) {
            static const std::regex numeric(R"([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)");
            const std::string text = columnTrimmed(value.get<std::string>());
            if (!std::regex_match(text, numeric))
                return std::nullopt;
            v = std::strtod(text.c_str(), nullptr);
        } else {
            return std::nullopt;
        }
        if (!std::isfinite(v))
            return std::nullopt;
        const double scale = std::pow(10.0, places);
        double rounded = std::round(v * scale) / scale;
        if (rounded == 0)
            rounded = 0; // never "-0.00"
        char out[64];
        std::snprintf(out, sizeof out, "%.*f", places, rounded);
        return Json(std::string(out));
    }

    // A flag as the backend's boolean rule takes it: true, false, 1, 0, "1", "0".
    std::optional<Json> asBoolean(const Json &value)
    {
        if (value.is_boolean())
            return value;
        if (value.is_number_integer() && (value.get<long long>() == 0 || value.get<long long>() == 1))
            return Json(value.get<long long>() == 1);
        if (value.is_string() && (value.get<std::string>() == "0" || value.get<std::string>() == "1"))
            return Json(value.get<std::string>() == "1");
        return std::nullopt;
    }

    // A moment in Honduras time from "yyyy-MM-dd", optionally followed by a
    // time ("hh:mm", seconds and a fraction optional) after a blank or a
    // "T" and a zone ("Z", "+00:00"); none for anything else, "31/02/2026",
    // "2026-02-31" or "17/12/2026" among them.
    std::optional<std::chrono::local_seconds> hondurasMoment(const Json &value)
    {
        if (!value.is_string())
            return std::nullopt;
        static const std::regex stamp(
            R"((\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?(Z|[+-]\d{2}:?\d{2})?)?)");
        const std::string text = columnTrimmed(value.get<std::string>());
        std::smatch m;
        if (!std::regex_match(text, m, stamp))
            return std::nullopt;
        using namespace std::chrono;
        const year_month_day day { year(std::stoi(m[1])), month(unsigned(std::stoi(m[2]))),
            std::chrono::day(unsigned(std::stoi(m[3]))) };
        if (!day.ok())
            return std::nullopt;
        const int h = m[4].matched ? std::stoi(m[4]) : 0;
        const int mi = m[5].matched ? std::stoi(m[5]) : 0;
        const int s = m[6].matched ? std::stoi(m[6]) : 0;
        if (h > 23 || mi > 59 || s > 59)
            return std::nullopt;
        local_seconds at = local_days(day) + hours(h) + minutes(mi) + seconds(s);
        if (m[7].matched) {
            // A moment in another zone: to UTC, then Honduras' six hours back.
            const std::string zone = m[7];
            minutes offset { 0 };
            if (zone != "Z") {
                const int zh = std::stoi(zone.substr(1, 2));
                const int zm = std::stoi(zone.substr(zone.size() - 2));
                offset = minutes(zh * 60 + zm) * (zone[0] == '-' ? -1 : 1);
            }
            at = at - offset - hours(6);
        }
        return at;
    }

    std::optional<Json> asDate(const Json &value, bool withTime)
    {
        const auto at = hondurasMoment(value);
        if (!at)
            return std::nullopt;
        using namespace std::chrono;
        const local_days day = floor<days>(*at);
        const year_month_day ymd { day };
        const hh_mm_ss time { *at - day };
        char out[32];
        if (withTime)
            std::snprintf(out, sizeof out, "%04d-%02u-%02u %02d:%02d:%02d", int(ymd.year()), unsigned(ymd.month()),
                unsigned(ymd.day()), int(time.hours().count()), int(time.minutes().count()),
                int(time.seconds().count()));
        else
            std::snprintf(
                out, sizeof out, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
        return Json(std::string(out));
    }

    // The value in its column's type; null for no value; none when the
    // column cannot hold it.
    std::optional<Json> typed(const Json &value, const Column &column)
    {
        if (value.is_null() || (value.is_string() && columnTrimmed(value.get<std::string>()).empty()))
            return Json(nullptr);
        switch (column.type) {
        case Type::Integer:
            return asInteger(value);
        case Type::Decimal:
            return asDecimal(value, column.places);
        case Type::Boolean:
            return asBoolean(value);
        case Type::Date:
            return asDate(value, false);
        case Type::DateTime:
            return asDate(value, true);
        }
        return std::nullopt;
    }

    // The backend's words for a value its column cannot hold; the field is
    // named as the backend names it, its underscores as blanks.
    std::string refusalOf(const std::string &key, Type type)
    {
        std::string name = key;
        std::replace(name.begin(), name.end(), '_', ' ');
        switch (type) {
        case Type::Integer:
            return "El campo " + name + " debe ser un número entero.";
        case Type::Decimal:
            return "El campo " + name + " debe ser un número.";
        case Type::Boolean:
            return "El campo " + name + " debe tener un valor verdadero o falso.";
        case Type::Date:
        case Type::DateTime:
            return "El campo " + name + " debe ser una fecha válida.";
        }
        return "El campo " + name + " no es válido.";
    }

    std::vector<std::string> pathOf(const std::string &name)
    {
        std::vector<std::string> parts;
        for (size_t from = 0;;) {
            const size_t dot = name.find('.', from);
            parts.push_back(name.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
            if (dot == std::string::npos)
                return parts;
            from = dot + 1;
        }
    }

    // Calls `visit` with every value the column's path reaches in `node` and
    // its key as the backend names it ("detalles.1.debe").
    template<typename Visit>
    void eachValue(
        Json &node, const std::vector<std::string> &path, size_t at, const std::string &key, const Visit &visit)
    {
        const std::string &step = path[at];
        const bool last = at + 1 == path.size();
        const auto go = [&](Json &child, const std::string &childKey) {
            if (last)
                visit(child, childKey);
            else
                eachValue(child, path, at + 1, childKey, visit);
        };
        const std::string prefix = key.empty() ? std::string() : key + ".";
        if (step == "*") {
            if (!node.is_array())
                return;
            for (size_t i = 0; i < node.size(); ++i)
                go(node[i], prefix + std::to_string(i));
            return;
        }
        if (!node.is_object() || !node.contains(step))
            return;
        go(node[step], prefix + step);
    }

} // namespace

std::optional<FakeBackend::ScriptedReply> typeFields(const std::string &resource, Json &fields)
{
    const auto found = tables().find(resource);
    if (found == tables().end() || !fields.is_object())
        return std::nullopt;
    Json errors = Json::object();
    for (const Column &column : found->second) {
        eachValue(fields, pathOf(column.name), 0, std::string(), [&](Json &value, const std::string &key) {
            if (auto fits = typed(value, column))
                value = std::move(*fits);
            else
                errors[key] = Json::array({ refusalOf(key, column.type) });
        });
    }
    if (errors.empty())
        return std::nullopt;
    std::string message = errors.begin().value()[0].get<std::string>();
    if (const size_t more = errors.size() - 1)
        message += " (y " + std::to_string(more) + (more == 1 ? " error más)" : " errores más)");
    return fakekit::ok(Json { { "message", message }, { "errors", errors } }, 422);
}

void typeRecord(const std::string &resource, Json &record)
{
    const auto found = tables().find(resource);
    if (found == tables().end() || !record.is_object())
        return;
    for (const Column &column : found->second) {
        eachValue(record, pathOf(column.name), 0, std::string(), [&](Json &value, const std::string &) {
            if (auto fits = typed(value, column))
                value = std::move(*fits);
        });
    }
}

}

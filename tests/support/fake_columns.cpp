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
        Text, // a VARCHAR of `size` characters, stored as sent
    };

    struct Column {
        // A key of the record, or a path into its lists: "detalles.*.debe" is
        // the "debe" of every line of "detalles".
        std::string name;
        Type type;
        int places = 2;
        // The digits a decimal column holds, its places among them: 12 and 2
        // hold up to 9999999999.99.
        int digits = 12;
        int size = 255;
        // The range the backend's rules allow a figure, besides what its column holds.
        std::optional<double> least {}, most {};
        bool aboveLeast = false; // the least value itself is refused too
        bool unique = false; // no two records of the resource share it (trimmed, whatever the case)

        Column atLeast(double v) const { return bounded(v, std::nullopt, false); }
        Column above(double v) const { return bounded(v, std::nullopt, true); }
        Column between(double from, double to) const { return bounded(from, to, false); }
        Column ofLength(int characters) const
        {
            Column c = *this;
            c.size = characters;
            return c;
        }
        Column distinct() const
        {
            Column c = *this;
            c.unique = true;
            return c;
        }
        Column bounded(std::optional<double> from, std::optional<double> to, bool exclusive) const
        {
            Column c = *this;
            c.least = from;
            c.most = to;
            c.aboveLeast = exclusive;
            return c;
        }
    };

    // The texts that every resource keeps in a VARCHAR(255) unless it
    // describes them otherwise: names, codes and ways to reach someone.
    const char *const commonTexts[]
        = { "nombre", "name", "apellido", "titulo", "email", "telefono", "codigo", "rtn", "razon_social" };

    // The typed columns of each resource whose records the program's forms
    // write, with the rules the backend's validation adds to them; a column
    // not named here holds text (the common ones as commonTexts says).
    const std::map<std::string, std::vector<Column>> &tables()
    {
        using T = Type;
        static const std::map<std::string, std::vector<Column>> described {
            { "mesas", { Column { "capacidad", T::Integer }.atLeast(1), { "sucursal_id", T::Integer } } },
            { "cajas", { { "sucursal_id", T::Integer }, { "responsable_id", T::Integer } } },
            // A register's session checks its balances' signs with its own words first.
            { "flujo-caja", { { "saldo_inicial", T::Decimal }, { "saldo_final", T::Decimal } } },
            { "combos",
                { Column { "discount_value", T::Decimal }.atLeast(0), { "is_active", T::Boolean },
                    { "is_limited_time", T::Boolean }, { "items.*.product_id", T::Integer },
                    Column { "items.*.quantity", T::Integer }.atLeast(1),
                    Column { "items.*.combo_unit_price", T::Decimal }.atLeast(0) } },
            { "clientes",
                { { "puntos", T::Integer }, Column { "credito", T::Decimal }.atLeast(0), { "saldo", T::Decimal },
                    { "mayorista", T::Boolean } } },
            // A product's stock is its ledger's sum, kept apart.
            { "productos",
                { Column { "precio", T::Decimal }.atLeast(0), Column { "precio_compra", T::Decimal }.atLeast(0),
                    Column { "precio_mayorista", T::Decimal }.atLeast(0),
                    Column { "precio_catalogo", T::Decimal }.atLeast(0), Column { "comision", T::Decimal }.atLeast(0),
                    { "sucursal_id", T::Integer }, { "categoria_id", T::Integer }, { "marca_id", T::Integer },
                    { "impuesto_id", T::Integer }, { "unidad_id", T::Integer }, { "proveedor_id", T::Integer },
                    { "sin_limite", T::Boolean }, { "acumula_puntos", T::Boolean },
                    { "publicado_catalogo", T::Boolean }, { "mostrar_precio_catalogo", T::Boolean },
                    { "mostrar_stock_catalogo", T::Boolean }, { "catalogo_destacado", T::Boolean },
                    { "producible", T::Boolean }, { "impuestos.porcentaje", T::Decimal },
                    { "impuestos.activo", T::Boolean } } },
            { "insumos",
                { { "sucursal_id", T::Integer }, { "categoria_id", T::Integer }, { "unidad_id", T::Integer },
                    { "stock_actual", T::Decimal } } },
            // The form's amounts of an ingredient; its stock in each branch
            // is its ledger's sum, kept apart.
            { "ingredientes",
                { { "unidad_id", T::Integer }, { "sucursal_id", T::Integer }, { "existencias", T::Decimal },
                    Column { "stock_minimo", T::Decimal }.atLeast(0), { "cantidad_lote", T::Decimal },
                    { "componentes.*.ingrediente_id", T::Integer },
                    Column { "componentes.*.cantidad", T::Decimal }.above(0) } },
            { "ingredientes-stock", { { "stock_minimo", T::Decimal }, { "cantidad_lote", T::Decimal } } },
            // A return's form sends its lines as "detalles"; it keeps them as "detalle".
            { "devoluciones",
                { { "sucursal_id", T::Integer }, { "cliente_id", T::Integer }, { "fecha", T::Date },
                    { "monto_total", T::Decimal }, { "detalles.*.producto_id", T::Integer },
                    Column { "detalles.*.cantidad", T::Decimal }.above(0),
                    Column { "detalles.*.monto_saldo", T::Decimal }.atLeast(0), { "detalle.*.producto_id", T::Integer },
                    { "detalle.*.monto_saldo", T::Decimal } } },
            { "empleados",
                { Column { "salario_base", T::Decimal }.atLeast(0), Column { "comision", T::Decimal }.atLeast(0),
                    { "sucursal_id", T::Integer }, { "departamento_id", T::Integer }, { "puesto_id", T::Integer },
                    { "fecha_ingreso", T::Date }, { "fecha_nacimiento", T::Date } } },
            { "gastos",
                { Column { "monto", T::Decimal }.atLeast(0), { "fecha", T::Date }, { "sucursal_id", T::Integer },
                    { "proveedor_id", T::Integer }, { "cliente_id", T::Integer }, { "usuario_id", T::Integer } } },
            // A purchase's lines come as a JSON text, validated once read.
            { "compras",
                { { "proveedor_id", T::Integer }, { "sucursal_id", T::Integer }, { "fecha", T::Date },
                    Column { "total", T::Decimal }.atLeast(0), { "detalles.*.producto_id", T::Integer },
                    { "detalles.*.ingrediente_id", T::Integer }, Column { "detalles.*.cantidad", T::Decimal }.above(0),
                    Column { "detalles.*.precio", T::Decimal }.atLeast(0) } },
            // An order's total is worked out from its lines.
            { "pedidos",
                { { "cliente_id", T::Integer }, { "sucursal_id", T::Integer }, { "fecha", T::Date },
                    { "total", T::Decimal }, { "detalles.*.producto_id", T::Integer },
                    Column { "detalles.*.cantidad", T::Decimal }.above(0),
                    Column { "detalles.*.precio", T::Decimal }.atLeast(0) } },
            { "damaged-stock",
                { { "item_id", T::Integer }, { "sucursal_id", T::Integer }, { "proveedor_id", T::Integer },
                    { "cantidad", T::Decimal } } },
            // Its subtotals and total are worked out from its lines, whose
            // quantities the quote route keeps whole.
            { "cotizaciones",
                { { "cliente_id", T::Integer }, { "usuario_id", T::Integer }, { "moneda_id", T::Integer },
                    { "fecha", T::Date }, Column { "tasa_cambio", T::Decimal, 4 }.above(0),
                    { "detalles.*.producto_id", T::Integer }, Column { "detalles.*.cantidad", T::Decimal }.above(0),
                    Column { "detalles.*.precio", T::Decimal }.atLeast(0) } },
            { "roles", { Column { "nombre", T::Text }.distinct() } },
            { "users", { Column { "username", T::Text }.ofLength(100) } },
            // A company registering itself names its company and its administrator.
            { "self-register",
                { { "company_name", T::Text }, { "admin_name", T::Text }, { "admin_email", T::Text },
                    { "admin_phone", T::Text } } },
            { "categorias", { { "publicado_catalogo", T::Boolean } } },
            { "monedas",
                { Column { "codigo", T::Text }.distinct(), Column { "tasa_cambio", T::Decimal, 4 }.above(0),
                    { "es_predeterminada", T::Boolean } } },
            { "impuestos", { Column { "porcentaje", T::Decimal }.between(0, 100), { "activo", T::Boolean } } },
            { "cuentas-contables",
                { Column { "codigo", T::Text }.distinct(), Column { "nivel", T::Integer }.atLeast(1),
                    { "cuenta_padre_id", T::Integer }, { "moneda_id", T::Integer }, { "activa", T::Boolean } } },
            { "periodos-contables", { { "fecha_inicio", T::Date }, { "fecha_fin", T::Date } } },
            { "asientos",
                { { "fecha", T::Date }, { "detalles.*.cuenta_contable_id", T::Integer },
                    Column { "detalles.*.debe", T::Decimal }.atLeast(0),
                    Column { "detalles.*.haber", T::Decimal }.atLeast(0) } },
            { "balances", { { "fecha", T::Date } } },
            // A fiscal authorisation's code is the tax authority's, one per authorisation.
            { "cai",
                { Column { "cai", T::Text }.distinct(), { "sucursal_id", T::Integer }, { "fecha_limite", T::Date },
                    Column { "numero_inicial", T::Integer }.atLeast(1),
                    Column { "numero_final", T::Integer }.atLeast(1),
                    Column { "numero_actual", T::Integer }.atLeast(0) } },
            { "oportunidades",
                { { "cliente_id", T::Integer }, { "usuario_id", T::Integer },
                    Column { "probabilidad", T::Integer }.between(0, 100),
                    Column { "valor_estimado", T::Decimal }.atLeast(0), { "fecha_cierre", T::Date } } },
            { "actividades",
                { { "cliente_id", T::Integer }, { "oportunidad_id", T::Integer }, { "usuario_id", T::Integer },
                    { "fecha_programada", T::DateTime } } },
            { "departamentos", { { "activo", T::Boolean } } },
            { "puestos", { { "departamento_id", T::Integer } } },
            { "contratos",
                { { "empleado_id", T::Integer }, { "puesto_id", T::Integer }, { "moneda_id", T::Integer },
                    Column { "salario", T::Decimal }.atLeast(0), { "fecha_inicio", T::Date },
                    { "fecha_fin", T::Date } } },
            { "vacaciones", { { "empleado_id", T::Integer }, { "fecha_inicio", T::Date }, { "fecha_fin", T::Date } } },
            { "asistencias", { { "empleado_id", T::Integer }, { "fecha", T::Date } } },
            { "deducciones",
                { Column { "porcentaje", T::Decimal }.between(0, 100), Column { "monto_fijo", T::Decimal }.atLeast(0),
                    { "activo", T::Boolean } } },
            { "beneficios", { Column { "monto", T::Decimal }.atLeast(0), { "activo", T::Boolean } } },
            { "planillas", { { "fecha_inicio", T::Date }, { "fecha_fin", T::Date }, { "usuario_id", T::Integer } } },
            { "suscripciones-clientes",
                { { "cliente_id", T::Integer }, { "plan_id", T::Integer }, { "fecha_inicio", T::Date },
                    { "proximo_pago", T::Date }, Column { "dia_cobro", T::Integer }.between(1, 31),
                    Column { "monto_personalizado", T::Decimal }.atLeast(0), { "aplicar_mora", T::Boolean } } },
            { "suscripciones-clientes/planes",
                { Column { "precio_mensual", T::Decimal }.atLeast(0),
                    Column { "intervalo_meses", T::Integer }.atLeast(1), Column { "tasa_mora", T::Decimal }.atLeast(0),
                    { "impuesto_id", T::Integer }, { "activo", T::Boolean } } },
            { "negocio-inteligente/metas",
                { { "valor_objetivo", T::Decimal }, { "valor_actual", T::Decimal }, { "asignado_a", T::Integer },
                    { "fecha_inicio", T::Date }, { "fecha_fin", T::Date } } },
        };
        return described;
    }

    // The resource's columns: its own, then the common texts it does not describe.
    std::vector<Column> columnsOf(const std::string &resource)
    {
        const auto found = tables().find(resource);
        std::vector<Column> columns = found == tables().end() ? std::vector<Column>() : found->second;
        for (const char *name : commonTexts) {
            if (std::none_of(columns.begin(), columns.end(), [&](const Column &c) { return c.name == name; }))
                columns.push_back(Column { name, Type::Text });
        }
        return columns;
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
        if (column.type == Type::Text)
            return value; // a text is kept as sent, an empty one included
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
        case Type::Text:
            break;
        }
        return std::nullopt;
    }

    // A field as the backend's messages name it: its underscores as blanks,
    // and the English keys it translates in its own words.
    std::string labelOf(const std::string &key)
    {
        if (key == "name")
            return "nombre";
        if (key == "username")
            return "usuario";
        std::string name = key;
        std::replace(name.begin(), name.end(), '_', ' ');
        return name;
    }

    // The backend's words for a value its column cannot hold.
    std::string refusalOf(const std::string &key, Type type)
    {
        const std::string name = labelOf(key);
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
        case Type::Text:
            break;
        }
        return "El campo " + name + " no es válido.";
    }

    // A bound as the backend's rules write it: "1", "100", "9999999999.99".
    std::string boundText(double v, int places)
    {
        char out[64];
        if (v == std::trunc(v))
            std::snprintf(out, sizeof out, "%.0f", v);
        else
            std::snprintf(out, sizeof out, "%.*f", places, v);
        return out;
    }

    // Characters as the backend counts them (code points, not bytes).
    size_t characters(const std::string &text)
    {
        return size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    }

    bool sameText(const Json &a, const Json &b)
    {
        if (!a.is_string() || !b.is_string())
            return false;
        return QString::fromStdString(columnTrimmed(a.get<std::string>()))
                   .compare(QString::fromStdString(columnTrimmed(b.get<std::string>())), Qt::CaseInsensitive)
            == 0;
    }

    // What the backend's rules refuse of a value its column's type holds, in
    // their words; none when they allow it. `others` are the resource's other
    // records, for a unique column.
    std::optional<std::string> ruleBroken(
        const Json &value, const Column &column, const std::string &key, const std::vector<const Json *> &others)
    {
        const std::string name = labelOf(key);
        if (value.is_null())
            return std::nullopt;
        if (column.type == Type::Text) {
            if (!value.is_string())
                return std::nullopt;
            if (characters(columnTrimmed(value.get<std::string>())) > size_t(column.size))
                return "El campo " + name + " no debe ser mayor que " + std::to_string(column.size) + " caracteres.";
            if (column.unique && !columnTrimmed(value.get<std::string>()).empty()
                && std::any_of(others.begin(), others.end(),
                    [&](const Json *other) { return sameText(fakekit::field(*other, key), value); }))
                return "El campo " + name + " ya ha sido tomado.";
            return std::nullopt;
        }
        if (column.type != Type::Integer && column.type != Type::Decimal)
            return std::nullopt;
        const double v = fakekit::num(value);
        const int places = column.type == Type::Integer ? 0 : column.places;
        if (column.least && column.most && (v < *column.least || v > *column.most))
            return "El campo " + name + " debe estar entre " + boundText(*column.least, places) + " y "
                + boundText(*column.most, places) + ".";
        if (column.least && column.aboveLeast && v <= *column.least)
            return "El campo " + name + " debe ser mayor que " + boundText(*column.least, places) + ".";
        if (column.least && v < *column.least)
            return "El campo " + name + " debe ser al menos " + boundText(*column.least, places) + ".";
        // What the column holds: an INT, or a decimal of its digits.
        const double most = column.type == Type::Integer
            ? 2147483647.0
            : (std::pow(10.0, column.digits) - 1) / std::pow(10.0, column.places);
        const double least = column.type == Type::Integer ? -2147483648.0 : -most;
        if (v > most)
            return "El campo " + name + " no debe ser mayor que " + boundText(most, places) + ".";
        if (v < least)
            return "El campo " + name + " debe ser al menos " + boundText(least, places) + ".";
        return std::nullopt;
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

std::optional<FakeBackend::ScriptedReply> typeFields(
    const std::string &resource, Json &fields, FakeBackend::Store &store, std::optional<long long> editing)
{
    if (!fields.is_object())
        return std::nullopt;
    const std::vector<Column> columns = columnsOf(resource);
    std::vector<const Json *> others;
    if (std::any_of(columns.begin(), columns.end(), [](const Column &c) { return c.unique; })) {
        for (const Json &record : store.list(resource)) {
            if (!editing || fakekit::idOf(fakekit::field(record, "id")) != editing)
                others.push_back(&record);
        }
    }
    Json errors = Json::object();
    for (const Column &column : columns) {
        eachValue(fields, pathOf(column.name), 0, std::string(), [&](Json &value, const std::string &key) {
            const auto fits = typed(value, column);
            if (!fits) {
                errors[key] = Json::array({ refusalOf(key, column.type) });
            } else if (const auto broken = ruleBroken(*fits, column, key, others)) {
                errors[key] = Json::array({ *broken });
            } else {
                value = std::move(*fits);
            }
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

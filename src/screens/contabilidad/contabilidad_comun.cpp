/*
 * Brings loosely shaped accounting replies into fixed shapes, so that the screens need not test
 * types themselves: lists through pagina, single records through registro, single values through
 * texto and activo. numeroTecleado goes the other way, from typed text to JSON. The functions keep
 * no state between calls.
 */
#include "screens/contabilidad/contabilidad_comun.h"

#include "data/json_cast.h"

#include <cmath>

namespace contabilidad {

void tablaPaginada(ModuleListLook &list)
{
    list.body = ModuleListLook::Body::Table;
    list.alwaysShowScrollBars = true;
    list.tableWhenEmpty = true;
    list.headerTint = PagedListView::Options::Tint::Secondary;
    list.footerTint = PagedListView::Options::Tint::Secondary;
    list.editLocked = QStringLiteral("Sin permiso para editar");
}

Json pagina(const Json &reply)
{
    const Json &meta = valueAt(reply, "meta");
    const auto entero = [&meta](std::string_view key, qint64 fallback) {
        return meta.is_object() ? readInt(valueAt(meta, key)).value_or(fallback) : fallback;
    };
    Json page = Json::object();
    page["data"] = asDynamicList(valueAt(reply, "data"));
    page["meta"] = Json { { "current_page", entero("current_page", 1) }, { "last_page", entero("last_page", 1) },
        { "total", entero("total", 0) } };
    return page;
}

QString oGuion(const Json &value)
{
    const QString text = value.is_null() ? QString() : readString(value);
    return text.isEmpty() ? QStringLiteral("-") : text;
}

std::function<QString(const Json &)> texto(std::string key)
{
    return [key = std::move(key)](const Json &record) { return oGuion(valueAt(record, key)); };
}

Json registro(const Json &reply)
{
    const Json &data = valueAt(reply, "data");
    // Tested first, so a bare record with an object of its own under "data" would be taken for a
    // wrapper.
    if (data.is_object())
        return data;
    return reply.is_object() ? reply : Json::object();
}

bool activo(const Json &value)
{
    if (value.is_null())
        return true;
    // Handled apart from readBool so that numbers such as 2 or 0.5 also count as active.
    if (value.is_number())
        return value.get<double>() != 0;
    return readBool(value).value_or(false);
}

std::optional<Json> numeroTecleado(const QString &text)
{
    // Whole numbers are tried first, so "15" stays the integer 15; "15.5" falls through to the
    // decimal.
    if (const std::optional<qint64> whole = parseIntText(text))
        return Json(*whole);
    if (const std::optional<double> number = parseDoubleText(text); number && std::isfinite(*number))
        return Json(*number);
    return std::nullopt;
}

} // namespace contabilidad

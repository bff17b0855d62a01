/*
 * Reads a page of sales, checking that "data" is a list and "meta" an object before any row is
 * converted. Nothing is caught, so a single bad row or paging number fails the whole page.
 */
#include "models/ventas_response.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "models/model_list.h"

namespace {

qint64 requiredInteger(const Json &meta, const char *key)
{
    const Json &value = valueAt(meta, key);
    // A missing key reads as null and fails here too, so paging never falls back to 0.
    if (!value.is_number_integer())
        throw TypeFailure(QStringLiteral("VentasResponse.meta.%1: expected an integer, got %2")
                              .arg(QString::fromLatin1(key), jsonTypeName(value)));
    return value.get<qint64>();
}

} // namespace

VentasResponse VentasResponse::fromJson(const Json &json)
{
    const Json &data = valueAt(json, "data");
    if (!data.is_array())
        throw TypeFailure(QStringLiteral("VentasResponse.data: expected a list, got ") + jsonTypeName(data));
    const Json &meta = valueAt(json, "meta");
    if (!meta.is_object())
        throw TypeFailure(QStringLiteral("VentasResponse.meta: expected an object, got ") + jsonTypeName(meta));
    VentasResponse page;
    // Rows are read before the paging numbers, so when both are wrong the row's failure is the one
    // reported.
    page.ventas = model_list::readList(data, u"VentasResponse.data", &Venta::fromJson);
    page.currentPage = requiredInteger(meta, "current_page");
    page.lastPage = requiredInteger(meta, "last_page");
    page.total = requiredInteger(meta, "total");
    return page;
}

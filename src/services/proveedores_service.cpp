/*
 * Fetches and saves suppliers and builds the forms posted for them. The list passes through
 * ordenarPorNombre inside emptyOnFailure; the calls for one supplier go to record_resource without
 * that guard. To save, a caller fills DatosProveedor, turns it into a form with the function for
 * creating or for editing, and hands the result to agregarProveedor or editarProveedor. The form
 * functions are free functions and need no client.
 */
#include "services/proveedores_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"
#include "services/record_resource.h"

#include <algorithm>
#include <utility>
#include <vector>

ProveedoresService::ProveedoresService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> ProveedoresService::obtenerProveedores(const QString &busqueda, const QString &categoria)
{
    Query query;
    addPlainSearch(query, QStringLiteral("busqueda"), busqueda);
    addFilter(query, QStringLiteral("categoria"), categoria, true);
    // Named rather than written inside the co_await: GCC 12 destroys a
    // lambda temporary of a co_await expression twice, freeing its captures.
    const auto fetch = [client = m_client, query]() -> QCoro::Task<Json> {
        // client and query are captures, read from the closure and not copied into this coroutine.
        // fetch is a local of the outer coroutine, which stays alive until its own co_await ends.
        const ApiResponse reply = co_await client->get(QStringLiteral("/proveedores"), query);
        co_return ordenarPorNombre(reply.body);
    };
    co_return co_await emptyOnFailure(fetch, Json::array());
}

QCoro::Task<Json> ProveedoresService::obtenerProveedor(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/proveedores"), id, rawBody);
}

QCoro::Task<Json> ProveedoresService::agregarProveedor(const MultipartForm &form)
{
    return record_resource::create(m_client, QStringLiteral("/proveedores"), form, rawBody);
}

QCoro::Task<Json> ProveedoresService::editarProveedor(qint64 id, const MultipartForm &form)
{
    return record_resource::update(m_client, QStringLiteral("/proveedores"), id, form, rawBody);
}

Json ordenarPorNombre(const Json &body)
{
    if (!body.is_array())
        return Json::array();
    // Pairs each key, computed once instead of at every comparison, with a pointer into body. body
    // is not changed while they are in use, so the pointers stay valid and whole records are
    // copied only once, into the result.
    std::vector<std::pair<QString, const Json *>> keyed;
    keyed.reserve(body.size());
    for (const Json &element : body) {
        // " Zeta " becomes "zeta". A record without a name gets the empty key and so comes before
        // the named ones.
        const QString key
            = isPresent(element, "nombre") ? jsonToText(valueAt(element, "nombre")).trimmed().toLower() : QString();
        keyed.emplace_back(key, &element);
    }
    // Records with equal keys, such as "Acme" and "ACME ", keep the order of the reply. Only the
    // keys are compared; comparing whole pairs would order equal names by address.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    Json sorted = Json::array();
    for (const auto &[key, element] : keyed)
        sorted.push_back(*element);
    return sorted;
}

MultipartForm formularioCrearProveedor(const DatosProveedor &datos)
{
    MultipartForm form;
    form.addField(QStringLiteral("nombre"), datos.nombre.trimmed());
    form.addField(QStringLiteral("categoria"), datos.categoria);
    const std::pair<const char *, const QString *> optionalFields[] = { { "rtn", &datos.rtn },
        { "telefono", &datos.telefono }, { "email", &datos.email }, { "direccion", &datos.direccion } };
    for (const auto &[key, value] : optionalFields) {
        // A text of blanks counts as not filled in: "  " adds no field, while " 123 " adds "123".
        if (const QString trimmed = value->trimmed(); !trimmed.isEmpty())
            form.addField(QString::fromLatin1(key), trimmed);
    }
    return form;
}

MultipartForm formularioEditarProveedor(const DatosProveedor &datos)
{
    MultipartForm form;
    form.addField(QStringLiteral("nombre"), datos.nombre.trimmed());
    form.addField(QStringLiteral("categoria"), datos.categoria.trimmed());
    // Unlike on creation, a blank value is sent as an empty field, so the request shows that the
    // user cleared it.
    form.addField(QStringLiteral("rtn"), datos.rtn.trimmed());
    form.addField(QStringLiteral("telefono"), datos.telefono.trimmed());
    form.addField(QStringLiteral("email"), datos.email.trimmed());
    form.addField(QStringLiteral("direccion"), datos.direccion.trimmed());
    return form;
}

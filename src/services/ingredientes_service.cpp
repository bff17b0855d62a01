/*
 * Sends the ingredient requests and builds the multipart forms that go with them. Reading, adding
 * and editing one ingredient are handed to record_resource with rawBody, while the other requests
 * await the client here and deal with the reply themselves. The form builders are free functions
 * that touch no client: a caller builds a form first, then passes it to agregarIngrediente or
 * editarIngrediente. They share realText for quantities and componentKey for component rows.
 */
#include "services/ingredientes_service.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/number_text.h"
#include "data/reply_forms.h"
#include "services/form_id_text.h"
#include "services/record_resource.h"

namespace {

const QString invalidIngredientReply = QStringLiteral("Respuesta invalida del servidor");

QString ingredientePath(qint64 id)
{
    return QStringLiteral("/ingredientes/") + QString::number(id);
}

// A typed quantity as the backend's forms read it: a real number with at
// least one decimal ("5.0"), a decimal comma taken as a point, 0.0 when unreadable.
QString realText(const QString &typed)
{
    // Blank text cannot be told from a typed zero afterwards, since both come out as "0.0"; a
    // caller for whom blank means "leave out" has to test for it before calling. " 2,5 " is
    // trimmed, becomes "2.5" and is sent so.
    QString text = typed.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return decimalNumberText(parseDoubleText(text).value_or(0));
}

QString componentKey(int index, const char *field)
{
    // Both fields of a component row must be given the same index, as that is what ties an id to
    // its quantity.
    return MultipartForm::indexedKey(QStringLiteral("componentes"), index, QString::fromLatin1(field));
}

} // namespace

IngredientesService::IngredientesService(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Json> IngredientesService::obtenerIngredientes(
    int page, const QString &sucursal, const QString &tipo, const QString &busqueda, int perPage)
{
    Query query;
    addQuery(query, QStringLiteral("page"), QString::number(page));
    addQuery(query, QStringLiteral("sucursal"), sucursal);
    addPlainSearch(query, QStringLiteral("busqueda"), busqueda);
    // The match is exact: "All" or an empty text would go out as a filter.
    if (tipo != QLatin1String("all"))
        addQuery(query, QStringLiteral("tipo"), tipo);
    addQuery(query, QStringLiteral("per_page"), QString::number(perPage));
    // The text parameters are references, so they are read before this suspension; the caller's
    // strings may be gone once the reply arrives. Below it only `page`, a copy, is used.
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/ingredientes"), query);
    WrappedPageOptions options;
    options.page = page;
    options.other = WrappedPageOptions::Other::Fail;
    co_return wrappedPage(reply.body, options);
}

QCoro::Task<Json> IngredientesService::obtenerIngrediente(qint64 id)
{
    return record_resource::one(m_client, QStringLiteral("/ingredientes"), id, rawBody);
}

QCoro::Task<Json> IngredientesService::agregarIngrediente(const MultipartForm &form)
{
    return record_resource::create(m_client, QStringLiteral("/ingredientes"), form, rawBody);
}

QCoro::Task<Json> IngredientesService::editarIngrediente(qint64 id, const MultipartForm &form)
{
    return record_resource::update(m_client, QStringLiteral("/ingredientes"), id, form, rawBody);
}

QCoro::Task<Json> IngredientesService::obtenerUnidades()
{
    // Named rather than written inside the co_await: GCC 12 destroys a
    // lambda temporary of a co_await expression twice, freeing its captures.
    const auto fetch = [client = m_client]() -> QCoro::Task<Json> {
        const ApiResponse reply = co_await client->get(QStringLiteral("/ingredientes/unidades"));
        co_return asDynamicList(reply.body);
    };
    // A coroutine lambda reads its captures through the lambda object, so `fetch` has to outlive
    // the task it makes. Awaiting here keeps it in this frame until then; returning the task
    // directly would not.
    co_return co_await emptyOnFailure(fetch, Json::array());
}

QCoro::Task<Json> IngredientesService::obtenerMovimientosIngrediente(qint64 id)
{
    const ApiResponse reply = co_await m_client->get(ingredientePath(id) + QStringLiteral("/movimientos"));
    if (!reply.body.is_object())
        throw PlainError(invalidIngredientReply);
    co_return reply.body;
}

QCoro::Task<Json> IngredientesService::ajustarStockIngrediente(
    qint64 id, qint64 sucursalId, const QString &tipo, double cantidad, const QString &motivo, const QString &detalle)
{
    Json body = Json::object();
    body["sucursal_id"] = sucursalId;
    body["tipo"] = toStd(tipo);
    body["cantidad"] = cantidad;
    body["motivo"] = toStd(motivo);
    if (!detalle.trimmed().isEmpty())
        body["detalle"] = toStd(detalle);
    const ApiResponse reply = co_await m_client->post(ingredientePath(id) + QStringLiteral("/ajustar-stock"), body);
    // The post has already been answered when this check runs, so its failure does not show that
    // the stock was left alone. Repeating the call on this error could adjust it twice.
    if (!reply.body.is_object())
        throw PlainError(invalidIngredientReply);
    co_return reply.body;
}

QCoro::Task<void> IngredientesService::transferir(qint64 ingredienteId, qint64 sucursalOrigenId,
    qint64 sucursalDestinoId, double cantidad, const std::optional<QDateTime> &fecha)
{
    Json body = Json::object();
    body["ingrediente_id"] = ingredienteId;
    body["sucursal_origen_id"] = sucursalOrigenId;
    body["sucursal_destino_id"] = sucursalDestinoId;
    body["cantidad"] = cantidad;
    // The date is taken in the value's own time zone, with no conversion to UTC: 23:30 on 5 March
    // stays 5 March. The time of day is dropped.
    if (fecha)
        body["fecha"] = toStd(fecha->date().toString(Qt::ISODate));
    // The reply's body is not looked at; a failure of the post comes out of this await.
    co_await m_client->post(QStringLiteral("/ingredientes/transferir"), body);
}

QCoro::Task<Json> IngredientesService::producir(qint64 id, qint64 sucursalId, double lotes)
{
    Json body = Json::object();
    body["sucursal_id"] = sucursalId;
    body["lotes"] = lotes;
    // The id follows the action in this address, so ingredientePath, which puts it before, does
    // not fit.
    const ApiResponse reply
        = co_await m_client->post(QStringLiteral("/ingredientes/producir/") + QString::number(id), body);
    co_return rawBody(reply.body);
}

QCoro::Task<Json> IngredientesService::obtenerIngredientesExport(
    const QString &busqueda, const QString &sucursal, const QString &tipo)
{
    // No page or page size is sent here, unlike in obtenerIngredientes.
    Query query;
    addFilter(query, QStringLiteral("busqueda"), busqueda);
    addFilter(query, QStringLiteral("sucursal"), sucursal);
    addFilter(query, QStringLiteral("tipo"), tipo, true);
    const ApiResponse reply = co_await m_client->get(QStringLiteral("/ingredientes/export"), query);
    if (reply.body.is_object())
        co_return asDynamicList(valueAt(reply.body, "ingredientes"));
    co_return asDynamicList(reply.body);
}

MultipartForm formularioIngredienteSimple(const QString &nombre, std::optional<qint64> unidadId,
    std::optional<qint64> sucursalId, const QString &existencias, const QString &stockMinimo)
{
    MultipartForm form;
    form.addField(QStringLiteral("nombre"), nombre.trimmed());
    form.addField(QStringLiteral("unidad_id"), formIdText(unidadId));
    form.addField(QStringLiteral("tipo"), QStringLiteral("Simple"));
    form.addField(QStringLiteral("sucursal_id"), formIdText(sucursalId));
    // Stock is sent even when nothing was typed, and then goes as "0.0".
    form.addField(QStringLiteral("existencias"), realText(existencias));
    // Tested before realText, which would turn a blank minimum into "0.0" and so send a minimum of
    // zero that nobody typed.
    if (!stockMinimo.trimmed().isEmpty())
        form.addField(QStringLiteral("stock_minimo"), realText(stockMinimo));
    return form;
}

MultipartForm formularioIngredienteCompuesto(const QString &nombre, std::optional<qint64> unidadId,
    const QList<ComponenteIngrediente> &componentes, std::optional<qint64> sucursalId, const QString &cantidadLote,
    const QString &stockMinimo)
{
    MultipartForm form;
    form.addField(QStringLiteral("nombre"), nombre.trimmed());
    form.addField(QStringLiteral("unidad_id"), formIdText(unidadId));
    form.addField(QStringLiteral("tipo"), QStringLiteral("Compuesto"));
    // Rows keep their position as index and none is skipped: one without an ingredient still goes,
    // with an empty id. formularioActualizarIngrediente differs in this.
    for (int i = 0; i < componentes.size(); ++i) {
        form.addField(componentKey(i, "ingrediente_id"), formIdText(componentes[i].ingredienteId));
        form.addField(componentKey(i, "cantidad"), realText(componentes[i].cantidad));
    }
    const bool lote = !cantidadLote.trimmed().isEmpty();
    const bool minimo = !stockMinimo.trimmed().isEmpty();
    // Batch size and minimum are sent together with the branch they belong to, so without a branch
    // both typed values are left out. With branch 4, batch "10" and a blank minimum, the form gets
    // "sucursal_id" "4" and "cantidad_lote" "10.0" and no "stock_minimo".
    if (sucursalId && (lote || minimo)) {
        form.addField(QStringLiteral("sucursal_id"), QString::number(*sucursalId));
        if (lote)
            form.addField(QStringLiteral("cantidad_lote"), realText(cantidadLote));
        if (minimo)
            form.addField(QStringLiteral("stock_minimo"), realText(stockMinimo));
    }
    return form;
}

MultipartForm formularioActualizarIngrediente(
    const QString &nombre, std::optional<qint64> unidadId, const QString &tipo, const Json &componentes)
{
    MultipartForm form;
    form.addField(QStringLiteral("nombre"), nombre.trimmed());
    form.addField(QStringLiteral("unidad_id"), formIdText(unidadId));
    form.addField(QStringLiteral("tipo"), tipo);
    // Component rows are added for exactly "Compuesto" and an array; otherwise the form ends with
    // the three fields above, whatever `componentes` holds.
    if (tipo != QLatin1String("Compuesto") || !componentes.is_array())
        return form;
    // Counts the rows sent, not the rows read, so that a skipped one leaves no hole. If the second
    // of three rows has no id, the first goes under index 0 and the third under index 1.
    int sent = 0;
    for (const Json &row : componentes) {
        const Json &id = firstPresent(row, { "ingrediente_id", "id", "componente_id" });
        if (id.is_null())
            continue;
        // The id comes from loaded JSON rather than a typed integer, so it goes through jsonToText
        // instead of formIdText.
        form.addField(componentKey(sent, "ingrediente_id"), jsonToText(id));
        form.addField(componentKey(sent, "cantidad"), realText(jsonToText(valueAt(row, "cantidad"))));
        ++sent;
    }
    return form;
}

// The minimum is always part of this form: a blank text is sent as "0.0", whereas the two creation
// forms leave a blank minimum out.
MultipartForm formularioStockMinimo(qint64 sucursalId, const QString &stockMinimo)
{
    MultipartForm form;
    form.addField(QStringLiteral("sucursal_id"), QString::number(sucursalId));
    form.addField(QStringLiteral("stock_minimo"), realText(stockMinimo));
    return form;
}

// As with the minimum, a blank batch size is sent as "0.0" here, while
// formularioIngredienteCompuesto omits it.
MultipartForm formularioCantidadLote(qint64 sucursalId, const QString &cantidadLote)
{
    MultipartForm form;
    form.addField(QStringLiteral("sucursal_id"), QString::number(sucursalId));
    form.addField(QStringLiteral("cantidad_lote"), realText(cantidadLote));
    return form;
}

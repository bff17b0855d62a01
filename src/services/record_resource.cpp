/*
 * Sends the requests of a plain record resource and hands each reply body to the form the caller
 * chose. The two path helpers append the id, and creation appends "/store". Each coroutine takes
 * its arguments by value, so path, id and body stay alive in its own frame while the request is
 * under way. Nothing is caught here: a failure raised by the client or by the form reaches whoever
 * awaits the task.
 */
#include "services/record_resource.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"

namespace record_resource {

namespace {

    // "/puestos" with id 7 gives "/puestos/7". The id is not checked, so 0 or a negative number is
    // written as it is.
    QString recordPath(const QString &path, qint64 id)
    {
        return path + QLatin1Char('/') + QString::number(id);
    }

    // "/puntos" with id 5 gives "/puntos/update/5".
    QString updatePath(const QString &path, qint64 id)
    {
        return path + QStringLiteral("/update/") + QString::number(id);
    }

} // namespace

Loaded<Json> loadedList(const Json &body)
{
    // An empty list still counts as loaded: [] and {"data": []} are both held, while {"data":
    // null} is missing.
    const bool held = body.is_array() || (body.is_object() && valueAt(body, "data").is_array());
    return held ? Loaded<Json>::of(listOrDataList(body)) : Loaded<Json>::missing(Json::array());
}

// An empty object {} is loaded as well; a list, a text or null gives a missing {}.
Loaded<Json> loadedObject(const Json &body)
{
    return body.is_object() ? Loaded<Json>::of(objectOrEmpty(body)) : Loaded<Json>::missing(Json::object());
}

QCoro::Task<Loaded<Json>> list(std::shared_ptr<ApiClient> client, QString path)
{
    const ApiResponse response = co_await client->get(path);
    co_return loadedList(response.body);
}

QCoro::Task<Json> list(std::shared_ptr<ApiClient> client, QString path, Query query, ReplyForm form)
{
    const ApiResponse response = co_await client->get(path, query);
    co_return form(response.body);
}

QCoro::Task<Json> one(std::shared_ptr<ApiClient> client, QString path, qint64 id, ReplyForm form)
{
    const ApiResponse response = co_await client->get(recordPath(path, id));
    co_return form(response.body);
}

QCoro::Task<Json> create(std::shared_ptr<ApiClient> client, QString path, Json body, ReplyForm form)
{
    const ApiResponse response = co_await client->post(path + QStringLiteral("/store"), body);
    co_return form(response.body);
}

QCoro::Task<Json> create(std::shared_ptr<ApiClient> client, QString path, MultipartForm body, ReplyForm form)
{
    const ApiResponse response = co_await client->postForm(path + QStringLiteral("/store"), body);
    co_return form(response.body);
}

QCoro::Task<Json> update(std::shared_ptr<ApiClient> client, QString path, qint64 id, Json body, ReplyForm form)
{
    const ApiResponse response = co_await client->post(updatePath(path, id), body);
    co_return form(response.body);
}

QCoro::Task<Json> update(std::shared_ptr<ApiClient> client, QString path, qint64 id, MultipartForm body, ReplyForm form)
{
    const ApiResponse response = co_await client->postForm(updatePath(path, id), body);
    co_return form(response.body);
}

QCoro::Task<void> remove(std::shared_ptr<ApiClient> client, QString path, qint64 id)
{
    // Awaited although the reply is dropped, so that a failed deletion is raised to the caller.
    co_await client->del(recordPath(path, id));
}

QCoro::Task<Json> remove(std::shared_ptr<ApiClient> client, QString path, qint64 id, ReplyForm form)
{
    const ApiResponse response = co_await client->del(recordPath(path, id));
    co_return form(response.body);
}

}

#include "services/record_resource.h"

#include "core/api_client.h"
#include "data/json_cast.h"
#include "data/reply_forms.h"

namespace RecordResource {

Loaded<Json> loadedList(const Json &body)
{
    const bool held = body.is_array() || (body.is_object() && valueAt(body, "data").is_array());
    return held ? Loaded<Json>::of(listOrDataList(body)) : Loaded<Json>::missing(Json::array());
}

Loaded<Json> loadedObject(const Json &body)
{
    return body.is_object() ? Loaded<Json>::of(objectOrEmpty(body)) : Loaded<Json>::missing(Json::object());
}

QCoro::Task<Loaded<Json>> list(std::shared_ptr<ApiClient> client, QString path)
{
    const ApiResponse response = co_await client->get(path);
    co_return loadedList(response.body);
}

QCoro::Task<Json> one(std::shared_ptr<ApiClient> client, QString path, qint64 id)
{
    const ApiResponse response = co_await client->get(path + QLatin1Char('/') + QString::number(id));
    co_return objectBody(response.body);
}

QCoro::Task<Json> create(std::shared_ptr<ApiClient> client, QString path, Json body)
{
    const ApiResponse response = co_await client->post(path + QStringLiteral("/store"), body);
    co_return objectBody(response.body);
}

QCoro::Task<Json> update(std::shared_ptr<ApiClient> client, QString path, qint64 id, Json body)
{
    const ApiResponse response = co_await client->post(path + QStringLiteral("/update/") + QString::number(id), body);
    co_return objectBody(response.body);
}

QCoro::Task<void> remove(std::shared_ptr<ApiClient> client, QString path, qint64 id)
{
    co_await client->del(path + QLatin1Char('/') + QString::number(id));
}

}

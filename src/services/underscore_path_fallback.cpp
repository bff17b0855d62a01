#include "services/underscore_path_fallback.h"

#include "core/api_client.h"
#include "data/app_error.h"

UnderscorePathFallback::UnderscorePathFallback(std::shared_ptr<ApiClient> client, const QString &hyphenated)
    : m_client(std::move(client))
    , m_base(hyphenated)
    , m_underscore(QString(hyphenated).replace(QLatin1Char('-'), QLatin1Char('_')))
{
}

QCoro::Task<ApiResponse> UnderscorePathFallback::get(const QString &suffix, const Query &query)
{
    return send(Verb::Get, suffix, query, Json());
}

QCoro::Task<ApiResponse> UnderscorePathFallback::post(const QString &suffix, const Json &body)
{
    return send(Verb::Post, suffix, {}, body);
}

QCoro::Task<ApiResponse> UnderscorePathFallback::del(const QString &suffix)
{
    return send(Verb::Delete, suffix, {}, Json());
}

QCoro::Task<ApiResponse> UnderscorePathFallback::sendTo(
    Verb verb, const QString &path, const Query &query, const Json &body)
{
    switch (verb) {
    case Verb::Get:
        co_return co_await m_client->get(path, query);
    case Verb::Post:
        co_return co_await m_client->post(path, body, query);
    case Verb::Delete:
        break;
    }
    co_return co_await m_client->del(path, query);
}

// The arguments are taken by value: the retry needs them after the first
// request failed, whatever became of the caller's copies.
QCoro::Task<ApiResponse> UnderscorePathFallback::send(Verb verb, QString suffix, Query query, Json body)
{
    // The path this request went to decides, not the base as another request
    // in flight may have left it meanwhile.
    const QString tried = m_base;
    try {
        co_return co_await sendTo(verb, tried + suffix, query, body);
    } catch (const HttpError &error) {
        if (error.status() != 404 || tried == m_underscore)
            throw;
    }
    ApiResponse reply = co_await sendTo(verb, m_underscore + suffix, query, body);
    m_base = m_underscore;
    co_return reply;
}

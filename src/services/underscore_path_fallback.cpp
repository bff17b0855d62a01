#include "services/underscore_path_fallback.h"

#include "core/api_client.h"
#include "data/app_error.h"

// A request in flight may outlive its owner (a form closed during the first
// request): it keeps the client and both paths, and the path it settles on is
// remembered here, where a living owner reads it and a dead one never did.
struct UnderscorePathFallback::Paths {
    std::shared_ptr<ApiClient> client;
    QString base;
    QString underscore;
};

namespace {

enum class Verb { Get, Post, Delete };

QCoro::Task<ApiResponse> sendTo(
    std::shared_ptr<ApiClient> client, Verb verb, const QString &path, const Query &query, const Json &body)
{
    switch (verb) {
    case Verb::Get:
        co_return co_await client->get(path, query);
    case Verb::Post:
        co_return co_await client->post(path, body, query);
    case Verb::Delete:
        break;
    }
    co_return co_await client->del(path, query);
}

// Everything is taken by value: the retry needs it after the first request
// failed, whatever became of the caller's copies and of the owner.
QCoro::Task<ApiResponse> send(
    std::shared_ptr<UnderscorePathFallback::Paths> paths, Verb verb, QString suffix, Query query, Json body)
{
    // The path this request went to decides, not the base as another request
    // in flight may have left it meanwhile.
    const QString tried = paths->base;
    try {
        co_return co_await sendTo(paths->client, verb, tried + suffix, query, body);
    } catch (const HttpError &error) {
        if (error.status() != 404 || tried == paths->underscore)
            throw;
    }
    ApiResponse reply = co_await sendTo(paths->client, verb, paths->underscore + suffix, query, body);
    paths->base = paths->underscore;
    co_return reply;
}

} // namespace

UnderscorePathFallback::UnderscorePathFallback(std::shared_ptr<ApiClient> client, const QString &hyphenated)
    : m_paths(std::make_shared<Paths>(
        Paths { std::move(client), hyphenated, QString(hyphenated).replace(QLatin1Char('-'), QLatin1Char('_')) }))
{
}

const QString &UnderscorePathFallback::basePath() const
{
    return m_paths->base;
}

QCoro::Task<ApiResponse> UnderscorePathFallback::get(const QString &suffix, const Query &query)
{
    return send(m_paths, Verb::Get, suffix, query, Json());
}

QCoro::Task<ApiResponse> UnderscorePathFallback::post(const QString &suffix, const Json &body)
{
    return send(m_paths, Verb::Post, suffix, {}, body);
}

QCoro::Task<ApiResponse> UnderscorePathFallback::del(const QString &suffix)
{
    return send(m_paths, Verb::Delete, suffix, {}, Json());
}

// The requests of an accounting resource that some backends serve under a
// hyphenated path ("/cuentas-contables") and others only under its
// underscore form ("/cuentas_contables"). The first 404 of the hyphenated
// path retries the same request once under the underscore form; when that
// answers, this object keeps to it. Nothing else is ever retried.
#pragma once

#include "core/api_request.h"
#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class UnderscorePathFallback {
public:
    // `hyphenated` is the path tried first; its underscore form is derived.
    UnderscorePathFallback(std::shared_ptr<ApiClient> client, const QString &hyphenated);

    // The path requests go to now.
    const QString &basePath() const;

    // The suffix follows the base path: "" for the list, "/" + id, "/store", "/update/" + id.
    QCoro::Task<ApiResponse> get(const QString &suffix, const Query &query = {});
    QCoro::Task<ApiResponse> post(const QString &suffix, const Json &body);
    QCoro::Task<ApiResponse> del(const QString &suffix);

    // What this object shares with its requests in flight (defined beside them).
    struct Paths;

private:
    std::shared_ptr<Paths> m_paths;
};

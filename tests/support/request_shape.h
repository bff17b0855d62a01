// The one table style of request tests: each row names a call and the
// request it must send (method, path, query in order, headers of the
// session, JSON body); the row's call runs against the test bed's scripted
// reply and must succeed. Also the small readers of a call's failure.
#pragma once

#include "core/api_client.h"
#include "core/client_settings.h"
#include "core/run_task.h"
#include "data/app_error.h"
#include "support/testbed.h"

#include <QStringList>
#include <QTest>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using QueryItems = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The failure a task ends with, printed; empty when it succeeded.
template<typename T> QString failureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (...) {
        return printedText(std::current_exception());
    }
    return QString();
}

// Runs the call and gives its failure, none when it succeeded.
template<typename T> std::exception_ptr failureIn(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// "<Type>: <message>" of a failure, or "" when there was none.
inline QString describe(const std::exception_ptr &failure)
{
    if (!failure)
        return QString();
    try {
        std::rethrow_exception(failure);
    } catch (const PlainError &e) {
        return QStringLiteral("PlainError: ") + e.message();
    } catch (const TypeFailure &e) {
        return QStringLiteral("TypeFailure: ") + e.message();
    } catch (const HttpError &e) {
        return QStringLiteral("HttpError %1: %2").arg(e.status().value_or(0)).arg(e.message());
    } catch (const AppError &e) {
        return e.printed();
    } catch (...) {
    }
    return QStringLiteral("unknown failure");
}

inline QString show(const Json &value)
{
    return QString::fromStdString(value.dump());
}

inline QString show(const QueryItems &items)
{
    QStringList parts;
    for (const auto &[key, value] : items)
        parts << QString::fromStdString(value ? key + "=" + *value : key);
    return parts.join(QLatin1Char('&'));
}

// The session headers every configured call carries: its token, its company.
inline void checkSessionHeaders(const Testbed &h, const FakeBackend::RecordedRequest &r)
{
    QCOMPARE(
        QString::fromStdString(r.header("Authorization").value_or("")), QString::fromStdString("Bearer " + h.token));
    QCOMPARE(QString::fromStdString(r.header("X-Tenant").value_or("")),
        h.prefs->getString(session_keys::tenantId).value_or(QString()));
    QCOMPARE(QString::fromStdString(r.header("Accept").value_or("")), QStringLiteral("application/json"));
}

// One request shape: what a call must send.
struct RequestCase {
    const char *name;
    std::function<QCoro::Task<void>(std::shared_ptr<ApiClient>)> call;
    std::string method;
    std::string path;
    QueryItems query;
    std::optional<Json> body; // parsed JSON body; none: no JSON body at all
    Json reply = Json::object(); // what the fake answers
};

// Runs every case of the table row `index` and checks what was sent.
inline void checkRequestCase(Testbed &h, const RequestCase &c)
{
    h.reset();
    h.reply(c.method, c.path, 200, c.reply);
    const std::exception_ptr failure = failureIn(c.call(h.client));
    QVERIFY2(!failure, qPrintable(describe(failure)));
    const auto r = h.last();
    QCOMPARE(QString::fromStdString(r.method), QString::fromStdString(c.method));
    QCOMPARE(QString::fromStdString(r.path), QString::fromStdString(c.path));
    QCOMPARE(show(r.queryItems()), show(c.query));
    checkSessionHeaders(h, r);
    if (c.body) {
        const auto sent = r.json();
        QVERIFY2(sent, r.body.c_str());
        QCOMPARE(show(*sent), show(*c.body));
        QCOMPARE(QString::fromStdString(r.header("Content-Type").value_or("")), QStringLiteral("application/json"));
    } else {
        QVERIFY2(r.body.empty() || r.body == "null", r.body.c_str());
    }
}

// A service method called for its request alone.
template<typename Service, typename F> std::function<QCoro::Task<void>(std::shared_ptr<ApiClient>)> sends(F f)
{
    return [f](std::shared_ptr<ApiClient> client) -> QCoro::Task<void> {
        Service service(std::move(client));
        co_await f(service);
    };
}

// A multipart request's parts as "name=value", a file as "name=file:<its name>".
inline QStringList sentParts(const FakeBackend::RecordedRequest &r)
{
    QStringList sent;
    for (const auto &part : r.parts)
        sent << QString::fromStdString(
            part.name + "=" + (part.filename.empty() ? part.content : "file:" + part.filename));
    return sent;
}

// The names of a multipart request's parts, in order.
inline std::vector<std::string> partNames(const FakeBackend::RecordedRequest &r)
{
    std::vector<std::string> names;
    for (const auto &part : r.parts)
        names.push_back(part.name);
    return names;
}

// The value of a multipart field; none when it was not sent.
inline std::optional<std::string> partValue(const FakeBackend::RecordedRequest &r, const std::string &name)
{
    for (const auto &part : r.parts) {
        if (part.name == name)
            return part.content;
    }
    return std::nullopt;
}

// A configured client of a port where nothing listens.
inline std::shared_ptr<ApiClient> unreachableClient(AuthService *auth)
{
    const QString kept = ClientSettings::configured().baseUrl;
    ClientSettings::configured().baseUrl = QStringLiteral("http://127.0.0.1:1");
    auto client = ApiClient::create(auth);
    ClientSettings::configured().baseUrl = kept;
    return client;
}

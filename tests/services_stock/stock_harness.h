// The request tests of the stock, purchasing, cash and accounting services:
// a session signed in as the demo "admin" against the fake backend, and a
// table of request shapes (method, path, query, JSON body) that each test
// class fills with its services' calls.
#pragma once

#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/client_settings.h"
#include "core/preferences.h"
#include "core/run_task.h"
#include "core/secure_store.h"
#include "data/app_error.h"
#include "support/fake_backend.h"

#include <QTest>

#include <functional>
#include <memory>
#include <string>

struct StockHarness {
    FakeBackend backend;
    std::shared_ptr<MemoryPreferences> prefs = std::make_shared<MemoryPreferences>();
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<AuthService> auth;
    std::shared_ptr<ApiClient> client;

    bool start()
    {
        if (!backend.start())
            return false;
        backend.seedDemo();
        ClientSettings::configured().baseUrl = QString::fromStdString(backend.baseUrl());
        runTask(secure->write(SessionKeys::token, QString::fromStdString(backend.issueToken("admin"))));
        auth = std::make_unique<AuthService>(nullptr, prefs, secure);
        runTask(auth->init());
        client = ApiClient::create(auth.get());
        return true;
    }

    void reset()
    {
        backend.clearScripts();
        backend.clearRequests();
    }

    // Every request to the path answers so until the next reset.
    void reply(const std::string &method, const std::string &path, int status, const Json &body)
    {
        backend.script(method, path, FakeBackend::json(status, body));
    }
    void replyText(const std::string &method, const std::string &path, int status, const std::string &body)
    {
        FakeBackend::ScriptedReply r;
        r.status = status;
        r.body = body;
        backend.script(method, path, r);
    }

    FakeBackend::RecordedRequest last() const
    {
        return backend.lastRequest().value_or(FakeBackend::RecordedRequest {});
    }
    // The value of a multipart field of the last request; none when it was not sent.
    std::optional<std::string> part(const std::string &name) const
    {
        for (const auto &p : last().parts) {
            if (p.name == name)
                return p.content;
        }
        return std::nullopt;
    }
    std::vector<std::string> partNames() const
    {
        std::vector<std::string> names;
        for (const auto &p : last().parts)
            names.push_back(p.name);
        return names;
    }
};

// One request a call sends, for the shape tables.
using Call = std::function<void()>;
Q_DECLARE_METATYPE(Call)

// Runs the call to its end; its failure, if any, is not what a shape test looks at.
template<typename T> void send(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (...) {
    }
}

// The printed text of the failure the task ends with; empty when it succeeded.
template<typename T> QString failureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (...) {
        return printedText(std::current_exception());
    }
    return QString();
}

template<typename T> T run(QCoro::Task<T> task)
{
    return runTask(std::move(task));
}

inline QString compact(const Json &value)
{
    return QString::fromStdString(value.dump());
}

// The columns of a shape table: the call, then what must arrive.
inline void shapeColumns()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("body"); // compact JSON, "" for none
}

// Checks the last request against the row's columns.
inline void checkShape(const StockHarness &h)
{
    QFETCH(Call, call);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, query);
    QFETCH(QString, body);
    call();
    const auto request = h.last();
    QCOMPARE(QString::fromStdString(request.method), method);
    QCOMPARE(QString::fromStdString(request.path), path);
    QCOMPARE(QString::fromStdString(request.rawQuery), query);
    const auto json = request.json();
    QCOMPARE(json ? compact(*json) : QString(), body);
}

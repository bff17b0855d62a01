// The fake backend with its demo data and a configured client signed in as
// the demo "admin", for request tests of the services.
#pragma once

#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/client_settings.h"
#include "core/preferences.h"
#include "core/run_task.h"
#include "core/secure_store.h"
#include "support/fake_backend.h"

#include <QtTest>

#include <chrono>
#include <memory>
#include <string>

struct SignedInClient {
    FakeBackend backend;
    std::shared_ptr<MemoryPreferences> prefs = std::make_shared<MemoryPreferences>();
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<AuthService> session;
    std::shared_ptr<ApiClient> client;
    std::string token;

    // False when the server could not start. With a tenant, the session
    // carries it as the login screen's tenant dialog would have stored it.
    bool start(const QString &tenant = QString())
    {
        if (!backend.start())
            return false;
        backend.seedDemo();
        ClientSettings::configured().baseUrl = QString::fromStdString(backend.baseUrl());
        ClientSettings::configured().receiveTimeout = std::chrono::milliseconds(5000);
        token = backend.issueToken("admin");
        runTask(secure->write(session_keys::token, QString::fromStdString(token)));
        if (!tenant.isEmpty())
            prefs->setString(session_keys::tenantId, tenant);
        session = std::make_unique<AuthService>(ApiClient::createPlain(), prefs, secure);
        session->setClient(ApiClient::create(session.get()));
        runTask(session->init());
        client = ApiClient::create(session.get());
        return true;
    }

    // Forgets the scripts and the recorded requests of the previous test.
    void reset()
    {
        backend.clearScripts();
        backend.clearRequests();
    }

    // Every request of the next call answers with this status and JSON text.
    void answer(const std::string &method, const std::string &path, int status, const std::string &body)
    {
        FakeBackend::ScriptedReply reply;
        reply.status = status;
        reply.body = body;
        backend.script(method, path, reply);
    }

    // Every request to the path answers so until the next reset.
    void reply(const std::string &method, const std::string &path, int status, const Json &body)
    {
        backend.script(method, path, FakeBackend::json(status, body));
    }

    FakeBackend::RecordedRequest last() const
    {
        return backend.lastRequest().value_or(FakeBackend::RecordedRequest {});
    }
    // The last request's JSON body as compact text ("" when it had none).
    QString lastBody() const
    {
        const auto json = last().json();
        return json ? QString::fromStdString(json->dump()) : QString();
    }
};

inline Json j(const char *text)
{
    return Json::parse(text);
}

inline QString compact(const Json &value)
{
    return QString::fromStdString(value.dump());
}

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

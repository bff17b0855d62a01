// A fake backend and a signed-in session whose user holds the permission
// names a test chooses.
#pragma once

#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/client_settings.h"
#include "core/preferences.h"
#include "core/secure_store.h"
#include "services/ntfy_notification_service.h"
#include "support/fake_backend.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QtGlobal>

#include <chrono>

#include <memory>

inline FakeBackend::ScriptedReply jsonReply(int status, std::string body)
{
    FakeBackend::ScriptedReply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

inline NtfyNotificationItem inboxMessage(const QString &id, const QString &title = QString())
{
    NtfyNotificationItem item;
    item.id = id;
    item.title = title;
    return item;
}

// The offscreen platform warns whenever a top-level widget gets size
// constraints; nothing a test checks depends on it.
inline void quietOffscreenWarnings()
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (text.contains(QLatin1String("does not support propagateSizeHints")))
            return;
        if (previous)
            previous(type, context, text);
    });
}

struct ShellFixture {
    FakeBackend backend;
    std::shared_ptr<MemoryPreferences> prefs = std::make_shared<MemoryPreferences>();
    std::unique_ptr<AuthService> session;

    ShellFixture()
    {
        backend.start();
        ClientSettings::configured().receiveTimeout = std::chrono::milliseconds(3000);
        ClientSettings::configured().baseUrl = QString::fromStdString(backend.baseUrl());
        session = std::make_unique<AuthService>(ApiClient::createPlain(), prefs, std::make_shared<MemorySecureStore>());
        session->setClient(ApiClient::create(session.get()));
    }

    static Json userRecord(const QStringList &permissions, const QString &role = QStringLiteral("Cajero"))
    {
        Json permisos = Json::array();
        for (const QString &p : permissions)
            permisos.push_back({ { "nombre", toStd(p) } });
        return Json { { "id", 7 }, { "name", "Luisa Pineda" },
            { "roles", Json::array({ { { "nombre", toStd(role) }, { "permisos", permisos } } }) } };
    }

    // Signs in a user holding exactly these names; true when it worked.
    bool signIn(
        const QStringList &permissions, const QString &role = QStringLiteral("Cajero"), bool superTenant = false)
    {
        backend.addUser("luisa", "secreto1", userRecord(permissions, role), "t1", superTenant);
        try {
            QCoro::waitFor(session->login(QStringLiteral("luisa"), QStringLiteral("secreto1")));
        } catch (...) {
            return false;
        }
        return session->isSignedIn();
    }

    void scriptEmpresa(const std::string &body, int status = 200)
    {
        backend.script("GET", "/api/empresa", jsonReply(status, body));
    }
};

// The test bed with a session whose user holds the permission names a test
// chooses, signed in through the sign-in exchange.
#pragma once

#include "services/ntfy_notification_service.h"
#include "support/testbed.h"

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

struct ShellFixture : Testbed {
    // A backend of its own company, without the demo data.
    ShellFixture() { start(Data::None, std::chrono::milliseconds(3000)); }

    static Json userRecord(const QStringList &permissions, const QString &role = QStringLiteral("Cajero"))
    {
        return userHolding(permissions, role);
    }

    // Signs in a user holding exactly these names; true when it worked.
    bool signIn(
        const QStringList &permissions, const QString &role = QStringLiteral("Cajero"), bool superTenant = false)
    {
        return signInHolding(permissions, role, superTenant);
    }

    void scriptEmpresa(const std::string &body, int status = 200)
    {
        backend.script("GET", "/api/empresa", jsonReply(status, body));
    }
};

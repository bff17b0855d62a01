// A session restored from storage for one role and its permissions, with no
// backend behind it: what the guard and menu tests decide on.
#pragma once

#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/preferences.h"
#include "core/run_task.h"
#include "core/secure_store.h"

#include <QStringList>

#include <memory>

struct Session {
    std::shared_ptr<MemoryPreferences> prefs = std::make_shared<MemoryPreferences>();
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<AuthService> auth;

    Session() { auth = std::make_unique<AuthService>(ApiClient::createPlain(), prefs, secure); }

    // role: the name of the user's one role; permissions: what it holds.
    void signIn(const QString &role, const QStringList &permissions, bool superTenant = false)
    {
        Json permisos = Json::array();
        for (const QString &p : permissions)
            permisos.push_back(Json { { "nombre", toStd(p) } });
        Json user = { { "id", 1 }, { "nombre", "Prueba" },
            { "roles", Json::array({ { { "nombre", toStd(role) }, { "permisos", permisos } } }) } };
        prefs->setString(session_keys::user, QString::fromUtf8(dumpJson(user)));
        prefs->setBool(session_keys::isSuperTenant, superTenant);
        runTask(secure->write(session_keys::token, QStringLiteral("tok-1")));
        runTask(auth->init());
    }
};

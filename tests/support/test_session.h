// A session restored from storage for one role and its permissions, with no
// backend behind it: what the guard and menu tests decide on.
#pragma once

#include "support/testbed.h"

#include <QStringList>

#include <memory>

struct Session : Testbed {
    std::unique_ptr<AuthService> &auth = session;

    // role: the name of the user's one role; permissions: what it holds.
    void signIn(const QString &role, const QStringList &permissions, bool superTenant = false)
    {
        restoreOffline(userHolding(permissions, role, 1, "Prueba"), superTenant);
    }
};

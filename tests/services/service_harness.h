// The test bed signed in as the demo "admin" of company "demo", as the
// screens hold one; the request tables are in support/request_shape.h.
#pragma once

#include "core/run_task.h"
#include "data/app_error.h"
#include "support/request_shape.h"
#include "support/testbed.h"

#include <QTest>

#include <string>

struct ServiceHarness : Testbed {
    std::unique_ptr<AuthService> &auth = session;

    bool start() { return signInAs("admin", QStringLiteral("demo")); }

    void replyRaw(const std::string &method, const std::string &path, int status, const std::string &body)
    {
        replyText(method, path, status, body);
    }
};

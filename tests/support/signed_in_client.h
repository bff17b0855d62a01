// The test bed signed in as the demo "admin", for request tests of the
// services.
#pragma once

#include "core/run_task.h"
#include "data/app_error.h"
#include "support/request_shape.h"
#include "support/testbed.h"

#include <QTest>

#include <string>

struct SignedInClient : Testbed {
    // False when the server could not start. With a company id the session
    // carries it as the login screen's company dialog would have stored it.
    bool start(const QString &tenant = QString()) { return signInAs("admin", tenant); }

    // Every request to the path answers with this status and text.
    void answer(const std::string &method, const std::string &path, int status, const std::string &body)
    {
        replyText(method, path, status, body);
    }
};

// The request tests of the stock, purchasing, cash and accounting services:
// a session signed in as the demo "admin" against the fake backend, and a
// table of request shapes (method, path, query, JSON body) that each test
// class fills with its services' calls.
#pragma once

#include "core/run_task.h"
#include "data/app_error.h"
#include "support/request_shape.h"
#include "support/testbed.h"

#include <QTest>

#include <functional>
#include <memory>
#include <string>

struct StockHarness : Testbed {
    std::unique_ptr<AuthService> &auth = session;

    bool start() { return signInAs("admin"); }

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

template<typename T> T run(QCoro::Task<T> task)
{
    return runTask(std::move(task));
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

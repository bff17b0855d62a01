#pragma once
// The demo backend on loopback with a client signed in as its administrator,
// for the tests of the demo's own rules. A test class takes it as a base;
// each test function starts a fresh demo with the seeds it names.

#include "support/demo_data_purchases.h"
#include "support/demo_data_sales.h"
#include "support/demo_data_stock.h"
#include "support/fake_backend.h"
#include "support/json_text.h"

#include <httplib.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

namespace demohttp {

inline Json body(const httplib::Result &result)
{
    return Json::parse(result->body, nullptr, false);
}

// An amount as the backend's decimal columns write it: a text with two places.
inline bool twoPlaces(const Json &value)
{
    static const QRegularExpression shape(QStringLiteral("^-?\\d+\\.\\d\\d$"));
    return value.is_string() && shape.match(QString::fromStdString(value.get<std::string>())).hasMatch();
}

inline httplib::Headers bearer(const std::string &token)
{
    return { { "Authorization", "Bearer " + token } };
}

// The demo executable's catalogue and what moves its stock: products over
// both branches, the sales, the purchases and the stock reports.
inline void seedCatalogue(FakeBackend &demo)
{
    addDemoProducts(demo);
    addDemoSales(demo);
    addDemoPurchases(demo);
    addDemoStockReports(demo);
}

struct Demo {
    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<httplib::Client> client;
    std::string token;

    // The demo's seeds, then `more`'s; false when the server did not start.
    bool startDemo(const std::function<void(FakeBackend &)> &more = {})
    {
        backend = std::make_unique<FakeBackend>();
        backend->serveDomainEndpoints(true);
        backend->seedDemo();
        if (more)
            more(*backend);
        if (!backend->start())
            return false;
        client = std::make_unique<httplib::Client>("127.0.0.1", backend->port());
        client->set_read_timeout(10);
        token = backend->issueToken("admin");
        return true;
    }

    void stopDemo()
    {
        client.reset();
        backend.reset();
    }

    // What is wrong with GET `url`'s amounts at `keys` (JSON pointers): each
    // key missing or not a text with two places, with what it holds; empty
    // when every one is as the backend writes it.
    QString amountsNotAsTexts(const std::string &url, const QStringList &keys)
    {
        const auto reply = client->Get(url, bearer(token));
        if (!reply || reply->status != 200)
            return QStringLiteral("GET %1 answered %2").arg(QString::fromStdString(url)).arg(reply ? reply->status : 0);
        const Json answer = body(reply);
        QStringList wrong;
        for (const QString &key : keys) {
            const Json::json_pointer pointer(key.toStdString());
            if (!answer.contains(pointer))
                wrong << key + QStringLiteral(": missing");
            else if (!twoPlaces(answer.at(pointer)))
                wrong << key + QStringLiteral(": ") + QString::fromStdString(answer.at(pointer).dump());
        }
        return wrong.join(QStringLiteral("; "));
    }
};

} // namespace demohttp

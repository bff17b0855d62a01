// Every route of the program as data: pattern, guard, how its parameters are
// read, the screen it builds and the services that screen is handed. Each
// module registers the page builder of its routes; until it does, the route
// shows the "not available yet" page, while its guard already applies.
#pragma once

#include "ui/router.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

struct RouteInfo {
    QString pattern;
    QString name; // only the two letter-size sale documents have one
    RouteGuard guard;
    QStringList intParams; // path parameters read as integers (the page is not built otherwise)
    QStringList textParams; // path parameters handed over unchanged
    QStringList intQueries; // query keys read as an integer or none ("duplicar", "empleado_id")
    QString screen; // the screen class; empty where the route never builds a page
    QStringList services; // service classes the screen is handed, in its argument order
    bool sharedVentas = false; // its VentasService is the run-wide one, not one of its own
    bool shell = true; // built inside the window shell
    QString note; // fixed arguments of the screen, where it takes any
};

class RouteTable {
public:
    // The program's routes, in table order.
    RouteTable();

    const QList<RouteInfo> &rows() const { return m_rows; }
    const RouteInfo *find(const QString &pattern) const;

    // False for a pattern that is not in the table.
    bool registerPageBuilder(const QString &pattern, PageBuilder builder);
    bool hasPageBuilder(const QString &pattern) const { return m_builders.contains(pattern); }

    // The rows as the router reads them, with the builders registered so far.
    QList<Route> routes() const;
    // Hands the table to the router; builders registered later reach it too.
    void attach(Router *router);

private:
    QList<RouteInfo> m_rows;
    QHash<QString, PageBuilder> m_builders;
    QPointer<Router> m_router;
};

// The extra value of a navigation to "/ventas/pos": the customer to start
// with and the lines to start with (the maps the invoice view writes, passed
// through unchanged). No extra value gives neither.
struct PosExtra {
    std::optional<qint64> clienteId;
    std::optional<QVariantList> items;

    static PosExtra fromState(const RouteState &state);
};

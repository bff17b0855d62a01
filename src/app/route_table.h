// The table the router resolves against, filled module by module: each route
// is added together with its guard and, once its screen exists, its page
// builder; a route without one shows the "not available yet" page, while its
// guard already applies. A mistake in the table (a malformed pattern, a route
// added twice, a parameter or a redirect target that is not there) throws
// RouteTableError while the table is made, so it stops the program at start.
#pragma once

#include "ui/route_resolver.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

class RouteTableError : public std::logic_error {
public:
    explicit RouteTableError(const QString &message);
};

class RouteTable {
public:
    // The route just added, to be completed in the same statement.
    class Entry {
    public:
        // The builder of the route's page; a second builder for the same route throws.
        Entry &page(PageBuilder builder);
        // A path parameter handed over as text; every other one must read as an integer.
        Entry &text(const QString &param);
        // Built without the window shell.
        Entry &outsideShell();

    private:
        friend class RouteTable;
        Entry(RouteTable &table, qsizetype index)
            : m_table(table)
            , m_index(index)
        {
        }
        Route &route() const;

        RouteTable &m_table;
        qsizetype m_index;
    };

    // Appends a route (table order decides which route a location meets
    // first); every path parameter reads as an integer unless given as text.
    Entry add(const QString &pattern, const RouteGuard &guard);

    const QList<Route> &routes() const { return m_routes; }
    const Route *find(const QString &pattern) const;

    // Throws unless each location reaches a route of the table, and the
    // target of each route that always redirects does too.
    void requireLocations(const QStringList &locations) const;

private:
    QList<Route> m_routes;
    // Each route's pattern with its parameter names left out, to its place in m_routes.
    QHash<QString, qsizetype> m_shapes;
};

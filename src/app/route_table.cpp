/*
 * Builds and checks the ordered list of routes that locations are matched against. Adding a route
 * validates its pattern, reduces it to a shape to detect duplicates, appends it and returns an
 * Entry through which the caller completes it. An Entry holds the route's index rather than its
 * address, because the list may move its elements as it grows. The check of locations sees just
 * the routes added so far, so it belongs after the last one.
 */
#include "app/route_table.h"

#include <QSet>

#include <utility>

namespace {

// The pattern as matching sees it: parameter names do not count, so
// "/a/:id" and "/a/:code" are the same route twice.
QString shapeOf(const QStringList &segments)
{
    // "/roles/ver/:id" becomes "/roles/ver/:", and the root pattern, which has no segments,
    // becomes "/".
    QStringList out;
    for (const QString &s : segments)
        out << (s.startsWith(u':') ? QStringLiteral(":") : s);
    return QStringLiteral("/") + out.join(u'/');
}

// The pattern's segments; throws for a pattern that no location could match
// as written.
QStringList segmentsOf(const QString &pattern)
{
    const auto fail = [&pattern](const QString &why) {
        throw RouteTableError(QStringLiteral("Route pattern \"%1\": %2").arg(pattern, why));
    };
    if (!pattern.startsWith(u'/'))
        fail(QStringLiteral("it does not start with \"/\""));
    if (pattern.contains(u'?') || pattern.contains(u'#'))
        fail(QStringLiteral("a query or fragment takes no part in matching"));
    if (pattern == QStringLiteral("/"))
        return {};
    // Without its leading slash, "/roles/ver/:id" splits into "roles", "ver" and ":id". A trailing
    // slash, as in "/roles/", leaves an empty last segment and is refused below.
    const QStringList segments = pattern.mid(1).split(u'/');
    QSet<QString> names;
    for (const QString &s : segments) {
        if (s.isEmpty())
            fail(QStringLiteral("it has an empty segment"));
        if (!s.startsWith(u':'))
            continue;
        const QString name = s.mid(1);
        if (name.isEmpty())
            fail(QStringLiteral("a parameter has no name"));
        if (names.contains(name))
            fail(QStringLiteral("the parameter \"%1\" appears twice").arg(name));
        names.insert(name);
    }
    return segments;
}

} // namespace

RouteTableError::RouteTableError(const QString &message)
    : std::logic_error(message.toStdString())
{
}

RouteTable::Entry RouteTable::add(const QString &pattern, const RouteGuard &guard)
{
    const QStringList segments = segmentsOf(pattern);
    const QString shape = shapeOf(segments);
    // Checked before either container changes, so a refused pattern leaves the table as it was.
    if (const auto it = m_shapes.constFind(shape); it != m_shapes.constEnd()) {
        throw RouteTableError(
            QStringLiteral("Route \"%1\" is in the table twice (as \"%2\")").arg(pattern, m_routes[*it].pattern));
    }
    // The size before the append is the index the new route will get: with three routes present, 3
    // is stored. The insert must therefore stay ahead of the append.
    m_shapes.insert(shape, m_routes.size());

    Route route;
    route.pattern = pattern;
    route.guard = guard;
    for (const QString &s : segments) {
        if (s.startsWith(u':'))
            route.intParams << s.mid(1);
    }
    m_routes.append(std::move(route));
    return Entry(*this, m_routes.size() - 1);
}

const Route *RouteTable::find(const QString &pattern) const
{
    // Compares the pattern's text, not a location: "/roles/ver/5" does not find "/roles/ver/:id".
    // The pointer returned is good only until the list next changes.
    for (const Route &route : m_routes) {
        if (route.pattern == pattern)
            return &route;
    }
    return nullptr;
}

void RouteTable::requireLocations(const QStringList &locations) const
{
    const auto reached = [this](const QString &location) {
        const RouteState state = RouteResolver::parseLocation(location);
        for (const Route &route : m_routes) {
            if (RouteResolver::matchPattern(route.pattern, state.path, nullptr))
                return true;
        }
        return false;
    };
    for (const QString &location : locations) {
        if (!reached(location))
            throw RouteTableError(QStringLiteral("No route of the table reaches \"%1\"").arg(location));
    }
    // Targets are checked just for guards of kind Always; a route with another kind passes here
    // whatever its target.
    for (const Route &route : m_routes) {
        if (route.guard.kind == RouteGuard::Kind::Always && !reached(route.guard.target)) {
            throw RouteTableError(QStringLiteral("Route \"%1\" redirects to \"%2\", which no route reaches")
                                      .arg(route.pattern, route.guard.target));
        }
    }
}

Route &RouteTable::Entry::route() const
{
    return m_table.m_routes[m_index];
}

RouteTable::Entry &RouteTable::Entry::page(PageBuilder builder)
{
    Route &r = route();
    if (!builder)
        throw RouteTableError(QStringLiteral("Route \"%1\" is given an empty page builder").arg(r.pattern));
    if (r.builder)
        throw RouteTableError(QStringLiteral("Route \"%1\" is given a page builder twice").arg(r.pattern));
    r.builder = std::move(builder);
    return *this;
}

RouteTable::Entry &RouteTable::Entry::text(const QString &param)
{
    Route &r = route();
    if (!r.intParams.contains(param))
        throw RouteTableError(QStringLiteral("Route \"%1\" has no integer parameter \"%2\"").arg(r.pattern, param));
    // Taking the name out of intParams is what makes it text, so a second call with the same name
    // throws.
    r.intParams.removeAll(param);
    return *this;
}

RouteTable::Entry &RouteTable::Entry::outsideShell()
{
    route().shell = false;
    return *this;
}

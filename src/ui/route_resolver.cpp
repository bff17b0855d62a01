/*
 * Turns a location into a page to build or an error. resolve runs a loop: parse the location, ask
 * the global redirect or the tour redirect, match the routes in order, then ask the matched
 * route's guard. A redirect from either source starts the loop again with the new location, up to
 * a limit. The small readers of RouteState give no value both for something missing and for
 * something unreadable, so a caller cannot tell the two apart.
 */
#include "ui/route_resolver.h"

#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/preferences.h"
#include "ui/navigator.h"

#include <QUrl>

#include <limits>

// Accepts an optional sign followed by ASCII digits and nothing else: "+5" gives 5 and "007" gives
// 7, while "", "-", " 5" and "5.0" give no value.
std::optional<qint64> parseWholeInteger(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulate towards the negative side so that the lowest value fits.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Tests before multiplying, since signed overflow is undefined. With value at
        // -922337203685477580, a digit 8 gives the bound -922337203685477580 and passes, reaching
        // the lowest value exactly; a digit 9 gives -922337203685477579 and is refused.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The lowest value has no positive counterpart, so "9223372036854775808" is refused while the
    // same digits with a minus are read.
    if (value == lowest)
        return std::nullopt;
    return -value;
}

std::optional<qint64> RouteState::intParam(const QString &name) const
{
    const auto it = params.constFind(name);
    if (it == params.constEnd())
        return std::nullopt;
    return parseWholeInteger(*it);
}

std::optional<QString> RouteState::queryValue(const QString &key) const
{
    // Tells a missing key from an empty one: "?q=" gives an empty string, no "q" gives no value.
    if (!query.hasQueryItem(key))
        return std::nullopt;
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

std::optional<qint64> RouteState::intQuery(const QString &key) const
{
    const std::optional<QString> v = queryValue(key);
    if (!v)
        return std::nullopt;
    return parseWholeInteger(*v);
}

QVariantMap RouteState::extraMap() const
{
    // The type is compared exactly, so an extra of another type gives an empty map and is not
    // converted.
    if (extra.typeId() == QMetaType::QVariantMap)
        return extra.toMap();
    return {};
}

Navigator PageContext::navigator() const
{
    return Navigator(router);
}

std::shared_ptr<ApiClient> PageContext::client()
{
    // Made on first use and kept, so later calls on this context share one client.
    if (!m_client)
        m_client = ApiClient::create(session);
    return m_client;
}

RouteGuard RouteGuard::permission(const QString &name)
{
    // A list of one name, which evaluate then treats just like AllOf.
    return RouteGuard { Kind::Permission, { name }, {} };
}

RouteGuard RouteGuard::anyOf(const QStringList &names)
{
    return RouteGuard { Kind::AnyOf, names, {} };
}

RouteGuard RouteGuard::allOf(const QStringList &names)
{
    return RouteGuard { Kind::AllOf, names, {} };
}

RouteGuard RouteGuard::operatorOnly()
{
    return RouteGuard { Kind::Operator, {}, {} };
}

RouteGuard RouteGuard::session()
{
    return RouteGuard { Kind::Session, {}, {} };
}

RouteGuard RouteGuard::home()
{
    return RouteGuard { Kind::Home, {}, {} };
}

RouteGuard RouteGuard::always(const QString &target)
{
    return RouteGuard { Kind::Always, {}, target };
}

RouteGuard RouteGuard::none()
{
    return RouteGuard { Kind::None, {}, {} };
}

// Gives the location to redirect to, or no value when the route may be shown.
std::optional<QString> RouteGuard::evaluate(const AuthService *session) const
{
    // These two kinds are settled before the token is looked at, so they work with a null session
    // too.
    if (kind == Kind::None)
        return std::nullopt;
    if (kind == Kind::Always)
        return target;

    // Only the token's presence counts, not its content nor the user.
    const bool hasToken = session && session->token().has_value();
    // Past this point the session is not null, which the calls in the switch rely on.
    if (!hasToken)
        return kind == Kind::Home ? route_locations::loginUnauthorized : route_locations::login;

    switch (kind) {
    case Kind::Permission:
    case Kind::AllOf:
        // An empty list lets any holder of a token through here, whereas in AnyOf an empty list
        // sends everyone home.
        for (const QString &name : permissions) {
            if (!session->hasPermission(name))
                return route_locations::home;
        }
        return std::nullopt;
    case Kind::AnyOf:
        for (const QString &name : permissions) {
            if (session->hasPermission(name))
                return std::nullopt;
        }
        return route_locations::home;
    case Kind::Operator:
        if (session->isMasterTenantAdmin())
            return std::nullopt;
        return route_locations::home;
    case Kind::Session:
    case Kind::Home:
    case Kind::Always:
    case Kind::None:
        break;
    }
    return std::nullopt;
}

RouteResolver::RouteResolver(AuthService *session, std::shared_ptr<Preferences> prefs)
    : m_session(session)
    , m_prefs(std::move(prefs))
{
}

std::optional<QString> RouteResolver::tourRedirect(const RouteState &state) const
{
    if (!m_session || !m_session->token().has_value())
        return std::nullopt;
    // Only the home path is diverted; a deep link opens its own page even when the tour has not
    // been seen.
    if (!state.path.isEmpty() && state.path != route_locations::home)
        return std::nullopt;
    if (!m_session->hasRole(QStringLiteral("Admin")))
        return std::nullopt;
    // A missing or unreadable flag counts as a tour not seen yet.
    const std::optional<bool> viewed = m_prefs ? m_prefs->getBool(route_locations::tourViewedKey) : std::nullopt;
    if (viewed.value_or(false))
        return std::nullopt;
    return route_locations::tour;
}

RouteState RouteResolver::parseLocation(const QString &location, const QVariant &extra)
{
    RouteState state;
    state.location = location;
    state.extra = extra;
    QString rest = location;
    // The fragment is cut first, so a "?" inside it is not taken for a query:
    // "/clientes/7?tab=2#a?b" gives path "/clientes/7" and query "tab=2".
    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0)
        rest.truncate(hash);
    const qsizetype q = rest.indexOf(u'?');
    if (q >= 0) {
        state.query = QUrlQuery(rest.mid(q + 1));
        rest.truncate(q);
    }
    state.path = rest;
    return state;
}

bool RouteResolver::matchPattern(const QString &pattern, const QString &path, QHash<QString, QString> *params)
{
    // Empty segments are ignored, so "/clientes/" and "" read as "/clientes" and "/".
    const QStringList want = pattern.split(u'/', Qt::SkipEmptyParts);
    const QStringList have = path.split(u'/', Qt::SkipEmptyParts);
    if (want.size() != have.size())
        return false;
    QHash<QString, QString> found;
    for (qsizetype i = 0; i < want.size(); ++i) {
        const QString &w = want[i];
        // A parameter segment is decoded after the split, so "a%2Fb" stays one segment and gives
        // "a/b". Literal segments are compared as written, undecoded and with case.
        if (w.startsWith(u':')) {
            found.insert(w.mid(1), QUrl::fromPercentEncoding(have[i].toUtf8()));
        } else if (w != have[i]) {
            return false;
        }
    }
    // Written only on a full match, so a failed try leaves the caller's parameters alone.
    if (params)
        *params = std::move(found);
    return true;
}

int RouteResolver::match(RouteState &state) const
{
    // The first match wins, so a literal pattern such as "/clientes/nuevo" must be listed before
    // "/clientes/:id", which would take it with id "nuevo".
    for (int i = 0; i < m_routes.size(); ++i) {
        if (matchPattern(m_routes[i].pattern, state.path, &state.params)) {
            state.pattern = m_routes[i].pattern;
            return i;
        }
    }
    state.params.clear();
    state.pattern.clear();
    return -1;
}

// The arguments are taken by value because the task can suspend at the global redirect; the
// resolver itself must outlive the task, as the loop reads its members afterwards.
QCoro::Task<Resolution> RouteResolver::resolve(QString location, QVariant extra) const
{
    Resolution result;
    result.visited << location;
    int redirects = 0;
    for (;;) {
        RouteState state = parseLocation(location, extra);
        std::optional<QString> next;
        // A global redirect replaces the tour redirect altogether. It runs before matching, so it
        // can also divert a location that no route has.
        if (m_globalRedirect)
            next = co_await m_globalRedirect(state);
        else
            next = tourRedirect(state);

        if (!next) {
            const int index = match(state);
            if (index < 0) {
                result.outcome = Resolution::Outcome::NotFound;
                result.state = std::move(state);
                result.error = QStringLiteral("No route matches the location: %1").arg(location);
                co_return result;
            }
            const Route &route = m_routes[index];
            next = route.guard.evaluate(m_session);
            if (!next) {
                result.routeIndex = index;
                result.outcome = Resolution::Outcome::Page;
                // Checked after the guard, so a user without access is redirected before hearing
                // of a bad number. Only the first bad parameter is reported, and routeIndex stays
                // set so the route is still known.
                for (const QString &name : route.intParams) {
                    if (!state.intParam(name)) {
                        result.outcome = Resolution::Outcome::BadParameter;
                        result.error
                            = QStringLiteral("El parámetro «%1» de la dirección %2 no es un número entero: «%3».")
                                  .arg(name, location, state.params.value(name));
                        break;
                    }
                }
                result.state = std::move(state);
                co_return result;
            }
        }

        // A limit of 2 would follow two redirects and stop at the third. The refused target is
        // added to the visited list so that the message shows the whole chain.
        if (++redirects > redirectLimit) {
            result.outcome = Resolution::Outcome::NotFound;
            result.state = std::move(state);
            result.visited << *next;
            result.error = QStringLiteral("Too many redirects (more than %1): %2")
                               .arg(redirectLimit)
                               .arg(result.visited.join(QStringLiteral(" => ")));
            co_return result;
        }
        // Only the location changes; the same extra goes along to the next round.
        location = *next;
        result.visited << location;
    }
}

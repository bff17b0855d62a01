// How a requested location becomes a page: path patterns, the guards, the
// global product-tour redirect and the redirect limit. Kept free of widgets so
// that every navigation rule can be proved without a window; Router puts the
// outcome on screen.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <QVariant>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class AuthService;
class Navigator;
class Preferences;
class QWidget;
class Router;

// Locations and keys the navigation rules name.
namespace route_locations {
inline const QString home = QStringLiteral("/");
inline const QString login = QStringLiteral("/login");
inline const QString loginUnauthorized = QStringLiteral("/login?reason=unauthorized");
inline const QString tour = QStringLiteral("/configuracion/tour-marva");
// The preference the tour screen sets once it has been seen.
inline const QString tourViewedKey = QStringLiteral("tour_marva_viewed");
}

// A decimal integer made of the whole text (an optional sign, then digits);
// none for anything else, an empty text or a value beyond 64 bits.
std::optional<qint64> parseWholeInteger(const QString &text);

struct RouteState {
    QString location; // as requested, e.g. "/comisiones?empleado_id=12"
    QString path; // without query
    QHash<QString, QString> params; // ":id" -> "5" (percent-decoded)
    QUrlQuery query;
    QVariant extra; // the navigation's extra value ("/ventas/pos": a QVariantMap)
    QString pattern; // the matched route's pattern; empty when none matched

    std::optional<qint64> intParam(const QString &name) const; // whole segment parsed, none otherwise
    std::optional<qint64> intQuery(const QString &key) const; // missing/empty/not integer -> none
    std::optional<QString> queryValue(const QString &key) const;
    // The extra value as a map; no extra value (or one of another shape) is the empty map.
    QVariantMap extraMap() const;
};

// Handed to each page builder: the session, the router, the page's one
// ApiClient (made on first use, so pages without services make none; a cheap
// view on the run's one network manager, whose connections every page reuses)
// and the preferences.
struct PageContext {
    AuthService *session = nullptr;
    Router *router = nullptr;
    std::shared_ptr<Preferences> prefs;
    // The run-wide client made once with the route table; the shared sales
    // service holds it, every other service uses client().
    std::shared_ptr<ApiClient> sharedClient;

    std::shared_ptr<ApiClient> client(); // one per page build, created on first call
    // How the page moves (ui/navigator.h): open, replace and back on the router.
    Navigator navigator() const;

private:
    std::shared_ptr<ApiClient> m_client;
};

using PageBuilder = std::function<QWidget *(const RouteState &, PageContext &)>;

// The guard of one route. The session test always comes first; permission
// names are tried in the order given and the first that decides wins.
struct RouteGuard {
    enum class Kind {
        Permission, // the one name must be held
        AnyOf, // one of the names
        AllOf, // every name
        Operator, // AuthService::isMasterTenantAdmin
        Session, // signed in is enough
        Home, // signed in, else the login page told why
        Always, // every location goes to target, signed in or not
        None // no guard
    };

    Kind kind = Kind::None;
    QStringList permissions;
    QString target; // Always only

    static RouteGuard permission(const QString &name);
    static RouteGuard anyOf(const QStringList &names);
    static RouteGuard allOf(const QStringList &names);
    static RouteGuard operatorOnly();
    static RouteGuard session();
    static RouteGuard home();
    static RouteGuard always(const QString &target = route_locations::home);
    static RouteGuard none();

    // The location to go to instead, or none when the page may open. Reads
    // only the session in memory; never fails.
    std::optional<QString> evaluate(const AuthService *session) const;
};

struct Route {
    QString pattern; // "/clientes/ver/:id"; a ":name" is exactly one segment
    RouteGuard guard;
    QStringList intParams; // parameters that must read as integers for the page to be built
    bool shell = true; // built inside the window shell
    PageBuilder builder; // empty: the "not available yet" page
};

struct Resolution {
    enum class Outcome {
        Page, // routeIndex names the route to build
        NotFound, // no route matched, or too many redirects
        BadParameter // the route matched and its guard passed, but a parameter is unreadable
    };

    Outcome outcome = Outcome::NotFound;
    RouteState state; // of the last location resolved
    int routeIndex = -1; // Page and BadParameter
    QStringList visited; // every location of the navigation, the requested one first
    QString error; // NotFound and BadParameter: the text the page shows
};

// Runs before matching for every location resolved; returns the location to
// go to instead. Asynchronous because a preference store may have to be
// waited for.
using GlobalRedirect = std::function<QCoro::Task<std::optional<QString>>(const RouteState &)>;

class RouteResolver {
public:
    static constexpr int redirectLimit = 5;

    RouteResolver(AuthService *session, std::shared_ptr<Preferences> prefs);

    AuthService *session() const { return m_session; }
    const std::shared_ptr<Preferences> &preferences() const { return m_prefs; }

    void setRoutes(QList<Route> routes) { m_routes = std::move(routes); }
    const QList<Route> &routes() const { return m_routes; }

    // Replaces the product-tour redirect; an empty function restores it.
    void setGlobalRedirect(GlobalRedirect redirect) { m_globalRedirect = std::move(redirect); }

    // An administrator asking for the home location is sent to the product
    // tour until the tour has been seen on this computer.
    std::optional<QString> tourRedirect(const RouteState &state) const;

    // Splits a location into path and query; nothing matched yet.
    static RouteState parseLocation(const QString &location, const QVariant &extra = {});
    // Index of the first route (table order) whose pattern matches state.path,
    // with state.params and state.pattern filled in; -1 when none matches.
    int match(RouteState &state) const;
    static bool matchPattern(const QString &pattern, const QString &path, QHash<QString, QString> *params);

    QCoro::Task<Resolution> resolve(QString location, QVariant extra = {}) const;

private:
    AuthService *m_session;
    std::shared_ptr<Preferences> m_prefs;
    QList<Route> m_routes;
    GlobalRedirect m_globalRedirect;
};

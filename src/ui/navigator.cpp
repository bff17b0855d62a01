/*
 * Turns a page's moves into calls on a target: the router in the running shell, or a list of
 * strings in the recorder. Navigator forwards only when it has a target, and RouterTarget forwards
 * only while its router is alive, so a move with neither does nothing.
 */
#include "ui/navigator.h"

#include "ui/router.h"

namespace {

class RouterTarget : public Navigator::Target {
public:
    explicit RouterTarget(Router *router)
        : m_router(router)
    {
    }
    void open(const QString &location, const QVariant &extra) override
    {
        if (m_router)
            m_router->push(location, extra);
    }
    void replace(const QString &location, const QVariant &extra) override
    {
        if (m_router)
            m_router->requestReplace(location, extra);
    }
    void back(const QString &fallback) override
    {
        if (m_router)
            m_router->requestBack(fallback);
    }

private:
    // Becomes null when the router is destroyed, so a Navigator kept longer than the router turns
    // its moves into no-ops.
    QPointer<Router> m_router;
};

} // namespace

Navigator::Navigator(Router *router)
    : m_target(router ? std::make_shared<RouterTarget>(router) : nullptr)
{
}

void Navigator::open(const QString &location, const QVariant &extra) const
{
    if (m_target)
        m_target->open(location, extra);
}

void Navigator::replace(const QString &location, const QVariant &extra) const
{
    if (m_target)
        m_target->replace(location, extra);
}

void Navigator::back(const QString &fallback) const
{
    if (m_target)
        m_target->back(fallback);
}

void RecordingNavigation::open(const QString &location, const QVariant &extra)
{
    moves << QStringLiteral("open ") + location;
    lastExtra = extra;
}

void RecordingNavigation::replace(const QString &location, const QVariant &extra)
{
    moves << QStringLiteral("replace ") + location;
    lastExtra = extra;
}

void RecordingNavigation::back(const QString &fallback)
{
    moves << QStringLiteral("back ") + fallback;
    // Going back carries no extra value; clearing it keeps the value of an earlier move from being
    // read as this one's.
    lastExtra = QVariant();
}

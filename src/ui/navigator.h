// How a page moves, handed to it by its route registration: open a page over
// this one (the page below keeps its filters, page and scroll), replace this
// page (only where a module's rules say so), or go back to the page below,
// and to `fallback` when there is none. A back or a replacement that would
// take away unsaved input asks first; open never does, as the page stays
// below. A default Navigator goes nowhere.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class Router;

class Navigator {
public:
    // Where the moves go: the router, or a recording stand-in in tests.
    class Target {
    public:
        virtual ~Target() = default;
        virtual void open(const QString &location, const QVariant &extra) = 0;
        virtual void replace(const QString &location, const QVariant &extra) = 0;
        virtual void back(const QString &fallback) = 0;
    };

    Navigator() = default;
    // On the router (none: goes nowhere). Not explicit, so that a page
    // builder hands `context.router` where a screen takes a Navigator.
    Navigator(Router *router);
    explicit Navigator(std::shared_ptr<Target> target)
        : m_target(std::move(target))
    {
    }

    void open(const QString &location, const QVariant &extra = {}) const;
    void replace(const QString &location, const QVariant &extra = {}) const;
    void back(const QString &fallback = QString()) const;
    bool isNull() const { return !m_target; }

private:
    std::shared_ptr<Target> m_target;
};

// Keeps the moves asked of it as "open /x", "replace /x" and "back /x"
// (the fallback), with the last extra value; for tests of a screen alone.
class RecordingNavigation : public Navigator::Target {
public:
    void open(const QString &location, const QVariant &extra) override;
    void replace(const QString &location, const QVariant &extra) override;
    void back(const QString &fallback) override;

    QStringList moves;
    QVariant lastExtra;
};

// The loads of one screen: each run() starts a fetch and makes every earlier
// one stale, and only the latest delivers its outcome, and only while the
// loader (a member or child of the screen) still exists. The busy flag is on
// from a run until the latest one has ended.
#pragma once

#include "core/guarded_launch.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <utility>

class LatestLoader : public QObject {
    Q_OBJECT
public:
    explicit LatestLoader(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    // Starts `task` (which copies what it needs and never captures the
    // screen); `onDone(Outcome<T>)` runs only when this is still the latest
    // run and the loader exists. The busy flag is cleared before onDone, so
    // that onDone may start the next run. Awaiting the result is optional.
    template<typename T, typename Callback> QCoro::Task<void> run(QCoro::Task<T> task, Callback onDone)
    {
        setBusy(true);
        QPointer<LatestLoader> self(this);
        return launchLatest(
            this, m_latest, std::move(task), [self, onDone = std::move(onDone)](Outcome<T> outcome) mutable {
                self->setBusy(false);
                // The busy signal's listeners may have closed the screen.
                if (self)
                    onDone(std::move(outcome));
            });
    }

    bool isBusy() const { return m_busy; }
    // Every pending run becomes stale and the loader is idle again.
    void drop()
    {
        m_latest.drop();
        setBusy(false);
    }

signals:
    void busyChanged(bool busy);

private:
    void setBusy(bool busy)
    {
        if (m_busy == busy)
            return;
        m_busy = busy;
        emit busyChanged(busy);
    }

    LatestRequest m_latest;
    bool m_busy = false;
};

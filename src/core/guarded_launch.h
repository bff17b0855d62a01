// The one way an object starts a coroutine whose result comes back to it:
// the task runs to its end on its own, and its outcome (value or failure) is
// handed to the callback only while the owner still exists and, with a
// LatestRequest, only when no newer request of the same kind was started.
// The task must not capture the owner: it copies what it needs (client, ids)
// and the callback is the only place that touches the owner again.
#pragma once

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// What a finished task ended in: its value, or the failure it threw.
template<typename T> class Outcome {
public:
    static Outcome success(T value)
    {
        Outcome o;
        o.m_value.emplace(std::move(value));
        return o;
    }
    static Outcome failure(std::exception_ptr error)
    {
        Outcome o;
        o.m_error = std::move(error);
        return o;
    }

    bool ok() const { return !m_error; }
    std::exception_ptr error() const { return m_error; }
    // The value; rethrows the failure when there is one.
    T &get()
    {
        if (m_error)
            std::rethrow_exception(m_error);
        return *m_value;
    }

private:
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

template<> class Outcome<void> {
public:
    static Outcome success() { return Outcome(); }
    static Outcome failure(std::exception_ptr error)
    {
        Outcome o;
        o.m_error = std::move(error);
        return o;
    }

    bool ok() const { return !m_error; }
    std::exception_ptr error() const { return m_error; }
    void get() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    std::exception_ptr m_error;
};

// Tickets for one kind of request of one owner (a member of that owner):
// taking a new ticket makes every earlier one stale, so a slow reply to an
// earlier search or load never overwrites the newer one.
class LatestRequest {
public:
    quint64 take() { return ++m_serial; }
    bool isCurrent(quint64 ticket) const { return ticket == m_serial; }
    // Every request started so far becomes stale (the screen was reset).
    void drop() { ++m_serial; }

private:
    quint64 m_serial = 0;
};

namespace guarded_detail {

template<typename T> QCoro::Task<Outcome<T>> settle(QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            co_return Outcome<void>::success();
        } else {
            co_return Outcome<T>::success(co_await std::move(task));
        }
    } catch (...) {
        co_return Outcome<T>::failure(std::current_exception());
    }
}

template<typename T, typename Callback>
QCoro::Task<void> deliver(
    QPointer<QObject> owner, QCoro::Task<T> task, Callback onDone, LatestRequest *latest, quint64 ticket)
{
    Outcome<T> outcome = co_await settle(std::move(task));
    // `latest` belongs to the owner: it is read only once the owner is known alive.
    if (!owner || (latest && !latest->isCurrent(ticket)))
        co_return;
    onDone(std::move(outcome));
}

} // namespace guarded_detail

// Runs `task`; `onDone(Outcome<T>)` is called only while `owner` exists.
// The returned task ends once the callback ran or was skipped; awaiting it
// is optional (a caller that needs to know the action is over, a test).
template<typename T, typename Callback>
QCoro::Task<void> launchGuarded(QObject *owner, QCoro::Task<T> task, Callback onDone)
{
    return guarded_detail::deliver<T, Callback>(
        QPointer<QObject>(owner), std::move(task), std::move(onDone), nullptr, 0);
}

// The same, and only when `task` is still the latest request of `latest`
// (which must be a member of `owner`).
template<typename T, typename Callback>
QCoro::Task<void> launchLatest(QObject *owner, LatestRequest &latest, QCoro::Task<T> task, Callback onDone)
{
    const quint64 ticket = latest.take();
    return guarded_detail::deliver<T, Callback>(
        QPointer<QObject>(owner), std::move(task), std::move(onDone), &latest, ticket);
}

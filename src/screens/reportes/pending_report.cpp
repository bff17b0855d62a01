#include "screens/reportes/pending_report.h"

#include <QCoro/QCoroSignal>

std::shared_ptr<PendingReport> PendingReport::start(QCoro::Task<Json> request)
{
    std::shared_ptr<PendingReport> pending(new PendingReport());
    run(pending, std::move(request));
    return pending;
}

QCoro::Task<void> PendingReport::run(std::shared_ptr<PendingReport> self, QCoro::Task<Json> request)
{
    try {
        // Initialised first, then stored: GCC 12 loses a value awaited
        // straight into an assignment.
        Json value = co_await std::move(request);
        self->m_reply.emplace(std::move(value));
    } catch (...) {
        self->m_error = std::current_exception();
    }
    self->m_done = true;
    emit self->finished();
}

QCoro::Task<Json> PendingReport::reply(std::shared_ptr<PendingReport> pending)
{
    if (!pending->m_done)
        co_await qCoro(pending.get(), &PendingReport::finished);
    if (pending->m_error)
        std::rethrow_exception(pending->m_error);
    // A copy of its own: the kept reply must stay whole for every later waiter
    // (co_return may move from what it is given).
    Json copy = *pending->m_reply;
    co_return copy;
}

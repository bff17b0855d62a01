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
        self->m_reply = co_await std::move(request);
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
    co_return *pending->m_reply;
}

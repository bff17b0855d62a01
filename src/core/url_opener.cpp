/*
 * Records each address before any wait, and reads the failure and answer only afterwards, so a
 * test can change them meanwhile.
 */
#include "core/url_opener.h"

#include <QCoro/QCoroSignal>

#include <stdexcept>

QCoro::Task<bool> RecordingUrlOpener::open(const QUrl &url)
{
    m_opened.append(url);
    if (m_holding)
        co_await qCoro(this, &RecordingUrlOpener::released);
    if (m_fails)
        throw std::runtime_error("the platform could not open the address");
    co_return m_answer;
}

void RecordingUrlOpener::release()
{
    m_holding = false;
    emit released();
}

// A gate the sale screens' tests put in front of a logo, a transport or a
// document builder: every call that reaches it while it is closed waits
// until the test opens it, so that a request can be kept in flight while the
// screen is closed. The backend's replies have one of their own below.
#pragma once

#include "support/fake_backend.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

struct HeldGate {
    int waiting = 0;
    bool isOpen = false;
    void open() { isOpen = true; }
};

// Polls rather than awaiting a signal: nothing is left queued to a wait
// that has already ended.
inline QCoro::Task<void> passGate(HeldGate *gate)
{
    if (gate->isOpen)
        co_return;
    ++gate->waiting;
    while (!gate->isOpen)
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
}

// The backend's reply to the first request to method+path (or to each),
// held until the test lets it go: the server's worker waits for it (outside
// the backend's lock), so the request stays in flight for as long as the
// test needs, however slow the machine; a delay would only make that likely.
// Other requests are answered as scripted. Let go when it goes, so that a
// failed check never leaves the backend waiting.
class HeldBackendReply {
public:
    enum class Holds { First, Each };
    HeldBackendReply(FakeBackend &backend, std::string method, std::string path, FakeBackend::ScriptedReply reply,
        Holds holds = Holds::First)
        : m_backend(backend)
    {
        m_backend.setHandler(
            [released = m_released, taken = std::make_shared<std::atomic<bool>>(false), method = std::move(method),
                path = std::move(path), reply = std::move(reply),
                holds](const FakeBackend::RecordedRequest &request) -> std::optional<FakeBackend::ScriptedReply> {
                if (request.method != method || request.path != path)
                    return std::nullopt;
                if (holds == Holds::First && taken->exchange(true))
                    return std::nullopt;
                while (!released->load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return reply;
            });
    }
    ~HeldBackendReply()
    {
        release();
        m_backend.setHandler(nullptr);
    }
    HeldBackendReply(const HeldBackendReply &) = delete;
    HeldBackendReply &operator=(const HeldBackendReply &) = delete;

    void release() { *m_released = true; }

private:
    FakeBackend &m_backend;
    std::shared_ptr<std::atomic<bool>> m_released = std::make_shared<std::atomic<bool>>(false);
};

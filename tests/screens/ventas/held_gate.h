// A gate the sale screens' tests put in front of a logo, a transport or a
// document builder: every call that reaches it while it is closed waits
// until the test opens it, so that a request can be kept in flight while the
// screen is closed.
#pragma once

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <chrono>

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

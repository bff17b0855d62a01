// Replies the kitchen tests hold back and let go of one by one, without a
// timer: a fetch waits on its gate until the test releases it, so a slow
// reply can be kept in flight across several ticks of the board's timer.
#pragma once

#include "data/json.h"

#include <coroutine>
#include <memory>
#include <stdexcept>

#include <QCoro/QCoroTask>

struct HeldReply {
    Json body; // what the backend answers
    bool fails = false;
    bool released = false;
    std::coroutine_handle<> waiter;

    void release()
    {
        released = true;
        if (auto h = std::exchange(waiter, nullptr))
            h.resume();
    }
};

struct HeldAwait {
    std::shared_ptr<HeldReply> reply;
    bool await_ready() const { return reply->released; }
    void await_suspend(std::coroutine_handle<> h) { reply->waiter = h; }
    void await_resume() const { }
};

// Counts the fetch frames alive, so that a test sees none left behind.
struct FrameCount {
    int *alive;
    explicit FrameCount(int *counter)
        : alive(counter)
    {
        ++*alive;
    }
    ~FrameCount() { --*alive; }
};

inline QCoro::Task<Json> heldFetch(std::shared_ptr<HeldReply> reply, int *alive)
{
    FrameCount frame(alive);
    co_await HeldAwait { reply };
    if (reply->fails)
        throw std::runtime_error("sin conexión");
    co_return reply->body;
}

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

// Holds a plain pointer: the fetch's frame keeps the reply alive, and an
// awaiter that owns nothing stays correct however the compiler keeps it.
struct HeldAwait {
    HeldReply *reply;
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
    HeldAwait wait { reply.get() };
    co_await wait;
    if (reply->fails)
        throw std::runtime_error("sin conexión");
    co_return reply->body;
}

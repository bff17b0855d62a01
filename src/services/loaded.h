// What a read that never fails gave, and whether it really came from the
// backend. Several reads put an empty list or object in place of a failed
// call or an unexpected reply; a form that saves what it loaded must not take
// that stand-in for "there is nothing", or saving would wipe real data.
#pragma once

#include <utility>

template<typename T> struct Loaded {
    T value {};
    // False when `value` is only the empty stand-in: the call failed or the
    // reply did not hold what was asked for.
    bool loaded = false;

    static Loaded of(T v) { return Loaded { std::move(v), true }; }
    static Loaded missing(T standIn) { return Loaded { std::move(standIn), false }; }

    const T &operator*() const { return value; }
    const T *operator->() const { return &value; }
};

// What the test launcher (launch_main.cpp) and a test executable serving as
// its zygote (zygote_server.cpp) say to one another over a Unix socket.
//
// Loading a test executable with the sanitized layers costs seconds of
// processor time before main runs (the loader writes millions of relocations
// into their data, page by page), more than most classes take to run. A
// zygote is a test executable that has loaded once and forks one child per
// class, at the point where a fresh process would enter main: each class
// still runs in a process of its own, from the same state.
//
// The launcher sends one request: the byte kRequest with its standard input,
// output and error attached (SCM_RIGHTS), then the size (uint32_t) and the
// text of NUL-terminated strings: the working folder, the number of
// arguments, the arguments (the executable first) and the environment. The
// zygote answers kStale (it was built again since it started: nothing ran),
// or kAccepted once the child runs and then kExited or kSignalled with an
// int32_t code or signal number when the child has ended.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include <sys/socket.h>
#include <unistd.h>

namespace marva_test::zygote {

inline constexpr char kRequest = 'R';
inline constexpr char kStale = 'T';
inline constexpr char kAccepted = 'A';
inline constexpr char kExited = 'X';
inline constexpr char kSignalled = 'S';

// The request's text is at most this long (arguments and environment).
inline constexpr std::uint32_t kMaxRequest = 4u << 20;

// The file descriptor on which a zygote tells the launcher that started it
// that it listens (one byte '1'; closed without it when it cannot serve).
inline constexpr const char *kReadyFdVariable = "MARVA_TEST_ZYGOTE_READY_FD";

// An idle zygote ends after this many seconds without a child.
inline constexpr int kIdleSeconds = 20;

// The whole of `size` bytes sent or read, through interruptions; false when
// the other side went or failed first.
inline bool sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

inline bool readAll(int fd, char *data, size_t size)
{
    while (size > 0) {
        const ssize_t got = read(fd, data, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= size_t(got);
    }
    return true;
}

} // namespace marva_test::zygote

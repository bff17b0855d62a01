// What the benchmarks that run the program against the demo backend share:
// starting a process with its output read for a marker, the demo backend on a
// free port, and the median of a set of figures.
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace bench_run {

struct Spread {
    double median = 0, min = 0, max = 0;
};

inline Spread spread(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    return { v[v.size() / 2], v.front(), v.back() };
}

// A started process whose standard output is a pipe read here.
struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string text;

    // Reads the output until `marker` shows; false when the process ended or
    // `timeout` passed first.
    bool waitFor(const std::string &marker, std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (text.find(marker) == std::string::npos) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd fd { out, POLLIN, 0 };
            const int ready = poll(&fd, 1, int(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
            char buffer[512];
            const ssize_t n = read(out, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            text.append(buffer, size_t(n));
        }
        return true;
    }

    void stop()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (waitpid(pid, &status, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
        }
        if (out >= 0)
            close(out);
        pid = -1;
        out = -1;
    }
};

// Starts `program` with `args` and the environment of this process plus `extraEnv`.
inline Child spawnChild(
    const std::string &program, const std::vector<std::string> &args, const std::vector<std::string> &extraEnv)
{
    Child child;
    int out[2];
    if (pipe(out) != 0)
        return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<char *> argv { const_cast<char *>(program.c_str()) };
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        if (std::none_of(extraEnv.begin(), extraEnv.end(),
                [&](const std::string &x) { return x.compare(0, key.size() + 1, key + "=") == 0; }))
            env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char *> envp;
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    const int spawned = posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        child.pid = -1;
        return child;
    }
    child.out = out[0];
    return child;
}

// The demo backend on a free loopback port; "" as its address when it did not start.
struct DemoBackend {
    Child process;
    std::string url;

    explicit DemoBackend(const std::string &path)
    {
        char portFile[] = "/tmp/bench-demo-port-XXXXXX";
        const int fd = mkstemp(portFile);
        if (fd < 0)
            return;
        close(fd);
        process = spawnChild(path, { "--port", "0", "--port-file", portFile }, {});
        for (int i = 0; i < 200 && url.empty(); ++i) {
            std::ifstream in(portFile);
            int port = 0;
            if (in >> port && port > 0)
                url = "http://127.0.0.1:" + std::to_string(port);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        std::remove(portFile);
    }
    ~DemoBackend() { process.stop(); }
};

} // namespace bench_run

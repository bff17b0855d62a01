/*
 * Keeps a loaded test executable waiting on a Unix socket and forks one child of it per request.
 * serve records which files are loaded, binds the socket, reports readiness, then runs a
 * single-threaded poll loop that reaps ended children, kills those whose launcher has gone and
 * accepts new requests, in that order. The SIGCHLD handler reaches the loop through childPipe, so
 * child endings and socket events wake the same poll. A request passes through receive into a
 * fork, where becomeTheLaunchersProcess replaces the process's surroundings and serve returns to
 * its caller; the parent stays in the loop and leaves through _exit.
 */
#include "zygote_server.h"

#include "zygote_protocol.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace marva_test::zygote {

namespace {

    // A file the zygote has loaded, as it was when loaded.
    struct LoadedFile {
        std::string path;
        dev_t device;
        ino_t inode;
        off_t size;
        timespec modified;
    };

    // A file replaced by a new one shows in the inode, one rewritten in place in its size or
    // modification time, compared down to the nanosecond. A file that can no longer be examined
    // counts as changed.
    bool stillTheSame(const LoadedFile &file)
    {
        struct stat st { };
        return stat(file.path.c_str(), &st) == 0 && st.st_dev == file.device && st.st_ino == file.inode
            && st.st_size == file.size && st.st_mtim.tv_sec == file.modified.tv_sec
            && st.st_mtim.tv_nsec == file.modified.tv_nsec;
    }

    void addFile(std::vector<LoadedFile> &files, const std::string &path)
    {
        struct stat st { };
        if (stat(path.c_str(), &st) == 0)
            files.push_back({ path, st.st_dev, st.st_ino, st.st_size, st.st_mtim });
    }

    // The executable and every library it loaded: a child must run the code
    // a fresh process would load, so a build since makes the zygote stale.
    std::vector<LoadedFile> loadedFiles()
    {
        std::vector<LoadedFile> files;
        char exe[4096];
        const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (length > 0)
            addFile(files, std::string(exe, size_t(length)));
        // The main program is listed here with an empty name, which is why its path is read from
        // /proc above. Entries without an absolute path, such as the kernel's virtual library,
        // have no file to compare.
        dl_iterate_phdr(
            [](dl_phdr_info *info, size_t, void *data) {
                if (info->dlpi_name && info->dlpi_name[0] == '/')
                    addFile(*static_cast<std::vector<LoadedFile> *>(data), info->dlpi_name);
                return 0;
            },
            &files);
        return files;
    }

    // The count comes from the kernel's status of this process; -1 when it cannot be read, which
    // serve treats like a wrong count.
    int threadCount()
    {
        FILE *status = std::fopen("/proc/self/status", "r");
        if (!status)
            return -1;
        char line[256];
        int threads = -1;
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "Threads: %d", &threads) == 1)
                break;
        }
        std::fclose(status);
        return threads;
    }

    // Written by the signal handler and emptied by the loop in serve. Both ends are non-blocking:
    // a full pipe may drop a byte, since one waiting byte is enough to wake poll.
    int childPipe[2] = { -1, -1 };

    void onChildEnded(int)
    {
        // The handler can interrupt code that is about to look at errno, so the write must leave
        // it as it was.
        const int saved = errno;
        const char byte = 0;
        [[maybe_unused]] const ssize_t ignored = write(childPipe[1], &byte, 1);
        errno = saved;
    }

    struct Request {
        int streams[3] = { -1, -1, -1 };
        std::vector<char> text;

        void closeStreams()
        {
            for (int &fd : streams) {
                if (fd >= 0)
                    close(fd);
                fd = -1;
            }
        }
    };

    // Reads one request from a blocking connection. On failure the streams received so far are
    // closed again, so the caller has just the connection left to close.
    bool receive(int conn, Request &request)
    {
        char tag = 0;
        iovec io { &tag, 1 };
        alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))] = {};
        msghdr message {};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        ssize_t got;
        do {
            got = recvmsg(conn, &message, MSG_CMSG_CLOEXEC);
        } while (got < 0 && errno == EINTR);
        for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
                // The header's length is taken off first: with 16 bytes of header, a length of 28
                // leaves 12 bytes, or three descriptors. Alignment can leave room in the buffer
                // for a fourth, so whatever is beyond three is closed rather than leaked.
                const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                std::vector<int> fds(count);
                std::memcpy(fds.data(), CMSG_DATA(c), count * sizeof(int));
                for (size_t i = 0; i < count; ++i) {
                    if (i < 3 && request.streams[i] < 0)
                        request.streams[i] = fds[i];
                    else
                        close(fds[i]);
                }
            }
        }
        std::uint32_t size = 0;
        // The streams are filled in order, so the third being there means that all three are. The
        // size is checked before the text is allocated.
        if (got != 1 || tag != kRequest || (message.msg_flags & MSG_CTRUNC) || request.streams[2] < 0
            || !readAll(conn, reinterpret_cast<char *>(&size), sizeof size) || size > kMaxRequest) {
            request.closeStreams();
            return false;
        }
        request.text.resize(size);
        // The closing NUL keeps the strlen walk in becomeTheLaunchersProcess inside the buffer.
        if (!readAll(conn, request.text.data(), size) || (size > 0 && request.text.back() != '\0')) {
            request.closeStreams();
            return false;
        }
        return true;
    }

    // In the child: takes on the launcher's streams, folder, environment and
    // arguments. The strings live as long as the process.
    void becomeTheLaunchersProcess(Request &request, pid_t zygote, int &argc, char **&argv)
    {
        // The inherited handler would write to a pipe descriptor that this child has already
        // closed and whose number may be reused. The ignored SIGPIPE has to be undone as well,
        // since it would survive even an exec.
        std::signal(SIGCHLD, SIG_DFL);
        std::signal(SIGPIPE, SIG_DFL);
        setpgid(0, 0);
        // Killing the zygote kills its children.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A zygote that died before the prctl call sends no signal any more; a changed parent
        // reveals that case.
        if (getppid() != zygote)
            _exit(125);
        // Done before the request is parsed, so that the error messages below reach the launcher's
        // own stderr. The copies made by dup2 stay open across an exec, unlike the received
        // descriptors.
        for (int i = 0; i < 3; ++i)
            dup2(request.streams[i], i);
        request.closeStreams();

        char *text = new char[request.text.size()];
        std::memcpy(text, request.text.data(), request.text.size());
        std::vector<char *> strings;
        for (size_t at = 0; at < request.text.size(); at += std::strlen(text + at) + 1)
            strings.push_back(text + at);
        const int count = strings.size() >= 2 ? std::atoi(strings[1]) : -1;
        // For the strings "/w", "2", "exe", "Class", "A=1" the count is 2 and 2 + 2 fits in 5: the
        // arguments are strings 2 and 3, and 5 - 2 - 2 = 1 environment entry follows at index 4.
        // An unreadable number gives 0 and is refused.
        if (count < 1 || size_t(count) + 2 > strings.size()) {
            std::fprintf(stderr, "marva test zygote: a request without arguments\n");
            _exit(125);
        }
        if (chdir(strings[0]) != 0) {
            std::fprintf(stderr, "marva test zygote: cannot enter %s: %s\n", strings[0], std::strerror(errno));
            _exit(125);
        }
        char **args = new char *[size_t(count) + 1];
        for (int i = 0; i < count; ++i)
            args[i] = strings[size_t(i) + 2];
        args[count] = nullptr;
        const size_t envCount = strings.size() - size_t(count) - 2;
        char **env = new char *[envCount + 1];
        for (size_t i = 0; i < envCount; ++i)
            env[i] = strings[size_t(count) + 2 + i];
        env[envCount] = nullptr;
        environ = env;
        argc = count;
        argv = args;
    }

    struct Child {
        pid_t pid;
        int conn; // -1 once the launcher has gone
    };

    // Sends five bytes: an exit with status 1 goes out as kExited and 1, a death by SIGKILL as
    // kSignalled and 9.
    void tellOutcome(int conn, int status)
    {
        char outcome[1 + sizeof(std::int32_t)];
        std::int32_t value = 1;
        outcome[0] = kExited;
        if (WIFEXITED(status)) {
            value = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            outcome[0] = kSignalled;
            value = WTERMSIG(status);
        }
        std::memcpy(outcome + 1, &value, sizeof value);
        sendAll(conn, outcome, sizeof outcome);
    }

} // namespace

// argc and argv are references because the child's return hands the launcher's arguments to main
// through them. Any failure during set-up exits before the ready byte is written, which closes the
// pipe and tells the waiting launcher to do without a zygote.
void serve(const char *path, int &argc, char **&argv)
{
    int ready = -1;
    if (const char *fd = std::getenv(kReadyFdVariable)) {
        ready = std::atoi(fd);
        unsetenv(kReadyFdVariable);
        // The descriptor had to survive the exec that started this zygote, but must not pass to
        // programs started from here.
        fcntl(ready, F_SETFD, FD_CLOEXEC);
    }
    // A child copies only the forking thread: a zygote must have no other.
    if (threadCount() != 1)
        _exit(1);
    const std::vector<LoadedFile> files = loadedFiles();
    if (pipe2(childPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        _exit(1);
    struct sigaction action { };
    action.sa_handler = onChildEnded;
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof address.sun_path)
        _exit(1);
    std::strcpy(address.sun_path, path);
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || listen(listener, 128) != 0)
        _exit(1);
    // The socket file's identity is kept because another zygote may since have bound the same
    // path; its socket must not be removed by this one.
    struct stat bound { };
    stat(path, &bound);
    const auto unlinkOurs = [&] {
        struct stat now { };
        if (stat(path, &now) == 0 && now.st_dev == bound.st_dev && now.st_ino == bound.st_ino)
            unlink(path);
    };
    if (ready >= 0) {
        [[maybe_unused]] const ssize_t ignored = write(ready, "1", 1);
        close(ready);
    }

    const pid_t zygote = getpid();
    using Clock = std::chrono::steady_clock;
    auto lastActive = Clock::now();
    std::vector<Child> children;
    bool stopping = false;
    for (;;) {
        std::vector<pollfd> polled { { childPipe[0], POLLIN, 0 } };
        if (!stopping)
            polled.push_back({ listener, POLLIN, 0 });
        for (const Child &c : children) {
            if (c.conn >= 0)
                polled.push_back({ c.conn, POLLIN, 0 });
        }
        // With children running there is no time limit. Otherwise the wait is what is left of the
        // idle time: 5 seconds after the last activity, 15000 ms of the 20 seconds.
        int timeout = -1;
        if (children.empty()) {
            const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(
                lastActive + std::chrono::seconds(kIdleSeconds) - Clock::now());
            timeout = int(std::max<long long>(0, idle.count()));
        }
        // An interrupted poll goes on below: the entries' revents are still zero, and the ended
        // children are collected all the same.
        if (poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR)
            _exit(1);

        char drain[64];
        while (read(childPipe[0], drain, sizeof drain) > 0) { }
        int status = 0;
        pid_t ended;
        // Several endings can merge into one SIGCHLD, so this repeats until no ended child is
        // left.
        while ((ended = waitpid(-1, &status, WNOHANG)) > 0) {
            for (auto it = children.begin(); it != children.end(); ++it) {
                if (it->pid == ended) {
                    if (it->conn >= 0) {
                        tellOutcome(it->conn, status);
                        close(it->conn);
                    }
                    children.erase(it);
                    break;
                }
            }
            lastActive = Clock::now();
        }
        // A launcher sends nothing after its request: its socket readable
        // means it has gone (killed at a time-out, say), and so must its child.
        for (const pollfd &p : polled) {
            // Reaping came first, so a finished child's connection matches nothing here and its
            // process number is not signalled. Accepting comes later, so a new connection cannot
            // take over a number still in this list.
            if (p.fd == childPipe[0] || p.fd == listener || !(p.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            for (Child &c : children) {
                if (c.conn == p.fd) {
                    // The group takes along what the child has started; the second call reaches
                    // the child itself if it has left that group.
                    kill(-c.pid, SIGKILL);
                    kill(c.pid, SIGKILL);
                    close(c.conn);
                    // The entry stays until waitpid reports the child, which keeps the zygote from
                    // ending before then.
                    c.conn = -1;
                }
            }
        }

        while (!stopping) {
            const int conn = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0)
                break;
            // The loop serves one request at a time, so a silent launcher may hold up each read
            // for ten seconds at most.
            timeval limit { 10, 0 };
            setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            for (const LoadedFile &file : files) {
                if (!stillTheSame(file)) {
                    stopping = true;
                    break;
                }
            }
            if (stopping) {
                const char stale = kStale;
                sendAll(conn, &stale, 1);
                close(conn);
                unlinkOurs();
                close(listener);
                break;
            }
            Request request;
            if (!receive(conn, request)) {
                close(conn);
                continue;
            }
            // Buffered output would otherwise be copied by the fork and could be written twice.
            std::fflush(nullptr);
            const pid_t child = fork();
            if (child == 0) {
                // Copies left open in the child would hide the zygote's end from the launchers,
                // which wait for their sockets to close.
                close(listener);
                close(childPipe[0]);
                close(childPipe[1]);
                for (const Child &c : children) {
                    if (c.conn >= 0)
                        close(c.conn);
                }
                close(conn);
                becomeTheLaunchersProcess(request, zygote, argc, argv);
                return;
            }
            request.closeStreams();
            const char accepted = kAccepted;
            if (child < 0) {
                // Closing without an answer makes the launcher run the executable directly.
                close(conn);
                continue;
            }
            // The child does the same for itself: whichever runs first, the group exists before
            // the loop may have to kill it.
            setpgid(child, child);
            if (!sendAll(conn, &accepted, 1)) {
                kill(child, SIGKILL);
                close(conn);
                children.push_back({ child, -1 });
                continue;
            }
            children.push_back({ child, conn });
            lastActive = Clock::now();
        }

        // A stale zygote takes no new requests but stays until its running children have ended and
        // their outcomes are sent.
        if (children.empty() && (stopping || Clock::now() >= lastActive + std::chrono::seconds(kIdleSeconds))) {
            if (!stopping)
                unlinkOurs();
            _exit(0);
        }
    }
}

} // namespace marva_test::zygote

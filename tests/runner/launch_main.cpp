// The command of every CTest entry of the test executables:
//   marva_test_launch EXE ARGS...
// runs EXE ARGS as a child of EXE's zygote (zygote_protocol.h), starting the
// zygote when none serves this executable, folder and environment yet. The
// exit status, output and standard input are the child's, as if EXE had
// been run directly; killing the launcher kills the child. Whatever keeps
// the zygote from serving (MARVA_TEST_ZYGOTE=0 too) runs EXE directly.
// Built without the sanitizers and Qt: it is started once per entry.
#include "zygote_protocol.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using namespace marva_test::zygote;

[[noreturn]] void runDirectly(char **exeArgv)
{
    execv(exeArgv[0], exeArgv);
    std::fprintf(stderr, "marva_test_launch: cannot run %s: %s\n", exeArgv[0], std::strerror(errno));
    _exit(127);
}

std::uint64_t fnv1a(std::uint64_t hash, const std::string &text)
{
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // A separator, so that "ab"+"c" and "a"+"bc" differ.
    hash ^= 0xff;
    hash *= 1099511628211ull;
    return hash;
}

std::string currentFolder()
{
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// One zygote per build of the executable, working folder and environment:
// what its static initialisers may have read.
std::string zygoteKey(const char *exe, const std::string &folder)
{
    struct stat st { };
    char *real = realpath(exe, nullptr);
    if (!real || stat(real, &st) != 0) {
        std::free(real);
        return {};
    }
    std::uint64_t hash = 14695981039346656037ull;
    hash = fnv1a(hash, real);
    std::free(real);
    hash = fnv1a(hash,
        std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":"
            + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec));
    hash = fnv1a(hash, folder);
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        env.emplace_back(*e);
    std::sort(env.begin(), env.end());
    for (const auto &e : env)
        hash = fnv1a(hash, e);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// A folder of this user's alone for the sockets.
std::string socketFolder()
{
    const std::string folder = "/tmp/marva-zygote-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st { };
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 0077) != 0)
        return {};
    return folder;
}

// The connected socket, or -1 with errno set.
int connectTo(const std::string &path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// A zygote holds a loaded executable (hundreds of megabytes): none is started
// on a machine short of memory.
bool enoughMemory()
{
    FILE *meminfo = std::fopen("/proc/meminfo", "r");
    if (!meminfo)
        return false;
    char line[256];
    long long availableKb = -1;
    while (std::fgets(line, sizeof line, meminfo)) {
        if (std::sscanf(line, "MemAvailable: %lld kB", &availableKb) == 1)
            break;
    }
    std::fclose(meminfo);
    return availableKb >= 2ll * 1024 * 1024;
}

// Starts EXE as a zygote on `path`, detached from this process and from the
// test run's output, and waits until it listens. False when it does not.
bool startZygote(const char *exe, const std::string &path)
{
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0) {
        close(ready[0]);
        close(ready[1]);
        return false;
    }
    if (child == 0) {
        setsid();
        if (fork() != 0)
            _exit(0);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        // Only the ready pipe stays open: a test run waits for the end of
        // every copy of its output pipes.
        const int readyFd = fcntl(ready[1], F_DUPFD, 3);
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != readyFd)
                close(fd);
        }
        setenv(kReadyFdVariable, std::to_string(readyFd).c_str(), 1);
        const char *args[] = { exe, "--zygote", path.c_str(), nullptr };
        execv(exe, const_cast<char *const *>(args));
        _exit(127);
    }
    close(ready[1]);
    int status = 0;
    waitpid(child, &status, 0);
    // Loading takes seconds, more on a busy machine.
    pollfd wait { ready[0], POLLIN, 0 };
    char byte = 0;
    bool listening = false;
    if (poll(&wait, 1, 180 * 1000) == 1)
        listening = read(ready[0], &byte, 1) == 1 && byte == '1';
    close(ready[0]);
    return listening;
}

bool sendRequest(int fd, int argc, char **exeArgv, const std::string &folder)
{
    std::string text;
    const auto add = [&text](const std::string &s) {
        text += s;
        text += '\0';
    };
    add(folder);
    add(std::to_string(argc));
    for (int i = 0; i < argc; ++i)
        add(exeArgv[i]);
    for (char **e = environ; *e; ++e)
        add(*e);
    if (text.size() > kMaxRequest)
        return false;

    char tag = kRequest;
    iovec io { &tag, 1 };
    alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))] = {};
    msghdr message {};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr *rights = CMSG_FIRSTHDR(&message);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(3 * sizeof(int));
    const int fds[3] = { 0, 1, 2 };
    std::memcpy(CMSG_DATA(rights), fds, sizeof fds);
    if (sendmsg(fd, &message, MSG_NOSIGNAL) != 1)
        return false;
    const std::uint32_t size = std::uint32_t(text.size());
    return sendAll(fd, reinterpret_cast<const char *>(&size), sizeof size) && sendAll(fd, text.data(), text.size());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: marva_test_launch EXE [ARGS...]\n");
        return 2;
    }
    char **exeArgv = argv + 1;
    const char *off = std::getenv("MARVA_TEST_ZYGOTE");
    if (off && std::strcmp(off, "0") == 0)
        runDirectly(exeArgv);
    // Every standard stream must be there to be handed on.
    for (int fd = 0; fd < 3; ++fd) {
        if (fcntl(fd, F_GETFD) < 0)
            runDirectly(exeArgv);
    }

    const std::string folder = currentFolder();
    const std::string key = folder.empty() ? std::string() : zygoteKey(exeArgv[0], folder);
    const std::string sockets = key.empty() ? std::string() : socketFolder();
    if (sockets.empty())
        runDirectly(exeArgv);
    const std::string path = sockets + "/" + key + ".sock";

    int fd = connectTo(path);
    if (fd < 0) {
        // One launcher starts the zygote; the others wait for it.
        const int lock = open((sockets + "/" + key + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock >= 0 && flock(lock, LOCK_EX) == 0) {
            fd = connectTo(path);
            // No zygote there, or one that has ended.
            if (fd < 0 && (errno == ENOENT || errno == ECONNREFUSED) && enoughMemory()) {
                unlink(path.c_str());
                if (startZygote(exeArgv[0], path))
                    fd = connectTo(path);
            }
        }
        if (lock >= 0)
            close(lock);
    }
    if (fd < 0)
        runDirectly(exeArgv);

    char answer = 0;
    if (!sendRequest(fd, argc - 1, exeArgv, folder) || !readAll(fd, &answer, 1) || answer != kAccepted) {
        // Nothing ran: the zygote was ending, or was built again since.
        close(fd);
        runDirectly(exeArgv);
    }
    char outcome[1 + sizeof(std::int32_t)];
    if (!readAll(fd, outcome, sizeof outcome)) {
        std::fprintf(stderr, "marva_test_launch: the zygote of %s ended before its child\n", exeArgv[0]);
        return 125;
    }
    std::int32_t value = 0;
    std::memcpy(&value, outcome + 1, sizeof value);
    if (outcome[0] == kSignalled) {
        // Ended by the same signal, as a test run reports it.
        std::signal(value, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, value);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        raise(value);
        return 128 + value;
    }
    return value;
}

// The main of every test executable. Usage:
//   exe                      every registered class, one after the other
//   exe Class [qtest args]   one class, under the application object it asks for
//   exe [qtest args]         every class, each with the same QtTest arguments
//   exe --list-classes       the registered class names, one per line
//   exe --check-classes A B  fails unless exactly the classes A, B are registered
//   exe --zygote SOCKET      serves marva_test_launch, which runs each of the
//                            above in a child forked from here (zygote_protocol.h)
// The build registers one CTest entry per class ("exe Class") and one entry
// with --check-classes, so that a class the build did not see still fails.
#include "test_registry.h"
#include "zygote_server.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <execinfo.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marva_test {

namespace {

    std::vector<TestClass> &registry()
    {
        static std::vector<TestClass> classes;
        return classes;
    }

    std::vector<TestClass> sortedClasses()
    {
        auto classes = registry();
        std::sort(classes.begin(), classes.end(),
            [](const TestClass &a, const TestClass &b) { return std::strcmp(a.name, b.name) < 0; });
        return classes;
    }

    const TestClass *findClass(const char *name)
    {
        for (const auto &c : registry()) {
            if (std::strcmp(c.name, name) == 0)
                return &c;
        }
        return nullptr;
    }

    int checkClasses(int argc, char **argv)
    {
        std::set<std::string> expected(argv + 2, argv + argc);
        std::set<std::string> registered;
        for (const auto &c : registry())
            registered.insert(c.name);
        int status = 0;
        for (const auto &name : registered) {
            if (!expected.count(name)) {
                std::fprintf(stderr, "%s is registered but has no test entry: re-run cmake\n", name.c_str());
                status = 1;
            }
        }
        for (const auto &name : expected) {
            if (!registered.count(name)) {
                std::fprintf(stderr, "%s has a test entry but is not registered in this executable\n", name.c_str());
                status = 1;
            }
        }
        return status;
    }

    // Runs the classes under one application object, the strongest any of them
    // asks for (one object per process: Qt does not like a second QApplication).
    int runClasses(const std::vector<TestClass> &classes, int argc, char **argv)
    {
        const TestClass *strongest = nullptr;
        for (const auto &c : classes) {
            if (!strongest || c.app > strongest->app)
                strongest = &c;
        }
        if (!strongest) {
            std::fprintf(stderr, "No test class is registered in this executable\n");
            return 1;
        }
        auto app = strongest->makeApp(argc, argv);
        int failed = 0;
        for (const auto &c : classes) {
            QTest::setMainSourcePath(c.sourceFile);
            if (c.run(argc, argv) != 0)
                ++failed;
        }
        if (classes.size() > 1 && failed > 0)
            std::fprintf(stderr, "%d of %zu test classes failed\n", failed, classes.size());
        return failed == 0 ? 0 : 1;
    }

} // namespace

bool registerClass(const TestClass &testClass)
{
    registry().push_back(testClass);
    return true;
}

} // namespace marva_test

// AddressSanitizer's defaults for the test executables (ASAN_OPTIONS still
// overrides them). A cleared stretch of shadow memory is written with memset
// rather than given back to the system and faulted in again: the same checks,
// but a large block (Qt's PDF writer reads each page in 10 MB chunks) no
// longer costs some 600 page faults of its shadow, which made a document of
// a few hundred pages take tens of seconds.
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    return "clear_shadow_mmap_threshold=1099511627776";
}

namespace {

// A temporary folder of this process's own, named in TMPDIR for everything
// the process and its children create, and removed with its contents before
// the process ends. Without one (an unwritable temporary folder) TMPDIR is
// left as it was.
class PrivateTempFolder {
public:
    PrivateTempFolder()
    {
        const char *parent = std::getenv("TMPDIR");
        std::string pattern = std::string(parent && *parent ? parent : "/tmp") + "/marva-test-XXXXXX";
        if (mkdtemp(pattern.data())) {
            // Others may pass through, as through the system's folder, to
            // what a test opens to them (a private print server's children
            // run as another user); they cannot list it.
            chmod(pattern.c_str(), 0711);
            m_path = pattern;
            setenv("TMPDIR", m_path.c_str(), 1);
        }
    }
    PrivateTempFolder(const PrivateTempFolder &) = delete;
    PrivateTempFolder &operator=(const PrivateTempFolder &) = delete;

    void remove() const
    {
        if (m_path.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

private:
    std::string m_path;
};

// A crash tells its cause at once: the signal and the innermost frames.
// QtTest's own handler asks a debugger for the whole stack, which for a
// runaway recursion (tens of thousands of frames) took minutes, until the
// test's time limit ended it with nothing printed. A sanitizer that watches
// the signal already (AddressSanitizer's report is short) keeps it.
namespace crash_report {

    constexpr int shownFrames = 48;

    void report(int signal)
    {
        char line[64];
        const int length = std::snprintf(line, sizeof line, "\nCrashed with signal %d; innermost frames:\n", signal);
        if (length > 0)
            (void)!write(STDERR_FILENO, line, std::size_t(length));
        void *frames[shownFrames];
        const int count = backtrace(frames, shownFrames);
        backtrace_symbols_fd(frames, count, STDERR_FILENO);
        // The handler was reset on entry: the signal now ends the process
        // as it would have, with its status.
        raise(signal);
    }

    void install()
    {
        // Kept for the life of the process: a stack overflow's handler runs
        // on a stack of its own.
        static char stack[128 * 1024];
        stack_t alternate {};
        alternate.ss_sp = stack;
        alternate.ss_size = sizeof stack;
        if (sigaltstack(&alternate, nullptr) != 0)
            return;
        // backtrace loads its unwinder on first use, which must not happen
        // inside the handler.
        void *warm[1];
        (void)backtrace(warm, 1);
        for (const int signal : { SIGSEGV, SIGBUS, SIGILL, SIGFPE }) {
            struct sigaction current { };
            if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL
                || (current.sa_flags & SA_SIGINFO))
                continue;
            struct sigaction action { };
            action.sa_handler = report;
            action.sa_flags = SA_ONSTACK | SA_RESETHAND;
            sigemptyset(&action.sa_mask);
            sigaction(signal, &action, nullptr);
        }
        setenv("QTEST_DISABLE_STACK_DUMP", "1", 0);
    }

} // namespace crash_report

// What main does, by its arguments (the usage above).
int runByArguments(int argc, char **argv)
{
    using namespace marva_test;
    if (argc >= 2 && std::strcmp(argv[1], "--list-classes") == 0) {
        for (const auto &c : sortedClasses())
            std::printf("%s\n", c.name);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--check-classes") == 0)
        return checkClasses(argc, argv);
    if (argc >= 2 && argv[1][0] != '-') {
        const TestClass *c = findClass(argv[1]);
        if (!c) {
            std::fprintf(stderr, "No test class named %s in this executable (--list-classes lists them)\n", argv[1]);
            return 2;
        }
        // QtTest sees the program name and the arguments after the class.
        std::vector<char *> args { argv[0] };
        args.insert(args.end(), argv + 2, argv + argc);
        int qtestArgc = int(args.size());
        args.push_back(nullptr);
        return runClasses({ *c }, qtestArgc, args.data());
    }
    return runClasses(sortedClasses(), argc, argv);
}

} // namespace

int main(int argc, char **argv)
{
    // Returns in a child only, with the launcher's arguments.
    if (argc >= 3 && std::strcmp(argv[1], "--zygote") == 0)
        marva_test::zygote::serve(argv[2], argc, argv);
    crash_report::install();
    const PrivateTempFolder temp;
    const int status = runByArguments(argc, argv);
    // The classes and their application object are gone by now. The
    // libraries' static destructors are not run: with the sanitized layers
    // loaded, AddressSanitizer's unregistering of their globals at exit took
    // longer than most classes take to run. What a static object would have
    // removed at exit lives in the process's own temporary folder, removed
    // here.
    std::fflush(nullptr);
    temp.remove();
    std::_Exit(status);
}

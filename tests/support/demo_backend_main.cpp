// The demo backend: the fake backend seeded with the demo company, so that the
// program can be tried without a real server.
//   marva-demo-backend [--port N] [--port-file PATH]
#include "demo_data_all.h"
#include "fake_backend.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include <pthread.h>
#include <unistd.h>

namespace {

int usage()
{
    std::cerr << "Uso: marva-demo-backend [--port N] [--port-file RUTA]\n";
    return 2;
}

// The port goes to a temporary file that is then renamed, so that a reader
// polling the file never sees half a number.
bool writePortFile(const std::string &path, int port)
{
    const std::string temp = path + ".tmp." + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::trunc);
        if (!(out << port << '\n'))
            return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int port = 0;
    std::string portFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--port" || arg == "--port-file") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--port-file") {
                portFile = value;
                continue;
            }
            char *end = nullptr;
            const long parsed = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || parsed < 0 || parsed > 65535)
                return usage();
            port = int(parsed);
        } else {
            return usage();
        }
    }

    // Block the stop signals before any thread exists so that every thread
    // inherits the mask and sigwait below is the only one to receive them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    FakeBackend backend;
    backend.serveDomainEndpoints(true);
    try {
        backend.seedDemo();
        addDemoData(backend);
    } catch (const std::exception &e) {
        std::cerr << "No se pudieron cargar los datos de demostración: " << e.what() << '\n';
        return 1;
    }
    if (!backend.start(port)) {
        std::cerr << "No se pudo escuchar en 127.0.0.1:" << port << '\n';
        return 1;
    }
    if (!portFile.empty() && !writePortFile(portFile, backend.port())) {
        std::cerr << "No se pudo escribir el puerto en " << portFile << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    std::cout << "Demo backend en " << backend.baseUrl() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    backend.stop();
    return 0;
}

// velmi-content-server --root DIR --port N [--host 127.0.0.1]
// Serves the game's downloadable content (the story video packs) read-only, for local play and the tests.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <thread>

#include "tools/content-server/content_server.h"

namespace {

struct Arguments {
    std::string root;
    std::string host = "127.0.0.1";
    int port = -1;
};

int usage(const char* message) {
    std::cerr << "velmi-content-server: " << message << "\n"
              << "usage: velmi-content-server --root DIR --port N [--host 127.0.0.1]\n"
              << "       --port 0 picks a free port; the chosen address is printed once listening\n";
    return 2;
}

bool parsePort(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::stoi(text);
    return port <= 65535;
}

} // namespace

int main(int argc, char** argv) {
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            usage("a read-only file server for the game's video packs");
            return 0;
        }
        if (i + 1 >= argc) return usage(("missing value after " + flag).c_str());
        std::string value = argv[++i];
        if (flag == "--root") {
            args.root = value;
        } else if (flag == "--host") {
            args.host = value;
        } else if (flag == "--port") {
            if (!parsePort(value, args.port)) return usage("the port must be a number from 0 to 65535");
        } else {
            return usage(("unknown option " + flag).c_str());
        }
    }
    if (args.root.empty()) return usage("--root is required");
    if (args.port < 0) return usage("--port is required");

    velmi::content::ContentRoot root(args.root);
    if (!root.usable()) return usage(("the root is not a readable folder: " + args.root).c_str());

    // Signals go to one waiting thread, which stops the server so it can end cleanly.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Every connection is a file descriptor: allow as many as the system lets this process have.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    velmi::content::ContentServer server(root, std::cout);
    int port = server.bind(args.host, args.port);
    if (port < 0) {
        std::cerr << "velmi-content-server: cannot listen on " << args.host << ":" << args.port << "\n";
        return 1;
    }
    std::cout << "serving " << root.folder().string() << " on http://" << args.host << ":" << port
              << std::endl;

    std::thread stopper([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    bool ok = server.run();
    // The server can also end on its own (a failed listen): wake the stopper so it can be joined.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return ok ? 0 : 1;
}

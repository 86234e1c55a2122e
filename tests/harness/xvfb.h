#pragma once
// A virtual X display of the test's own (Xvfb, 1600 x 900), on which the game opens real windows, and
// xdotool to act on them as a window manager or a player's keyboard would. DISPLAY names it for the rest of
// the test process, and the game's sound goes to SDL's silent device. Tests skip where either program is
// missing (tools/install-deps.sh test installs both).
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velmi::test {

class SchermoVirtuale {
  public:
    static constexpr int kLarghezza = 1600, kAltezza = 900;

    SchermoVirtuale() {
        if (!std::filesystem::exists("/usr/bin/Xvfb") || !std::filesystem::exists("/usr/bin/xdotool")) return;
        int p[2];
        if (::pipe(p) != 0) return;
        const std::string fd = std::to_string(p[1]);
        const std::string schermo = std::to_string(kLarghezza) + "x" + std::to_string(kAltezza) + "x24";
        const char* argv[] = {"/usr/bin/Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
                              schermo.c_str(), "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t azioni;
        posix_spawn_file_actions_init(&azioni);
        posix_spawn_file_actions_addopen(&azioni, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv[0], &azioni, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&azioni);
        ::close(p[1]);
        // Xvfb writes the display's number once it takes clients.
        std::string numero;
        char c;
        while (pid_ > 0 && ::read(p[0], &c, 1) == 1 && c != '\n')
            numero += c;
        ::close(p[0]);
        if (numero.empty()) return;
        display_ = ":" + numero;
        ::setenv("DISPLAY", display_.c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The X libraries SDL loads for a window (D-Bus, the input and screen extensions, unloaded again
        // when the window goes) keep allocations past the end that LeakSanitizer would report. A game run
        // in a window here is not checked for leaks; the headless tests check the game's own code.
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        ::setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    }
    ~SchermoVirtuale() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    SchermoVirtuale(const SchermoVirtuale&) = delete;
    SchermoVirtuale& operator=(const SchermoVirtuale&) = delete;

    bool pronto() const { return !display_.empty(); }

    // xdotool with these arguments on this display; what it printed.
    std::string xdotool(const std::string& argomenti) const {
        std::string uscita;
        if (FILE* f = ::popen(("/usr/bin/xdotool " + argomenti + " 2>/dev/null").c_str(), "r")) {
            std::array<char, 256> buf;
            while (std::fgets(buf.data(), buf.size(), f))
                uscita += buf.data();
            ::pclose(f);
        }
        return uscita;
    }
    // The game's window ("" while there is none).
    std::string finestraGioco() const {
        const std::string id = xdotool("search --name '^the World of Velmi$'");
        return id.substr(0, id.find('\n'));
    }
    // The root window, which takes the keyboard when the game's window is to lose it.
    std::string radice() const {
        const std::string id = xdotool("search --maxdepth 0 --name ''");
        return id.substr(0, id.find('\n'));
    }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace velmi::test

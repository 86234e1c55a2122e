#pragma once
// The real executable in a child process, spoken to through the automation interface a line at a time, and
// killed at will: for the tests of what a kill, a read-only folder or a full disk leave in the save files.
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

namespace velmi::test {

inline std::string eseguibileVelmi() {
    return std::string(VELMI_BINARY_DIR) + "/velmi";
}

inline std::string cartellaAssets() {
    return VELMI_TEST_ASSETS_DIR;
}

class Processo {
  public:
    // Runs `argomenti` (the program first); its standard error goes to `errori` (or nowhere).
    explicit Processo(const std::vector<std::string>& argomenti, const std::string& errori = "/dev/null") {
        std::signal(SIGPIPE, SIG_IGN); // a command sent to a game just killed fails instead
        int dentro[2], fuori[2];
        if (pipe(dentro) != 0 || pipe(fuori) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(dentro[0], 0);
            dup2(fuori[1], 1);
            const int err = open(errori.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (err >= 0) dup2(err, 2);
            for (int fd : {dentro[0], dentro[1], fuori[0], fuori[1]})
                close(fd);
            std::vector<char*> argv;
            for (const auto& a : argomenti)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(dentro[0]);
        close(fuori[1]);
        scrivi_ = dentro[1];
        leggi_ = fdopen(fuori[0], "r");
    }
    ~Processo() {
        if (scrivi_ >= 0) close(scrivi_);
        if (leggi_) fclose(leggi_);
        if (pid_ > 0 && !finito_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Processo(const Processo&) = delete;
    Processo& operator=(const Processo&) = delete;

    bool avviato() const { return pid_ > 0 && leggi_; }
    pid_t pid() const { return pid_; }

    // Sends one command line without waiting for its answer.
    bool invia(const std::string& riga) {
        const std::string r = riga + "\n";
        return scrivi_ >= 0 && ::write(scrivi_, r.data(), r.size()) == static_cast<ssize_t>(r.size());
    }
    // The answer to the next command; nothing once the game has gone.
    std::optional<nlohmann::json> risposta() {
        const auto riga = rigaRisposta();
        if (!riga) return std::nullopt;
        return nlohmann::json::parse(*riga, nullptr, false);
    }
    // The same as the game wrote it, one line of JSON.
    std::optional<std::string> rigaRisposta() {
        std::string riga;
        for (int c; leggi_ && (c = fgetc(leggi_)) != EOF;) {
            if (c == '\n') return riga;
            riga += static_cast<char>(c);
        }
        return std::nullopt;
    }
    std::optional<nlohmann::json> comando(const std::string& riga) {
        if (!invia(riga)) return std::nullopt;
        return risposta();
    }

    // SIGKILL, from any thread: the process is reaped only by aspetta(), so its pid stays its own meanwhile.
    void uccidi() {
        if (pid_ > 0 && !finito_) kill(pid_, SIGKILL);
    }
    // Waits for the end; the exit status.
    int aspetta() {
        if (scrivi_ >= 0) {
            close(scrivi_);
            scrivi_ = -1;
        }
        int stato = -1;
        if (pid_ > 0 && !finito_) waitpid(pid_, &stato, 0);
        finito_ = true;
        return stato;
    }

  private:
    pid_t pid_ = -1;
    int scrivi_ = -1;
    FILE* leggi_ = nullptr;
    bool finito_ = false;
};

} // namespace velmi::test

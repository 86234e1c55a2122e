#pragma once
// Two servers on 127.0.0.1 for the pack tests: the game's own content server over a folder of packs, and a
// small hand-held one that sends a pack in two halves, so a test can look at the map while the download is
// half way.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "engine/digest.h"

extern char** environ;

namespace velmi::test::mondi {

// The digest list line of a pack's bytes, as the build writes it beside the packs.
inline std::string rigaDigest(const std::string& bytes, const std::string& nome) {
    const auto file = std::filesystem::temp_directory_path() / ("velmi-digest-" + std::to_string(::getpid()));
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return {};
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    const auto digest = engine::sha256OfFile(file);
    std::filesystem::remove(file);
    return digest ? *digest + "  " + nome + "\n" : std::string();
}

// velmi-content-server over `root` on a free port, ended (by its process id) with the test.
class ServerContenuti {
  public:
    explicit ServerContenuti(const std::filesystem::path& root) {
        const std::string bin = (std::filesystem::path(VELMI_BINARY_DIR) / "velmi-content-server").string();
        const std::string radice = root.string();
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t azioni;
        posix_spawn_file_actions_init(&azioni);
        posix_spawn_file_actions_adddup2(&azioni, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&azioni, out[0]);
        const char* argv[] = {bin.c_str(), "--root", radice.c_str(), "--port",
                              "0",         "--host", "127.0.0.1",    nullptr};
        if (posix_spawn(&pid_, bin.c_str(), &azioni, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&azioni);
        ::close(out[1]);
        uscita_ = ::fdopen(out[0], "r");
        // The first line names the address: "serving <root> on http://127.0.0.1:<port>".
        char riga[1024];
        if (pid_ > 0 && uscita_ && std::fgets(riga, sizeof riga, uscita_)) {
            std::cmatch m;
            if (std::regex_search(riga, m, std::regex(R"(http://127\.0\.0\.1:\d+)"))) base_ = m.str();
        }
    }
    ~ServerContenuti() {
        if (pid_ > 0) {
            // The server would wait out the keep-alive of the game's open connection: nothing of it needs
            // keeping.
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (uscita_) std::fclose(uscita_);
    }
    const std::string& base() const { return base_; }

  private:
    pid_t pid_ = -1;
    FILE* uscita_ = nullptr;
    std::string base_;
};

// Answers every request on one thread: the online page at once (or, with `tieniOnline`, once the test calls
// rispondiOnline()); the digest list with the digest of `corpo` as world 1's pack; any other path with
// `corpo`, its first `primi` bytes first and the rest once the test calls continua(). With `lunghezza` false
// the answer names no size and ends when the connection closes.
class ServerLento {
  public:
    ServerLento(std::string corpo, std::size_t primi, bool lunghezza, bool tieniOnline = false)
        : corpo_(std::move(corpo)), primi_(primi), lunghezza_(lunghezza), onlineVia_(!tieniOnline) {
        ascolto_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t n = sizeof a;
        if (::bind(ascolto_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(ascolto_, 8) != 0 ||
            ::getsockname(ascolto_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        base_ = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
        filo_ = std::thread([this] { servi(); });
    }
    ~ServerLento() {
        rispondiOnline();
        continua();
        fine_ = true;
        ::shutdown(ascolto_, SHUT_RDWR);
        ::close(ascolto_);
        if (filo_.joinable()) filo_.join();
    }
    const std::string& base() const { return base_; }
    void continua() {
        std::lock_guard l(m_);
        via_ = true;
        cv_.notify_all();
    }
    void rispondiOnline() {
        std::lock_guard l(m_);
        onlineVia_ = true;
        cv_.notify_all();
    }

  private:
    static void manda(int fd, const std::string& s) {
        std::size_t fatto = 0;
        while (fatto < s.size()) {
            const auto k = ::send(fd, s.data() + fatto, s.size() - fatto, MSG_NOSIGNAL);
            if (k <= 0) return;
            fatto += static_cast<std::size_t>(k);
        }
    }
    void servi() {
        while (!fine_) {
            const int fd = ::accept(ascolto_, nullptr, nullptr);
            if (fd < 0) return;
            std::string richiesta;
            char buf[2048];
            while (richiesta.find("\r\n\r\n") == std::string::npos) {
                const auto k = ::recv(fd, buf, sizeof buf, 0);
                if (k <= 0) break;
                richiesta.append(buf, static_cast<std::size_t>(k));
            }
            if (richiesta.find("online.html") != std::string::npos) {
                std::unique_lock l(m_);
                cv_.wait(l, [this] { return onlineVia_; });
                l.unlock();
                manda(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
            } else if (richiesta.find("SHA256SUMS") != std::string::npos) {
                const std::string lista = rigaDigest(corpo_, "video1.tar");
                manda(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(lista.size()) +
                              "\r\nConnection: close\r\n\r\n" + lista);
            } else {
                std::string testa =
                    "HTTP/1.1 200 OK\r\nContent-Type: application/x-tar\r\nConnection: close\r\n";
                if (lunghezza_) testa += "Content-Length: " + std::to_string(corpo_.size()) + "\r\n";
                manda(fd, testa + "\r\n" + corpo_.substr(0, primi_));
                std::unique_lock l(m_);
                cv_.wait(l, [this] { return via_; });
                l.unlock();
                manda(fd, corpo_.substr(primi_));
            }
            ::close(fd);
        }
    }

    std::string corpo_;
    std::size_t primi_;
    bool lunghezza_;
    int ascolto_ = -1;
    std::string base_;
    std::thread filo_;
    std::mutex m_;
    std::condition_variable cv_;
    bool via_ = false;
    bool onlineVia_ = true;
    std::atomic<bool> fine_ = false;
};

} // namespace velmi::test::mondi

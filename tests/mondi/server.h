/*
 * Local HTTP endpoints that a test starts by building an object and ends by destroying it. Two of
 * them run a real server as a child process; the others work from threads inside the test. Each
 * gives its loopback address through base(), which stays empty when start-up failed, so it has to
 * be checked before use. The in-process ones bind and listen first and start the accepting thread
 * last; their destructors set fine_, shut the listening socket down to wake accept, and join.
 * ProxyTaglio takes the base() of another server, which must therefore be up before it.
 */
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

#include <poll.h>
#include <stdlib.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/detail/digest.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// servers inherit the test's environment.
extern char** environ;

namespace velmi::test::mondi {

// The digest list line of a pack's bytes, as the build writes it beside the packs.
inline std::string rigaDigest(const std::string& bytes, const std::string& nome) {
    // The digest is taken from a file, so the bytes go through a temporary one; the process id in
    // its name keeps test programs running side by side apart.
    const auto file = std::filesystem::temp_directory_path() / ("velmi-digest-" + std::to_string(::getpid()));
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return {};
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    const auto digest = engine::sha256OfFile(file);
    std::filesystem::remove(file);
    // Hex digest, two spaces, name, newline, as sha256sum prints it. Failure to open the file or
    // to digest it gives an empty string, which a server then sends as an empty list.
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
        // The child's standard output becomes the write end of the pipe, and it drops the read
        // end, which belongs to the test alone.
        posix_spawn_file_actions_adddup2(&azioni, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&azioni, out[0]);
        const char* argv[] = {bin.c_str(), "--root", radice.c_str(), "--port",
                              "0",         "--host", "127.0.0.1",    nullptr};
        // After a failed spawn the value of pid_ is not specified, so it is set back to -1; the
        // destructor signals only a positive id.
        if (posix_spawn(&pid_, bin.c_str(), &azioni, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&azioni);
        ::close(out[1]);
        // The test's own copy of the write end is closed by now: if the child exits without
        // printing, fgets meets the end of the pipe instead of waiting forever. The stream stays
        // open until the destructor, because a later write by the server into a pipe with no
        // reader would raise SIGPIPE in it.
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
    // `primi` must not exceed the size of `corpo`, since the second half is taken with substr,
    // which throws past the end. With 10 bytes and `primi` 4, the client gets 4 bytes, then 6
    // after continua(); with `primi` 10 the second half is empty.
    ServerLento(std::string corpo, std::size_t primi, bool lunghezza, bool tieniOnline = false)
        : corpo_(std::move(corpo)), primi_(primi), lunghezza_(lunghezza), onlineVia_(!tieniOnline) {
        ascolto_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free port; getsockname below reads back which one it
        // was.
        a.sin_port = 0;
        socklen_t n = sizeof a;
        if (::bind(ascolto_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(ascolto_, 8) != 0 ||
            ::getsockname(ascolto_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        base_ = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
        // Started last, when the socket listens and the members are all built, including the mutex
        // and condition variable declared after filo_.
        filo_ = std::thread([this] { servi(); });
    }
    ~ServerLento() {
        // Both waits are released before the join: a thread still held in cv_.wait would never get
        // back to accept, and the join would hang.
        rispondiOnline();
        continua();
        // Set before the socket is shut down, so that a thread finishing an answer leaves its
        // loop; the shutdown is for a thread already blocked in accept, which does not look at the
        // flag.
        fine_ = true;
        ::shutdown(ascolto_, SHUT_RDWR);
        ::close(ascolto_);
        if (filo_.joinable()) filo_.join();
    }
    const std::string& base() const { return base_; }
    // The flag stays set, so the call may come before the request does, and later pack requests
    // get both halves without a pause.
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
    // send may take only part of the data, so it is repeated from where it stopped. MSG_NOSIGNAL
    // turns a connection closed by the client into an error return; otherwise SIGPIPE would end
    // the whole test program.
    static void manda(int fd, const std::string& s) {
        std::size_t fatto = 0;
        while (fatto < s.size()) {
            const auto k = ::send(fd, s.data() + fatto, s.size() - fatto, MSG_NOSIGNAL);
            if (k <= 0) return;
            fatto += static_cast<std::size_t>(k);
        }
    }
    // Connections are handled strictly one after another: while one is held for rispondiOnline()
    // or continua(), the next ones wait in the listen queue.
    void servi() {
        while (!fine_) {
            const int fd = ::accept(ascolto_, nullptr, nullptr);
            if (fd < 0) return;
            std::string richiesta;
            char buf[2048];
            // A request head can arrive in several pieces; it is complete at the first blank line.
            while (richiesta.find("\r\n\r\n") == std::string::npos) {
                const auto k = ::recv(fd, buf, sizeof buf, 0);
                if (k <= 0) break;
                richiesta.append(buf, static_cast<std::size_t>(k));
            }
            if (richiesta.find("online.html") != std::string::npos) {
                std::unique_lock l(m_);
                // The predicate covers a flag set before the wait began as well as spurious
                // wake-ups. The lock is given up before sending, so a slow client does not block
                // the test in continua() or rispondiOnline().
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
                // The size announced is that of the whole body, the held half included, so the
                // client knows during the pause how much is still to come. Without it only the
                // close below marks the end.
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
    // via_ and onlineVia_ are read and written under m_ once the thread runs; fine_ is atomic
    // because the loop reads it without the lock.
    bool via_ = false;
    bool onlineVia_ = true;
    std::atomic<bool> fine_ = false;
};

// A free port on 127.0.0.1 for a server that cannot be given port 0.
inline int portoLibero() {
    // Binding to port 0 makes the kernel pick a port, which is read back before the socket is
    // closed. Nothing reserves it afterwards, so another program may take it first and the caller
    // must be ready to try again.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

// True once something accepts a TCP connection on the port; no request is sent.
inline bool risponde(int porto) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(porto));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// Debian's nginx over `root` with the project's own configuration, on a free loopback port, ended (by its
// process id) with the test. nginx takes no port 0, so a free one is picked and tried again if taken.
class ServerNginx {
  public:
    static constexpr const char* kBinario = "/usr/sbin/nginx";

    explicit ServerNginx(const std::filesystem::path& root) {
        // mkdtemp replaces the six X's in place, so `modello` afterwards holds the real folder
        // name. On failure prefisso_ stays empty, and the destructor then removes nothing.
        std::string modello = (std::filesystem::temp_directory_path() / "velmi-nginx-XXXXXX").string();
        if (!::mkdtemp(modello.data())) return;
        prefisso_ = modello;
        std::ifstream in(std::filesystem::path(VELMI_SOURCE_DIR) / "tools/content-server/nginx.conf.in");
        std::stringstream testo;
        testo << in.rdbuf();
        for (int prova = 0; prova < 3 && base_.empty(); ++prova) {
            const int porto = portoLibero();
            // Each attempt starts from the untouched template, because the replacements below use
            // up the markers and the port differs from one attempt to the next.
            std::string conf = testo.str();
            // Every occurrence of a marker is replaced, searching from the beginning each time, so
            // a value must not contain its own marker. canonical makes the root absolute and
            // throws if the folder does not exist.
            for (const auto& [segno, valore] :
                 {std::pair<std::string, std::string>{"@PREFIX@", prefisso_.string()},
                  {"@ROOT@", std::filesystem::canonical(root).string()},
                  {"@PORT@", std::to_string(porto)}})
                for (auto at = conf.find(segno); at != std::string::npos; at = conf.find(segno))
                    conf.replace(at, segno.size(), valore);
            std::ofstream(prefisso_ / "nginx.conf") << conf;
            const std::string p = prefisso_.string(), c = (prefisso_ / "nginx.conf").string(),
                              e = (prefisso_ / "error.log").string();
            const char* argv[] = {kBinario, "-p", p.c_str(), "-c", c.c_str(), "-e", e.c_str(), nullptr};
            // A failed spawn ends the attempts, as another port would not change it; only a child
            // that started and then exited leads to a new one.
            if (posix_spawn(&pid_, kBinario, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
                pid_ = -1;
                return;
            }
            // Up to 100 checks with 50 ms between them, so about 5 seconds for nginx to begin
            // accepting.
            for (int i = 0; i < 100 && base_.empty(); ++i) {
                if (::waitpid(pid_, nullptr, WNOHANG) == pid_) { // could not start: the port was taken
                    // waitpid has already collected this child, so its id must not be signalled or
                    // waited for again by the destructor.
                    pid_ = -1;
                    break;
                }
                if (risponde(porto))
                    base_ = "http://127.0.0.1:" + std::to_string(porto);
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    }
    ~ServerNginx() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        // Removed only after the wait above, when nginx has ended and no longer uses its
        // configuration and logs there.
        if (!prefisso_.empty()) std::filesystem::remove_all(prefisso_);
    }
    const std::string& base() const { return base_; }
    // One line a request: method, path, status, bytes sent and the Range asked for.
    std::string registro() const {
        // Read afresh at each call, so it shows what nginx has written so far; a log that does not
        // exist yet gives an empty string.
        std::ifstream in(prefisso_ / "access.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

  private:
    pid_t pid_ = -1;
    std::filesystem::path prefisso_;
    std::string base_;
};

// Stands between the game and a server and cuts the first answer that passes `taglio` bytes, as a dropped
// line would; everything else it passes on untouched. It keeps the heads of the requests it carried.
class ProxyTaglio {
  public:
    ProxyTaglio(const std::string& baseServer, std::size_t taglio)
        : portoServer_(std::stoi(baseServer.substr(baseServer.rfind(':') + 1))), taglio_(taglio) {
        ascolto_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(ascolto_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(ascolto_, 16) != 0 ||
            ::getsockname(ascolto_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        base_ = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
        filo_ = std::thread([this] { accetta(); });
    }
    ~ProxyTaglio() {
        fine_ = true;
        ::shutdown(ascolto_, SHUT_RDWR);
        ::close(ascolto_);
        if (filo_.joinable()) filo_.join();
        // The accepting thread is joined first, so the vector can no longer grow here; that order
        // is also why connessioni_ needs no lock.
        for (auto& f : connessioni_)
            f.join();
    }
    const std::string& base() const { return base_; }
    std::string richieste() {
        std::lock_guard l(m_);
        return richieste_;
    }

  private:
    void accetta() {
        for (;;) {
            const int cliente = ::accept(ascolto_, nullptr, nullptr);
            if (cliente < 0) return;
            connessioni_.emplace_back([this, cliente] { inoltra(cliente); });
        }
    }
    // One thread carries both directions of a connection, with its own connection to the server.
    // `giu` counts the bytes passed down to the client, heads included, over all the answers on
    // that connection.
    void inoltra(int cliente) {
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(portoServer_));
        std::size_t giu = 0;
        if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            char buf[16384];
            while (!fine_) {
                pollfd p[2] = {{cliente, POLLIN, 0}, {server, POLLIN, 0}};
                // The 100 ms limit brings an idle connection back to the test of fine_, so the
                // destructor's join does not wait for either side to close.
                if (::poll(p, 2, 100) <= 0) continue;
                // A hang-up or an error sets revents too; recv then returns 0 or less and the loop
                // ends.
                if (p[0].revents) {
                    const auto k = ::recv(cliente, buf, sizeof buf, 0);
                    if (k <= 0) break;
                    {
                        std::lock_guard l(m_);
                        richieste_.append(buf, static_cast<std::size_t>(k));
                    }
                    if (::send(server, buf, static_cast<std::size_t>(k), MSG_NOSIGNAL) != k) break;
                }
                if (p[1].revents) {
                    auto k = ::recv(server, buf, sizeof buf, 0);
                    if (k <= 0) break;
                    bool taglia = false;
                    {
                        std::lock_guard l(m_);
                        // With `taglio_` 1000, 900 bytes already sent and 300 read, 1200 passes
                        // the limit: k becomes 100 and the client gets exactly 1000. Reaching 1000
                        // exactly does not cut. Until the cut `giu` never exceeds `taglio_`, so
                        // the subtraction cannot wrap.
                        if (!tagliato_ && giu + static_cast<std::size_t>(k) > taglio_) {
                            k = static_cast<ssize_t>(taglio_ - giu);
                            // Shared by all the connections and never reset, so the client's next
                            // attempt goes through whole.
                            tagliato_ = taglia = true;
                        }
                    }
                    // k is 0 when the limit had been reached exactly by earlier reads; there is
                    // then nothing to send before the cut.
                    if (k > 0 && ::send(cliente, buf, static_cast<std::size_t>(k), MSG_NOSIGNAL) != k) break;
                    giu += static_cast<std::size_t>(k);
                    if (taglia) break;
                }
            }
        }
        ::close(server);
        ::close(cliente);
    }

    int portoServer_;
    std::size_t taglio_;
    int ascolto_ = -1;
    std::string base_;
    std::thread filo_;
    std::vector<std::thread> connessioni_;
    // Guards richieste_ and tagliato_, which the connection threads share; richieste() returns a
    // copy taken under it.
    std::mutex m_;
    std::string richieste_;
    bool tagliato_ = false;
    std::atomic<bool> fine_ = false;
};

// A hostile content server: the online page and a digest list naming `pacchetto` as world 1's pack, and for
// the pack itself either a redirect to `altrove` or a body that never ends.
class ServerOstile {
  public:
    // Only the digest line of `pacchetto` is kept, made before the thread starts. An empty
    // `altrove` selects the endless body, any other value the redirect.
    ServerOstile(std::string pacchetto, std::string altrove)
        : lista_(rigaDigest(pacchetto, "video1.tar")), altrove_(std::move(altrove)) {
        ascolto_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(ascolto_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(ascolto_, 8) != 0 ||
            ::getsockname(ascolto_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        base_ = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
        filo_ = std::thread([this] { servi(); });
    }
    ~ServerOstile() {
        fine_ = true;
        ::shutdown(ascolto_, SHUT_RDWR);
        ::close(ascolto_);
        if (filo_.joinable()) filo_.join();
    }
    const std::string& base() const { return base_; }

  private:
    // The result tells the endless answer below that the client has gone; the short answers ignore
    // it.
    static bool manda(int fd, const std::string& s) {
        for (std::size_t fatto = 0; fatto < s.size();) {
            const auto k = ::send(fd, s.data() + fatto, s.size() - fatto, MSG_NOSIGNAL);
            if (k <= 0) return false;
            fatto += static_cast<std::size_t>(k);
        }
        return true;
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
            const auto corto = [&](const std::string& corpo) {
                manda(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(corpo.size()) +
                              "\r\nConnection: close\r\n\r\n" + corpo);
            };
            if (richiesta.find("online.html") != std::string::npos) {
                corto("ok");
            } else if (richiesta.find("SHA256SUMS") != std::string::npos) {
                corto(lista_);
            } else if (!altrove_.empty()) {
                manda(fd, "HTTP/1.1 302 Found\r\nLocation: " + altrove_ +
                              "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            } else {
                // With no Content-Length only a close would end the body, so the client has to
                // stop by a limit of its own. The 256 KiB block is sent again and again until a
                // send fails or fine_ is set, and meanwhile no other connection is served.
                const std::string blocco(256 * 1024, 'e');
                if (manda(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"))
                    while (!fine_ && manda(fd, blocco)) {
                    }
            }
            ::close(fd);
        }
    }

    std::string lista_, altrove_;
    int ascolto_ = -1;
    std::string base_;
    std::thread filo_;
    std::atomic<bool> fine_ = false;
};

} // namespace velmi::test::mondi

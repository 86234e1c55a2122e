#pragma once
// A world's video pack on its way to the device: the online check, the digest list, the download from the
// content server with its percentage, and the unpack into the documents folder. Everything arrives on the
// frame loop; nothing here waits.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/http.h"
#include "engine/tar.h"

namespace velmi::mondi {

// The percentage shown while a pack downloads: received over expected in whole percent, halves rounded up,
// never past 100. While the server has not told the size there is nothing honest to show but the last figure,
// so an unknown (or zero) size leaves it where it was.
std::optional<int> percentualeScaricata(std::uint64_t ricevuti, std::optional<std::uint64_t> attesi);

// The SHA-256 the digest list ("<64 hex digits>  <name>" a line, as sha256sum writes it) gives for a pack,
// or nothing when the list does not name it.
std::optional<std::string> digestDellaLista(std::string_view lista, std::string_view nome);

// The small video marks a world's pack as on the device: a regular file with something in it.
std::string videoGrande(int mondo);
std::string videoPiccolo(int mondo);
bool pacchettoPresente(int mondo);

class Pacchetto {
  public:
    struct Ascolto {
        std::function<void(int mondo)> download;    // the download of this world starts
        std::function<void(int percento)> percento; // a new figure for the entry being downloaded
        std::function<void()> livelli;              // time to open the level map
        std::function<bool()> uscita; // the screen is on its way elsewhere: answers open nothing
    };

    explicit Pacchetto(Ascolto ascolto) : ascolto_(std::move(ascolto)) {}
    // The module goes only with the run, and its transfers with the run's client: nothing to cancel here.
    ~Pacchetto() = default;
    Pacchetto(const Pacchetto&) = delete;
    Pacchetto& operator=(const Pacchetto&) = delete;

    // The online check for world n, then the download or straight to the level map. A check still waiting
    // for its answer is dropped: the world tapped last is the one fetched, and the map opens once.
    void scaricaPacchetto(int n);
    // Ends whatever is on its way without a word; a download in flight gives the input lock back. What was
    // downloaded so far stays for the next try to carry on.
    void annulla();
    // From the digest list to the last file in place.
    bool scaricando() const { return lista_ != 0 || download_ != 0 || scompattamento_ != 0; }

  private:
    void rispostaOnline(const engine::HttpResponse& r);
    void rispostaLista(const engine::HttpResponse& r);
    void eventoDownload(const engine::DownloadEvent& e);
    void scompatta();
    void scompattato(const engine::TarResult& r);
    void fine();

    Ascolto ascolto_;
    int mondo_ = 0;
    std::string digest_;
    engine::RequestId controllo_ = 0;
    engine::RequestId lista_ = 0;
    engine::RequestId download_ = 0;
    engine::UnpackId scompattamento_ = 0;
    std::optional<int> percento_;
};

} // namespace velmi::mondi

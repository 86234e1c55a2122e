#include "screens/mondi/pacchetto.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/globali.h"
#include "core/settings.h"
#include "engine/files.h"

namespace velmi::mondi {

namespace {

constexpr double kTempoMassimoDownload = 10000.0 * 1000; // 10000 s: a slow line still gets the whole pack
// A story video is a few MB; these caps leave room for far longer ones and none for a pack that would fill
// the device.
constexpr std::uint64_t kMassimoVideo = std::uint64_t(64) << 20;
constexpr std::uint64_t kMassimoPacchetto = 2 * kMassimoVideo + (std::uint64_t(1) << 20); // tar headers

std::string nomeArchivio(int mondo) {
    return "video" + std::to_string(mondo) + ".tar";
}

bool esadecimale(std::string_view s) {
    return s.size() == 64 && std::all_of(s.begin(), s.end(), [](unsigned char c) {
               return std::isdigit(c) || (c >= 'a' && c <= 'f');
           });
}

} // namespace

std::optional<int> percentualeScaricata(std::uint64_t ricevuti, std::optional<std::uint64_t> attesi) {
    if (!attesi || *attesi == 0) return std::nullopt;
    const double p = std::floor(static_cast<double>(ricevuti) / static_cast<double>(*attesi) * 100 + 0.5);
    return static_cast<int>(std::clamp(p, 0.0, 100.0));
}

std::optional<std::string> digestDellaLista(std::string_view lista, std::string_view nome) {
    while (!lista.empty()) {
        const auto fine = lista.find('\n');
        std::string_view riga = lista.substr(0, fine);
        lista = fine == std::string_view::npos ? std::string_view{} : lista.substr(fine + 1);
        if (!riga.empty() && riga.back() == '\r') riga.remove_suffix(1);
        // "<digest>  <name>", or "<digest> *<name>" for a list made in binary mode.
        if (riga.size() < 66 || riga[64] != ' ') continue;
        std::string_view file = riga.substr(65);
        if (file.starts_with('*') || file.starts_with(' ')) file.remove_prefix(1);
        std::string digest(riga.substr(0, 64));
        std::transform(digest.begin(), digest.end(), digest.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (file == nome && esadecimale(digest)) return digest;
    }
    return std::nullopt;
}

std::string videoGrande(int mondo) {
    return "video" + std::to_string(mondo) + ".mp4";
}

std::string videoPiccolo(int mondo) {
    return "video" + std::to_string(mondo) + "_small.mp4";
}

bool pacchettoPresente(int mondo) {
    return engine::files().isNonEmptyFile(videoPiccolo(mondo));
}

void Pacchetto::scaricaPacchetto(int n) {
    if (scaricando()) return; // the lock keeps taps out while a pack downloads
    if (controllo_ != 0) engine::http().cancel(controllo_);
    mondo_ = n;
    controllo_ = engine::http().get(indirizzoServer() + kPaginaTestOnline,
                                    [this](const engine::HttpResponse& r) { rispostaOnline(r); });
}

void Pacchetto::annulla() {
    // Only a transfer of ours reaches for the client: the screens are also torn down when the game ends.
    if (controllo_ != 0) engine::http().cancel(controllo_);
    controllo_ = 0;
    if (!scaricando()) return;
    if (lista_ != 0) engine::http().cancel(lista_);
    if (download_ != 0) engine::http().cancel(download_);
    if (scompattamento_ != 0) engine::cancelUnpack(scompattamento_);
    lista_ = download_ = scompattamento_ = 0;
    sbloccaInput();
}

void Pacchetto::rispostaOnline(const engine::HttpResponse& r) {
    controllo_ = 0;
    G.online = !r.isError; // any answer, a 404 too, means the server is reachable
    if (ascolto_.uscita && ascolto_.uscita()) return;
    const int n = mondo_;
    if (pacchettoPresente(n) || !G.online || n < 1 || n >= kMondi) {
        fine();
        return;
    }
    percento_ = 0;
    if (ascolto_.download) ascolto_.download(n);
    bloccaInput();
    // The pack is taken only if it is the one the server's digest list names.
    lista_ = engine::http().get(indirizzoServer() + kListaDigest,
                                [this](const engine::HttpResponse& r) { rispostaLista(r); });
}

void Pacchetto::rispostaLista(const engine::HttpResponse& r) {
    lista_ = 0;
    const auto digest =
        !r.isError && r.status == 200 ? digestDellaLista(r.body, nomeArchivio(mondo_)) : std::nullopt;
    if (!digest) {
        fine(); // nothing to check the pack against: no pack
        return;
    }
    digest_ = *digest;
    engine::HttpOptions opzioni;
    opzioni.timeoutMs = kTempoMassimoDownload;
    opzioni.maxBytes = kMassimoPacchetto;
    opzioni.resume = true; // a download cut half way carries on at the next tap
    download_ = engine::http().download(
        indirizzoServer() + percorsoPacchettoVideo(mondo_), nomeArchivio(mondo_), engine::Folder::Temporary,
        [this](const engine::DownloadEvent& e) { eventoDownload(e); }, opzioni);
}

void Pacchetto::eventoDownload(const engine::DownloadEvent& e) {
    switch (e.phase) {
    case engine::DownloadEvent::Phase::Progress: {
        const auto p = percentualeScaricata(e.received, e.expected);
        if (p && p != percento_) {
            percento_ = p;
            if (ascolto_.percento) ascolto_.percento(*p);
        }
        return;
    }
    case engine::DownloadEvent::Phase::Failed:
        download_ = 0;
        fine(); // the level map opens without videos; the next tap tries again
        return;
    case engine::DownloadEvent::Phase::Ended:
        download_ = 0;
        scompatta();
        return;
    }
}

// The pack is read on a worker thread, so a large or hostile one costs no frame. It must be the pack the
// digest list names, and may hold only this world's two videos, each a regular file within the caps; those
// are unpacked beside the documents in a staging folder and renamed into place whole, only once the whole
// pack has read cleanly. Anything else (an error page, a truncated file, a hostile entry) writes nothing and
// ends like a failed download.
void Pacchetto::scompatta() {
    const int n = mondo_;
    engine::TarLimits regole;
    regole.maxEntryBytes = kMassimoVideo;
    regole.maxTotalBytes = 2 * kMassimoVideo;
    regole.maxEntries = 3;
    regole.onlyFiles = {videoGrande(n), videoPiccolo(n)};
    regole.sha256 = digest_;
    scompattamento_ = engine::unpackTarInBackground(nomeArchivio(n), engine::Folder::Temporary,
                                                    engine::Folder::Documents, std::move(regole),
                                                    [this](const engine::TarResult& r) { scompattato(r); });
    if (scompattamento_ == 0) fine();
}

void Pacchetto::scompattato(const engine::TarResult& r) {
    scompattamento_ = 0;
    if (r.ok) {
        auto& f = engine::files();
        f.excludeFromBackup(videoGrande(mondo_));
        f.excludeFromBackup(videoPiccolo(mondo_));
    }
    fine();
}

void Pacchetto::fine() {
    sbloccaInput();
    if (ascolto_.livelli) ascolto_.livelli();
}

} // namespace velmi::mondi

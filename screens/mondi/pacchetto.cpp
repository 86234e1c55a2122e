#include "screens/mondi/pacchetto.h"

#include <algorithm>
#include <cmath>

#include "core/globali.h"
#include "core/settings.h"
#include "engine/files.h"
#include "engine/tar.h"

namespace velmi::mondi {

namespace {

constexpr double kTempoMassimoDownload = 10000.0 * 1000; // 10000 s: a slow line still gets the whole pack

std::string nomeArchivio(int mondo) {
    return "video" + std::to_string(mondo) + ".tar";
}

} // namespace

std::optional<int> percentualeScaricata(std::uint64_t ricevuti, std::optional<std::uint64_t> attesi) {
    if (!attesi || *attesi == 0) return std::nullopt;
    const double p = std::floor(static_cast<double>(ricevuti) / static_cast<double>(*attesi) * 100 + 0.5);
    return static_cast<int>(std::clamp(p, 0.0, 100.0));
}

std::string videoGrande(int mondo) {
    return "video" + std::to_string(mondo) + ".mp4";
}

std::string videoPiccolo(int mondo) {
    return "video" + std::to_string(mondo) + "_small.mp4";
}

bool pacchettoPresente(int mondo) {
    return engine::files().exists(videoPiccolo(mondo));
}

void Pacchetto::scaricaPacchetto(int n) {
    if (download_ != 0) return; // the lock keeps taps out while a pack downloads
    if (controllo_ != 0) engine::http().cancel(controllo_);
    mondo_ = n;
    controllo_ = engine::http().get(indirizzoServer() + kPaginaTestOnline,
                                    [this](const engine::HttpResponse& r) { rispostaOnline(r); });
}

void Pacchetto::annulla() {
    // Only a transfer of ours reaches for the client: the screens are also torn down when the game ends.
    if (controllo_ != 0) engine::http().cancel(controllo_);
    controllo_ = 0;
    if (download_ != 0) {
        engine::http().cancel(download_);
        download_ = 0;
        G.inpausa = false;
    }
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
    G.inpausa = true;
    engine::HttpOptions opzioni;
    opzioni.timeoutMs = kTempoMassimoDownload;
    download_ = engine::http().download(
        indirizzoServer() + percorsoPacchettoVideo(n), nomeArchivio(n), engine::Folder::Temporary,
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

void Pacchetto::scompatta() {
    const int n = mondo_;
    // The reader moves the entries into place only once the whole pack has read cleanly, then reports each
    // one; the first report opens the level map (the later ones do nothing), so the switch comes with the
    // whole pack in place. A pack it refuses (an error page, a truncated file, a hostile path) writes nothing
    // and reports nothing, and ends like a failed download.
    bool finito = false;
    engine::unpackTar(nomeArchivio(n), engine::Folder::Temporary, engine::Folder::Documents,
                      [&finito, n, this] {
                          if (finito) return;
                          finito = true;
                          auto& f = engine::files();
                          f.excludeFromBackup(videoGrande(n));
                          f.excludeFromBackup(videoPiccolo(n));
                          fine();
                      });
    if (!finito) fine();
}

void Pacchetto::fine() {
    G.inpausa = false;
    if (ascolto_.livelli) ascolto_.livelli();
}

} // namespace velmi::mondi

/*
 * Ties each effect to its file and keeps the three music loops running while only their channel
 * volumes change. `avviaAudio` fills `suoni`, and until it has run `playAudio` finds no effect and
 * stays silent. The switches and the current track live in `G`: `readAudioDati` has to come before
 * `avviaAudio`, which consults the music switch but does not load it. Later calls move the audible
 * track through `G.doveMusica`.
 */
#include "core/suono.h"

#include <map>

#include "core/archivio.h"
#include "core/globali.h"
#include "engine/audio.h"

namespace velmi {

namespace {

// `Bomba2` and `Bomba3` share one file. The engine tells sounds apart by path and number together,
// so they still get separate ids and are reported as 7 and 8.
const std::map<Suono, const char*> kEffetti = {
    {Suono::Acquisto, "audio/Buy.mp3"},
    {Suono::Click, "audio/click.mp3"},
    {Suono::DialogoAvanti, "audio/DialogAvanti.mp3"},
    {Suono::Bomba1, "audio/exploNEW.mp3"},
    {Suono::Bomba2, "audio/exploNEW2.mp3"},
    {Suono::Bomba3, "audio/exploNEW2.mp3"},
    {Suono::OggettoUsato, "audio/Game_Explo2.mp3"},
    {Suono::RocceDistrutte, "audio/Game_Explo3.mp3"},
    {Suono::PassaLivello, "audio/Game_PassaLivello.mp3"},
    {Suono::Sciolta1, "audio/Game_sciolta1.mp3"},
    {Suono::Sciolta2, "audio/Game_sciolta2.mp3"},
    {Suono::Sciolta3, "audio/Game_sciolta3.mp3"},
    {Suono::Selezione, "audio/Game_Select.mp3"},
    {Suono::Bolle, "audio/Home_Bolle.mp3"},
    {Suono::Crediti, "audio/Home_Credits.mp3"},
    {Suono::UscitaAcqua, "audio/Home_UscitaWater.mp3"},
    {Suono::CambioPagina, "audio/PLAYMenu.mp3"},
    {Suono::Vendita, "audio/Sell.mp3"},
    {Suono::ApparizioneOggetti, "audio/Shop_ApparizOggetti.mp3"},
    {Suono::PlinCorto, "audio/defaultPLINshort.mp3"},
    {Suono::PlinMedio, "audio/defaultPLINmedium.mp3"},
    {Suono::PlinLungo, "audio/defaultPLINlong.mp3"},
    // The level's praise at 6, 10 and 15, the 1000-point banner, the results' stars one by one.
    {Suono::Lode1, "audio/Festa_lode1.mp3"},
    {Suono::Lode2, "audio/Festa_lode2.mp3"},
    {Suono::Lode3, "audio/Festa_lode3.mp3"},
    {Suono::Mille, "audio/Festa_mille.mp3"},
    {Suono::Stella1, "audio/Festa_stella1.mp3"},
    {Suono::Stella2, "audio/Festa_stella2.mp3"},
    {Suono::Stella3, "audio/Festa_stella3.mp3"},
};
constexpr const char* kTracce[4] = {nullptr, "audio/Menu.mp3", "audio/Game.mp3", "audio/Boss.mp3"};

constexpr const char* kFileEffetti = "datiAudioFX.txt";
constexpr const char* kFileMusica = "datiAudioM.txt";
constexpr double kDissolvenzaMs = 300;

// The decoded sounds of this run, by effect and by track.
struct Suoni {
    std::map<Suono, engine::SoundId> effetti;
    engine::SoundId tracce[4] = {};
};
Suoni suoni;

// A failed read counts as switched on, and so does any other text, even "false" followed by a line
// break.
bool spento(const char* file) {
    const auto [ok, contenuto] = readFile(file);
    return ok && contenuto == "false";
}

// The three loops from their beginnings, each on its channel, silent until a fade brings one in.
void avviaTracce() {
    auto& audio = engine::audio();
    for (int t = 1; t <= 3; ++t) {
        audio.setVolume(kCanaleMusica[t], 0);
        // -1 loops without end. The engine never takes a looping channel for an effect, so a burst
        // of effects cannot cut the music off.
        audio.play(suoni.tracce[t], kCanaleMusica[t], -1);
        audio.fade(kCanaleMusica[t], 0, 1);
    }
}

} // namespace

// Casting a number outside the enum is harmless here: 5 has no entry in the map and gives "".
std::string fileEffetto(int n) {
    const auto trovato = kEffetti.find(static_cast<Suono>(n));
    return trovato == kEffetti.end() ? "" : trovato->second;
}

void playAudio(Suono effetto) {
    if (!G.audioEffetti) return;
    const auto trovato = suoni.effetti.find(effetto);
    if (trovato == suoni.effetti.end()) return;
    engine::audio().play(trovato->second);
}

// `k` must be 1 to 3, as it indexes the channel table. The track is recorded even with music off,
// so switching music on later brings in the right one. If `k` is already current, the second fade
// replaces the first and the volume simply rises from where it stands to 1.
void cambiaMusica(int k) {
    auto& audio = engine::audio();
    audio.fade(kCanaleMusica[G.doveMusica], 0, kDissolvenzaMs);
    G.doveMusica = k;
    if (G.audioMusica) audio.fade(kCanaleMusica[k], 1, kDissolvenzaMs);
}

void readAudioDati() {
    G.audioEffetti = !spento(kFileEffetti);
    G.audioMusica = !spento(kFileMusica);
}

void saveAudioDati() {
    writeFile(kFileEffetti, G.audioEffetti ? "true" : "false");
    writeFile(kFileMusica, G.audioMusica ? "true" : "false");
    auto& audio = engine::audio();
    if (G.audioMusica) {
        audio.fade(kCanaleMusica[G.doveMusica], 1, 1);
    } else {
        // All three, because a recent track change may have left two of them in mid-fade.
        for (int t = 1; t <= 3; ++t)
            audio.fade(kCanaleMusica[t], 0, kDissolvenzaMs);
    }
}

void avviaAudio() {
    auto& audio = engine::audio();
    suoni = {};
    for (const auto& [effetto, file] : kEffetti)
        suoni.effetti[effetto] = audio.load(file, numero(effetto));
    for (int t = 1; t <= 3; ++t)
        suoni.tracce[t] = audio.loadMusic(kTracce[t]);
    G.doveMusica = 1;
    avviaTracce();
    // Replaces the fade to 0 that `avviaTracce` has just set on this channel; with music off, all
    // three loops stay silent.
    if (G.audioMusica) audio.fade(kCanaleMusica[1], 1, kDissolvenzaMs);
}

void fermaTuttoAudio() {
    engine::audio().stopAll();
}

void riavviaMusica() {
    avviaTracce();
    // The restart left the volumes at 0, so passing the current track again fades it in from
    // silence.
    cambiaMusica(G.doveMusica);
}

} // namespace velmi

#include "core/suono.h"

#include <map>

#include "core/archivio.h"
#include "core/globali.h"
#include "engine/audio.h"
#include "engine/device.h"

namespace velmi {

namespace {

const std::map<int, const char*> kEffetti = {
    {2, "audio/Buy.mp3"},
    {3, "audio/click.mp3"},
    {4, "audio/DialogAvanti.mp3"},
    {6, "audio/exploNEW.mp3"},
    {7, "audio/exploNEW2.mp3"},
    {8, "audio/exploNEW2.mp3"},
    {10, "audio/Game_Explo2.mp3"},
    {11, "audio/Game_Explo3.mp3"},
    {12, "audio/Game_PassaLivello.mp3"},
    {13, "audio/Game_sciolta1.mp3"},
    {14, "audio/Game_sciolta2.mp3"},
    {15, "audio/Game_sciolta3.mp3"},
    {16, "audio/Game_Select.mp3"},
    {17, "audio/Home_Bolle.mp3"},
    {18, "audio/Home_Credits.mp3"},
    {20, "audio/Home_UscitaWater.mp3"},
    {22, "audio/PLAYMenu.mp3"},
    {23, "audio/Sell.mp3"},
    {24, "audio/Shop_ApparizOggetti.mp3"},
    {30, "audio/defaultPLINshort.mp3"},
    {31, "audio/defaultPLINmedium.mp3"},
    {32, "audio/defaultPLINlong.mp3"},
    // The level's praise at 6, 10 and 15, the 1000-point banner, the results' stars one by one.
    {41, "audio/Festa_lode1.mp3"},
    {42, "audio/Festa_lode2.mp3"},
    {43, "audio/Festa_lode3.mp3"},
    {44, "audio/Festa_mille.mp3"},
    {45, "audio/Festa_stella1.mp3"},
    {46, "audio/Festa_stella2.mp3"},
    {47, "audio/Festa_stella3.mp3"},
};
constexpr const char* kTracce[4] = {nullptr, "audio/Menu.mp3", "audio/Game.mp3", "audio/Boss.mp3"};

constexpr const char* kFileEffetti = "datiAudioFX.txt";
constexpr const char* kFileMusica = "datiAudioM.txt";
constexpr double kDissolvenzaMs = 300;

// The decoded sounds of this run, by effect number and by track.
struct Suoni {
    std::map<int, engine::SoundId> effetti;
    engine::SoundId tracce[4] = {};
};
Suoni suoni;

bool spento(const char* file) {
    const auto [ok, contenuto] = readFile(file);
    return ok && contenuto == "false";
}

// The three loops from their beginnings, each on its channel, silent until a fade brings one in.
void avviaTracce() {
    auto& audio = engine::audio();
    for (int t = 1; t <= 3; ++t) {
        audio.setVolume(kCanaleMusica[t], 0);
        audio.play(suoni.tracce[t], kCanaleMusica[t], -1);
        audio.fade(kCanaleMusica[t], 0, 1);
    }
}

} // namespace

std::string fileEffetto(int n) {
    const auto trovato = kEffetti.find(n);
    return trovato == kEffetti.end() ? "" : trovato->second;
}

void playAudio(int n) {
    if (!G.audioEffetti) return;
    const auto trovato = suoni.effetti.find(n);
    if (trovato == suoni.effetti.end()) return;
    engine::audio().play(trovato->second);
}

void vibra(int ms) {
    if (G.audioEffetti) engine::vibrate(ms);
}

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
        for (int t = 1; t <= 3; ++t)
            audio.fade(kCanaleMusica[t], 0, kDissolvenzaMs);
    }
}

void avviaAudio() {
    auto& audio = engine::audio();
    suoni = {};
    for (const auto& [n, file] : kEffetti)
        suoni.effetti[n] = audio.load(file, n);
    for (int t = 1; t <= 3; ++t)
        suoni.tracce[t] = audio.loadMusic(kTracce[t]);
    G.doveMusica = 1;
    avviaTracce();
    if (G.audioMusica) audio.fade(kCanaleMusica[1], 1, kDissolvenzaMs);
}

void fermaTuttoAudio() {
    engine::audio().stopAll();
}

void riavviaMusica() {
    avviaTracce();
    cambiaMusica(G.doveMusica);
}

} // namespace velmi

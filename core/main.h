#pragma once
// The start-up module: runs the start-up sequence once per run and exposes the shared game state to the
// automation interface.
#include <functional>

#include <nlohmann/json.hpp>

namespace velmi {

// The whole start-up sequence, from hiding the status bar to showing the title screen. Each call starts a
// fresh run: the shared state, the screens shown and the layers of an earlier run are forgotten.
void avviaApp();

// Every shared game-state member by its name, for the automation interface's `state`.
nlohmann::json statoGlobali();

// What a suspension of the app does while the level screen is on show: the level screen opens its pause
// pop-up here. On other screens a suspension does nothing. The hook stays set, from one run to the next,
// until it is replaced.
void impostaSospensioneGioco(std::function<void()> apriPausa);

// What the back key opens: the exit pop-up, which the screens build (it is a screen of its own kind, above
// core). The key is handled, so the system never closes the app, whether or not anything is set.
void impostaPopUpChiusura(std::function<void()> apri);

} // namespace velmi

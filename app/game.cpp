/*
 * Builds the runtime first, then registers the screens and starts the app last.
 */
#include "app/game.h"

#include "core/main.h"
#include "screens/registry.h"

namespace velmi::app {

Game::Game(engine::Options options) : runtime_(std::make_unique<engine::Runtime>(std::move(options))) {
    registraSchermate();
    avviaApp();
}

Game::~Game() {
    runtime_.reset();
}

} // namespace velmi::app

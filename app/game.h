#pragma once
// One run of the game: the engine's runtime started with the given options, the screens registered and the
// start-up sequence run. Destroying it ends the run; another can start after it in the same process.
#include <memory>

#include "engine/options.h"
#include "engine/runtime.h"

namespace velmi::app {

class Game {
  public:
    explicit Game(engine::Options options); // throws std::runtime_error when no window can be opened
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    engine::Runtime& runtime() { return *runtime_; }

  private:
    std::unique_ptr<engine::Runtime> runtime_;
};

} // namespace velmi::app

// SIGINT, SIGTERM and SIGHUP end the run the way the player's quit does: the frame finishes, the
// game's quit handling saves, and the run exits with 128 + the signal's number. The handler
// only notes the signal; the engine acts on it at the end of the frame.
#pragma once

#include "engine/Engine.hpp"

class QuitOnSignal final : public engine::EngineModule {
  public:
    explicit QuitOnSignal(engine::Engine& engine);
    ~QuitOnSignal() override;
    QuitOnSignal(const QuitOnSignal&) = delete;
    QuitOnSignal& operator=(const QuitOnSignal&) = delete;

    void LateUpdate() override;

  private:
    engine::Engine& engine_;
};

// The ownership notice, opened only by the hidden gesture (VelmorGesture). It refuses to open
// while a game is running; otherwise it shows the deciphered notice and closes itself three
// seconds later. It has no button.
#pragma once

#include "engine/ui/Text.hpp"
#include "game/ui/UIBase.hpp"

class GameService;

class UI_Ownership : public UIBase {
  public:
    // How long the notice stays on screen, in seconds of game time.
    static constexpr float kShowSeconds = 3.0f;
    // Base64 of the enciphered notice, in the form SEncryption::DecryptString takes.
    static constexpr const char* kOwnership =
        "n/V767KK4Q7qd47IDK6w97lywo83j7f7/NA8XNXstLbikappWE4RWjAujC1vPPkjk1Sm39jDtVs9bmlRw1vXSQ==";

    engine::Ref<engine::Text> ownershipText;
    GameService* gameService = nullptr;

    void Init() override;
    void OnOpen() override;

    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

  private:
    // Deliberately outside `comp`: every timer runs to its end, even across a reopening.
    engine::CompositeDisposable closeTimers_;
};

// The ownership notice, opened only by the hidden gesture (VelmorGesture). It refuses to open
// while a game is running; otherwise it shows the deciphered notice and closes itself three
// seconds later. It has no button. The notice is kept enciphered in each language it speaks;
// a language without its own notice shows the Chinese one.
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
        "QWvwsJ5joze8Z/sirMHNIG53kPXyPd4PONR3T3lRRc1nOntZlOKxufrcLMFaRN/+GN636TOjPbNw6UYz0Iwt4w==";

    // The same notice in English, enciphered alike.
    static constexpr const char* kOwnershipEnglish =
        "mq1FBbYjWrfLe7DwEixrtFT4F8N2H848xuaz9eD3O1zIvfGu/0dyN3L/siKrNjp+6SMX1739kRoNcqTfVeS7QA==";

    engine::Ref<engine::Text> ownershipText;
    GameService* gameService = nullptr;

    void Init() override;
    void OnOpen() override;
    void OnLanguageChanged() override { ShowNotice(); }

    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

  private:
    void ShowNotice();

    // Deliberately outside `comp`: every timer runs to its end, even across a reopening.
    engine::CompositeDisposable closeTimers_;
};

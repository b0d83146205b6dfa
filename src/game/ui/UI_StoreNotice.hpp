// A band low on the screen (above the menu's bottom buttons and the HUD's item bar, where it
// hides neither the title nor a control) that tells the player when the save store lost or will
// not keep their progress: a damaged file rebuilt with records missing, a record kept aside as a
// backup, a store that cannot be written or is held by another program, a save that failed.
// Troubles from start-up are shown together once the windows exist; later ones as they
// happen. Each kind is told once a session, so a store that keeps failing does not nag. The
// band closes itself after kShowSeconds of game time in sight (a pause, a window over the game
// or an advertisement on the screen holds it up, so a notice that comes then is still there
// when the player is back), stays in front of every window while it shows and never takes a
// touch. Escape (or a pad's Start) closes it sooner; every other key stays with
// the window below it, so a notice in the middle of a game never stops the player.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/storage/StoreTrouble.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/ui/UIBase.hpp"

class UI_StoreNotice : public UIBase {
  public:
    static constexpr float kShowSeconds = 6.0f;

    engine::Ref<engine::Text> noticeText;
    // What Escape presses: the band itself, which no touch reaches.
    engine::Ref<engine::Button> closeButton;

    void Init() override;
    void OnOpen() override;
    // A strip at the foot of the screen: the game goes on under it.
    bool CoversField() const override { return false; }
    void OnLanguageChanged() override { ShowLines(); }

    // The player's words for a trouble.
    static std::string Message(engine::StoreTroubleKind kind);

    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

  private:
    void Tell(const std::vector<engine::StoreTroubleKind>& kinds);
    void ShowLines();
    void Dismiss();

    std::set<engine::StoreTroubleKind> told_;
    std::vector<std::string> lines_;
    // Whether the player can see the band now: no advertisement covers the screen.
    static bool InSight();

    engine::Disposable troubleWatch_;
    float shownFor_ = 0.0f;
    engine::CompositeDisposable buttons_;
};

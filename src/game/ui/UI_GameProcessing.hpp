// The in-game HUD, open exactly while a game is Processing. It turns the first finger (or the
// mouse) on its joystick area, its buttons and the desktop keys into the player's commands on
// the bus, and shows what the player and the services report back: the item bar, health, gold,
// the level or the day and hour, short tips and the beginner's guide finger. Sleeping runs a
// fade to black and back that hides the clock jump.
//
// Geometry is in canvas units from the canvas's lower-left corner: the panel covers the canvas,
// the joystick area and the finger are anchored at its lower-left corner, and the joystick's
// graphics let pointers through, so a touch there is never "over UI".
#pragma once

#include <string>
#include <vector>

#include "engine/animation/Animation.hpp"
#include "engine/render/Camera.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/GridLayoutGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/ui/UIBase.hpp"
#include "game/ui/UIPointerHandler.hpp"
#include "game/ui/UI_ItemListItem.hpp"

class BackGroupManager;
class GameService;
class ItemService;
class MapManager;
class MapService;
class PlayerManager;
class UserDataService;
struct UserData;

class UI_GameProcessing : public UIBase {
  public:
    // How long a tip stays, and how often the sandbox's level and hour texts are rebuilt.
    static constexpr float kTipsSeconds = 3.0f;
    static constexpr float kInfoRefreshSeconds = 3.0f;
    // The sleep sequence: one second to black, the clock jump, one second back; the player
    // gets up two seconds after lying down.
    static constexpr float kSleepFadeSeconds = 1.0f;
    static constexpr float kSleepSeconds = 2.0f;
    static constexpr float kWakeUpHour = 7.0f;
    // Where the finger waits while the guide shows nothing.
    static constexpr engine::Vector2 kFingerHidden{0.0f, 5000.0f};

    engine::Ref<engine::GridLayoutGroup> itemRoot;
    engine::Ref<engine::Button> openPackButton;
    engine::Ref<engine::Button> edibleItemButton;
    engine::Ref<engine::Button> sleepButton;
    engine::Ref<engine::Button> igniteTNTButton;
    engine::Ref<engine::Button> pauseButton;
    engine::Ref<engine::Button> sandBoxTipsButton;
    engine::Ref<engine::Button> jumpButton;
    engine::Ref<engine::Button> attackButton;
    engine::Ref<UIPointerHandler> jumpPointerHandler;
    engine::Ref<UIPointerHandler> attackPointerHandler;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::GameObject> worldTimeBG;
    engine::Ref<engine::Text> worldTimeText;
    engine::Ref<engine::RectTransform> myJoystickRoot;
    engine::Ref<engine::Image> myJoystickBG;
    engine::Ref<engine::Image> myJoystickThumb;
    float maxJoystickThumbLenght = 150.0f;
    engine::Ref<engine::Image> playerHPImage;
    engine::Ref<engine::RectTransform> fingerRoot;
    engine::Ref<engine::Animation> fingerAnim;
    engine::Ref<engine::Text> fingerText;
    engine::Ref<engine::Text> tipsText;
    engine::Ref<engine::Image> sleepMask;
    engine::Ref<engine::Text> goldText;
    std::vector<engine::Ref<UI_ItemListItem>> items;
    engine::Ref<engine::RectTransform> canvasRtm;
    engine::Ref<engine::Camera> mainCaemra;
    engine::Disposable updateGuideDisposable;
    float updateInterval = 0.0f;
    bool isTouchDown = false;
    engine::Disposable showTipsDisposable;
    engine::Disposable sleepDisposable;
    engine::Tween sleepTweener;

    MapService* mapService = nullptr;
    GameService* gameService = nullptr;
    ItemService* itemService = nullptr;
    UserDataService* userDataService = nullptr;
    UserData* userData = nullptr;
    engine::Ref<MapManager> mapManager;
    engine::Ref<PlayerManager> playerManager;
    engine::Ref<BackGroupManager> backGroupManager;

    void Init() override;
    void OnOpen() override;
    void OnClose() override;
    bool CoversField() const override;
    void OnLanguageChanged() override { UpdateLevelInfo(); }

    void UpdateItems(int selectID);
    void UpdatePlayerHPShow(float fraction);
    void UpdateSleepButtonActive(bool active);
    void UpdateIgniteTNTButtonActive(bool active);
    void UpdateGuideFinger();
    void UpdateLevelInfo();
    void UpdateWorldTime();
    void ShowTips(const std::string& content);

    // The button actions, shared by the touch controls and the desktop keys.
    void OnJumpDown();
    void OnAttackDown();
    void OnSleepClick();
    void OnEdibleItemClick();
    void OnIgniteTNTClick();
    void OnOpenPackClick();
    void OnPauseClick();

    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

  private:
    void OnFrame();
    void JoystickStep();
    // Tells the player where the held joystick points this frame.
    void RaiseJoystickMove();
    void KeyboardStep();
    void CloseSandBoxTips();
    void KeepFingerTextOnScreen();
    void ReleaseJoystick();
    void ReleaseKeys();
    // A screen point in canvas units.
    engine::Vector2 ScreenToCanvas(engine::Vector2 screen) const;
    engine::Vector2 JoystickCentre() const;
    void SetFingerPosition(engine::Vector2 canvasPoint);
    void TrackGuideBlock();
    // The guide's first step (move) is done: on to the block.
    void PassMoveGuideStep();
    void WakeUp();
    void FinishSleepFade();
    // The save record's level as analytics write it (012 for level 12).
    std::string LevelSuffix() const;
    bool IsSandBox() const;

    engine::CompositeDisposable lifetime_;
    engine::CompositeDisposable clicks_;
    // The per-frame step and the gold subscription of the current opening (also in `comp`),
    // kept apart so that opening an open window replaces them instead of doubling them.
    engine::Disposable frameStep_;
    engine::Disposable goldFollow_;
    // The direction the desktop keys last sent; zero while no movement key is held.
    engine::Vector2 keyDirection_{};
};

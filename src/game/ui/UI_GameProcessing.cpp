/*
 * Runs the in-game HUD: it turns touches, keys and the gamepad into player events on the global
 * bus, and shows what the bus and the services report back. Init makes the hooks that last for the
 * object's life, among them the one that opens the HUD when the game state becomes Processing and
 * closes it on another state. OnOpen starts the per-frame step and OnClose ends it. Joystick and
 * keys share the move and stop events, with isTouchDown deciding which of them speaks. The guide
 * finger and the sleep sequence are small state machines that reach into that input as well.
 */
#include "game/ui/UI_GameProcessing.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "engine/Engine.hpp"
#include "engine/input/Input.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/ui/EventSystem.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/core/GlobalEvent.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/ItemService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/platform/SDKManager.hpp"
#include "game/ui/LanguageService.hpp"
#include "game/ui/UI_GamePause.hpp"
#include "game/ui/UI_Packer.hpp"
#include "game/ui/WindowHooks.hpp"
#include "game/world/BackGroupManager.hpp"
#include "game/world/MapManager.hpp"
#include "game/world/MapService.hpp"

namespace {

using engine::GamepadButton;
using engine::Input;
using engine::KeyCode;

// A stick rests a little off centre; smaller pushes are no wish to move.
constexpr float kStickDeadZone = 0.35f;

void Raise(eGlobalEvent event) {
    GlobalEvent::Ins()->ExecutionEvent(event);
}

// Switches the control's whole object, not just the component; a control the scene left out is
// skipped.
void SetShown(engine::Component* control, bool shown) {
    if (control) {
        control->gameObject()->SetActive(shown);
    }
}

// A button the player can use right now, which is what a key standing in for it requires.
bool Usable(const engine::Ref<engine::Button>& ref) {
    engine::Button* button = ref.Get();
    // activeInHierarchy also turns down a button that is on itself but sits under a hidden parent.
    return button && button->interactable && button->gameObject()->activeInHierarchy();
}

bool OverUI(const engine::PrimaryPointer& pointer) {
    engine::EventSystem* events = engine::EventSystem::current();
    if (!events) {
        return false;
    }
    // The mouse is asked about without an id, a touch by its own finger id. Without an event
    // system nothing counts as being over the UI.
    return pointer.id == engine::PrimaryPointer::kMouseId
               ? events->IsPointerOverGameObject()
               : events->IsPointerOverGameObject(pointer.id);
}

// The HUD's finger is the first touch; without touches the mouse stands in for it.
bool PointerWentDown() {
    engine::PrimaryPointer pointer = Input::primaryPointer();
    return pointer.began && !OverUI(pointer);
}

// Asked only while the joystick is held. Once the touch list is empty and the mouse button is
// up, no pointer is left to hold it: a cancelled touch lets go that way instead of sticking.
bool PointerWentUp() {
    engine::PrimaryPointer pointer = Input::primaryPointer();
    // The second half covers a pointer that vanished without an ended phase: with no touch left,
    // the primary pointer falls back to the mouse, whose button is up.
    return pointer.ended || (pointer.id == engine::PrimaryPointer::kMouseId && !pointer.held);
}

engine::Vector2 PointerPosition() {
    return Input::primaryPointer().position;
}

bool AnyKey(std::initializer_list<KeyCode> keys) {
    for (KeyCode key : keys) {
        if (Input::GetKey(key)) {
            return true;
        }
    }
    return false;
}

// The keys 1 to 7 pick the item bar's cells.
constexpr std::array<KeyCode, 7> kSlotKeys = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3,
                                              KeyCode::Alpha4, KeyCode::Alpha5, KeyCode::Alpha6,
                                              KeyCode::Alpha7};

// Moves the alpha of `image`'s colour (its other channels kept) from `from` to `to`.
engine::Tween FadeAlpha(engine::Image& image, float from, float to, float seconds) {
    // The colour is read once, when the fade starts, so a change to red, green or blue during the
    // fade is overwritten by the next step. The image is held by Ref because it may be destroyed
    // before the tween ends.
    engine::Color colour = image.color;
    engine::Ref<engine::Image> target = &image;
    return engine::Engine::Current()
        .tweens()
        .To(from, to, seconds,
            [target, colour](float alpha) {
                if (engine::Image* shown = target.Get()) {
                    shown->color = engine::Color{colour.r, colour.g, colour.b, alpha};
                }
            })
        .SetTarget(image.gameObject());
}

}  // namespace

void UI_GameProcessing::Fields(engine::FieldVisitor& v) {
    UIBase::Fields(v);
    v.Field("itemRoot", itemRoot);
    v.Field("openPackButton", openPackButton);
    v.Field("edibleItemButton", edibleItemButton);
    v.Field("sleepButton", sleepButton);
    v.Field("igniteTNTButton", igniteTNTButton);
    v.Field("pauseButton", pauseButton);
    v.Field("sandBoxTipsButton", sandBoxTipsButton);
    v.Field("jumpButton", jumpButton);
    v.Field("attackButton", attackButton);
    v.Field("levelText", levelText);
    v.Field("worldTimeBG", worldTimeBG);
    v.Field("worldTimeText", worldTimeText);
    v.Field("myJoystickRoot", myJoystickRoot);
    v.Field("myJoystickBG", myJoystickBG);
    v.Field("myJoystickThumb", myJoystickThumb);
    v.Field("maxJoystickThumbLenght", maxJoystickThumbLenght);
    v.Field("playerHPImage", playerHPImage);
    v.Field("fingerRoot", fingerRoot);
    v.Field("fingerAnim", fingerAnim);
    v.Field("fingerText", fingerText);
    v.Field("tipsText", tipsText);
    v.Field("sleepMask", sleepMask);
    v.Field("goldText", goldText);
}

void UI_GameProcessing::Init() {
    UIBase::Init();
    if (GameLanuncher* launcher = GameLanuncher::Ins()) {
        mapService = launcher->GetService<MapService>();
        gameService = launcher->GetService<GameService>();
        itemService = launcher->GetService<ItemService>();
        userDataService = launcher->GetService<UserDataService>();
        mapManager = launcher->GetManager<MapManager>();
        playerManager = launcher->GetManager<PlayerManager>();
        backGroupManager = launcher->GetManager<BackGroupManager>();
        mainCaemra = launcher->mainCamera;
    }
    // Points into the service's own data rather than copying it, so later changes to level, gold
    // or guide step are seen through it. It is null when the service is missing, which the methods
    // below check for.
    userData = userDataService ? &userDataService->userData : nullptr;
    if (uIManager) {
        if (engine::Canvas* canvas = uIManager->mainCanvas.Get()) {
            canvasRtm = canvas->rectTransform();
        }
    }

    // Jump and attack act the moment they are pressed, not on the click.
    auto pressHandler = [](engine::Button* button) -> UIPointerHandler* {
        if (!button) {
            return nullptr;
        }
        // A handler already on the button is taken over, so a second Init does not stack another
        // one on it.
        UIPointerHandler* handler = button->gameObject()->GetComponent<UIPointerHandler>();
        return handler ? handler : button->gameObject()->AddComponent<UIPointerHandler>();
    };
    jumpPointerHandler = pressHandler(jumpButton.Get());
    attackPointerHandler = pressHandler(attackButton.Get());
    engine::Ref<UI_GameProcessing> self = this;
    if (UIPointerHandler* handler = jumpPointerHandler.Get()) {
        handler->downCallBack = WhileAlive(this, &UI_GameProcessing::OnJumpDown);
    }
    if (UIPointerHandler* handler = attackPointerHandler.Get()) {
        handler->downCallBack = WhileAlive(this, &UI_GameProcessing::OnAttackDown);
    }
    // Emptied before hooking, so that running Init again does not leave a button with two hooks
    // and send its action twice per click.
    clicks_.Clear();
    // Each entry pairs the address of a button member with the method its click runs; a new plain
    // button needs just one more line here.
    const std::pair<engine::Ref<engine::Button>*, void (UI_GameProcessing::*)()> clicks[] = {
        {&sleepButton, &UI_GameProcessing::OnSleepClick},
        {&igniteTNTButton, &UI_GameProcessing::OnIgniteTNTClick},
        {&edibleItemButton, &UI_GameProcessing::OnEdibleItemClick},
        {&pauseButton, &UI_GameProcessing::OnPauseClick},
        {&openPackButton, &UI_GameProcessing::OnOpenPackClick},
    };
    for (const auto& [button, action] : clicks) {
        HookButton(clicks_, *button, WhileAlive(this, action));
    }
    HookButton(clicks_, sandBoxTipsButton, WhileAlive(this, &UI_GameProcessing::CloseSandBoxTips));

    items.clear();
    if (engine::GridLayoutGroup* grid = itemRoot.Get()) {
        engine::GameObject* root = grid->gameObject();
        for (size_t i = 0; i < root->childCount(); ++i) {
            if (auto* item = root->GetChild(i)->GetComponent<UI_ItemListItem>()) {
                // The cell learns its child index, while items counts only children that carry a
                // cell. The two numberings agree as long as no child without one stands before a
                // cell, and the number keys and shoulder buttons pick by position in items.
                item->Init(static_cast<int>(i));
                items.emplace_back(item);
            }
        }
    }

    // From here on the bus drives the displays: the item bar, the health bar, the sleep and TNT
    // buttons and the guide finger change when other code raises these events.
    GlobalEvent* bus = GlobalEvent::Ins();
    bus->AddEvent<int>(eGlobalEvent::UI_GameProcessing_UpdateItem,
                       WhileAlive(this, &UI_GameProcessing::UpdateItems), false);
    bus->AddEvent<float>(eGlobalEvent::UI_GameProcessing_UpdatePlayerHPShow,
                         WhileAlive(this, &UI_GameProcessing::UpdatePlayerHPShow), false);
    bus->AddEvent<bool>(eGlobalEvent::UI_GameProcessing_UpdateSleepButtonActive,
                        WhileAlive(this, &UI_GameProcessing::UpdateSleepButtonActive), false);
    bus->AddEvent<bool>(eGlobalEvent::UI_GameProcessing_UpdateIgniteTNTButtonActive,
                        WhileAlive(this, &UI_GameProcessing::UpdateIgniteTNTButtonActive), false);
    bus->AddEvent(eGlobalEvent::UI_GameProcessing_UpdateGuideFinger,
                  WhileAlive(this, &UI_GameProcessing::UpdateGuideFinger));

    // Starts hidden, and stays so until UpdateSleepButtonActive is told otherwise.
    SetShown(sleepButton.Get(), false);

    // These subscriptions belong to the object and not to comp: the one on the game state has to
    // be heard while the HUD is closed, or nothing here would open it again.
    lifetime_.Clear();
    if (gameService) {
        lifetime_.Add(gameService->SubOnGameStateChange().Subscribe([self](const eGameState& s) {
            if (UI_GameProcessing* hud = self.Get()) {
                if (s == eGameState::Processing) {
                    hud->OpenWindows<UI_GameProcessing>();
                } else {
                    // Any state but Processing closes the HUD, Finished included.
                    hud->CloseWindows<UI_GameProcessing>();
                }
            }
        }));
    }
    if (userDataService) {
        lifetime_.Add(userDataService->SubOnItemListChange().Subscribe([self](const bool&) {
            if (UI_GameProcessing* hud = self.Get(); hud && hud->userDataService) {
                // The selection is passed back unchanged; the call is made to redraw the cells and
                // the use button from the changed list.
                hud->UpdateItems(hud->userDataService->GetCurrentSelectID());
            }
        }));
    }
}

bool UI_GameProcessing::CoversField() const {
    // The HUD frames the field; only the sandbox tips panel over it hides the play.
    const engine::Button* tips = sandBoxTipsButton.Get();
    return isOpening && tips && tips->gameObject()->activeInHierarchy();
}

// The tips or the help are put up before RefreshFieldCover is called, so that it judges the field
// with them in place. The displays are then filled once, and only after that does the frame step
// start.
void UI_GameProcessing::OnOpen() {
    UIBase::OnOpen();
    SetShown(sleepMask.Get(), false);
    if (engine::GridLayoutGroup* grid = itemRoot.Get()) {
        grid->SetEnabled(false);
    }
    SetShown(sandBoxTipsButton.Get(), false);
    if (userData) {
        if (IsSandBox()) {
            // The flag is set when the tips are shown, not when they are dismissed, so a player
            // who leaves with them still up does not get them on the next opening.
            if (!userData->sandBoxGuidComplete) {
                SetShown(sandBoxTipsButton.Get(), true);
                userData->sandBoxGuidComplete = true;
            }
        } else if (!userData->levelModeGuideComplete) {
            if (uIManager) {
                uIManager->OpenHelpMenu();
            }
            userData->levelModeGuideComplete = true;
        }
    }
    if (uIManager) {
        // Needed for the sandbox tips above: SetShown only switches their object and tells the
        // manager nothing.
        uIManager->RefreshFieldCover();
    }
    if (engine::GameObject* clock = worldTimeBG.Get()) {
        clock->SetActive(IsSandBox());
    }
    // Everything is drawn at once instead of waiting for an event. OnFrame repeats the level and
    // clock texts only in the sandbox, so a level game gets its number from here.
    UpdateGuideFinger();
    UpdateWorldTime();
    UpdateLevelInfo();
    UpdateItems(userDataService ? userDataService->GetCurrentSelectID() : 0);

    engine::Ref<UI_GameProcessing> self = this;
    // An earlier step is ended first; with two of them running, each frame would read the input
    // twice and one press of Space would jump twice.
    frameStep_.Dispose();
    frameStep_ = engine::EveryUpdate(WhileAlive(this, &UI_GameProcessing::OnFrame));
    goldFollow_.Dispose();
    if (engine::Text* text = goldText.Get()) {
        // Written here so that the label is right before gold next changes; the subscription below
        // keeps it so.
        text->SetText(std::to_string(userData ? userData->gold : 0));
    }
    if (userDataService) {
        goldFollow_ = userDataService->SubGoldChange().Subscribe([self](const int& gold) {
            if (UI_GameProcessing* hud = self.Get()) {
                if (engine::Text* text = hud->goldText.Get()) {
                    text->SetText(std::to_string(gold));
                }
            }
        });
    }
    // comp lives only while the window is open, so handing both over ties them to this opening.
    if (comp) {
        comp->Add(frameStep_);
        comp->Add(goldFollow_);
    }
}

// Leaves no input and no sleep step behind. The fade and the wake-up timer are stopped, which
// means WakeUp will not hide the mask, so it is hidden here. The held joystick and keys are
// forgotten before the stop goes out, and the next opening starts with nothing pressed.
void UI_GameProcessing::OnClose() {
    UIBase::OnClose();
    frameStep_.Dispose();
    goldFollow_.Dispose();
    sleepTweener.Kill();
    sleepDisposable.Dispose();
    SetShown(sleepMask.Get(), false);
    isTouchDown = false;
    keyDirection_ = {};
    Raise(eGlobalEvent::PlayerStop);
}

void UI_GameProcessing::OnDestroy() {
    lifetime_.Dispose();
    clicks_.Dispose();
    frameStep_.Dispose();
    goldFollow_.Dispose();
    // The guide's tracking and the tips timer are not stopped by OnClose, so they end here at the
    // latest.
    updateGuideDisposable.Dispose();
    showTipsDisposable.Dispose();
    sleepDisposable.Dispose();
    sleepTweener.Kill();
    UIBase::OnDestroy();
}

bool UI_GameProcessing::IsSandBox() const {
    // Without a game service the HUD behaves as in a level game.
    return gameService && gameService->isSandBox;
}

std::string UI_GameProcessing::LevelSuffix() const {
    return SDKManager::GetGAIntString(userData ? userData->level : 0);
}

// Scales each axis by canvas size over screen size. On a screen 1920 wide with a canvas 960 wide,
// x = 480 becomes 480 * 960 / 1920 = 240. There is no offset, so both spaces must share an origin.
// With no canvas or a screen of zero size the point comes back unscaled, which avoids dividing by
// zero.
engine::Vector2 UI_GameProcessing::ScreenToCanvas(engine::Vector2 screen) const {
    engine::RectTransform* canvas = canvasRtm.Get();
    float width = static_cast<float>(engine::Screen::width());
    float height = static_cast<float>(engine::Screen::height());
    if (!canvas || width <= 0.0f || height <= 0.0f) {
        return screen;
    }
    engine::Rect size = canvas->rect();
    return {screen.x * size.width / width, screen.y * size.height / height};
}

// In canvas units, the same as ScreenToCanvas gives, so the two can be subtracted.
engine::Vector2 UI_GameProcessing::JoystickCentre() const {
    engine::Image* base = myJoystickBG.Get();
    return base ? base->rectTransform()->canvasRect().center() : engine::Vector2{};
}

// ---------------------------------------------------------------- per frame

void UI_GameProcessing::CloseSandBoxTips() {
    // Hidden first, then reported: RefreshFieldCover goes by what covers the field at the moment
    // it is called.
    SetShown(sandBoxTipsButton.Get(), false);
    if (uIManager) {
        uIManager->RefreshFieldCover();
    }
}

void UI_GameProcessing::OnFrame() {
    if (!gameService || !gameService->IsProcessing()) {
        return;
    }
    // The tips ask a player on the keys or a pad for any press, as they ask others for a tap.
    const engine::InputState& input = engine::Engine::Current().input();
    // Only a press made while the HUD is in front closes the tips; one meant for a window above
    // them leaves them up.
    if (CoversField() && IsInFront() && (!input.keysDown.empty() || !input.padDown.empty())) {
        CloseSandBoxTips();
    }
    if (IsInFront()) {
        JoystickStep();
        KeyboardStep();
    } else {
        // A window over the play field has the input; nothing held here keeps the player going.
        ReleaseJoystick();
        ReleaseKeys();
    }
    if (IsSandBox()) {
        updateInterval += engine::Time::deltaTime();
        if (updateInterval > kInfoRefreshSeconds) {
            // The interval is subtracted rather than the sum set to 0, so the overshoot counts
            // towards the next refresh. With an interval of 1 second and 1.02 gathered, 0.02 is
            // carried over.
            updateInterval -= kInfoRefreshSeconds;
            UpdateLevelInfo();
            UpdateWorldTime();
        }
    }
}

void UI_GameProcessing::JoystickStep() {
    engine::RectTransform* area = myJoystickRoot.Get();
    // A grab has to begin inside the joystick's area and off other controls. Once begun it may
    // wander anywhere, since only the release is looked for after that.
    if (!isTouchDown && area && PointerWentDown() &&
        area->canvasRect().Contains(ScreenToCanvas(PointerPosition()))) {
        // Must come before isTouchDown is set. Passing the step runs UpdateGuideFinger, which
        // releases a held joystick for step 2; with the flag already set, the player's first grab
        // would be dropped at once.
        PassMoveGuideStep();
        isTouchDown = true;
        // Sent once per grab, not for each frame of the hold.
        SendGAEvent(IsSandBox() ? "page008" : "level_move_" + LevelSuffix());
    }
    // Checked before the move below, so the frame of the release sends a stop and no further move.
    if (isTouchDown && PointerWentUp()) {
        isTouchDown = false;
        Raise(eGlobalEvent::PlayerStop);
    }
    engine::GameObject* thumb = myJoystickThumb ? myJoystickThumb->gameObject() : nullptr;
    if (isTouchDown) {
        engine::Vector2 offset = ScreenToCanvas(PointerPosition()) - JoystickCentre();
        engine::Vector2 shown = offset;
        // The thumb stops at the rim but keeps its direction. With a limit of 100, a pull of (300,
        // 400) has length 500 and is shown at (60, 80).
        if (offset.Length() > maxJoystickThumbLenght) {
            shown = offset.Normalized() * maxJoystickThumbLenght;
        }
        if (thumb) {
            thumb->SetLocalPosition(engine::Vector3::From(shown));
        }
        RaiseJoystickMove();
    } else if (thumb) {
        thumb->SetLocalPosition({});
    }
}

// Sends direction only: pulls of (3, 4) and (30, 40) both give (0.6, 0.8), so distance from the
// centre does not change the move. The pointer is read afresh, which lets OnAttackDown call this
// outside the joystick step.
void UI_GameProcessing::RaiseJoystickMove() {
    engine::Vector2 offset = ScreenToCanvas(PointerPosition()) - JoystickCentre();
    GlobalEvent::Ins()->ExecutionEvent<engine::Vector2>(eGlobalEvent::PlayerMove,
                                                        offset.Normalized());
}

// Reads movement first, then the keys that stand in for buttons, then the item bar. Movement is
// sent on every frame it is held, but a stop only on the frame it ends, which keyDirection_
// remembers.
void UI_GameProcessing::KeyboardStep() {
    // The sleep mask covers every control from touches; it holds the keys back the same way,
    // so a second sleep toggle cannot slip into the sequence.
    if (sleepMask && sleepMask->gameObject()->activeSelf()) {
        ReleaseKeys();
        return;
    }
    // With Shift held the movement keys step the target frame (WorldPointer), not the player.
    engine::Vector2 direction{};
    if (!Input::GetKey(KeyCode::LeftShift)) {
        // Opposite keys cancel out: A with D gives 0 on x. W with D gives (1, 1), which is
        // normalised before it is sent, so a diagonal is no longer than a straight step.
        direction = {(AnyKey({KeyCode::D, KeyCode::RightArrow}) ? 1.0f : 0.0f) -
                         (AnyKey({KeyCode::A, KeyCode::LeftArrow}) ? 1.0f : 0.0f),
                     (AnyKey({KeyCode::W, KeyCode::UpArrow}) ? 1.0f : 0.0f) -
                         (AnyKey({KeyCode::S, KeyCode::DownArrow}) ? 1.0f : 0.0f)};
    }
    // The pad's stick stands in for the movement keys once pushed past its dead zone.
    engine::Vector2 stick = Input::gamepadStick();
    // The keys win over the stick, which is read only when they add up to nothing. That includes
    // the time Shift is held, so the stick still walks then.
    if (direction == engine::Vector2{} && stick.Length() > kStickDeadZone) {
        direction = stick;
    }
    // The joystick, when held, has the say over the keys.
    if (!isTouchDown) {
        if (direction != engine::Vector2{}) {
            // A player who walks on the keys or the stick has no need of the finger on the
            // joystick: the guide moves on to the block, as a grab would.
            PassMoveGuideStep();
            GlobalEvent::Ins()->ExecutionEvent<engine::Vector2>(eGlobalEvent::PlayerMove,
                                                                direction.Normalized());
        } else if (keyDirection_ != engine::Vector2{}) {
            Raise(eGlobalEvent::PlayerStop);
        }
    }
    // Kept current even while the joystick has the say, so a key let go during that time does not
    // cause a late stop once the joystick is released.
    keyDirection_ = direction;

    // Goes through the same methods as the screen buttons, so events and analytics are the same
    // for each kind of input.
    if (Input::GetKeyDown(KeyCode::Space) || Input::GetGamepadButtonDown(GamepadButton::A)) {
        OnJumpDown();
    }
    if (Input::GetKeyDown(KeyCode::J) || Input::GetGamepadButtonDown(GamepadButton::X)) {
        OnAttackDown();
    }
    // A key or a pad button for each button that shows only when the player can use it.
    struct Stand {
        KeyCode key;
        GamepadButton pad;
        const engine::Ref<engine::Button>* button;
    };
    const Stand stands[] = {
        {KeyCode::E, GamepadButton::B, &edibleItemButton},
        {KeyCode::B, GamepadButton::DPadDown, &sleepButton},
        {KeyCode::T, GamepadButton::DPadUp, &igniteTNTButton},
        {KeyCode::I, GamepadButton::Y, &openPackButton},
    };
    for (const Stand& stand : stands) {
        // The press is fed into the button's own click stream, so it runs whatever Init hooked
        // there. Usable keeps a hidden or disabled button from being worked by its key.
        if ((Input::GetKeyDown(stand.key) || Input::GetGamepadButtonDown(stand.pad)) &&
            Usable(*stand.button)) {
            (*stand.button)->onClick.OnNext(engine::Unit{});
        }
    }
    // The shoulder buttons step through the item bar, round its ends.
    int shoulder = (Input::GetGamepadButtonDown(GamepadButton::RightShoulder) ? 1 : 0) -
                   (Input::GetGamepadButtonDown(GamepadButton::LeftShoulder) ? 1 : 0);
    if (shoulder != 0 && !items.empty() && userDataService) {
        int count = static_cast<int>(items.size());
        // Adding count before the second remainder keeps the index from going negative. With 7
        // cells and cell 0 selected, the left shoulder gives (-1 % 7 + 7) % 7 = 6; from cell 6 the
        // right one gives 7 % 7 = 0.
        int next = ((userDataService->GetCurrentSelectID() + shoulder) % count + count) % count;
        if (UI_ItemListItem* item = items[static_cast<size_t>(next)].Get()) {
            item->OnClick();
        }
    }
    // Bounded by both lists, so a bar with fewer than seven cells ignores the spare keys.
    for (size_t i = 0; i < kSlotKeys.size() && i < items.size(); ++i) {
        if (Input::GetKeyDown(kSlotKeys[i])) {
            if (UI_ItemListItem* item = items[i].Get()) {
                item->OnClick();
            }
        }
    }
}

void UI_GameProcessing::ReleaseKeys() {
    // OnFrame calls this on every frame a window is in front, so the stop is tied to a direction
    // still being remembered and goes out once. While the joystick is held the stop is left to it.
    if (keyDirection_ != engine::Vector2{} && !isTouchDown) {
        Raise(eGlobalEvent::PlayerStop);
    }
    keyDirection_ = {};
}

void UI_GameProcessing::ReleaseJoystick() {
    // The flag makes repeated calls harmless: only the one that ends a hold sends the stop.
    if (isTouchDown) {
        isTouchDown = false;
        Raise(eGlobalEvent::PlayerStop);
    }
}

// ---------------------------------------------------------------- buttons

void UI_GameProcessing::OnJumpDown() {
    Raise(eGlobalEvent::PlayerJump);
    SendGAEvent(IsSandBox() ? "page010" : "level_jump_" + LevelSuffix());
}

void UI_GameProcessing::OnAttackDown() {
    // The stick says which way the strike goes: the player hears where it points now, even
    // when the button is pressed before the stick's move of this frame is read.
    if (isTouchDown) {
        RaiseJoystickMove();
    }
    Raise(eGlobalEvent::PlayerAttack);
    SendGAEvent(IsSandBox() ? "page009" : "level_attack_" + LevelSuffix());
}

void UI_GameProcessing::OnEdibleItemClick() {
    Raise(eGlobalEvent::PlayerEdibleItem);
}

void UI_GameProcessing::OnIgniteTNTClick() {
    Raise(eGlobalEvent::PlayerIgniteTNT);
}

void UI_GameProcessing::OnOpenPackClick() {
    OpenWindows<UI_Packer>();
}

void UI_GameProcessing::OnPauseClick() {
    OpenWindows<UI_GamePause>();
    SendGAEvent("level_stop_" + LevelSuffix());
}

// ---------------------------------------------------------------- displays

void UI_GameProcessing::UpdateItems(int selectID) {
    if (!userDataService) {
        return;
    }
    // Stored first, because the selected item read further down depends on it.
    userDataService->SetCurrentSelectItemID(selectID);
    const std::vector<ItemData>& list = userDataService->CurrentModeItemData();
    // Stops at the shorter of the two lists, since the inventory may hold more slots than the bar
    // has cells.
    for (size_t i = 0; i < items.size() && i < list.size(); ++i) {
        if (UI_ItemListItem* item = items[i].Get()) {
            item->OnUpdate(list[i]);
        }
    }
    const ItemConfig* selected =
        itemService ? itemService->GetItemConfig(userDataService->GetCurrentSelectItemData())
                    : nullptr;
    // The use button shows only for a selected item whose config has CanUse 1 and ItemType 2;
    // without a config it is hidden.
    SetShown(edibleItemButton.Get(), selected && selected->CanUse == 1 && selected->ItemType == 2);
}

void UI_GameProcessing::UpdatePlayerHPShow(float fraction) {
    if (engine::Image* bar = playerHPImage.Get()) {
        bar->SetFillAmount(fraction);
    }
}

void UI_GameProcessing::UpdateSleepButtonActive(bool active) {
    SetShown(sleepButton.Get(), active);
}

void UI_GameProcessing::UpdateIgniteTNTButtonActive(bool active) {
    SetShown(igniteTNTButton.Get(), active);
}

void UI_GameProcessing::UpdateLevelInfo() {
    engine::Text* text = levelText.Get();
    if (!text) {
        return;
    }
    // One label serves both modes: day 3 of a sandbox reads "第3天", level 5 reads "关卡 5", before
    // any translation.
    if (IsSandBox()) {
        int day = backGroupManager ? backGroupManager->GetTotalDay() : 0;
        text->SetText(TrFormat("第{0}天", std::to_string(day)));
    } else {
        text->SetText(TrFormat("关卡 {0}", std::to_string(userData ? userData->level : 0)));
    }
}

void UI_GameProcessing::UpdateWorldTime() {
    engine::Text* text = worldTimeText.Get();
    BackGroupManager* clock = backGroupManager.Get();
    if (text && clock) {
        // Rounded down to the full hour: 7.9 shows as "7:00", with no leading zero.
        text->SetText(std::to_string(static_cast<int>(std::floor(clock->GetThatDayTime()))) +
                      ":00");
    }
}

void UI_GameProcessing::ShowTips(const std::string& content) {
    engine::Text* text = tipsText.Get();
    if (!text) {
        return;
    }
    text->SetText(content);
    text->gameObject()->SetActive(true);
    // The running timer is dropped before a new one starts; otherwise the earlier tip's timer
    // would hide this text before its time was up.
    showTipsDisposable.Dispose();
    engine::Ref<UI_GameProcessing> self = this;
    showTipsDisposable = engine::Timer(kTipsSeconds, [self] {
        if (UI_GameProcessing* hud = self.Get()) {
            SetShown(hud->tipsText.Get(), false);
        }
    });
}

// ---------------------------------------------------------------- guide finger

void UI_GameProcessing::SetFingerPosition(engine::Vector2 canvasPoint) {
    if (engine::RectTransform* finger = fingerRoot.Get()) {
        finger->SetAnchoredPosition(canvasPoint);
    }
}

// Clears everything the last guide step put up, then builds the current one, so it can be called
// at any time and for any step. In the sandbox, or at a step other than 1 and 2, the finger simply
// stays parked at kFingerHidden.
void UI_GameProcessing::UpdateGuideFinger() {
    // Ends the tracking of step 2 first, or it would pull the finger back to the block on the next
    // frame.
    updateGuideDisposable.Dispose();
    if (MapManager* map = mapManager.Get()) {
        map->ClearTempCurrentMapRandomBlock();
    }
    SetFingerPosition(kFingerHidden);
    if (engine::Animation* anim = fingerAnim.Get()) {
        anim->Stop();
    }
    SetShown(fingerText.Get(), false);
    if (IsSandBox() || !userData) {
        return;
    }
    if (userData->guideStep == 1) {
        SetFingerPosition(JoystickCentre());
        if (engine::Animation* anim = fingerAnim.Get()) {
            anim->Play("SliderFinger");
        }
    } else if (userData->guideStep == 2) {
        // The player is to walk to the block now; a joystick still held would keep it running.
        ReleaseJoystick();
        SetShown(fingerText.Get(), true);
        if (engine::Animation* anim = fingerAnim.Get()) {
            anim->Play("ClickFinger");
        }
        // Placed once right away, so the finger does not wait at its hidden spot for the first
        // tracked frame. After that it is placed on each frame, because the block's place on the
        // screen shifts as the camera moves.
        TrackGuideBlock();
        engine::Ref<UI_GameProcessing> self = this;
        updateGuideDisposable =
            engine::EveryUpdate(WhileAlive(this, &UI_GameProcessing::TrackGuideBlock));
    }
}

void UI_GameProcessing::PassMoveGuideStep() {
    // Called on every frame the keys or the stick walk, so it acts at step 1 alone. The step is
    // stored before UpdateGuideFinger, which reads it to choose what to show.
    if (userData && userDataService && userData->guideStep == 1) {
        userDataService->SetGuideStep(2);
        UpdateGuideFinger();
    }
}

void UI_GameProcessing::TrackGuideBlock() {
    MapManager* map = mapManager.Get();
    engine::Camera* camera = mainCaemra.Get();
    if (map && camera) {
        engine::Vector2 block = map->GetCurrentMapRandomBlockPosition();
        // The block goes from world to screen pixels and then to canvas units, as the finger is
        // placed on the canvas. The text is fitted afterwards, because its box moves with the
        // finger.
        SetFingerPosition(ScreenToCanvas(camera->WorldToScreenPoint(block)));
        KeepFingerTextOnScreen();
    }
}

void UI_GameProcessing::KeepFingerTextOnScreen() {
    engine::Text* text = fingerText.Get();
    engine::RectTransform* rt =
        text ? text->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    engine::RectTransform* canvas = canvasRtm.Get();
    if (!rt || !canvas) {
        return;
    }
    // The words stand above the finger, but never past the screen's side edges.
    engine::Vector2 at = rt->anchoredPosition();
    engine::Rect box = rt->canvasRect();
    // Taking off the current shift keeps corrections from adding up. A box at x = -30 with no
    // shift gives centred -30 and a shift of 30; on the next frame the box is at 0, and 0 - 30
    // gives -30 again.
    float centred = box.x - at.x;  // where it stands straight above the finger
    float width = canvas->rect().width;
    // On the right, a canvas 800 wide and a box 200 wide starting at 700 give min(0, 800 - 900) =
    // -100. A box that fits gets 0 and returns to the middle. The left edge is tested first, so it
    // wins when both would overflow.
    float shift = centred < 0.0f ? -centred : std::min(0.0f, width - (centred + box.width));
    rt->SetAnchoredPosition({shift, at.y});
}

// ---------------------------------------------------------------- sleep

void UI_GameProcessing::OnSleepClick() {
    // Sleep is refused by day before anything is started or raised.
    if (backGroupManager && backGroupManager->isDay()) {
        ShowTips(Tr("你只能在晚上睡觉"));
        return;
    }
    // PlayerSleep works as a toggle: this one puts the player to sleep and the one in WakeUp ends
    // it, so the two have to stay paired.
    Raise(eGlobalEvent::PlayerSleep);
    sleepTweener.Kill();
    engine::Image* mask = sleepMask.Get();
    if (!mask) {
        return;
    }
    // Shown while still clear, so it blocks the controls from the first frame of the fade;
    // KeyboardStep takes the active mask as its sign to hold the keys back.
    mask->gameObject()->SetActive(true);
    engine::Ref<UI_GameProcessing> self = this;
    sleepTweener = FadeAlpha(*mask, 0.0f, 1.0f, kSleepFadeSeconds)
                       .OnComplete(WhileAlive(this, &UI_GameProcessing::FinishSleepFade));
    sleepDisposable.Dispose();
    // Counts from the click and not from the end of a fade. For the mask to fade out fully,
    // kSleepSeconds has to be at least twice kSleepFadeSeconds.
    sleepDisposable = engine::Timer(kSleepSeconds, WhileAlive(this, &UI_GameProcessing::WakeUp));
}

void UI_GameProcessing::FinishSleepFade() {
    // The sleeper wakes at seven the next morning.
    if (BackGroupManager* clock = backGroupManager.Get()) {
        // Done when the first fade is complete and the mask is opaque, so the jump in time is not
        // seen.
        clock->SetTime(kWakeUpHour);
    }
    if (IsSandBox()) {
        // Sleeping in the sandbox also saves: the place where the player lies becomes the reset
        // point, and then the map is written.
        if (mapService && playerManager && playerManager->GetPlayer()) {
            mapService->SavePlayerResetPoint(playerManager->GetPlayer()->gameObject()->position());
        }
        if (MapManager* map = mapManager.Get()) {
            map->SaveCurrentMap();
        }
    }
    engine::Image* mask = sleepMask.Get();
    if (!mask) {
        return;
    }
    // Fades out from the alpha reached. Kept in sleepTweener in place of the finished fade, so
    // OnClose and OnDestroy can stop this one too.
    sleepTweener = FadeAlpha(*mask, mask->color.a, 0.0f, kSleepFadeSeconds);
}

void UI_GameProcessing::WakeUp() {
    // With the mask's object off, touches reach the controls again and KeyboardStep reads the
    // keys.
    SetShown(sleepMask.Get(), false);
    Raise(eGlobalEvent::PlayerSleep);
    sleepDisposable.Dispose();
}

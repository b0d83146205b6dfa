/*
 * Follows the first touch frame by frame and opens the UI_Ownership window once the whole gesture
 * is done. Update counts the slides, then gives the same position to ClickStep, which counts
 * entries into the square and moves on to the right-hand half. Two flags carry over between
 * frames: isInRedArea arms the next slide, and isClick tells a new entry from a finger resting in
 * the square.
 */
#include "game/platform/VelmorGesture.hpp"

#include "engine/Engine.hpp"
#include "engine/input/Input.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/ui/UIManager.hpp"
#include "game/ui/UI_Ownership.hpp"

VelmorGesture::VelmorGesture() {
    if (!engine::Engine::HasCurrent()) {
        return;
    }
    int width = engine::Screen::width();
    int height = engine::Screen::height();
    // On a screen 1080 wide each strip is 390: left 0 to 390, square 390 to 690, right 690 to
    // 1080.
    int stripWidth = (width - 300) / 2;
    float top = static_cast<float>(height - 300);
    rect = {static_cast<float>(width / 2 - 150), top, 300.0f, 300.0f};
    leftRect = {0.0f, top, static_cast<float>(stripWidth), 300.0f};
    rightRect = {static_cast<float>(width / 2 + 150), top, static_cast<float>(stripWidth), 300.0f};
}

void VelmorGesture::Awake() {
    WantUpdate();
}

engine::Vector2 VelmorGesture::GetInputPos() {
    return engine::Input::GetTouch(0).position;
}

bool VelmorGesture::SlideTo(const engine::Rect& strip, engine::Vector2 p) {
    // An unarmed call can only arm, and only from inside the square. Reaching the strip disarms
    // again, so a finger resting there counts once and must go back to the square before the next
    // slide.
    if (!isInRedArea) {
        isInRedArea = IsInRect(p);
        return false;
    }
    if (Contains(strip, p)) {
        isInRedArea = false;
        return true;
    }
    return false;
}

bool VelmorGesture::SlideLeft(engine::Vector2 p) {
    return SlideTo(leftRect, p);
}

bool VelmorGesture::SlideRight(engine::Vector2 p) {
    return SlideTo(rightRect, p);
}

void VelmorGesture::StartOver() {
    conuterLeft = 0;
    clickTimes = 0;
    counterRight = 0;
    curState = state::wait;
    isInRedArea = false;
}

void VelmorGesture::Update() {
    // A touch stands for the primary button; one that has just lifted no longer presses it.
    bool pressed = engine::Input::touchCount() > 0 &&
                   (engine::Input::GetMouseButton(0) ||
                    (engine::Input::GetTouch(0).phase != engine::TouchPhase::Ended &&
                     engine::Input::GetTouch(0).phase != engine::TouchPhase::Canceled));
    if (!pressed) {
        // Lifting ends the entry, so a new touch in the square counts as another. The state, the
        // slide counters and isInRedArea stay, which lets the gesture span several touches.
        isClick = false;
        return;
    }
    engine::Vector2 p = GetInputPos();
    switch (curState) {
        case state::leftSlide:
            if (SlideLeft(p)) {
                ++conuterLeft;
                clickTimes = 0;
            }
            break;
        case state::rightSlide:
            if (SlideRight(p)) {
                ++counterRight;
                clickTimes = 0;
            }
            break;
        case state::wait:
            if (IsInRect(p)) {
                curState = state::leftSlide;
                // The touch is already in the square, so the first slide is armed at once.
                isInRedArea = true;
            }
            break;
        case state::click:
            break;
    }
    ClickStep(p);
}

void VelmorGesture::ClickStep(engine::Vector2 p) {
    bool inSquare = IsInRect(p);
    if (isClick) {
        isClick = inSquare;
        return;
    }
    isClick = inSquare;
    if (!inSquare) {
        return;
    }
    // Each counted slide sets clickTimes back to 0. A full run makes five entries with a slide
    // between each pair, so the count stays at 1 and this limit is not met.
    if (++clickTimes >= 5) {
        StartOver();
        return;
    }
    if (curState == state::leftSlide) {
        if (conuterLeft != 2) {
            return;
        }
        // The entry after the second left slide. Update armed isInRedArea earlier in this frame,
        // so the finger can go right from here; counterRight is still 0, so the check below does
        // not pass yet.
        curState = state::rightSlide;
    }
    if (curState == state::rightSlide && counterRight == 2) {
        // Reset before opening, so the window needs the whole gesture again next time.
        StartOver();
        if (GameLanuncher* launcher = GameLanuncher::Ins()) {
            if (UIManager* manager = launcher->GetManager<UIManager>()) {
                manager->OpenWindows<UI_Ownership>();
            }
        }
    }
}

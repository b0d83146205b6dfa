// Watches every touch for the hidden gesture that opens the ownership notice. The top band of
// the screen, 300 pixels high, is split into a left strip, a centre square 300 pixels wide and
// a right strip. Starting in the square, the finger slides into the left strip twice, then
// into the right strip twice, touching the square in between (the touches may be separate);
// the entry into the square after the second right slide opens the notice. Five entries into
// the square without a counted slide between them start everything over.
//
// The rectangles are taken from the screen size once, at construction; they are half-open
// (left and bottom edges inside, right and top edges outside), so no pixel is in two of them.
#pragma once

#include "engine/render/Painter.hpp"
#include "engine/scene/Component.hpp"

class VelmorGesture : public engine::Component {
  public:
    enum class state { leftSlide = 0, click = 1, rightSlide = 2, wait = 3 };

    engine::Rect rect;
    engine::Rect leftRect;
    engine::Rect rightRect;
    state curState = state::wait;
    bool isInRedArea = false;
    bool isClick = false;
    int conuterLeft = 0;
    int clickTimes = 0;
    int counterRight = 0;

    VelmorGesture();

    void Awake() override;
    void Update() override;

    bool IsInRect(engine::Vector2 p) const { return Contains(rect, p); }
    bool IsInLeftRect(engine::Vector2 p) const { return Contains(leftRect, p); }
    bool IsInRightRect(engine::Vector2 p) const { return Contains(rightRect, p); }
    bool SlideLeft(engine::Vector2 p);
    bool SlideRight(engine::Vector2 p);
    // The first touch's position in screen pixels.
    static engine::Vector2 GetInputPos();

  private:
    static bool Contains(const engine::Rect& r, engine::Vector2 p) {
        return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
    }
    // A slide counts once the finger has been in the square and then reaches `strip`.
    bool SlideTo(const engine::Rect& strip, engine::Vector2 p);
    void StartOver();
    void ClickStep(engine::Vector2 p);
};

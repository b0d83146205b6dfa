#include "app/ScreenshotAtFrame.hpp"

void ScreenshotAtFrame::Render() {
    // Modules render in the order they were added, so this one runs after the renderer's.
    if (engine_.frameCount() + 1 != frame_) {
        return;
    }
    if (!host_.SaveScreenshot(file_, error_)) {
        engine_.Quit(2);
    }
}

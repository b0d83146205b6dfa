// The windowed renderer, on SDL's dummy video driver: F11 toggles fullscreen and the engine's
// screen size follows the window.
#include "support/RenderFixture.hpp"

namespace {

// Presses the keys it is given in the next frame and lets them go in the one after.
class KeySource : public engine::InputSource {
  public:
    std::vector<engine::KeyCode> next;
    void Poll(engine::InputState& state) override {
        for (engine::KeyCode key : held_) {
            state.ReleaseKey(key);
        }
        for (engine::KeyCode key : next) {
            state.PressKey(key);
        }
        held_ = std::move(next);
        next.clear();
    }

  private:
    std::vector<engine::KeyCode> held_;
};

}  // namespace

TEST_F(RenderFixture, AWindowTogglesFullscreenOnF11AndReportsItsSize) {
    eng = std::make_unique<engine::Engine>(SmallScreenOptions());
    std::string error;
    auto made = engine::Renderer::OpenWindow(*eng, error);
    if (!made && error.find("cannot open a window") != std::string::npos) {
        GTEST_SKIP() << error;
    }
    ASSERT_NE(made, nullptr) << error;
    renderer = eng->AddModule(std::move(made));
    auto keys = std::make_unique<KeySource>();
    KeySource* source = keys.get();
    eng->SetInputSource(std::move(keys));

    SDL_Window* window = renderer->window();
    ASSERT_NE(window, nullptr);
    auto fullscreen = [&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; };
    eng->RunFrame();
    EXPECT_FALSE(fullscreen());
    EXPECT_EQ(eng->screenWidth(), 320);

    SDL_SetWindowSize(window, 400, 240);
    SDL_PumpEvents();
    eng->RunFrame();
    EXPECT_EQ(eng->screenWidth(), 400);
    EXPECT_EQ(eng->screenHeight(), 240);
    auto shot = Shot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 400);
    EXPECT_EQ(shot->h, 240);

    // Fullscreen takes the whole display.
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window), &desktop), 0);
    source->next = {engine::KeyCode::F11};
    eng->RunFrame();
    SDL_PumpEvents();
    eng->RunFrame();
    EXPECT_TRUE(fullscreen());
    EXPECT_EQ(eng->screenWidth(), desktop.w);
    EXPECT_EQ(eng->screenHeight(), desktop.h);
    source->next = {engine::KeyCode::F11};
    eng->RunFrame();
    EXPECT_FALSE(fullscreen());
}

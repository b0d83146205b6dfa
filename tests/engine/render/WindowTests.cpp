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

class WindowTest : public RenderFixture {
  protected:
    // The engine with a window as its renderer (null, with `error`, when it fails); false when
    // this machine cannot open windows at all.
    bool OpenWindow() {
        eng = std::make_unique<engine::Engine>(SmallScreenOptions());
        auto made = engine::Renderer::OpenWindow(*eng, error);
        if (!made) {
            return error.find("cannot open a window") == std::string::npos;
        }
        renderer = eng->AddModule(std::move(made));
        return true;
    }

    std::string error;
};

}  // namespace

TEST_F(WindowTest, AWindowTogglesFullscreenOnF11AndReportsItsSize) {
    if (!OpenWindow()) {
        GTEST_SKIP() << error;
    }
    ASSERT_NE(renderer, nullptr) << error;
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

TEST_F(WindowTest, AWindowShowsTheIconLaidOutInTheRenderSettings) {
    WriteFile("settings/render.json",
              R"({"icon": {"canvas": 2, "sprites": [{"sprite": "Quad", "x": 0, "y": 0}]}})");
    if (!OpenWindow()) {
        GTEST_SKIP() << error;
    }
    ASSERT_NE(renderer, nullptr) << error;
    const engine::SpriteImage& icon = renderer->windowIcon();
    ASSERT_EQ(icon.width, engine::Renderer::kWindowIconSize);
    ASSERT_EQ(icon.height, engine::Renderer::kWindowIconSize);
    const int last = icon.width - 1;
    EXPECT_EQ(PixelAt(icon, 0, 0), kRed);
    EXPECT_EQ(PixelAt(icon, last, 0), kGreen);
    EXPECT_EQ(PixelAt(icon, 0, last), kBlue);
    EXPECT_EQ(PixelAt(icon, last, last), kYellow);
}

// A small assets folder for render tests: known sprites with known colours, the game's sorting
// layers, and a 320 x 160 engine whose camera shows exactly 16 screen pixels per world unit,
// so one sprite pixel is one screen pixel.
#pragma once

#include <fstream>
#include <functional>

#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "support/EngineFixture.hpp"

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "rgba(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// A pixel of an RGBA32 picture; y counts from the top row, as SDL stores it.
inline Rgba PixelAt(const SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A pixel of a sprite image, y from the top row.
inline Rgba PixelAt(const engine::SpriteImage& image, int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

inline bool SamePicture(const SDL_Surface* a, const SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h) {
        return false;
    }
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = static_cast<const uint8_t*>(a->pixels) + y * a->pitch;
        const auto* rb = static_cast<const uint8_t*>(b->pixels) + y * b->pitch;
        if (!std::equal(ra, ra + a->w * 4, rb)) {
            return false;
        }
    }
    return true;
}

// A screen drawable that runs whatever the test gives it.
class ScriptedScreenDrawable : public engine::ScreenDrawable {
  public:
    std::function<void(engine::UiPainter&)> draw;
    void DrawScreen(engine::UiPainter& painter) override {
        if (draw) {
            draw(painter);
        }
    }
};

inline constexpr Rgba kRed{255, 0, 0, 255};
inline constexpr Rgba kGreen{0, 255, 0, 255};
inline constexpr Rgba kBlue{0, 0, 255, 255};
inline constexpr Rgba kYellow{255, 255, 0, 255};
inline constexpr Rgba kWhite{255, 255, 255, 255};
// The camera background of the fixture.
inline constexpr Rgba kBackground{16, 32, 48, 255};

class RenderFixture : public ::testing::Test {
  protected:
    static constexpr const char* kArt = R"(# Test art.
palette
r #ff0000
g #00ff00
b #0000ff
y #ffff00
w #ffffff

sprite Quad
rg
by

sprite Corner pivot 0 0
rg
by

sprite Red
r

sprite Blue
b

sprite White
w
)";

    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        assetsDir = MakeTempDir("render-assets");
        dataDir = MakeTempDir("render-data");
        std::filesystem::create_directories(assetsDir / "art");
        std::filesystem::create_directories(assetsDir / "settings");
        WriteFile("art/test.sprites", kArt);
        std::ofstream(assetsDir / "settings" / "render.json")
            << std::ifstream(std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / "settings" /
                             "render.json")
                   .rdbuf();
    }
    void TearDown() override {
        eng.reset();
        std::error_code ec;
        std::filesystem::remove_all(assetsDir, ec);
        std::filesystem::remove_all(dataDir, ec);
    }

    void WriteFile(const std::string& relative, const std::string& text) {
        std::ofstream(assetsDir / relative) << text;
    }

    // The test art on a 320 x 160 screen.
    engine::EngineOptions SmallScreenOptions() const {
        engine::EngineOptions options;
        options.assetsDir = assetsDir;
        options.dataDir = dataDir;
        options.screenWidth = 320;
        options.screenHeight = 160;
        options.logToFile = false;
        return options;
    }

    // The engine, an offscreen renderer and a camera at the origin (16 px per unit).
    void Start() {
        eng = std::make_unique<engine::Engine>(SmallScreenOptions());
        std::string error;
        auto made = engine::Renderer::CreateOffscreen(*eng, error);
        ASSERT_NE(made, nullptr) << error;
        renderer = eng->AddModule(std::move(made));
        auto* cameraObject = engine::CreateGameObject("Main Camera");
        cameraObject->SetLocalPosition({0.0f, 0.0f, -10.0f});
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->orthographicSize = 5.0f;
        camera->backgroundColor = {16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 1.0f};
    }

    engine::SpriteRenderer* Sprite(const std::string& name, engine::Vector2 at,
                                   const std::string& sprite, engine::Vector2 scale = {1, 1}) {
        auto* go = engine::CreateGameObject(name);
        go->SetLocalPosition({at.x, at.y, 0.0f});
        go->SetLocalScale({scale.x, scale.y, 1.0f});
        auto* r = go->AddComponent<engine::SpriteRenderer>();
        r->SetSprite(sprite);
        return r;
    }

    engine::SurfacePtr Shot() {
        std::string error;
        engine::SurfacePtr shot = renderer->Capture(error);
        EXPECT_NE(shot, nullptr) << error;
        return shot;
    }

    std::filesystem::path assetsDir;
    std::filesystem::path dataDir;
    std::unique_ptr<engine::Engine> eng;
    engine::Renderer* renderer = nullptr;
    engine::Camera* camera = nullptr;
};

// The render module: draws the scene at the end of each frame. First the world: the main
// camera's background, then every enabled world drawable of an active object near the view
// (found through the drawable index, not by walking the scene), sorted by sorting layer, then
// sortingOrder, then the order they entered the scene, through the camera. Then the screen
// drawables on top, by screenOrder (scene order among equals). A window renders and
// presents every frame; an offscreen target (headless runs) renders only when a picture is
// asked for, into a software surface that gives the same pixels on every machine. The
// cached layers' drawables are drawn through pictures of their chunks (ChunkTiles), in their
// layer's place.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/render/ChunkTiles.hpp"
#include "engine/render/DrawableIndex.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/SdlPainter.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "engine/render/TextCache.hpp"

namespace engine {

class WorldDrawable;
class ScreenDrawable;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

class Renderer final : public EngineModule {
  public:
    // The art under <assets>/art, the settings of <assets>/settings/render.json and the font;
    // null with the reason when any of them fails.
    static std::unique_ptr<Renderer> CreateOffscreen(Engine& engine, std::string& error);
    // A resizable window of the engine's screen size; F11 toggles fullscreen.
    static std::unique_ptr<Renderer> OpenWindow(Engine& engine, std::string& error);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    // The running engine's renderer; null without one.
    static Renderer* Current();
    Renderer& operator=(const Renderer&) = delete;

    void LateUpdate() override;
    void Render() override;

    // Draws the scene as it stands into the target (not shown until presented).
    void DrawFrame();
    // Draws the scene and reads it back as RGBA pixels; null with the reason on failure.
    SurfacePtr Capture(std::string& error);
    bool SaveScreenshot(const std::filesystem::path& file, std::string& error);

    static constexpr int kWindowIconSize = 64;

    // Null for an offscreen target.
    SDL_Window* window() const { return window_; }
    // The icon a window shows; empty offscreen and when render.json lays out none.
    const SpriteImage& windowIcon() const { return windowIcon_; }
    // Fills the screen with the window; an offscreen target has no window and ignores it.
    void SetFullscreen(bool on);
    bool fullscreen() const;
    const SpriteAtlas& atlas() const { return *atlas_; }
    const RenderSettings& settings() const { return settings_; }
    TextCache& text() { return *text_; }
    DrawableIndex& drawables() { return drawables_; }
    const ChunkTiles& tiles() const { return tiles_; }
    // What the last drawn frame did.
    const RenderStats& stats() const { return painter_.stats(); }

  private:
    struct WorldItem {
        int layer;
        int order;
        uint64_t sequence;
        WorldDrawable* drawable;  // null: the chunk pictures of a cached layer
    };
    struct ScreenItem {
        int order;
        std::vector<int> scenePath;  // sibling indices from the top down
        ScreenDrawable* drawable;
    };

    Renderer(Engine& engine, RenderSettings settings, std::unique_ptr<SpriteAtlas> atlas,
             std::unique_ptr<TextCache> text);
    // `iconSize` > 0 also draws the window icon at that size.
    static std::unique_ptr<Renderer> Prepare(Engine& engine, int iconSize, std::string& error);
    bool AttachRenderer(SDL_Renderer* renderer, std::string& error);
    // Offscreen targets follow the engine's screen size.
    bool EnsureOffscreenSize(std::string& error);
    // Files the drawables that already live in the scene when the renderer arrives.
    void IndexScene(GameObject* object);
    void CollectWorld();
    void CollectScreen();
    void ToggleFullscreen();

    Engine& engine_;
    RenderSettings settings_;
    std::unique_ptr<SpriteAtlas> atlas_;
    std::unique_ptr<TextCache> text_;
    SdlPainter painter_;
    SpriteImage windowIcon_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* atlasTexture_ = nullptr;
    bool software_ = false;
    int width_ = 0;
    int height_ = 0;
    DrawableIndex drawables_;
    ChunkTiles tiles_;
    // By sorting layer: whether it is drawn through chunk pictures.
    std::vector<bool> cachedLayers_;
    std::vector<WorldDrawable*> visible_;
    std::vector<WorldItem> world_;
    std::vector<ScreenItem> screen_;
};

}  // namespace engine

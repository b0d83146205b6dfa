/*
 * Draws the scene through SDL, into a window or an offscreen surface. Prepare loads settings, art
 * and text, a factory adds the target, and AttachRenderer ties the SDL renderer to the atlas
 * texture, text cache, chunk pictures and painter, which must let go of it before it is destroyed.
 * DrawFrame is the shared path: it settles the target's size, clears it, gathers, sorts and draws
 * the world drawables, then does the same for the screen drawables. Render presents the result,
 * while Capture reads it back and SaveScreenshot writes that as a PNG.
 */
#include "engine/render/Renderer.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include "engine/core/Log.hpp"
#include "engine/core/OwnFiles.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Drawable.hpp"
#include "engine/render/SdlColor.hpp"
#include "engine/render/SpriteArt.hpp"

namespace engine {
namespace {

// Whether the renderer's OpenGL is a rasteriser in software (Mesa's llvmpipe or softpipe, as on
// a machine without a GPU or under a virtual display).
bool DrawsOnTheProcessor(SDL_Renderer* renderer) {
#ifdef __EMSCRIPTEN__
    (void)renderer;
    return false;
#else
    SDL_RendererInfo info{};
    // Tests for a prefix, so opengl, opengles and opengles2 all pass; other drivers have no OpenGL
    // name to ask for.
    if (SDL_GetRendererInfo(renderer, &info) != 0 ||
        std::string_view(info.name).find("opengl") != 0) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    // glGetString answers for the current context, so this has to run while the given renderer's
    // context is current, as it is right after its creation.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) {
        return false;
    }
    std::string_view gl(reinterpret_cast<const char*>(name));
    for (std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer"}) {
        if (gl.find(software) != std::string_view::npos) {
            return true;
        }
    }
    return false;
#endif
}

}  // namespace

// The painter is built from the members atlas_ and text_, not from the parameters, which are
// already moved from. That works because both members are declared before painter_; keep that
// order in the class.
Renderer::Renderer(Engine& engine, RenderSettings settings, std::unique_ptr<SpriteAtlas> atlas,
                   std::unique_ptr<TextCache> text)
    : engine_(engine),
      settings_(std::move(settings)),
      atlas_(std::move(atlas)),
      text_(std::move(text)),
      painter_(*atlas_, text_.get()) {
    world_.reserve(1024);
    screen_.reserve(64);
    // Runs parallel to sortingLayers, so an index from SortingLayerIndex is valid here too and
    // CollectWorld needs no name lookup per drawable.
    for (const std::string& layer : settings_.sortingLayers) {
        cachedLayers_.push_back(settings_.IsCachedLayer(layer));
    }
    IndexScene(engine_.scene().root());
}

Renderer* Renderer::Current() {
    return Engine::HasCurrent() ? Engine::Current().GetModule<Renderer>() : nullptr;
}

// Walks the subtree depth first. Disabled components and inactive objects are filed as well, since
// both states are tested anew in each collection. A component that is both kinds of drawable would
// be filed as a world one only.
void Renderer::IndexScene(GameObject* object) {
    for (const auto& component : object->components()) {
        if (!component->IsAlive()) {
            continue;
        }
        if (auto* w = dynamic_cast<WorldDrawable*>(component.get())) {
            drawables_.Add(w);
        } else if (auto* s = dynamic_cast<ScreenDrawable*>(component.get())) {
            drawables_.Add(s);
        }
    }
    for (size_t i = 0; i < object->childCount(); ++i) {
        IndexScene(object->GetChild(i));
    }
}

// Does the work both kinds of target share, before any SDL renderer exists. Art, atlas and text
// are required, and a failure of one returns null with `error` set; a failed icon is only logged,
// and the renderer goes on without it. The batching hint comes first because SDL reads it when a
// renderer is created.
std::unique_ptr<Renderer> Renderer::Prepare(Engine& engine, int iconSize, std::string& error) {
    // Drawing calls are queued and run together when the frame is shown or read, instead of
    // one by one: thousands of small fills and copies cost the software renderer little then.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    const std::filesystem::path& assets = engine.options().assetsDir;
    RenderSettings settings = RenderSettings::LoadIfPresent(assets / "settings" / "render.json");
    std::vector<SpriteImage> images;
    if (!LoadArtFolder(assets / "art", images, error)) {
        return nullptr;
    }
    auto atlas = SpriteAtlas::Build(images, error);
    if (!atlas) {
        return nullptr;
    }
    auto text = TextCache::Create(settings.font, static_cast<size_t>(settings.textCacheSize),
                                  engine.options().textLanguage, error);
    if (!text) {
        return nullptr;
    }
    SpriteImage icon;
    std::string iconError;
    // Needs the loaded images and settings.icon, so it runs before the settings are moved into the
    // renderer. A size of 0, as offscreen, skips the drawing.
    if (iconSize > 0 && !settings.icon.empty() &&
        !DrawAppIcon(settings.icon, images, iconSize, icon, iconError)) {
        Log::Error("render.json: " + iconError);
    }
    std::unique_ptr<Renderer> renderer(
        new Renderer(engine, std::move(settings), std::move(atlas), std::move(text)));
    renderer->windowIcon_ = std::move(icon);
    return renderer;
}

std::unique_ptr<Renderer> Renderer::CreateOffscreen(Engine& engine, std::string& error) {
    auto renderer = Prepare(engine, 0, error);
    // The surface is made here already, so a target that cannot be made fails at creation and not
    // at the first picture.
    if (!renderer || !renderer->EnsureOffscreenSize(error)) {
        return nullptr;
    }
    return renderer;
}

std::unique_ptr<Renderer> Renderer::OpenWindow(Engine& engine, std::string& error) {
    auto renderer = Prepare(engine, kWindowIconSize, error);
    if (!renderer) {
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
#ifdef __EMSCRIPTEN__
    // The page sizes the canvas; it is drawn at the device's pixel ratio, so 16-pixel art stays
    // sharp on a phone.
    const Uint32 windowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#else
    const Uint32 windowFlags = SDL_WINDOW_RESIZABLE;
#endif
    renderer->window_ =
        SDL_CreateWindow("Blockfield", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         engine.screenWidth(), engine.screenHeight(), windowFlags);
    if (!renderer->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        // The destructor quits the video subsystem only when window_ is set, so this branch has to
        // balance the init itself. The failures further down just return and leave the cleanup to
        // the destructor.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SpriteImage& icon = renderer->windowIcon_;
    if (!icon.pixels.empty()) {
        // SDL copies the pixels, so the surface only borrows them.
        SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.width,
                                                              icon.height, 32, icon.width * 4,
                                                              SDL_PIXELFORMAT_RGBA32));
        // The icon is optional: without a surface the window still opens.
        if (surface) {
            SDL_SetWindowIcon(renderer->window_, surface.get());
        }
    }
    // SDL's software renderer shows its frames through the window system's own images (over
    // the X shared memory extension), not through an OpenGL texture of the window.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    // The GPU when there is one; the software renderer otherwise, and also in place of an
    // OpenGL that draws on the processor, which costs several times what SDL's own software
    // drawing does (unless SDL_RENDER_DRIVER asks for a driver by name).
    SDL_Renderer* sdl = SDL_CreateRenderer(renderer->window_, -1, SDL_RENDERER_ACCELERATED);
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    // The check needs a live renderer, which is why the accelerated one is created first and then
    // judged. It must be destroyed before the software one is made, as SDL allows a window one
    // renderer at a time.
    if (sdl && (!asked || !*asked) && DrawsOnTheProcessor(sdl)) {
        SDL_DestroyRenderer(sdl);
        sdl = nullptr;
    }
    if (!sdl) {
        sdl = SDL_CreateRenderer(renderer->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdl) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        return nullptr;
    }
    // From here the renderer owns `sdl`, even when attaching fails, so it is not destroyed here.
    if (!renderer->AttachRenderer(sdl, error)) {
        return nullptr;
    }
    return renderer;
}

// Releases in order of dependence: the users of textures first, then the atlas texture, the SDL
// renderer, the surface it may draw into, and last the window. Destroying the SDL renderer frees
// its textures too, so a texture released after it would be freed twice. An offscreen renderer
// never started the video subsystem and does not quit it.
Renderer::~Renderer() {
    tiles_.SetRenderer(nullptr, false);
    text_->SetRenderer(nullptr);
    painter_.SetTarget(nullptr, nullptr, 0, 0);
    if (atlasTexture_) {
        SDL_DestroyTexture(atlasTexture_);
    }
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
    }
    if (surface_) {
        SDL_FreeSurface(surface_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// Takes ownership of `renderer` and replaces the current one, if there is one. Textures belong to
// the renderer that made them, so their holders are detached from the old one first and attached
// to the new one after. If the atlas texture cannot be made, they stay detached.
bool Renderer::AttachRenderer(SDL_Renderer* renderer, std::string& error) {
    tiles_.SetRenderer(nullptr, false);
    text_->SetRenderer(nullptr);
    painter_.SetTarget(nullptr, nullptr, 0, 0);
    if (atlasTexture_) {
        SDL_DestroyTexture(atlasTexture_);
        atlasTexture_ = nullptr;
    }
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
    }
    renderer_ = renderer;
    atlasTexture_ = atlas_->CreateTexture(renderer_, error);
    if (!atlasTexture_) {
        return false;
    }
    text_->SetRenderer(renderer_);
    // The size is asked of the renderer in real pixels; on a high-density display it can exceed
    // the window's size.
    SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    painter_.SetTarget(renderer_, atlasTexture_, width_, height_);
    SDL_RendererInfo info{};
    software_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    tiles_.SetRenderer(renderer_, software_);
    return true;
}

bool Renderer::EnsureOffscreenSize(std::string& error) {
    // At least one pixel each way: a screen size of 0 x 720 gives a surface of 1 x 720.
    int w = std::max(1, engine_.screenWidth());
    int h = std::max(1, engine_.screenHeight());
    if (surface_ && surface_->w == w && surface_->h == h) {
        return true;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        error = std::string("cannot make the offscreen surface: ") + SDL_GetError();
        return false;
    }
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) {
        error = std::string("cannot draw into the offscreen surface: ") + SDL_GetError();
        SDL_FreeSurface(surface);
        return false;
    }
    // The old renderer draws into the old surface: let it go first.
    bool ok = AttachRenderer(sdl, error);
    if (surface_) {
        SDL_FreeSurface(surface_);
    }
    // Kept even when attaching failed, because renderer_ already draws into it and the destructor
    // frees the two in the right order.
    surface_ = surface;
    painter_.SetPixels(surface_);
    return ok;
}

void Renderer::LateUpdate() {
    if (window_ && engine_.input().keysDown.contains(KeyCode::F11)) {
        ToggleFullscreen();
    }
}

bool Renderer::fullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the bit of plain fullscreen, so a nonzero result
    // covers both modes. The window is asked each time, so no stored flag can fall out of step
    // with it.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Renderer::SetFullscreen(bool on) {
    // The changed output size is not handled here; the next DrawFrame notices it.
    if (window_ && on != fullscreen()) {
        SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
}

void Renderer::ToggleFullscreen() {
    SetFullscreen(!fullscreen());
}

void Renderer::Render() {
    if (!window_) {
        return;
    }
    DrawFrame();
    SDL_RenderPresent(renderer_);
}

// Fills world_ in painting order. It relies on BeginWorld having set the painter's view and on
// BeginFrame having readied tiles_ for the offers. The index only narrows by place, so enabled and
// active states are tested here.
void Renderer::CollectWorld() {
    world_.clear();
    visible_.clear();
    drawables_.Visit(painter_.view(), visible_);
    painter_.CountCulled(static_cast<int>(drawables_.worldCount() - visible_.size()));
    for (WorldDrawable* w : visible_) {
        if (!w->enabled() || w->sortingLayerName == WorldDrawable::kInterfaceLayer ||
            !w->gameObject()->activeInHierarchy()) {
            continue;
        }
        const int layer = settings_.SortingLayerIndex(w->sortingLayerName);
        // Only drawables that can be baked and belong to a single chunk go into the pictures; the
        // others of a cached layer are sorted and drawn one by one.
        if (cachedLayers_[static_cast<size_t>(layer)] && w->Bakes() &&
            w->chunkKey() != DrawableIndex::kFarReaching) {
            tiles_.Offer(layer, w);
            continue;
        }
        world_.push_back({layer, w->sortingOrder, w->drawSequence(), w});
    }
    // One entry with a null drawable stands for all the pictures of a layer. INT_MIN puts it ahead
    // of the layer's single drawables, so those are painted over the pictures.
    for (size_t layer = 0; layer < cachedLayers_.size(); ++layer) {
        if (cachedLayers_[layer] && tiles_.HasOffers(static_cast<int>(layer))) {
            world_.push_back({static_cast<int>(layer), INT_MIN, 0, nullptr});
        }
    }
    // Written as (layer, order, sequence), the items (1, 0, 7), (0, 5, 9) and (1, INT_MIN, 0) come
    // out as (0, 5, 9), (1, INT_MIN, 0), (1, 0, 7). The sequence settles ties, which std::sort
    // alone would leave in no fixed order.
    std::sort(world_.begin(), world_.end(), [](const WorldItem& a, const WorldItem& b) {
        if (a.layer != b.layer) {
            return a.layer < b.layer;
        }
        if (a.order != b.order) {
            return a.order < b.order;
        }
        return a.sequence < b.sequence;
    });
}

void Renderer::CollectScreen() {
    // Few canvases: their exact scene order is cheap to find.
    screen_.clear();
    for (ScreenDrawable* s : drawables_.screens()) {
        GameObject* go = s->gameObject();
        if (!s->IsAlive() || !s->enabled() || !go->activeInHierarchy()) {
            continue;
        }
        ScreenItem item{s->screenOrder, {}, s};
        // The climb yields indices from the object up to the root, so they are reversed below.
        // Compared element by element, a parent at 0,2 sorts before its child at 0,2,0, and that
        // before the next sibling at 0,3: the order of a depth-first walk.
        for (GameObject* o = go; o; o = o->parent()) {
            item.scenePath.push_back(o->GetSiblingIndex());
        }
        std::reverse(item.scenePath.begin(), item.scenePath.end());
        screen_.push_back(std::move(item));
    }
    // Stable, so drawables with the same order on the same object keep the index's order.
    std::stable_sort(screen_.begin(), screen_.end(), [](const ScreenItem& a, const ScreenItem& b) {
        return a.order != b.order ? a.order < b.order : a.scenePath < b.scenePath;
    });
}

// Size flows in opposite directions: a window dictates the engine's screen size, while an
// offscreen surface follows it. Both are settled before drawing, so the camera and the screen
// drawables see the size of the frame being made.
void Renderer::DrawFrame() {
    if (window_) {
        int w = 0;
        int h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        if (w != width_ || h != height_) {
            width_ = w;
            height_ = h;
            painter_.SetTarget(renderer_, atlasTexture_, w, h);
        }
        // The software renderer draws into the window's own surface, where the painter may
        // blend as well; a resize makes a new one. (Other renderers own the window's pixels.)
        if (software_) {
            painter_.SetPixels(SDL_GetWindowSurface(window_));
        }
        if (w != engine_.screenWidth() || h != engine_.screenHeight()) {
            engine_.SetScreenSize(w, h);
        }
    } else {
        std::string error;
        if (!EnsureOffscreenSize(error)) {
            return;
        }
    }

    painter_.ResetStats();
    SDL_RenderSetClipRect(renderer_, nullptr);
    Camera* camera = Camera::main();
    Color background = camera ? camera->backgroundColor : Color{0.0f, 0.0f, 0.0f, 1.0f};
    SDL_SetRenderDrawColor(renderer_, ChannelByte(background.r), ChannelByte(background.g),
                           ChannelByte(background.b), 255);
    SDL_RenderClear(renderer_);
    // Without a main camera the world is skipped and the interface is drawn over black.
    if (camera) {
        painter_.BeginWorld(camera->viewCentre(), camera->pixelsPerUnit());
        // BeginFrame, the offers made in CollectWorld, the draws and EndFrame must keep this
        // order. The byte budget passed at the end is 4 bytes per pixel for 6 screens: at 1280 x
        // 720 that is 22,118,400 bytes.
        tiles_.BeginFrame(camera->pixelsPerUnit());
        CollectWorld();
        for (const WorldItem& item : world_) {
            if (item.drawable) {
                item.drawable->Draw(painter_);
            } else {
                tiles_.Draw(item.layer, painter_);
            }
        }
        // A few screens of pictures: the view and the way back and forth around it.
        tiles_.EndFrame(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4 * 6);
    }
    painter_.BeginScreen();
    CollectScreen();
    for (const ScreenItem& item : screen_) {
        painter_.CountScreenDrawable();
        item.drawable->DrawScreen(painter_);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    // The queued drawing runs now, so the frame is whole when DrawFrame returns.
    SDL_RenderFlush(renderer_);
}

SurfacePtr Renderer::Capture(std::string& error) {
    // Draws a fresh frame, so this works for an offscreen target, which Render skips. It also
    // brings width_ and height_ up to date before the picture is sized from them.
    DrawFrame();
    SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32));
    if (!shot) {
        error = std::string("cannot make the picture: ") + SDL_GetError();
        return nullptr;
    }
    // Read before presenting: after a present the back buffer's contents are undefined.
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                             shot->pitch) != 0) {
        error = std::string("cannot read the picture: ") + SDL_GetError();
        return nullptr;
    }
    return shot;
}

bool Renderer::SaveScreenshot(const std::filesystem::path& file, std::string& error) {
    SurfacePtr shot = Capture(error);
    if (!shot) {
        return false;
    }
    std::FILE* stream = CreateOwnFile(file);
    // SDL_TRUE hands the stream over, so closing `out` closes the file too. Only when the wrapping
    // fails is the stream still ours to close, and then the message is built before fclose can
    // disturb the error.
    SDL_RWops* out = stream ? SDL_RWFromFP(stream, SDL_TRUE) : nullptr;
    if (!out) {
        error = "cannot write " + file.string() + ": " +
                (stream ? SDL_GetError() : std::strerror(errno));
        if (stream) {
            std::fclose(stream);
        }
        return false;
    }
    // The file is buffered: a full disk often shows only when it is closed, so the close is
    // checked as well as the writing.
    bool written = IMG_SavePNG_RW(shot.get(), out, 0) == 0;
    std::string cause = written ? std::string() : IMG_GetError();
    // The close stands first in the condition, so it runs even after a failed write; in that case
    // the earlier cause is the one reported.
    if (SDL_RWclose(out) != 0 && written) {
        written = false;
        cause = SDL_GetError();
    }
    if (!written) {
        error = "cannot write " + file.string() + ": " + cause;
        return false;
    }
    return true;
}

}  // namespace engine

// What the renderer draws. World drawables (sprites, particles) are sorted by sorting layer,
// then order, and painted through the camera; screen drawables (UI canvases) are painted on
// top of the world in screen pixels, in their `screenOrder`. Only drawables that are enabled
// on an active object are drawn. Each files itself with the renderer's index while it lives
// (DrawableIndex), so a frame finds it without walking the scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/render/Painter.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Fields.hpp"

namespace engine {

class DrawableIndex;

class WorldDrawable : public Component {
  public:
    // Drawables on this sorting layer belong to the interface: the canvas above them paints
    // them in screen space, among its controls, and the world pass leaves them out.
    static constexpr std::string_view kInterfaceLayer = "UI";

    // A name from the sorting-layer list of the project settings; unknown names sort as
    // "Default".
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    virtual void Draw(WorldPainter& painter) = 0;
    // Whether all it draws lies within a chunk of its object (a sprite); false for what spreads
    // (a particle effect), which is then looked at every frame.
    virtual bool StaysNearItsObject() const { return true; }
    // Breaks ties among drawables of one sorting layer and order: earlier entries first.
    uint64_t drawSequence() const { return sequence_; }
    // The chunk of the drawable index it is filed in.
    uint64_t chunkKey() const { return indexKey_; }

    // On a cached layer (RenderSettings::cachedLayers) a drawable that bakes is drawn into its
    // chunk's picture and kept there until it tells that it would now draw differently
    // (ChangedSinceBaked); one that does not bake is drawn every frame over the pictures.
    virtual bool Bakes() const { return false; }
    virtual bool ChangedSinceBaked() const { return true; }
    // It has just been drawn into its chunk's picture.
    virtual void Baked() { movedSinceBaked_ = false; }

    void Awake() override;
    void OnDestroy() override;
    void OnTransformChanged() override;

    void Fields(FieldVisitor& v) override {
        v.Field("sortingLayerName", sortingLayerName);
        v.Field("sortingOrder", sortingOrder);
    }

  protected:
    bool movedSinceBaked() const { return movedSinceBaked_; }

  private:
    friend class DrawableIndex;
    bool movedSinceBaked_ = true;
    bool indexed_ = false;
    uint64_t indexKey_ = 0;
    size_t indexSlot_ = 0;
    uint64_t sequence_ = 0;
};

class ScreenDrawable : public Component {
  public:
    int screenOrder = 0;

    virtual void DrawScreen(UiPainter& painter) = 0;

    void Awake() override;
    void OnDestroy() override;

    void Fields(FieldVisitor& v) override { v.Field("screenOrder", screenOrder); }
};

}  // namespace engine

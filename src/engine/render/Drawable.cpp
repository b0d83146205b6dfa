/*
 * Files drawables with the current renderer's index on Awake and takes them out on OnDestroy.
 * Without a current renderer these calls do nothing.
 */
#include "engine/render/Drawable.hpp"

#include "engine/render/DrawableIndex.hpp"
#include "engine/render/Renderer.hpp"

namespace engine {
namespace {

DrawableIndex* CurrentIndex() {
    Renderer* renderer = Renderer::Current();
    return renderer ? &renderer->drawables() : nullptr;
}

}  // namespace

void WorldDrawable::Awake() {
    if (DrawableIndex* index = CurrentIndex()) {
        index->Add(this);
    }
}

void WorldDrawable::OnDestroy() {
    if (DrawableIndex* index = CurrentIndex()) {
        index->Remove(this);
    }
}

// The flag is raised even for a drawable that is not indexed, so its next bake check can see the
// move; re-filing needs an existing entry.
void WorldDrawable::OnTransformChanged() {
    movedSinceBaked_ = true;
    if (indexed_) {
        if (DrawableIndex* index = CurrentIndex()) {
            index->Moved(this);
        }
    }
}

void ScreenDrawable::Awake() {
    if (DrawableIndex* index = CurrentIndex()) {
        index->Add(this);
    }
}

void ScreenDrawable::OnDestroy() {
    if (DrawableIndex* index = CurrentIndex()) {
        index->Remove(this);
    }
}

}  // namespace engine

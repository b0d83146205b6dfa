/*
 * Fills the shared component registry with the engine's physics, rendering, UI, camera and
 * animation components, each under the name that a document gives as its type. The registration
 * has to run before a document naming one of these types is loaded.
 */
#include "engine/EngineComponents.hpp"

#include "engine/animation/Animation.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/camera/CameraController2D.hpp"
#include "engine/camera/CameraNumericBoundaries.hpp"
#include "engine/effects/ParticleSystem.hpp"
#include "engine/physics/BoxCollider2D.hpp"
#include "engine/physics/CapsuleCollider2D.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/GridLayoutGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputScope.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"

namespace engine {

void RegisterEngineComponents() {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    // The string is separate from the class name, even though the two match here. Renaming a class
    // leaves documents working, while changing its string breaks each document that uses the old
    // one.
    registry.Register<Rigidbody2D>("Rigidbody2D");
    registry.Register<BoxCollider2D>("BoxCollider2D");
    registry.Register<CircleCollider2D>("CircleCollider2D");
    registry.Register<CapsuleCollider2D>("CapsuleCollider2D");
    registry.Register<Camera>("Camera");
    registry.Register<SpriteRenderer>("SpriteRenderer");
    registry.Register<RectTransform>("RectTransform");
    registry.Register<Canvas>("Canvas");
    registry.Register<Image>("Image");
    registry.Register<Text>("Text");
    registry.Register<Button>("Button");
    registry.Register<GridLayoutGroup>("GridLayoutGroup");
    registry.Register<ScrollRect>("ScrollRect");
    registry.Register<InputScope>("InputScope");
    registry.Register<CameraController2D>("CameraController2D");
    registry.Register<CameraNumericBoundaries>("CameraNumericBoundaries");
    // These two are easy to confuse: Animator steps through the states of a controller frame by
    // frame, while Animation interpolates keyed clips held in its own document.
    registry.Register<Animator>("Animator");
    registry.Register<Animation>("Animation");
    registry.Register<ParticleSystem>("ParticleSystem");
}

}  // namespace engine

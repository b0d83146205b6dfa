// Every sprite the game can ask for is drawn: the names the tables give (block sprites, the
// wheel's icons, every item's own sprite) and the sprites the templates and scenes under
// assets/ show. Checked against the atlas the renderer packs from assets/art, so a name that
// only exists in a file the renderer skips, or is misspelt in a table, fails here.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/Animator.hpp"
#include "engine/animation/AnimatorController.hpp"
#include "engine/effects/ParticleSystem.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Image.hpp"
#include "game/data/ItemService.hpp"
#include "game/data/TurntableService.hpp"
#include "support/GameFixture.hpp"

namespace {

// The sprite names an object tree shows, each with the object that shows it.
struct SpriteUse {
    std::string sprite;
    std::string where;
};

void CollectSprites(const engine::GameObject& root, const std::string& document,
                    engine::TemplateLibrary& templates, std::vector<SpriteUse>& out) {
    auto add = [&](const std::string& sprite, const engine::GameObject* object) {
        if (!sprite.empty()) {
            out.push_back({sprite, document + " (" + object->name() + ")"});
        }
    };
    std::vector<engine::SpriteRenderer*> renderers;
    root.GetComponentsInChildren(renderers, true);
    for (auto* r : renderers) {
        add(r->sprite, r->gameObject());
    }
    std::vector<engine::Image*> images;
    root.GetComponentsInChildren(images, true);
    for (auto* image : images) {
        add(image->sprite, image->gameObject());
    }
    std::vector<engine::ParticleSystem*> particles;
    root.GetComponentsInChildren(particles, true);
    for (auto* p : particles) {
        add(p->sprite, p->gameObject());
    }
    std::vector<engine::Animator*> animators;
    root.GetComponentsInChildren(animators, true);
    for (auto* animator : animators) {
        const engine::Json* doc = templates.Document(animator->controller);
        ASSERT_NE(doc, nullptr) << document << " names the controller " << animator->controller;
        auto controller = engine::AnimatorController::FromJson(*doc, animator->controller);
        for (const engine::AnimatorState& state : controller->states()) {
            for (const engine::AnimationTrack& track : state.tracks) {
                for (const std::string& frame : track.sprites) {
                    add(animator->spritePrefix + frame, animator->gameObject());
                }
            }
        }
    }
}

}  // namespace

// The real game started headless, with the renderer's atlas of the real art beside it.
class ArtCoverageTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        StartGame();
        std::string error;
        renderer = engine::Renderer::CreateOffscreen(*eng, error);
        ASSERT_NE(renderer, nullptr) << error;
    }
    void TearDown() override {
        renderer.reset();
        GameFixture::TearDown();
    }
    bool Drawn(const std::string& sprite) const {
        return renderer->atlas().Find(sprite) != nullptr;
    }

    std::unique_ptr<engine::Renderer> renderer;
};

TEST_F(ArtCoverageTest, EveryItemShowsItsOwnDrawnBlockSprite) {
    auto* items = Service<ItemService>();
    ASSERT_FALSE(items->blockSpriteDIC.empty());
    for (const auto& [id, sprite] : items->blockSpriteDIC) {
        EXPECT_TRUE(Drawn(sprite)) << "BlockAssetConfigs lists " << sprite;
    }
    ASSERT_FALSE(items->itemConfigDIC.empty());
    for (const auto& [id, config] : items->itemConfigDIC) {
        const std::string sprite = items->GetBlockSprite(config.BlockSpriteIndex);
        EXPECT_EQ(sprite, "Block_" + std::to_string(id)) << "item " << id;
        EXPECT_TRUE(Drawn(sprite)) << "item " << id << " shows '" << sprite << "'";
    }
}

TEST_F(ArtCoverageTest, EveryWheelIconIsDrawn) {
    auto* wheel = Service<TurntableService>();
    const TurntableAssetConfigs& icons = wheel->turntableAssetConfigs;
    for (const auto* list :
         {&icons.turntableGoldSprites, &icons.turntableRootSprites, &icons.playerSkinSprites}) {
        ASSERT_FALSE(list->empty());
        for (const std::string& sprite : *list) {
            EXPECT_TRUE(Drawn(sprite)) << "TurntableAssetConfigs lists " << sprite;
        }
    }
    // What the slots and the reward panel show, over every row a slot can reach.
    ASSERT_FALSE(wheel->turntableConfigsDIC.empty());
    for (const auto& [slot, rows] : wheel->turntableConfigsDIC) {
        for (const TurntableConfig& row : rows) {
            std::vector<std::string> sprites;
            std::vector<int> counts;
            wheel->GetTurntableItemRewardsInfo(row.Rewards, sprites, counts);
            for (const std::string& sprite : sprites) {
                EXPECT_TRUE(sprite.empty() || Drawn(sprite))
                    << "wheel row " << row.ID << " of slot " << slot << " shows " << sprite;
            }
        }
    }
}

TEST_F(ArtCoverageTest, EverySpriteOfTheTemplatesAndScenesIsDrawn) {
    const std::filesystem::path assets = BLOCKFIELD_SOURCE_ASSETS;
    std::vector<SpriteUse> uses;
    for (const char* folder : {"templates", "scenes"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(assets / folder)) {
            if (entry.path().extension() != ".json") {
                continue;
            }
            const std::string document = entry.path().lexically_relative(assets).generic_string();
            engine::GameObject* root = eng->templates().Get(document);
            ASSERT_NE(root, nullptr) << document;
            CollectSprites(*root, document, eng->templates(), uses);
        }
    }
    std::set<std::string> seen;
    for (const SpriteUse& use : uses) {
        seen.insert(use.sprite);
        EXPECT_TRUE(Drawn(use.sprite)) << use.where << " shows " << use.sprite;
    }
    // Each kind of use is found: a block in a scene, a particle, a skin frame of a rig.
    for (const char* expected : {"Block_0", "Effect_Spark", "Skin_03_Grimwald_attack1"}) {
        EXPECT_TRUE(seen.contains(expected)) << expected;
    }
}

// What a player sees of what they just did, on the real game headless: break pieces, the pop
// of a pick-up, a hit flash, a shake near a blast, the attack cooldown and the heart flash on
// the HUD, and the light over the world following the clock, caves and torches.
#include <gtest/gtest.h>

#include "engine/effects/ParticleSystem.hpp"
#include "engine/ui/Image.hpp"
#include "game/creatures/HitFlash.hpp"
#include "game/creatures/PlayerFixture.hpp"
#include "game/ui/HudFeedback.hpp"
#include "game/world/BackGroupManager.hpp"
#include "game/world/Block_TNT.hpp"
#include "game/world/LightOverlay.hpp"
#include "game/world/ScreenShake.hpp"
#include "game/world/WorldEffects.hpp"

namespace {

class FeedbackTest : public PlayerFixture {
  protected:
    // Gives null both when no such object stands under the effects root and when it has no
    // particle system, so tests assert the result before reading it. The lookup runs anew on each
    // call, so call it after the action that should create the effect.
    engine::ParticleSystem* Effect(const std::string& name) {
        engine::GameObject* go = scene().Find(std::string(WorldEffects::kRootName) + "/" + name);
        return go ? go->GetComponent<engine::ParticleSystem>() : nullptr;
    }
    // Needs the LightOverlay object to be in the scene already, since the result of Find is used
    // directly.
    LightOverlay* Light() { return scene().Find("LightOverlay")->GetComponent<LightOverlay>(); }
    HudFeedback* Hud() { return scene().Find("UI_GameProcessing")->GetComponent<HudFeedback>(); }
};

TEST_F(FeedbackTest, ABrokenBlockBurstsIntoPiecesOfItsOwnPicture) {
    PlayOnFloor();
    // The 4 placed here returns in the effect name Pieces_Block_4 and in the sprite Block_4, which
    // ties the burst to the block that was broken.
    Place(4, 1.0f, 1.0f);
    TapWorld({1.0f, 1.0f});
    engine::ParticleSystem* pieces = Effect("Pieces_Block_4");
    ASSERT_NE(pieces, nullptr);
    EXPECT_EQ(pieces->sprite, "Block_4");
    EXPECT_TRUE(pieces->isPlaying());
    RunSeconds(1.0);
    EXPECT_FALSE(pieces->isPlaying()) << "the pieces are gone within a second";
}

TEST_F(FeedbackTest, APickUpPopsGoldInGold) {
    PlayOnFloor();
    // Dropped on the player's own position, so the pick-up needs no movement, only a moment of
    // running time.
    Drop(401, player->gameObject()->position());
    RunSeconds(0.3);
    engine::ParticleSystem* pop = Effect("Pop_Gold");
    ASSERT_NE(pop, nullptr);
    EXPECT_TRUE(pop->isPlaying());
    // Compares two channels rather than an exact colour: gold has more red than blue, and the
    // shade can be tuned without breaking the test.
    EXPECT_GT(pop->startColor.r, pop->startColor.b);
}

TEST_F(FeedbackTest, AStruckCreatureFlashesAndGetsItsColoursBack) {
    PlayOnFloor();
    const engine::Json* doc = eng->templates().Document("templates/creatures/Brute.json");
    ASSERT_NE(doc, nullptr);
    engine::GameObject* brute = scene().InstantiateDocument(*doc, world);
    // The brute is built straight from its template, so the test places it beside the player and
    // calls Init itself before it can be struck.
    brute->SetPosition({1.0f, 0.5f, 0.0f});
    brute->GetComponent<OrganismBase>()->Init();
    std::vector<engine::SpriteRenderer*> sprites;
    brute->GetComponentsInChildren<engine::SpriteRenderer>(sprites);
    ASSERT_FALSE(sprites.empty());
    // Read before the attack, because the flash overwrites the renderer's colour and this is what
    // it must return to.
    engine::Color own = sprites[0]->color;

    Raise(eGlobalEvent::PlayerAttack);
    Frames(1);
    HitFlash* flash = brute->GetComponent<HitFlash>();
    ASSERT_NE(flash, nullptr);
    EXPECT_TRUE(flash->flashing());
    EXPECT_EQ(sprites[0]->color, HitFlash::kFlashColor);
    RunSeconds(0.3);
    EXPECT_EQ(sprites[0]->color, own);
}

TEST_F(FeedbackTest, ABlastShakesTheViewByItsDistanceAndTheViewSettles) {
    PlayOnFloor();
    engine::Camera* camera = launcher().mainCamera.Get();
    // Ignited at x = 40, and the 1.1 seconds that follow cover the fuse, so the blast is over when
    // the shake is read.
    Place<Block_TNT>(25, 40.0f, 1.0f)->Ignite();
    RunSeconds(1.1);
    ScreenShake* shake = camera->gameObject()->GetComponent<ScreenShake>();
    // A camera without a ScreenShake passes as well as one at rest, as the far blast need not have
    // added the component.
    EXPECT_TRUE(!shake || shake->amplitude() == 0.0f) << "too far away to feel";

    Place<Block_TNT>(25, 3.0f, 1.0f)->Ignite();
    // Sampled just after the blast, while the shake still has strength; a much longer wait could
    // let it settle first.
    RunSeconds(1.02);
    // Fetched again because the pointer from the far blast may be null.
    shake = camera->gameObject()->GetComponent<ScreenShake>();
    ASSERT_NE(shake, nullptr);
    EXPECT_GT(shake->amplitude(), 0.0f);
    EXPECT_NE(camera->viewOffset, (engine::Vector2{}));
    RunSeconds(ScreenShake::kDuration + 0.1);
    EXPECT_EQ(camera->viewOffset, (engine::Vector2{}));
}

TEST_F(FeedbackTest, TheHudShowsTheAttackCooldownAndFlashesTheHeartOnAHurt) {
    PlayOnFloor();
    HudFeedback* hud = Hud();
    ASSERT_NE(hud, nullptr);
    Raise(eGlobalEvent::PlayerAttack);
    // The fill is read almost at once, near its full value; it then drains to exactly 0 once
    // attackCD has passed.
    Frames(2);
    EXPECT_GT(hud->attackCooldown->fillAmount, 0.8f);
    RunSeconds(player->attackCD + 0.1);
    EXPECT_EQ(hud->attackCooldown->fillAmount, 0.0f);

    // Taken before the player is hurt, as the reference for both the flash and the return to
    // normal.
    engine::Color calm = hud->heart->color;
    Place(8, 2.0f, 1.0f);
    player->ReSetPoition({2.0f, 3.0f, 0.0f});
    // Stops on the first frame that costs health, so the flash is caught early. The limit of 90
    // frames keeps a player who is never hurt from hanging the test.
    for (int i = 0; i < 90 && player->CurrentHP() == player->maxHP; ++i) {
        Frames(1);
    }
    Frames(1);
    // Green is the channel to watch: a tint towards red lowers it, while red itself may already be
    // at its maximum.
    EXPECT_LT(hud->heart->color.g, calm.g) << "the heart flashes red";
    RunSeconds(HudFeedback::kHeartFlashSeconds + 0.1);
    EXPECT_EQ(hud->heart->color, calm);
}

TEST_F(FeedbackTest, CavesAreDarkByDayNightDimsTheOpenAndATorchLightsItsCave) {
    // Open ground from -6 to 6, and a closed room of stone to the right.
    PlayOnFloor(true);
    for (int x = 10; x <= 16; ++x) {
        // Only the rim of the 7 by 7 square is filled, which leaves x 11 to 15 and y 1 to 5 as
        // enclosed air. The cells probed later, (13, 3) and (14, 4), lie inside it.
        for (int y = 0; y <= 6; ++y) {
            if (x == 10 || x == 16 || y == 0 || y == 6) {
                Place(4, static_cast<float>(x), static_cast<float>(y));
            }
        }
    }
    Frames(2);
    LightOverlay* light = Light();
    EXPECT_FLOAT_EQ(light->Daylight(), 1.0f) << "noon";
    EXPECT_GT(light->LightAt(-4, 3), 14.0f) << "the open air at noon";
    EXPECT_LT(light->LightAt(13, 3), 3.0f) << "the closed room is dark at noon";

    // The player puts a torch in the room from inside it.
    player->ReSetPoition({12.0f, 0.5f, 0.0f});
    RunSeconds(0.3);
    Hold(26, 1);
    TapWorld({13.0f, 2.0f});
    Frames(2);
    EXPECT_EQ(light->lightMap().CellAt(13, 2), LightMap::Cell::Emitter);
    player->ReSetPoition({0.0f, 0.5f, 0.0f});
    RunSeconds(0.3);
    EXPECT_GT(light->LightAt(14, 4), 9.0f) << "the torch lights its room";

    // Night falls at 18:00, six hours of 15 seconds after noon; the player eats on the way.
    Hold(300, 3);
    // Each round runs 22.5 + 0.5 = 23 seconds, so four make 92, just past the 90 that separate
    // noon from 18:00.
    for (int quarter = 0; quarter < 4; ++quarter) {
        RunSeconds(6 * 15 / 4.0 + 0.5);
        Raise(eGlobalEvent::PlayerEdibleItem);
    }
    // A game that ended on the way would make the night readings meaningless, so the test stops
    // here in that case.
    ASSERT_TRUE(game->IsProcessing());
    EXPECT_LT(light->Daylight(), 0.2f);
    EXPECT_LT(light->LightAt(-4, 6), 3.0f) << "the open is dim at night";
    EXPECT_GT(light->LightAt(14, 4), 9.0f) << "and the torch still burns";
}

}  // namespace

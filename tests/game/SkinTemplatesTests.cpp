/*
 * Checks the skins shipped with the game against the art definitions and drives their animators.
 * The skin service hands out the figures, and the tests then change the animator's speed, its
 * State parameter or its current state and read the sprites and rotations of the parts. Parked
 * skins have speed 0, so a test that wants movement first takes a skin out and sets the speed to
 * 1. Sprite names are joined from a prefix for each skin and a short name in the animation track,
 * which is why both are checked together.
 */
#include <fstream>
#include <set>
#include <sstream>

#include "engine/animation/Animator.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "game/data/SkinServices.hpp"
#include "support/GameFixture.hpp"

using engine::Animator;
using engine::GameObject;
using engine::SpriteRenderer;

namespace {

// The position in this list is the skin id. The two-digit numbers keep the text order equal to the
// number order.
const std::vector<std::string> kSkinNames = {
    "Skin_00_Pip",      "Skin_01_Marlo", "Skin_02_Tessa",
    "Skin_03_Grimwald", "Skin_04_Kora",  "Skin_05_Juniper",
};

// The sprite names the art folder defines.
std::set<std::string> ArtSprites() {
    std::set<std::string> names;
    // If the file cannot be opened, the set stays empty and the sprite checks fail instead of
    // passing unnoticed.
    std::ifstream in(std::string(BLOCKFIELD_SOURCE_ASSETS) + "/art/skins.sprites");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword;
        std::string name;
        // Only the first two words of a line matter. Blank lines and lines with a single word fail
        // the extraction and are skipped.
        if (words >> keyword >> name && keyword == "sprite") {
            names.insert(name);
        }
    }
    return names;
}

// Looks only at the skin's top object, so an animator placed on a child gives null.
Animator* AnimatorOf(GameObject* skin) {
    return skin->GetComponent<Animator>();
}

}  // namespace

// The game's own skins, as the skin service hands them out.
class SkinTemplatesTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        StartGame();
        skins = Service<SkinServices>();
    }
    SkinServices* skins = nullptr;
};

TEST_F(SkinTemplatesTest, EverySkinIsAnAnimatedFigureWithASwordInNameOrder) {
    const std::set<std::string> art = ArtSprites();
    const auto& instances = skins->GetSkinInstances();
    // This has to stop the test on a mismatch, since the loop indexes kSkinNames by instance.
    ASSERT_EQ(instances.size(), kSkinNames.size());
    for (size_t id = 0; id < instances.size(); ++id) {
        GameObject* skin = instances[id].Get();
        SCOPED_TRACE(kSkinNames[id]);
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->name(), kSkinNames[id]);

        Animator* animator = AnimatorOf(skin);
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(animator->controllerData(), nullptr);
        // These states must exist in every skin, since other code can ask for them by name
        // whichever skin is worn.
        for (const char* state : {"idle", "move", "attack01", "attack02", "die", "sleep"}) {
            const engine::AnimatorState* s = animator->controllerData()->FindState(state);
            ASSERT_NE(s, nullptr) << state;
            for (const engine::AnimationTrack& track : s->tracks) {
                for (const std::string& sprite : track.sprites) {
                    // Tracks hold names without the skin's prefix. For example, "Skin_04_Kora_"
                    // before "move0" gives "Skin_04_Kora_move0", and that full name must be in the
                    // art.
                    EXPECT_TRUE(art.contains(animator->spritePrefix + sprite))
                        << state << " shows " << animator->spritePrefix + sprite;
                }
            }
        }
        const auto& params = animator->controllerData()->parameters();
        // Calling front() on an empty list is undefined, so the test stops here if there are no
        // parameters.
        ASSERT_FALSE(params.empty());
        EXPECT_EQ(params.front(), (std::pair<std::string, int>{"State", 0}));
        EXPECT_EQ(animator->currentStateName(), "idle");

        GameObject* sword = skin->Find("sword");
        ASSERT_NE(sword, nullptr);
        EXPECT_NE(sword->GetComponent<SpriteRenderer>(), nullptr);
        GameObject* body = skin->Find("body");
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(art.contains(body->GetComponent<SpriteRenderer>()->sprite));
    }
}

TEST_F(SkinTemplatesTest, ParkedSkinsAreFrozenAndAWornSkinFollowsTheStateParameter) {
    // All but the current skin, 0, which the scene's player wears.
    for (const auto& instance : skins->GetSkinInstances()) {
        bool worn = instance == skins->GetSkinInstances()[0];
        EXPECT_FLOAT_EQ(AnimatorOf(instance.Get())->speed, worn ? 1.0f : 0.0f);
    }
    GameObject* player = engine::CreateGameObject("Player");
    GameObject* worn = skins->GetEarmarkSkinObject(2);
    ASSERT_NE(worn, nullptr);
    worn->SetParent(player);
    Animator* animator = AnimatorOf(worn);
    // At speed 0 the figure would stay frozen, so the speed is raised before the parameter is
    // changed.
    animator->speed = 1.0f;
    // The idle sprite is copied now, to prove later that the picture really changed and not just
    // the state's name.
    const std::string standing = worn->Find("body")->GetComponent<SpriteRenderer>()->sprite;

    animator->SetInteger("State", 1);
    Frames(1);
    EXPECT_EQ(animator->currentStateName(), "move");
    EXPECT_EQ(worn->Find("body")->GetComponent<SpriteRenderer>()->sprite, "Skin_02_Tessa_move0");
    EXPECT_NE(worn->Find("body")->GetComponent<SpriteRenderer>()->sprite, standing);

    // An attack runs to its end and goes back to what the parameter says.
    animator->Play("attack02");
    // The wait outlasts the attack. State is still 1 from before, so the figure falls back to move
    // and not to idle.
    RunSeconds(0.6);
    EXPECT_EQ(animator->currentStateName(), "move");
    animator->SetInteger("State", 0);
    Frames(1);
    EXPECT_EQ(animator->currentStateName(), "idle");

    // Taking out another skin parks this one frozen again.
    skins->GetEarmarkSkinObject(0);
    EXPECT_FLOAT_EQ(animator->speed, 0.0f);
}

TEST_F(SkinTemplatesTest, ACopyOfAWornSkinStartsInTheSamePose) {
    GameObject* worn = skins->GetEarmarkSkinObject(4);
    Animator* animator = AnimatorOf(worn);
    animator->speed = 1.0f;
    animator->SetInteger("State", 1);
    Frames(1);
    ASSERT_EQ(animator->currentStateName(), "move");

    // The copy is made in the middle of a move, with State at 1.
    GameObject* copy = engine::Instantiate(worn, nullptr);
    Animator* copied = AnimatorOf(copy);
    ASSERT_NE(copied->controllerData(), nullptr);
    // No frame runs after copying, so the state must have come across with the copy rather than
    // been worked out from the parameter later.
    EXPECT_EQ(copied->currentStateName(), "move");
    EXPECT_EQ(copied->GetInteger("State"), 1);
    // The prefix has to be copied too, or the copy would look for sprites without the skin's name
    // in front.
    EXPECT_EQ(copied->spritePrefix, "Skin_04_Kora_");
}

TEST_F(SkinTemplatesTest, DyingAndSleepingLayTheFigureDownWithItsSword) {
    GameObject* worn = skins->GetEarmarkSkinObject(1);
    Animator* animator = AnimatorOf(worn);
    animator->speed = 1.0f;
    animator->Play("die");
    RunSeconds(1.0);
    GameObject* body = worn->Find("body");
    GameObject* sword = worn->Find("sword");
    // Body and sword are separate parts, each with its own rotation, so both must turn for the
    // figure to lie down as a whole.
    EXPECT_FLOAT_EQ(body->localRotation(), -90.0f);
    EXPECT_FLOAT_EQ(sword->localRotation(), -90.0f);
    EXPECT_EQ(body->GetComponent<SpriteRenderer>()->sprite, "Skin_01_Marlo_hurt");

    // Standing up again puts every part back.
    animator->Play("idle");
    // These values are read straight after Play with no frame between, so Play itself must apply
    // the first pose of the new state.
    EXPECT_FLOAT_EQ(body->localRotation(), 0.0f);
    EXPECT_EQ(body->localPosition(), engine::Vector3{});
    EXPECT_FLOAT_EQ(sword->localRotation(), 0.0f);

    animator->Play("sleep");
    // Sleep lies down from its very first pose, whereas the check on dying waits a second.
    EXPECT_FLOAT_EQ(body->localRotation(), -90.0f);
}

/*
 * Runs the lucky wheel in two steps: a draw that picks a slot by weight and remembers it, and a
 * claim that pays out the slot's rewards. What a slot offers depends on the player's step for it,
 * so display, draw and claim all go through CurrentRow. The claim pays first, then advances the
 * step and forgets the slot, which moves that slot on to its next row. Icons come partly from the
 * wheel's own lists and partly from the item service.
 */
#include "game/data/TurntableService.hpp"

#include <algorithm>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/WeightedPick.hpp"
#include "game/data/ItemService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/platform/SDKManager.hpp"

namespace {
// Item key of the gold picture among the block sprites.
constexpr int kGoldSpriteKey = 401;
}  // namespace

void TurntableService::Init() {
    asyncLoadDone = false;
    asyncLoadDoneCount = 0;
    turntableConfigsDIC.clear();
    engine::AssetLoader& assets = engine::Engine::Current().assets();
    assets.LoadAssetAsync("TurntableConfigs", [this](bool ok, const engine::Asset& asset) {
        if (!ok) {
            // The wheel then has no rows: it shows nothing and a spin draws nothing.
            engine::Log::Error("Loading the wheel table failed");
        } else {
            engine::Log::Info("转盘配置加载完毕");
            for (const TurntableConfig& c :
                 TurntableConfigArray::FromJson(asset.Parse(), asset.path).configs) {
                // Rows are grouped by slot and keep their file order, which is the order in which
                // a slot steps through them.
                turntableConfigsDIC[c.TurntablePoint].push_back(c);
            }
        }
        // Counted after a failure as well, so a missing wheel table does not hold up start-up.
        CountLoad();
    });
    assets.LoadAssetAsync("TurntableAssetConfigs", [this](bool ok, const engine::Asset& asset) {
        if (!ok) {
            engine::Log::Error("Loading the wheel assets failed");
        } else {
            turntableAssetConfigs = TurntableAssetConfigs::FromJson(asset.Parse(), asset.path);
        }
        CountLoad();
    });
}

void TurntableService::CountLoad() {
    if (++asyncLoadDoneCount >= 2) {
        asyncLoadDone = true;
    }
}

void TurntableService::OnStart() {
    GameLanuncher* launcher = GameLanuncher::Ins();
    itemService = launcher->GetService<ItemService>();
    userDataService = launcher->GetService<UserDataService>();
}

const TurntableConfig* TurntableService::CurrentRow(int slot) const {
    auto it = turntableConfigsDIC.find(slot);
    if (it == turntableConfigsDIC.end() || it->second.empty()) {
        return nullptr;
    }
    const auto& rows = it->second;
    int wins = userDataService ? userDataService->GetTurntableStep(slot) : 0;
    // The step is limited to the rows there are: with three rows, steps 0, 1, 2 and 5 give rows 0,
    // 1, 2 and 2, so a finished slot repeats its last row. The subtraction is sound because an
    // empty list has already returned.
    size_t index = std::min(static_cast<size_t>(std::max(wins, 0)), rows.size() - 1);
    return &rows[index];
}

const std::vector<std::string>* TurntableService::GetTurntableItemRewards(int itemID) const {
    const TurntableConfig* row = CurrentRow(itemID);
    if (!row) {
        engine::Log::Error("转盘配置中没有该索引: " + std::to_string(itemID));
        return nullptr;
    }
    return &row->Rewards;
}

std::string TurntableService::SpriteAt(const std::vector<std::string>& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        engine::Log::Error("No such wheel icon: " + std::to_string(index));
        return {};
    }
    return list[index];
}

std::string TurntableService::RecipeSprite(int recipeID) const {
    if (!itemService) {
        return {};
    }
    const auto& recipes = itemService->itemCompositesConfigs;
    // Recipe ids are positions counted from 1: id 1 is recipes[0], and 0 is refused.
    if (recipeID < 1 || static_cast<size_t>(recipeID) > recipes.size()) {
        engine::Log::Error("Wheel reward recipe does not exist: " + std::to_string(recipeID));
        return {};
    }
    return itemService->GetBlockSprite(recipes[recipeID - 1].ResultID);
}

void TurntableService::GetTurntableItemRewardsIconAndCount(int id, std::string& sprite,
                                                           int& count) const {
    sprite.clear();
    count = 0;
    const std::vector<std::string>* rewards = GetTurntableItemRewards(id);
    if (!rewards) {
        return;
    }
    const auto& roots = turntableAssetConfigs.turntableRootSprites;
    // Several rewards share one root picture and leave the count at 0: two give picture 0, three
    // or more give picture 1.
    if (rewards->size() != 1) {
        sprite = SpriteAt(roots, rewards->size() < 3 ? 0 : 1);
        return;
    }
    TurntableReward reward = TurntableReward::Parse(rewards->front());
    count = reward.count;
    const auto& gold = turntableAssetConfigs.turntableGoldSprites;
    switch (reward.type) {
        case TurntableReward::kRecipe:
            sprite = RecipeSprite(reward.id);
            break;
        case TurntableReward::kSkin:
            sprite = SpriteAt(roots, 2);
            break;
        case TurntableReward::kGold:
            // The tests run in order: 1 gives icon 0, 7 gives 1, 50 gives 2 and 51 gives 3. A
            // count of 0 or less also falls to icon 1.
            sprite = SpriteAt(gold, reward.count == 1    ? 0
                                    : reward.count <= 10 ? 1
                                    : reward.count > 50  ? 3
                                                         : 2);
            break;
        default:
            break;
    }
}

void TurntableService::GetTurntableItemRewardsInfo(const std::vector<std::string>& rewards,
                                                   std::vector<std::string>& sprites,
                                                   std::vector<int>& count) const {
    sprites.clear();
    count.clear();
    for (const std::string& text : rewards) {
        TurntableReward reward = TurntableReward::Parse(text);
        // The two lists run in parallel, so each reward adds exactly one entry to both.
        count.push_back(reward.count);
        switch (reward.type) {
            case TurntableReward::kRecipe:
                sprites.push_back(RecipeSprite(reward.id));
                break;
            case TurntableReward::kSkin:
                sprites.push_back(SpriteAt(turntableAssetConfigs.playerSkinSprites, reward.id));
                break;
            case TurntableReward::kGold:
                sprites.push_back(itemService ? itemService->GetBlockSprite(kGoldSpriteKey)
                                              : std::string());
                break;
            default:
                // An unreadable reward gets an empty sprite name, which keeps the later entries
                // aligned with their counts.
                sprites.emplace_back();
                break;
        }
    }
}

int TurntableService::GetTurntableResult(std::vector<std::string>& rewards) {
    std::vector<int> weights;
    int total = 0;
    for (int slot = 0; slot < turntableCount; ++slot) {
        const TurntableConfig* row = CurrentRow(slot);
        // A slot without a row still gets an entry, with weight 0, so that an index into the list
        // is also the slot number. Negative weights are raised to 0 so they cannot lower the
        // total.
        weights.push_back(row ? std::max(row->Weights, 0) : 0);
        total += weights.back();
    }
    int slot = WeightedPick(weights, engine::Random::Range(0, total));
    if (total <= 0 || slot < 0) {
        engine::Log::Error("Wheel weights are all 0, nothing to draw");
        rewards.clear();
        return -1;
    }
    // Remembers the draw for the claim; nothing is granted and no step advances yet.
    turntableResult = slot;
    // Used without a null check: the picked slot must be one whose weight came from a row.
    rewards = CurrentRow(slot)->Rewards;
    return slot;
}

void TurntableService::GetTurntableResult() {
    // -1 means that no draw is waiting. The claim sets it back to -1, so a second call pays
    // nothing.
    if (turntableResult == -1) {
        return;
    }
    // Looked up again from the slot, so it is the row that was drawn as long as the slot's step
    // has not changed in between.
    const TurntableConfig* row = CurrentRow(turntableResult);
    if (!row || !userDataService) {
        turntableResult = -1;
        return;
    }
    int rowID = row->ID;
    for (const std::string& text : row->Rewards) {
        TurntableReward reward = TurntableReward::Parse(text);
        switch (reward.type) {
            case TurntableReward::kRecipe:
                userDataService->UnlockBlock(reward.id);
                break;
            case TurntableReward::kSkin:
                userDataService->UnlockSkin(reward.id);
                break;
            case TurntableReward::kGold:
                userDataService->AddOnSubGold(reward.count);
                break;
            default:
                break;
        }
    }
    // Advancing comes after the payout, since it changes which row CurrentRow returns for this
    // slot.
    userDataService->AddTurntableStep(turntableResult);
    turntableResult = -1;
    // Reports the id of the row just paid, not the slot number.
    SendGAEvent("AD_FortuneWheel_" + std::to_string(rowID));
}

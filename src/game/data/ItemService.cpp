/*
 * Fills the item, recipe, drop and sprite tables from five asynchronous loads, then answers
 * lookups and spawns from them. Each load callback raises asyncDoneCount when it succeeds, and a
 * per-frame check turns the full count into asyncLoadDone. Blocks and drops both come from the
 * pool and need two things first: the pool manager, fetched in OnStart, and the map root, set from
 * outside. A drop runs from its weighted table to one chosen option, then to that option's items,
 * each spawned singly.
 */
#include "game/data/ItemService.hpp"

#include <charconv>
#include <sstream>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/JsonFieldReader.hpp"
#include "game/core/PoolManager.hpp"
#include "game/core/WeightedPick.hpp"
#include "game/world/BaseItem.hpp"

namespace {

// One for each load Init starts: sprites, items, recipes and two drop tables. Change it together
// with those loads: too high and the service never reports ready, too low and it reports ready
// with tables still empty.
constexpr int kAssetCount = 5;

// "3,7" gives two parts and "3,,7" gives three with an empty middle one. Empty text gives none,
// and a comma at the end adds no part.
std::vector<std::string> SplitComma(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        parts.push_back(part);
    }
    return parts;
}

// Skips leading spaces and reads digits as far as they go, so " 12x" gives 12. When it fails,
// `out` keeps the value the caller put there.
bool ParseInt(const std::string& text, int& out) {
    size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) {
        return false;
    }
    const char* first = text.data() + begin;
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr != first;
}

engine::AssetLoader& Assets() {
    return engine::Engine::Current().assets();
}

}  // namespace

ItemService::~ItemService() {
    // The per-frame check captures this object, so it must end before the object does.
    checkAsyncDoneDisposable.Dispose();
}

void ItemService::Init() {
    asyncLoadDone = false;
    // Zeroed before the loads are requested, so that none of their counts is lost.
    asyncDoneCount = 0;
    LoadBlockAssetConfigs();
    LoadItemConfigs();
    LoadItemCompositeConfigs();
    LoadDropConfigs("ItemDropConfigs", ItemDropConfigsDIC, "ItemService 开始加载物品掉落表配置",
                    "加载物品掉落表配置失败", "ItemService 物品掉落表配置加载完毕",
                    "物品掉落表中 ID 与 Count 数量不符");
    LoadDropConfigs("OrganismDropConfigs", OrganismDropConfigsDIC,
                    "ItemService 开始加载生物掉落表配置", "加载生物掉落表配置失败",
                    "ItemService 生物掉落表配置加载完毕", "生物掉落表中 ID 与 Count 数量不符");
    // Polls until every load has counted itself, then disposes of itself, so the completion is
    // logged once. A failed load adds nothing to the count and keeps this from finishing.
    checkAsyncDoneDisposable = engine::EveryUpdate([this] {
        if (asyncDoneCount >= kAssetCount) {
            engine::Log::Info("ItemService 全部配置加载完毕");
            asyncLoadDone = true;
            checkAsyncDoneDisposable.Dispose();
        }
    });
}

void ItemService::LoadBlockAssetConfigs() {
    engine::Log::Info("ItemService 开始加载方块资源配置");
    blockSpriteDIC.clear();
    Assets().LoadAssetAsync("BlockAssetConfigs", [this](bool ok, const engine::Asset& asset) {
        if (!ok) {
            engine::Log::Error("加载方块资源配置失败");
            return;
        }
        engine::Log::Info("ItemService 方块资源配置加载完毕");
        BlockAssetConfigs sprites = BlockAssetConfigs::FromJson(asset.Parse(), asset.path);
        for (const std::string& sprite : sprites.blockSpriteList) {
            // The key is the number after the first underscore: "Block_4" is sprite 4.
            size_t underscore = sprite.find('_');
            int key = 0;
            // Takes the text between the first underscore and the next, or up to the end when
            // there is no other: "Block_12_a" gives "12". Names without an underscore or without a
            // number there are skipped silently.
            if (underscore != std::string::npos &&
                ParseInt(sprite.substr(underscore + 1,
                                       sprite.find('_', underscore + 1) - underscore - 1),
                         key)) {
                // When two names carry the same number, the later one in the list wins.
                blockSpriteDIC[key] = sprite;
            }
        }
        ++asyncDoneCount;
    });
}

void ItemService::LoadItemConfigs() {
    engine::Log::Info("ItemService 开始加载方块数据配置");
    itemConfigDIC.clear();
    Assets().LoadAssetAsync("ItemConfigs", [this](bool ok, const engine::Asset& asset) {
        if (!ok) {
            engine::Log::Error("加载方块数据配置失败");
            StopStart("the item table \"ItemConfigs\" cannot be loaded");
            return;
        }
        engine::Log::Info("ItemService 方块数据配置加载完毕");
        for (const ItemConfig& config :
             ItemConfigArray::FromJson(asset.Parse(), asset.path).configs) {
            // emplace keeps the first row of a repeated id; the later ones are logged and dropped.
            if (!itemConfigDIC.emplace(config.ID, config).second) {
                engine::Log::Error("物品配置表中含有相同ID: " + std::to_string(config.ID) +
                                   " 请检查Json ItemConfigs");
            }
        }
        // A table that loads but has no rows ends the game just as a missing one does. Returning
        // before the count keeps the service from reporting ready while the game is quitting.
        if (itemConfigDIC.empty()) {
            StopStart("the item table " + asset.path + " holds no item");
            return;
        }
        ++asyncDoneCount;
    });
}

// Without its items the game would wait for ever on a black screen, or build worlds of
// nothing: a damaged installation is said plainly and the game ends at once.
void ItemService::StopStart(const std::string& cause) {
    engine::Log::Error("Game assets damaged, cannot start: " + cause +
                       "; reinstall the game, or point --assets at a complete assets folder");
    engine::Engine::Current().Quit(kBrokenAssetsStatus);
}

void ItemService::LoadItemCompositeConfigs() {
    engine::Log::Info("ItemService 开始加载合成表配置");
    Assets().LoadAssetAsync("ItemCompositeConfigs", [this](bool ok, const engine::Asset& asset) {
        if (!ok) {
            engine::Log::Error("加载合成表配置失败");
            return;
        }
        engine::Log::Info("ItemService 合成表配置加载完毕");
        // File order matters: the wheel addresses recipes by their position in this list, counting
        // from 1.
        itemCompositesConfigs = ItemCompositeConfigs::FromJson(asset.Parse(), asset.path).configs;
        ++asyncDoneCount;
    });
}

// Shared by both drop tables. The callback holds `table` by reference, so it must be a member that
// lives as long as the service, while the texts are copied because the caller's temporaries may be
// gone when the load completes.
void ItemService::LoadDropConfigs(const std::string& key, std::map<int, DropConfig>& table,
                                  const std::string& loadingText, const std::string& failText,
                                  const std::string& doneText, const std::string& mismatchText) {
    engine::Log::Info(loadingText);
    table.clear();
    Assets().LoadAssetAsync(
        key, [this, &table, failText, doneText, mismatchText](bool ok, const engine::Asset& asset) {
            if (!ok) {
                engine::Log::Error(failText);
                return;
            }
            engine::Log::Info(doneText);
            for (const DropConfigRoot& root :
                 DropConfigArray::FromJson(asset.Parse(), asset.path).configs) {
                // The three lists run in parallel: option i is ID[i] with Count[i] and Weights[i].
                // SpawnDropOption indexes them without a bounds check and relies on this test.
                if (root.ID.size() != root.Count.size() || root.ID.size() != root.Weights.size()) {
                    // This row and every later one are left out; the earlier ones stay.
                    engine::Log::Error(mismatchText);
                    break;
                }
                DropConfig drop;
                for (size_t i = 0; i < root.ID.size(); ++i) {
                    drop.id.push_back(root.ID[i]);
                    drop.count.push_back(root.Count[i]);
                    drop.weights.push_back(root.Weights[i]);
                    drop.totalWeights += root.Weights[i];
                }
                // A later row for the same id replaces the earlier one, unlike in the item table.
                table[root.ItemID] = std::move(drop);
            }
            // Reached after a mismatched row too, so a partly read table still counts as loaded.
            ++asyncDoneCount;
        });
}

void ItemService::OnStart() {
    poolManager = GameLanuncher::Ins()->GetManager<PoolManager>();
}

// The pointer leads into itemConfigDIC and holds until that map is cleared, which Init does. An
// unknown id gives null and logs nothing.
const ItemConfig* ItemService::GetItemConfig(int id) const {
    auto it = itemConfigDIC.find(id);
    return it == itemConfigDIC.end() ? nullptr : &it->second;
}

std::string ItemService::GetBlockSprite(const ItemData& data) const {
    const ItemConfig* config = GetItemConfig(data);
    // Goes from the item id through its row to the sprite key. The overload called here takes that
    // key, not an item id.
    return config ? GetBlockSprite(config->BlockSpriteIndex) : std::string();
}

std::string ItemService::GetBlockSprite(int id) const {
    auto it = blockSpriteDIC.find(id);
    if (it == blockSpriteDIC.end()) {
        engine::Log::Error("方块精灵配置表中不存在该ID: " + std::to_string(id) +
                           " 请检查资源配置表 BlockAssetConfigs");
        return {};
    }
    return it->second;
}

// Ids not listed here are shown by the plain BaseBlock kind, so an item with a block kind of its
// own needs a case.
ePoolType ItemService::BlockPoolType(int itemID) {
    switch (itemID) {
        case 5:
            return ePoolType::Block_Random;
        case 8:
        case 9:
            return ePoolType::Block_Harm;
        case 22:
            return ePoolType::Block_Bed;
        case 23:
        case 24:
            return ePoolType::Block_Climb;
        case 25:
            return ePoolType::Block_TNT;
        case 201:
            return ePoolType::Block_Workbench;
        default:
            return ePoolType::BaseBlock;
    }
}

engine::GameObject* ItemService::GetBlock(int itemID) {
    return TakeBlock(itemID, nullptr);
}

engine::GameObject* ItemService::GetBlock(int itemID, engine::Vector3 at) {
    return TakeBlock(itemID, &at);
}

// Both GetBlock overloads end here; a null `at` means that the caller will place the block.
engine::GameObject* ItemService::TakeBlock(int itemID, const engine::Vector3* at) {
    PoolManager* pools = poolManager.Get();
    engine::GameObject* root = mapRoot.Get();
    if (!pools || !root) {
        engine::Log::Error("No map root, cannot make block: " + std::to_string(itemID));
        return nullptr;
    }
    return at ? pools->Get(BlockPoolType(itemID), root, *at)
              : pools->Get(BlockPoolType(itemID), root);
}

std::string ItemService::FixBlockObjectName(const std::string& name) {
    static constexpr std::pair<std::string_view, ePoolType> kByName[] = {
        {"Harm", ePoolType::Block_Harm},
        {"Random", ePoolType::Block_Random},
        {"Bed", ePoolType::Block_Bed},
        {"TNT", ePoolType::Block_TNT},
        {"Workbench", ePoolType::Block_Workbench},
        {"Climb", ePoolType::Block_Climb},
    };
    // The first match in table order wins and case counts: a name holding both "Harm" and "Bed"
    // becomes the Harm kind.
    for (const auto& [part, kind] : kByName) {
        if (name.find(part) != std::string::npos) {
            return std::string(ToString(kind));
        }
    }
    return std::string(ToString(ePoolType::BaseBlock));
}

bool ItemService::DropItem(int itemID, engine::Vector3 position) {
    auto table = ItemDropConfigsDIC.find(itemID);
    if (table == ItemDropConfigsDIC.end()) {
        return false;
    }
    const DropConfig& drop = table->second;
    SpawnDropOption(drop, WeightedPick(drop.weights, engine::Random::Range(0, drop.totalWeights)),
                    position);
    return true;
}

bool ItemService::DropOrganismItems(ePoolType kind, engine::Vector3 position) {
    auto table = OrganismDropConfigsDIC.find(static_cast<int>(kind));
    if (table == OrganismDropConfigsDIC.end()) {
        return false;
    }
    const DropConfig& drop = table->second;
    // The upper bound is one more than in DropItem. With weights 3 and 1 it is 5 instead of 4, and
    // the extra draw belongs to no option: the pick is then negative and nothing spawns. The
    // result is still true, because the kind has a table.
    SpawnDropOption(drop,
                    WeightedPick(drop.weights, engine::Random::Range(0, drop.totalWeights + 1)),
                    position);
    return true;
}

void ItemService::SpawnDropOption(const DropConfig& drop, int option, engine::Vector3 position) {
    if (option < 0) {
        return;
    }
    std::vector<std::string> ids = SplitComma(drop.id[option]);
    std::vector<std::string> counts = SplitComma(drop.count[option]);
    for (size_t j = 0; j < ids.size(); ++j) {
        int id = -1;
        // Text that is no number and an id without a row both end as null, and only this one entry
        // is skipped.
        const ItemConfig* config = ParseInt(ids[j], id) ? GetItemConfig(id) : nullptr;
        if (!config) {
            // A drop nobody could pick up or show: leave it out.
            engine::Log::Error("Drop table item not in the item table: " + ids[j]);
            continue;
        }
        int count = 1;
        // Counts pair with ids by position, and a missing, unreadable or non-positive one becomes
        // 1: ids "3,7" with counts "2" spawn two of item 3 and one of item 7. The reset is needed
        // because ParseInt may have stored 0 or a negative number.
        if (j >= counts.size() || !ParseInt(counts[j], count) || count < 1) {
            count = 1;
        }
        for (int n = 0; n < count; ++n) {
            SpawnDropItem(*config, position);
        }
    }
}

void ItemService::SpawnDropItem(const ItemConfig& config, engine::Vector3 position) {
    PoolManager* pools = poolManager.Get();
    engine::GameObject* root = mapRoot.Get();
    if (!pools || !root) {
        engine::Log::Error("No map root, cannot drop item: " + std::to_string(config.ID));
        return;
    }
    engine::GameObject* item = pools->Get(ePoolType::BaseItem, root);
    if (!item) {
        return;
    }
    // Placed before either initialiser runs, so both find the item where it drops.
    item->SetPosition(position);
    if (initDropItem) {
        initDropItem(item, &config);
    } else if (BaseItem* dropped = item->GetComponent<BaseItem>()) {
        dropped->Init(config);
    }
}

/*
 * Turns the live scene into a snapshot that can be queried by cell. Read empties the old lists,
 * gathers the blocks that have a config and fall inside the window, sizes the grid, and only then
 * fills it. Dropped items and creatures keep world positions and are not filtered by the window,
 * so they can lie off the grid. At treats whatever is outside the grid as air.
 */
#include "game/autoplay/AutoplayMap.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.hpp"
#include "game/creatures/Enemy_Burst.hpp"
#include "game/creatures/OrganismBase.hpp"
#include "game/data/ItemService.hpp"
#include "game/world/BaseBlock.hpp"
#include "game/world/BaseItem.hpp"
#include "game/world/Block_TNT.hpp"
#include "game/world/MapManager.hpp"

namespace {

constexpr int kKeyItemType = 3;

// Appends to out, so several roots add up in one list. Hostility comes from the caller's choice of
// root, not from the creature; only direct children are looked at, and a null root adds nothing.
void ReadCreatures(const engine::GameObject* root, bool hostile,
                   std::vector<AutoplayCreature>& out) {
    if (!root) {
        return;
    }
    for (engine::GameObject* child : root->children()) {
        const auto* creature = child->GetComponent<OrganismBase>();
        if (!creature || creature->isDead || !child->activeInHierarchy()) {
            continue;
        }
        AutoplayCreature c;
        c.position = {child->position().x, child->position().y};
        c.hp = creature->CurrentHP();
        c.hostile = hostile;
        if (const auto* burst = child->GetComponent<Enemy_Burst>()) {
            c.exploder = true;
            c.burning = burst->isIgnite;
        }
        out.push_back(c);
    }
}

}  // namespace

AutoplayCell AutoplayMap::CellOf(engine::Vector2 p) {
    // Cells are centred on whole numbers, so rounding finds them: 2.4 gives 2 and -0.6 gives -1,
    // where a plain cast would give 0.
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

const AutoplayBlock& AutoplayMap::At(int x, int y) const {
    // Static because a reference to it is returned. Before the first Read the bounds run from 0 to
    // -1, so every lookup ends here.
    static const AutoplayBlock kAir;
    if (x < minX_ || x > maxX_ || y < minY_ || y > maxY_) {
        return kAir;
    }
    return cells_[Index(x, y)];
}

void AutoplayMap::Put(AutoplayCell cell, const AutoplayBlock& block) {
    if (cell.x >= minX_ && cell.x <= maxX_ && cell.y >= minY_ && cell.y <= maxY_) {
        cells_[Index(cell.x, cell.y)] = block;
    }
}

void AutoplayMap::Read(const MapManager& maps, const ItemService& items,
                       std::optional<AutoplayWindow> window) {
    keys.clear();
    tnts.clear();
    burning.clear();
    creatures.clear();
    this->items.clear();
    std::vector<BaseBlock*> blocks;
    std::vector<BaseItem*> dropped;
    if (const engine::GameObject* root = maps.mapRoot.Get()) {
        root->GetComponentsInChildren(blocks);
        root->GetComponentsInChildren(dropped);
    }
    // Index depends on the grid's width, so no block can be placed until the last one has been
    // seen.
    std::vector<std::pair<AutoplayCell, AutoplayBlock>> read;
    read.reserve(blocks.size());
    for (BaseBlock* block : blocks) {
        const engine::Vector3 p = block->gameObject()->position();
        const AutoplayCell cell = CellOf({p.x, p.y});
        if (window && (cell.x < window->minX || cell.x > window->maxX || cell.y < window->minY ||
                       cell.y > window->maxY)) {
            continue;
        }
        const ItemConfig* config = items.GetItemConfig(block->itemID);
        if (!config) {
            continue;
        }
        const ePoolType pool = ItemService::BlockPoolType(block->itemID);
        AutoplayBlock b;
        b.present = true;
        b.solid = config->IsCollider != 0;
        b.breakable = config->CanDestroy != 0;
        b.climbable = pool == ePoolType::Block_Climb;
        b.harmful = pool == ePoolType::Block_Harm;
        b.tnt = pool == ePoolType::Block_TNT;
        b.key = config->ItemType == kKeyItemType;
        b.itemID = block->itemID;
        b.facing = block->gameObject()->localScale().x < 0.0f ? -1 : 1;
        if (b.key) {
            keys.push_back(cell);
        }
        if (b.tnt) {
            tnts.push_back(cell);
            // The pool type only says it is TNT; the fuse is read from Block_TNT, so a lit charge
            // is in both tnts and burning.
            const auto* charge = dynamic_cast<const Block_TNT*>(block);
            if (charge && charge->isIgnite) {
                burning.push_back(cell);
            }
        }
        read.emplace_back(cell, b);
    }
    // Without a window the origin stays in the grid: blocks from x 3 to 9 give columns 0 to 9, and
    // no blocks at all give one column of five rows.
    minX_ = minY_ = 0;
    maxX_ = maxY_ = 0;
    for (const auto& [cell, block] : read) {
        minX_ = std::min(minX_, cell.x);
        maxX_ = std::max(maxX_, cell.x);
        minY_ = std::min(minY_, cell.y);
        maxY_ = std::max(maxY_, cell.y);
    }
    // Room above the highest block, so a jump over the top row is planned like any other.
    maxY_ += 4;
    if (window) {
        minX_ = window->minX;
        maxX_ = window->maxX;
        minY_ = window->minY;
        maxY_ = window->maxY;
    }
    // Bounds are inclusive, hence the + 1: a window from -2 to 2 has five columns. Refilling also
    // wipes the previous snapshot.
    cells_.assign(static_cast<size_t>(maxX_ - minX_ + 1) * static_cast<size_t>(maxY_ - minY_ + 1),
                  AutoplayBlock{});
    for (const auto& [cell, block] : read) {
        // When two blocks round to the same cell, the later one wins.
        Put(cell, block);
    }
    for (BaseItem* item : dropped) {
        if (!item->gameObject()->activeInHierarchy()) {
            continue;
        }
        const engine::Vector3 p = item->gameObject()->position();
        this->items.push_back({{p.x, p.y}, item->GetItemID()});
    }
    ReadCreatures(maps.monsterRoot.Get(), true, creatures);
    ReadCreatures(maps.neutralRoot.Get(), false, creatures);
}

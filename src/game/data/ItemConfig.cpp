/*
 * Copies the item tables' JSON into plain structs, one named member at a time through a
 * JsonFieldReader. Each function starts from a struct holding its defaults, so what the reader
 * does not fill keeps them. The quoted names are the keys of the stored tables: a field may be
 * renamed freely, a key only together with the data.
 */
#include "game/data/ItemConfig.hpp"

#include "game/core/JsonFieldReader.hpp"

ItemConfig ItemConfig::FromJson(const engine::Json& row, const std::string& where) {
    ItemConfig c;
    JsonFieldReader r(row, where);
    r.Read("ID", c.ID);
    r.Read("ItemType", c.ItemType);
    r.Read("CanPlace", c.CanPlace);
    r.Read("CanUse", c.CanUse);
    r.Read("CanDestroy", c.CanDestroy);
    r.Read("Stacked", c.Stacked);
    r.Read("EffectValue", c.EffectValue);
    r.Read("IsCollider", c.IsCollider);
    r.Read("BlockSpriteIndex", c.BlockSpriteIndex);
    return c;
}

ItemCompositeConfig ItemCompositeConfig::FromJson(const engine::Json& row,
                                                  const std::string& where) {
    ItemCompositeConfig c;
    JsonFieldReader r(row, where);
    r.Read("ID", c.ID);
    r.Read("NeedItemID", c.NeedItemID);
    r.Read("NeedCount", c.NeedCount);
    r.Read("ResultID", c.ResultID);
    r.Read("ResultCount", c.ResultCount);
    r.Read("Manual", c.Manual);
    r.Read("ADSUnlock", c.ADSUnlock);
    r.Read("LimitLevel", c.LimitLevel);
    r.Read("GoldUnlockCost", c.GoldUnlockCost);
    return c;
}

// The three lists run in parallel: position i of ID, Count and Weights describes one option. Their
// lengths are not compared here; ItemService::LoadDropConfigs does that before building a
// DropConfig.
DropConfigRoot DropConfigRoot::FromJson(const engine::Json& row, const std::string& where) {
    DropConfigRoot c;
    JsonFieldReader r(row, where);
    r.Read("ItemID", c.ItemID);
    r.Read("ID", c.ID);
    r.Read("Count", c.Count);
    r.Read("Weights", c.Weights);
    return c;
}

// Takes the whole asset document, not one row of an array.
BlockAssetConfigs BlockAssetConfigs::FromJson(const engine::Json& j, const std::string& where) {
    BlockAssetConfigs c;
    JsonFieldReader r(j, where);
    r.Read("blockSpriteList", c.blockSpriteList);
    return c;
}

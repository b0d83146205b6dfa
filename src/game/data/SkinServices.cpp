/*
 * Loads the skin models and the unlock table side by side, then lends out one model at a time.
 * Both load callbacks raise asyncLoadDownCount, and a per-frame check sets asyncLoadDone at two.
 * Parentage is the only record of which model is out: anything not under skinRoot counts as lent,
 * so a caller has to re-parent what it receives.
 */
#include "game/data/SkinServices.hpp"

#include <algorithm>

#include "engine/Engine.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/core/Log.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/data/UserDataService.hpp"

SkinServices::~SkinServices() {
    asyncLoadDisposable.Dispose();
}

void SkinServices::Init() {
    asyncLoadDone = false;
    asyncLoadDownCount = 0;
    engine::GameObject* root = engine::CreateGameObject("SkinRoot");
    root->SetPosition({500.0f, 500.0f, 0.0f});
    skinRoot = root;

    engine::AssetLoader& assets = engine::Engine::Current().assets();
    assets.LoadAssetsAsync("Skin", [this](bool ok, const std::vector<engine::GameObject*>& all) {
        skinInstances.clear();
        if (!ok) {
            // A failure is logged but still counted below, so start-up goes on with no models.
            engine::Log::Error("Loading the skin assets failed");
        } else if (engine::GameObject* parent = skinRoot.Get()) {
            for (engine::GameObject* templ : all) {
                if (engine::GameObject* instance = engine::Instantiate(templ, parent)) {
                    // Keeps the scale the instance came with; only a model taken back is shrunk.
                    Park(instance, false);
                    skinInstances.emplace_back(instance);
                }
            }
            // Ids are positions in this order, and names compare as text: "Skin10" comes before
            // "Skin2". Renaming or adding a template can therefore shift the ids of others.
            std::stable_sort(skinInstances.begin(), skinInstances.end(),
                             [](const auto& a, const auto& b) { return a->name() < b->name(); });
        }
        ++asyncLoadDownCount;
    });

    skinUnlockConfigsDIC.clear();
    assets.LoadAssetAsync("SkinConfigs", [this](bool ok, const engine::Asset& asset) {
        if (!ok) {
            // Without the table every skin costs 0 and is neither bought nor won.
            engine::Log::Error("Loading the skin table failed");
        } else {
            engine::Log::Info("皮肤配置加载完毕");
            for (const SkinConfigs& c :
                 SkinConfigArray::FromJson(asset.Parse(), asset.path).configs) {
                // The first row of a repeated id is kept.
                skinUnlockConfigsDIC.emplace(c.ID, c);
            }
        }
        ++asyncLoadDownCount;
    });

    asyncLoadDisposable = engine::EveryUpdate([this] {
        if (asyncLoadDownCount >= 2) {
            asyncLoadDone = true;
            asyncLoadDisposable.Dispose();
        }
    });
}

void SkinServices::OnStart() {
    userDataService = GameLanuncher::Ins()->GetService<UserDataService>();
    // Points into the service's own data, so later changes of the current skin are seen without
    // another fetch.
    userData = userDataService ? &userDataService->userData : nullptr;
}

const SkinConfigs* SkinServices::Row(int skinID) const {
    auto it = skinUnlockConfigsDIC.find(skinID);
    return it == skinUnlockConfigsDIC.end() ? nullptr : &it->second;
}

int SkinServices::GetSkinGoldUnlockCost(int skinID) const {
    const SkinConfigs* row = Row(skinID);
    return row ? row->GoldUnlockCost : 0;
}

bool SkinServices::SkinIsGoldUnlock(int skinID) const {
    const SkinConfigs* row = Row(skinID);
    // Only 0 and 1 have a meaning here; with another value the skin counts as neither bought nor
    // won.
    return row && row->TurntableUnlock == 0;
}

bool SkinServices::SkinIsTurntableUnlock(int skinID) const {
    const SkinConfigs* row = Row(skinID);
    return row && row->TurntableUnlock == 1;
}

void SkinServices::Park(engine::GameObject* instance, bool shrink) {
    instance->SetParent(skinRoot.Get());
    instance->SetLocalPosition({});
    if (shrink) {
        instance->SetLocalScale({kParkedScale, kParkedScale, kParkedScale});
    }
    // A parked figure holds still; whoever takes it out sets the speed back to 1.
    if (auto* animator = instance->GetComponentInChildren<engine::Animator>(true)) {
        animator->speed = 0.0f;
    }
}

engine::GameObject* SkinServices::GetEarmarkSkinObject(int id) {
    // Taking back comes before the id check, so even a request for an unknown skin parks the one
    // that is out. Stopping at the first find relies on no more than one being out. Asking for the
    // skin already out parks it too, so it returns shrunk and with its animation stopped.
    for (const auto& instance : skinInstances) {
        if (instance && instance->parent() != skinRoot.Get()) {
            Park(instance.Get(), true);
            break;
        }
    }
    if (id < 0 || static_cast<size_t>(id) >= skinInstances.size() || !skinInstances[id]) {
        engine::Log::Error("No such skin model: " + std::to_string(id));
        return nullptr;
    }
    return skinInstances[id].Get();
}

engine::GameObject* SkinServices::GetCurrentUserSkinObject() {
    // Without user data the first skin is used.
    return GetEarmarkSkinObject(userData ? userData->currentSkin : 0);
}

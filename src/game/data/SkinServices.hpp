// The player's skins: one instance of every skin template under the "Skin" key, sorted by name
// in text order (a skin's id is its position), parked with their animation frozen under
// "SkinRoot" at (500, 500, 0), out of sight. One instance is out at a time: handing out a skin
// first takes back the one handed out before. Also answers how a skin is unlocked and what it
// costs, from "SkinConfigs".
#pragma once

#include <map>
#include <vector>

#include "engine/rx/Disposable.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/ServiceBase.hpp"
#include "game/data/SkinConfigs.hpp"

class UserDataService;
struct UserData;

class SkinServices : public ServiceBase {
  public:
    static constexpr float kParkedScale = 0.8f;

    ~SkinServices() override;

    std::map<int, SkinConfigs> skinUnlockConfigsDIC;
    std::vector<engine::Ref<engine::GameObject>> skinInstances;
    engine::Ref<engine::GameObject> skinRoot;
    UserDataService* userDataService = nullptr;
    UserData* userData = nullptr;
    int asyncLoadDownCount = 0;
    engine::Disposable asyncLoadDisposable;

    void Init() override;
    void OnStart() override;

    int GetSkinGoldUnlockCost(int skinID) const;
    bool SkinIsGoldUnlock(int skinID) const;
    bool SkinIsTurntableUnlock(int skinID) const;
    const std::vector<engine::Ref<engine::GameObject>>& GetSkinInstances() const {
        return skinInstances;
    }
    // The instance of skin `id` (null, logged, when there is none); the caller re-parents it.
    engine::GameObject* GetEarmarkSkinObject(int id);
    engine::GameObject* GetCurrentUserSkinObject();

  private:
    const SkinConfigs* Row(int skinID) const;
    void Park(engine::GameObject* instance, bool shrink);
};

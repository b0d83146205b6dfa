/*
 * Fills the shared component registry, pairing each class with the text key that stands for it in
 * scene documents. RunGame calls the one function here before it builds the engine and
 * instantiates the scene document, so the keys are in place by the time objects are made from it.
 * The engine's components go in first, then the game's, each under a key spelled exactly like its
 * class. Nothing is created here; the registry is the only state touched.
 */
#include "app/GameRegistry.hpp"

#include "engine/EngineComponents.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameMusic.hpp"
#include "game/core/PoolManager.hpp"
#include "game/creatures/Enemy.hpp"
#include "game/creatures/Enemy_Burst.hpp"
#include "game/creatures/NeutralOrganism.hpp"
#include "game/creatures/OrganismBase.hpp"
#include "game/creatures/Player.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/creatures/SwingReach.hpp"
#include "game/platform/SDKManager.hpp"
#include "game/platform/SimulatedAd.hpp"
#include "game/platform/UnionSdkCallback.hpp"
#include "game/platform/VelmorGesture.hpp"
#include "game/ui/AutoLanguageText.hpp"
#include "game/ui/DeviceLanguageText.hpp"
#include "game/ui/HudFeedback.hpp"
#include "game/ui/HudHunger.hpp"
#include "game/ui/LanguageService.hpp"
#include "game/ui/UIManager.hpp"
#include "game/ui/UIPointerHandler.hpp"
#include "game/ui/UI_CompositeItem.hpp"
#include "game/ui/UI_CompositeViewItem.hpp"
#include "game/ui/UI_Confirm.hpp"
#include "game/ui/UI_Finished.hpp"
#include "game/ui/UI_GameLose.hpp"
#include "game/ui/UI_GamePause.hpp"
#include "game/ui/UI_GameProcessing.hpp"
#include "game/ui/UI_GiftMenu.hpp"
#include "game/ui/UI_HelpMenu.hpp"
#include "game/ui/UI_ItemListItem.hpp"
#include "game/ui/UI_Menu.hpp"
#include "game/ui/UI_Ownership.hpp"
#include "game/ui/UI_Packer.hpp"
#include "game/ui/UI_PackerItem.hpp"
#include "game/ui/UI_Rebirth.hpp"
#include "game/ui/UI_SandBoxLose.hpp"
#include "game/ui/UI_Settings.hpp"
#include "game/ui/UI_SkinItem.hpp"
#include "game/ui/UI_SkinMenu.hpp"
#include "game/ui/UI_StoreNotice.hpp"
#include "game/ui/UI_Turntable.hpp"
#include "game/ui/UI_TurntableItem.hpp"
#include "game/ui/UI_TurntableReward.hpp"
#include "game/ui/WorldPointer.hpp"
#include "game/world/BackGroupManager.hpp"
#include "game/world/BaseBlock.hpp"
#include "game/world/BaseItem.hpp"
#include "game/world/BlockObject.hpp"
#include "game/world/Block_Harm.hpp"
#include "game/world/Block_Random.hpp"
#include "game/world/Block_TNT.hpp"
#include "game/world/CaveWall.hpp"
#include "game/world/LightOverlay.hpp"
#include "game/world/MapManager.hpp"

// A new game component needs two edits in this file: its header in the list above and a Register
// line below. The template argument and the string are written separately and the compiler does
// not compare them, so a mistyped key still builds and the class is then registered under the
// wrong name.
void RegisterAllComponents() {
    engine::RegisterEngineComponents();
    // Held by reference, so the lines below fill the shared instance and not a local copy.
    auto& r = engine::ComponentRegistry::Instance();
    // The key is data as well as code: scene documents refer to it as text. Renaming a class
    // therefore leaves its key as it is, unless the documents change with it.
    r.Register<GameLanuncher>("GameLanuncher");
    r.Register<GameMusic>("GameMusic");
    r.Register<LightOverlay>("LightOverlay");
    r.Register<CaveWall>("CaveWall");
    r.Register<SimulatedAd>("SimulatedAd");
    r.Register<SDKManager>("SDKManager");
    r.Register<UnionSdkCallback>("UnionSdkCallback");
    // No header in the list above has this name; the type comes in through one of the others, so
    // an include that seems to match no line here may still be needed.
    r.Register<PoolObject>("PoolObject");
    r.Register<OrganismBase>("OrganismBase");
    r.Register<Enemy>("Enemy");
    r.Register<Enemy_Burst>("Enemy_Burst");
    r.Register<NeutralOrganism>("NeutralOrganism");
    r.Register<Player>("Player");
    r.Register<SwingReach>("SwingReach");
    r.Register<BaseItem>("BaseItem");
    r.Register<BaseBlock>("BaseBlock");
    r.Register<Block_Harm>("Block_Harm");
    r.Register<Block_Random>("Block_Random");
    r.Register<Block_TNT>("Block_TNT");
    r.Register<BlockObject>("BlockObject");
    r.Register<PoolManager>("PoolManager");
    r.Register<BackGroupManager>("BackGroupManager");
    r.Register<MapManager>("MapManager");
    r.Register<PlayerManager>("PlayerManager");
    r.Register<UIManager>("UIManager");
    r.Register<UIPointerHandler>("UIPointerHandler");
    r.Register<LanguageService>("LanguageService");
    r.Register<AutoLanguageText>("AutoLanguageText");
    r.Register<DeviceLanguageText>("DeviceLanguageText");
    r.Register<UI_HelpMenu>("UI_HelpMenu");
    r.Register<UI_ItemListItem>("UI_ItemListItem");
    r.Register<UI_GameProcessing>("UI_GameProcessing");
    r.Register<UI_Ownership>("UI_Ownership");
    r.Register<UI_Menu>("UI_Menu");
    r.Register<UI_Confirm>("UI_Confirm");
    r.Register<UI_SkinItem>("UI_SkinItem");
    r.Register<UI_SkinMenu>("UI_SkinMenu");
    r.Register<UI_TurntableItem>("UI_TurntableItem");
    r.Register<UI_Turntable>("UI_Turntable");
    r.Register<UI_TurntableReward>("UI_TurntableReward");
    r.Register<UI_Finished>("UI_Finished");
    r.Register<UI_GameLose>("UI_GameLose");
    r.Register<UI_Rebirth>("UI_Rebirth");
    r.Register<UI_SandBoxLose>("UI_SandBoxLose");
    r.Register<UI_GamePause>("UI_GamePause");
    r.Register<UI_Settings>("UI_Settings");
    r.Register<HudFeedback>("HudFeedback");
    r.Register<HudHunger>("HudHunger");
    r.Register<WorldPointer>("WorldPointer");
    r.Register<UI_Packer>("UI_Packer");
    r.Register<UI_PackerItem>("UI_PackerItem");
    r.Register<UI_CompositeViewItem>("UI_CompositeViewItem");
    r.Register<UI_CompositeItem>("UI_CompositeItem");
    r.Register<UI_GiftMenu>("UI_GiftMenu");
    r.Register<UI_StoreNotice>("UI_StoreNotice");
    r.Register<VelmorGesture>("VelmorGesture");
}

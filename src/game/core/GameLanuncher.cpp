/*
 * Runs start-up and teardown over two lists keyed by class name: services, which the launcher
 * owns, and scene managers, which it only references. Awake creates and initialises both, then a
 * per-frame poll reads the services' load flags and runs the start steps once all are set. The
 * poll ends itself after that, and OnDestroy stops it if the launcher goes first.
 */
#include "game/core/GameLanuncher.hpp"

#include "engine/Engine.hpp"
#include "engine/camera/CameraNumericBoundaries.hpp"
#include "engine/scene/Fields.hpp"
#include "game/core/BMSService.hpp"
#include "game/core/GameService.hpp"
#include "game/core/GlobalEvent.hpp"
#include "game/data/ItemService.hpp"
#include "game/data/SkinServices.hpp"
#include "game/data/TurntableService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/platform/SDKManager.hpp"
#include "game/world/MapService.hpp"

GameLanuncher* GameLanuncher::ins = nullptr;

void GameLanuncher::Fields(engine::FieldVisitor& v) {
    v.Field("sDKManager", sDKManager);
}

void GameLanuncher::Awake() {
    // Set before any Init runs, so services and managers can already reach the launcher through
    // Ins().
    ins = this;
    engine::Log::Error("该版本为纯净安卓");
    engine::Engine::Current().SetTargetFrameRate(60);
    if (SDKManager* sdk = sDKManager.Get()) {
        sdk->Init();
    } else {
        engine::Log::Error("GameLanuncher has no SDKManager");
    }
    mainCamera = engine::Camera::main();
    cameraController2D =
        mainCamera ? mainCamera->gameObject()->GetComponent<engine::CameraController2D>() : nullptr;
    globalEvent = GlobalEvent::Ins();
    InitAllService([] {});
}

void GameLanuncher::OnDestroy() {
    // The poll stops first, because its lambda captures this and walks the lists emptied below.
    asyncLoadIDisposable.Dispose();
    // Services go in reverse order of creation, so none outlives what it was built on.
    while (!allServices.empty()) {
        allServices.pop_back();
    }
    allManagers.clear();
    // Cleared after the services are gone, so their destructors can still use Ins(); the test
    // leaves another launcher's pointer alone.
    if (ins == this) {
        ins = nullptr;
    }
    GlobalEvent::Release();
}

template <class T>
void GameLanuncher::CreateService() {
    auto service = std::make_unique<T>();
    ServiceBase* raw = service.get();
    std::string name = TypeName<T>();
    engine::Log::Info("初始化服务: " + name);
    allServices.emplace_back(name, std::move(service));
    // Init follows registration, so a service can look up itself and those created earlier, but
    // not later ones.
    raw->Init();
}

void GameLanuncher::InitAllService(CallBack<> callback) {
    allProgramLoadDone = false;
    allServices.clear();
    CreateService<BMSService>();
    CreateService<GameService>();
    CreateService<ItemService>();
    CreateService<MapService>();
    CreateService<SkinServices>();
    CreateService<TurntableService>();
    CreateService<UserDataService>();

    allManagers.clear();
    for (ManagerBase* manager : gameObject()->scene()->FindObjectsOfType<ManagerBase>()) {
        manager->Init();
        // typeid gives the most derived class, so GetManager finds a manager by its exact class,
        // not by a base.
        std::string name = DemangledName(typeid(*manager));
        engine::Log::Info("初始化管理器: " + name);
        allManagers.emplace_back(name, manager);
    }

    asyncLoadIDisposable =
        engine::EveryUpdate([this, callback = std::move(callback)] { CheckAsyncLoad(callback); });
}

void GameLanuncher::CheckAsyncLoad(const CallBack<>& callback) {
    // Counted afresh on each check: with 5 of 7 services loaded it reaches 5 and the start steps
    // wait for another frame.
    curAsyncLoadDoneCount = 0;
    for (const auto& [name, service] : allServices) {
        if (service->asyncLoadDone) {
            ++curAsyncLoadDoneCount;
        }
    }
    if (curAsyncLoadDoneCount < static_cast<int>(allServices.size())) {
        return;
    }
    engine::Log::Error("所有服务异步加载完成");
    for (const auto& [name, service] : allServices) {
        service->OnStart();
    }
    for (const auto& [name, manager] : allManagers) {
        // A manager destroyed since registration reads as null here and is skipped.
        if (ManagerBase* m = manager.Get()) {
            m->OnStart();
        }
    }
    allProgramLoadDone = true;
    if (callback) {
        callback();
    }
    // Disposed after the call, because callback lives in the lambda this subscription holds.
    asyncLoadIDisposable.Dispose();
}

void GameLanuncher::CaemraToTarget(engine::Vector2 position) {
    if (engine::CameraController2D* controller = cameraController2D.Get()) {
        controller->MoveCameraInstantlyToPosition(position);
    }
}

void GameLanuncher::SetCameraNumericBoundaries(float top, float bottom) {
    engine::Camera* camera = mainCamera.Get();
    auto* limits =
        camera ? camera->gameObject()->GetComponent<engine::CameraNumericBoundaries>() : nullptr;
    if (limits) {
        limits->topBoundary = top;
        limits->bottomBoundary = bottom;
    }
}

float GameLanuncher::GetAsyncLoadProgress() const {
    // Avoids dividing by zero; 5 of 7 loaded gives about 0.71.
    if (allServices.empty()) {
        return 0.0f;
    }
    return static_cast<float>(curAsyncLoadDoneCount) / static_cast<float>(allServices.size());
}

std::vector<std::string> GameLanuncher::ServiceNames() const {
    std::vector<std::string> names;
    for (const auto& entry : allServices) {
        names.push_back(entry.first);
    }
    return names;
}

std::vector<std::string> GameLanuncher::ManagerNames() const {
    std::vector<std::string> names;
    for (const auto& entry : allManagers) {
        names.push_back(entry.first);
    }
    return names;
}

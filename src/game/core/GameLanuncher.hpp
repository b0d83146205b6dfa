// The single entry of the game. When its scene object is created it sets up the frame rate,
// the ads and analytics bridge and the event bus, creates the services in their fixed order,
// initialises the scene's managers, waits (checking once per frame) until every service has
// loaded, then runs every service's and every manager's start step. From then on services
// and managers are reached through it by class.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/camera/CameraController2D.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/Camera.hpp"
#include "engine/rx/Disposable.hpp"
#include "game/core/CallBack.hpp"
#include "game/core/ManagerBase.hpp"
#include "game/core/ServiceBase.hpp"
#include "game/core/TypeName.hpp"

class GlobalEvent;
class SDKManager;

class GameLanuncher : public engine::Component {
  public:
    static GameLanuncher* Ins() { return ins; }

    bool allProgramLoadDone = false;
    engine::Ref<SDKManager> sDKManager;
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::CameraController2D> cameraController2D;
    GlobalEvent* globalEvent = nullptr;
    int curAsyncLoadDoneCount = 0;
    engine::Disposable asyncLoadIDisposable;

    void Awake() override;
    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

    template <class T>
    T* GetService() const {
        for (const auto& [name, service] : allServices) {
            if (name == TypeName<T>()) {
                if (auto* t = dynamic_cast<T*>(service.get())) {
                    return t;
                }
                break;
            }
        }
        engine::Log::Error("获取服务失败 字典中无该服务存在");
        return nullptr;
    }

    template <class T>
    T* GetManager() const {
        T* result = nullptr;
        for (const auto& [name, manager] : allManagers) {
            if (name == TypeName<T>()) {
                result = dynamic_cast<T*>(manager.Get());
                break;
            }
        }
        if (!result) {
            engine::Log::Error("获取管理器失败 字典中无该服务存在");
        }
        return result;
    }

    float GetAsyncLoadProgress() const;
    // Puts the camera on `position` at once, without the controller's easing.
    void CaemraToTarget(engine::Vector2 position);
    // Sets the main camera's numeric limits when it has them; otherwise does nothing.
    void SetCameraNumericBoundaries(float top, float bottom);
    void InitAllService(CallBack<> callback);

    // Registration order, for those who follow start-up (tests, the loading display).
    std::vector<std::string> ServiceNames() const;
    std::vector<std::string> ManagerNames() const;

  private:
    template <class T>
    void CreateService();
    void CheckAsyncLoad(const CallBack<>& callback);

    static GameLanuncher* ins;
    std::vector<std::pair<std::string, std::unique_ptr<ServiceBase>>> allServices;
    std::vector<std::pair<std::string, engine::Ref<ManagerBase>>> allManagers;
};

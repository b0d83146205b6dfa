/*
 * Follows the launcher from scene load until its services have loaded, mainly through log lines
 * and a trace kept by a probe manager. Services are set up first, then managers get Init, and
 * their OnStart waits until loading is complete. Log capture has to begin before the step whose
 * lines are checked, since the lines are written while that step runs.
 */
#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "game/core/BMSService.hpp"
#include "game/core/GameService.hpp"
#include "game/core/PoolManager.hpp"
#include "game/data/UserDataService.hpp"
#include "game/ui/UIManager.hpp"
#include "support/GameFixture.hpp"

using engine::LogCapture;
using engine::LogLevel;

namespace {
// A service class the launcher holds no instance of, which makes GetService take its failing path:
// null plus an error line.
class NeverRegisteredService : public ServiceBase {};
}  // namespace

using LauncherTest = GameFixture;

TEST_F(LauncherTest, StartUpLogsTheBuildNoteServicesInOrderManagersAndCompletion) {
    LogCapture log;
    StartGame();
    auto entries = log.Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().text, "该版本为纯净安卓");
    EXPECT_EQ(entries.front().level, LogLevel::Error);
    EXPECT_EQ(log.Lines("初始化服务: "),
              (std::vector<std::string>{"初始化服务: BMSService", "初始化服务: GameService",
                                        "初始化服务: ItemService", "初始化服务: MapService",
                                        "初始化服务: SkinServices", "初始化服务: TurntableService",
                                        "初始化服务: UserDataService"}));
    // Sorted before the comparison, so only the set of managers is checked; the services above are
    // compared in the order they were logged.
    auto managers = log.Lines("初始化管理器: ");
    std::sort(managers.begin(), managers.end());
    EXPECT_EQ(managers,
              (std::vector<std::string>{"初始化管理器: BackGroupManager",
                                        "初始化管理器: MapManager", "初始化管理器: PlayerManager",
                                        "初始化管理器: PoolManager", "初始化管理器: UIManager"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "所有服务异步加载完成"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "VelmorSDK 初始化 创建回调接收对象"));
    EXPECT_FLOAT_EQ(launcher().GetAsyncLoadProgress(), 1.0f);
}

TEST_F(LauncherTest, TheCompletionCheckRunsOnceAndStops) {
    LogCapture log;
    StartGame();
    // Ten more frames give a check that was still running the chance to log a second time.
    eng->RunFrames(10);
    EXPECT_EQ(log.Count("所有服务异步加载完成"), 1u);
}

TEST_F(LauncherTest, ServicesAndManagersAreHandedOutByClass) {
    StartGame();
    EXPECT_NE(launcher().GetService<BMSService>(), nullptr);
    EXPECT_NE(launcher().GetService<BMSService>()->GetBMS(), nullptr);
    EXPECT_NE(launcher().GetService<UserDataService>(), nullptr);
    EXPECT_NE(launcher().GetManager<PoolManager>(), nullptr);

    LogCapture log;
    EXPECT_EQ(launcher().GetService<NeverRegisteredService>(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "获取服务失败 字典中无该服务存在"));
}

TEST_F(LauncherTest, AManagerWhoseObjectWasDestroyedIsNoLongerHandedOut) {
    StartGame();
    UIManager* ui = launcher().GetManager<UIManager>();
    ASSERT_NE(ui, nullptr);
    // The manager is a component of this object and goes with it, so the lookup must notice the
    // dead entry and answer as for a missing one.
    engine::Destroy(ui->gameObject());
    LogCapture log;
    EXPECT_EQ(launcher().GetManager<UIManager>(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "获取管理器失败 字典中无该服务存在"));
}

namespace {

// Records what the launcher lets a manager see at each of its steps.
class ProbeManager : public ManagerBase {
  public:
    // Static because the scene loader creates the component and the test holds no pointer to it.
    // It outlives the engine, so a test must clear it before use.
    static inline std::vector<std::string> trace;
    void Init() override {
        trace.push_back(std::string("init services=") +
                        std::to_string(GameLanuncher::Ins()->ServiceNames().size()));
    }
    // Records the flag as it stands inside the call: 0 shows that allProgramLoadDone is set only
    // after the managers' OnStart has run.
    void OnStart() override {
        trace.push_back(std::string("start loadDone=") +
                        (GameLanuncher::Ins()->allProgramLoadDone ? "1" : "0") +
                        " frame=" + std::to_string(engine::Engine::Current().frameCount()));
    }
};

}  // namespace

TEST_F(LauncherTest, ManagersInitAfterEveryServiceAndStartInTheFirstFrameWhenAllAreLoaded) {
    // Has to come before InstantiateDocument, which finds the class by the type name written in
    // the document.
    engine::ComponentRegistry::Instance().Register<ProbeManager>("TestProbeManager");
    ProbeManager::trace.clear();
    const char* doc = R"({"name": "Probe", "children": [
        {"name": "SDKManager", "components": [{"type": "SDKManager"}]},
        {"name": "Probe", "components": [{"type": "TestProbeManager"}]},
        {"name": "GameLanuncher", "components": [{"type": "GameLanuncher", "sDKManager": "SDKManager"}]}]})";
    CreateEngine();
    eng->scene().InstantiateDocument(engine::Json::parse(doc));
    // Init has already run while the document was instantiated, with all seven services present;
    // OnStart is still missing because no frame has run yet.
    EXPECT_EQ(ProbeManager::trace, std::vector<std::string>{"init services=7"});
    EXPECT_FALSE(launcher().allProgramLoadDone);
    eng->RunFrame();
    EXPECT_EQ(ProbeManager::trace,
              (std::vector<std::string>{"init services=7", "start loadDone=0 frame=0"}));
    EXPECT_TRUE(launcher().allProgramLoadDone);
    EXPECT_EQ(launcher().ManagerNames(), std::vector<std::string>{"ProbeManager"});
}

TEST_F(LauncherTest, WhileAServiceIsStillLoadingNothingStartsAndTheProgressCountsSevenths) {
    CreateEngine();
    // Arranged before the scene loads, so that the first three attempts at this asset already
    // fail.
    eng->assets().FailNext("OrganismAssetConfigs", 3);
    LogCapture log;
    LoadScene();
    std::vector<float> progress;
    bool startedBeforeAllLoaded = false;
    // The limit of 20 frames turns a load that never finishes into a failed assertion below
    // instead of an endless loop.
    for (int i = 0; i < 20 && !launcher().allProgramLoadDone; ++i) {
        eng->RunFrame();
        progress.push_back(launcher().GetAsyncLoadProgress());
        startedBeforeAllLoaded |= launcher().allProgramLoadDone && progress.back() < 1.0f;
    }
    ASSERT_TRUE(launcher().allProgramLoadDone);
    EXPECT_FALSE(startedBeforeAllLoaded);
    EXPECT_EQ(log.Count("下载资源失败 重试中"), 3u);
    ASSERT_GE(progress.size(), 4u);  // three failed loads, each retried in a later frame
    // Progress is the share of the seven services that have loaded, so times seven it must be a
    // whole number: six loaded services give 0.857, and 0.857 * 7 rounds to 6.
    for (float p : progress) {
        float sevenths = p * 7.0f;
        EXPECT_FLOAT_EQ(sevenths, std::round(sevenths)) << p;
    }
    // The loop stops in the frame that sets the flag, so the value before the last belongs to a
    // frame that was still loading.
    EXPECT_LT(progress[progress.size() - 2], 1.0f);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(log.Count("所有服务异步加载完成"), 1u);
}

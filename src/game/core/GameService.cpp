/*
 * Keeps the running game's state and turns its clock into text. Init starts the settings load,
 * whose flag holds back the launcher's start step; OnStart then fetches the user data and pools
 * and starts a one-second timer. The three Game... methods change the state through Publish, after
 * setting the fields that subscribers may read. Spawning goes from the loaded kinds to the pool
 * manager, so it yields nothing before OnStart.
 */
#include "game/core/GameService.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/PoolManager.hpp"
#include "game/data/UserDataService.hpp"
#include "game/platform/SDKManager.hpp"

namespace {

// One time format: the leading number (seconds, or minutes when `withMinutes`) with at least
// `leadDigits` digits, then two-digit seconds for minute formats, then `fractionDigits` digits
// of the fraction (none when 0).
struct TimeFormat {
    std::string_view name;
    bool withMinutes;
    int leadDigits;
    int fractionDigits;
};

// The name is only a lookup key; the three values after it decide the output, so names such as
// "0:00.0" and "#0:00.0" print alike.
constexpr std::array<TimeFormat, 13> kTimeFormats = {{
    {"00.0", false, 2, 1},
    {"#0.0", false, 1, 1},
    {"00.00", false, 2, 2},
    {"00.000", false, 2, 3},
    {"#00.000", false, 2, 3},
    {"#0:00", true, 1, 0},
    {"#00:00", true, 2, 0},
    {"0:00.0", true, 1, 1},
    {"#0:00.0", true, 1, 1},
    {"0:00.00", true, 1, 2},
    {"#0:00.00", true, 1, 2},
    {"0:00.000", true, 1, 3},
    {"#0:00.000", true, 1, 3},
}};

// The width is a minimum: 7 with two digits gives "07", while 125 stays "125".
std::string Padded(long long value, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", digits, value);
    return buf;
}

}  // namespace

GameService::~GameService() {
    // The timer's lambda captures this, so it must stop before the members it reads are destroyed.
    gameTimer.Dispose();
}

void GameService::Init() {
    gameState = eGameState::NotStarted;
    LoadOrganismAssetConfigs();
}

void GameService::LoadOrganismAssetConfigs() {
    // While this is false the launcher keeps polling and no service or manager gets its OnStart. A
    // failed load leaves it false and asks again.
    asyncLoadDone = false;
    engine::Engine::Current().assets().LoadAssetAsync(
        "OrganismAssetConfigs", [this](bool ok, const engine::Asset& asset) {
            if (!ok) {
                engine::Log::Error("下载资源失败 重试中");
                LoadOrganismAssetConfigs();
                return;
            }
            engine::Log::Info("加载 OrganismAssetConfigs 完毕");
            engine::Json doc = asset.Parse();
            if (!doc.is_object()) {
                // A broken file would fail the same way on every retry: spawn nothing instead.
                engine::Log::Error("Creature settings malformed: " + asset.path);
            }
            organismConfigs = OrganismAssetConfigs::FromJson(doc, asset.path);
            asyncLoadDone = true;
        });
}

void GameService::OnStart() {
    GameLanuncher* launcher = GameLanuncher::Ins();
    userDataService = launcher->GetService<UserDataService>();
    userData = userDataService ? &userDataService->userData : nullptr;
    poolManager = launcher->GetManager<PoolManager>();
    // The timer runs through every state and is not restarted with a game, so the first second can
    // be counted early: a game begun 0.4 s after a tick reads 1 after 0.6 s.
    gameTimer = engine::Interval(1.0f, [this] {
        if (gameState == eGameState::Processing) {
            gameTime += 1.0f;
        }
    });
}

void GameService::Publish(eGameState state) {
    // Stored before it is sent, so a subscriber that calls IsProcessing or IsFinished sees the new
    // state.
    gameState = state;
    gameStateChange.OnNext(state);
}

void GameService::GameNotStarted() {
    Publish(eGameState::NotStarted);
}

void GameService::GameProcessing(bool sandBox) {
    // Without user data the events and the guide are skipped, but the game still starts.
    if (userData) {
        if (sandBox) {
            // The event is picked before the flag is cleared: the first sandbox entry sends
            // page002, later ones page004.
            SendGAEvent(userData->firstEnterSandbox ? "page002" : "page004");
            userData->firstEnterSandbox = false;
        } else {
            SendGAEvent(userData->firstEnterLevel ? "page001" : "page003");
            userData->firstEnterLevel = false;
            SendGAEvent("level_in_" + SDKManager::GetGAIntString(userData->level));
        }
        // An unfinished guide goes back to step 1 with each new game.
        if (!userData->guideComplete) {
            userData->guideStep = 1;
        }
    }
    // Clock and mode are set before Publish, since subscribers run inside that call and would
    // otherwise read the previous game's values.
    gameTime = 0.0f;
    isSandBox = sandBox;
    Publish(eGameState::Processing);
}

void GameService::GameFinished(bool win) {
    if (gameState == eGameState::Finished) {
        return;
    }
    isWin = win;
    Publish(eGameState::Finished);
}

engine::GameObject* GameService::GetRandomOrganism(const std::vector<ePoolType>& kinds,
                                                   engine::GameObject* parent,
                                                   engine::Vector3 position) {
    // Tested first because an empty list has no valid index to draw.
    if (kinds.empty()) {
        engine::Log::Error("Creature settings offer no kind to spawn");
        return nullptr;
    }
    PoolManager* pools = poolManager.Get();
    if (!pools) {
        return nullptr;
    }
    ePoolType kind = kinds[engine::Random::Range(0, static_cast<int>(kinds.size()))];
    return pools->Get(kind, parent, position);
}

engine::GameObject* GameService::GetRandomMonster(engine::GameObject* parent,
                                                  engine::Vector3 position) {
    return GetRandomOrganism(organismConfigs.monsters, parent, position);
}

engine::GameObject* GameService::GetRandomNeutralOrganisms(engine::GameObject* parent,
                                                           engine::Vector3 position) {
    return GetRandomOrganism(organismConfigs.neutralOrganisms, parent, position);
}

std::string GameService::FloatToTime(float toConvert, const std::string& format) {
    const TimeFormat* chosen = nullptr;
    for (const TimeFormat& f : kTimeFormats) {
        if (f.name == format) {
            chosen = &f;
            break;
        }
    }
    // Names must match exactly; a format that is not in the table gives "error" whatever the time.
    if (!chosen) {
        return "error";
    }
    // Float arithmetic on purpose: 2.3 s shows tenth 3, as the stored float reads.
    float t = std::isfinite(toConvert) && toConvert > 0.0f ? toConvert : 0.0f;
    // Both parts round down, so 59.99 s in "#0:00" gives 0:59, not 1:00.
    auto minutes = static_cast<long long>(std::floor(t / 60.0f));
    auto seconds = static_cast<long long>(std::floor(t)) % 60;
    std::string text;
    if (chosen->withMinutes) {
        text = Padded(minutes, chosen->leadDigits) + ":" + Padded(seconds, 2);
    } else {
        // Whole minutes are dropped here: 65 s in "00.0" starts with 05.
        text = Padded(seconds, chosen->leadDigits);
    }
    if (chosen->fractionDigits > 0) {
        float scale = std::pow(10.0f, static_cast<float>(chosen->fractionDigits));
        // Scaling and taking the remainder leaves just the wanted digits: for 125.5 s in
        // "0:00.00", 12550 modulo 100 is 50, giving 2:05.50.
        auto fraction = static_cast<long long>(std::floor(std::fmod(t * scale, scale)));
        text += (chosen->withMinutes ? "." : ":") + Padded(fraction, chosen->fractionDigits);
    }
    return text;
}

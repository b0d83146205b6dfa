#include "app/GameApp.hpp"

#include <cstdio>

#include "app/GameRegistry.hpp"
#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"

int RunGame(const AppOptions& options) {
    if (!std::filesystem::exists(options.assetsDir / "catalog.json")) {
        std::fprintf(stderr, "blockfield: no game assets in %s (use --assets DIR)\n",
                     options.assetsDir.string().c_str());
        return 2;
    }
    engine::EngineOptions eo;
    eo.assetsDir = options.assetsDir;
    eo.dataDir = options.dataDir;
    eo.headless = options.headless;
    eo.seed = options.seed;
    eo.fixedFrameTime = options.fixedDt.value_or(options.headless ? 1.0 / 60.0 : 0.0);

    RegisterAllComponents();
    JavaRuntime::Install(std::make_unique<DesktopJavaRuntime>(options.ads));

    engine::Engine engine(eo);
    const engine::Json* doc = engine.templates().Document(options.scene);
    if (!doc) {
        std::fprintf(stderr, "blockfield: cannot read the scene document %s\n",
                     (options.assetsDir / options.scene).string().c_str());
        return 2;
    }
    engine.scene().InstantiateDocument(*doc);
    return engine.Run(options.frames);
}

// The browser build's options: the page has no command line, only the few arguments its
// script hands to main (the packed assets, the IndexedDB-backed data folder, and for a
// replayed test run a script with a fixed frame time). A parser library would be a tenth of
// the page's code for these four.
#ifdef __EMSCRIPTEN__

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/AppOptions.hpp"

std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& out) {
    std::string dataDir;
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "blockfield: %s needs a value\n", name.c_str());
            return 2;
        }
        const char* value = argv[i + 1];
        if (name == "--assets") {
            out.assetsDir = value;
        } else if (name == "--data-dir") {
            dataDir = value;
        } else if (name == "--script") {
            out.script = value;
        } else if (name == "--fixed-dt") {
            char* end = nullptr;
            const double seconds = std::strtod(value, &end);
            if (end == value || *end != '\0' || !std::isfinite(seconds) || seconds < 0.0001 ||
                seconds > 1.0) {
                std::fprintf(stderr, "blockfield: --fixed-dt %s is not 0.0001 to 1 s\n", value);
                return 2;
            }
            out.fixedDt = seconds;
        } else {
            std::fprintf(stderr, "blockfield: the page knows no option %s\n", name.c_str());
            return 2;
        }
    }
    if (dataDir.empty() || out.assetsDir.empty()) {
        std::fprintf(stderr, "blockfield: the page names no --assets or no --data-dir\n");
        return 2;
    }
    out.dataDir = dataDir;
    out.logDir = dataDir;
    DesktopJavaRuntime::ParsePolicy("visible", out.ads);
    return std::nullopt;
}

#endif

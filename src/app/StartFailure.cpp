/*
 * Reports a refused start and finds out whether a window could be shown at all. RefuseStart writes
 * to stderr, then to the log, and opens the message box last because the box blocks until it is
 * closed. It relies on NoDisplayCause to avoid a box nobody could see, and RunGame asks the same
 * function before it takes the data folder's lock. The display is probed at most once per process
 * and the answer is kept.
 */
#include "app/StartFailure.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"

namespace {

// SDL's stand-in drivers draw nowhere a player could see.
bool InvisibleDriver(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy";
}

void WriteToLog(const AppOptions& options, const std::string& reason) {
    // stderr has the reason already.
    engine::Log::SetEchoToStderr(false);
    // A current engine has already set up logging, so its log is used as it stands. Without one,
    // the file is set just for this line and released again.
    if (engine::Engine::HasCurrent()) {
        engine::Log::Error(reason);
    } else {
        engine::Log::SetFile(options.logDir / "blockfield.log");
        engine::Log::Error(reason);
        engine::Log::SetFile({});
    }
    engine::Log::SetEchoToStderr(true);
}

// Some message boxes draw each line as it comes, however wide: the reason is broken at spaces.
std::string WrappedForABox(const std::string& text) {
    // The width counts bytes, not letters. With spaces at 60 and 70 in a long text, the 73rd byte
    // takes the line past 72, so the space at 70 becomes the line break and the next line starts
    // at 71.
    constexpr size_t kWidth = 72;
    std::string wrapped;
    size_t lineStart = 0;
    size_t lastSpace = std::string::npos;
    for (char c : text) {
        if (c == ' ') {
            lastSpace = wrapped.size();
        }
        wrapped += c;
        // A word longer than the width has no space to break at, so its line runs on until the
        // next space arrives. The last condition avoids making an empty line when a line begins
        // with a space.
        if (wrapped.size() - lineStart > kWidth && lastSpace != std::string::npos &&
            lastSpace > lineStart) {
            // The space is replaced, not added to, so the positions already noted stay right.
            wrapped[lastSpace] = '\n';
            lineStart = lastSpace + 1;
            lastSpace = std::string::npos;
        }
    }
    return wrapped;
}

}  // namespace

void RefuseStart(const AppOptions& options, const std::string& reason, bool boxed) {
    std::fprintf(stderr, "blockfield: %s\n", reason.c_str());
    WriteToLog(options, reason);
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // NoDisplayCause answers empty for any driver named in SDL_VIDEODRIVER, "dummy" included, so
    // the invisible ones are ruled out here first. A headless start stops before that call and
    // never probes for a display.
    if (boxed && !options.headless && !(driver && InvisibleDriver(driver)) &&
        NoDisplayCause().empty()) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Blockfield", WrappedForABox(reason).c_str(),
                                 nullptr);
    }
}

std::string NoDisplayCause() {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver) {
        return {};
    }
    // Asked once: looking for a display talks to every video system SDL knows.
    static const std::string cause = [] {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return std::string("no display to open a window on (") + SDL_GetError() +
                   "); start with --headless to run without one";
        }
        // Copied into a string before the video system is shut down, as SDL's pointer need not
        // outlive it.
        const std::string driver = SDL_GetCurrentVideoDriver();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // SDL can start video on a driver that shows nothing, so a successful start alone does not
        // prove there is a display.
        if (InvisibleDriver(driver)) {
            return std::string(
                "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY leads to "
                "one); start with --headless to run without one");
        }
        return std::string();
    }();
    return cause;
}

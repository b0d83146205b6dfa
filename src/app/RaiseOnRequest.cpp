/*
 * Passes one request between two processes through the existence of a file. The second start
 * creates the file and polls until it vanishes; the running game removes it in LateUpdate and
 * brings its window forward. The removal is thus both the receipt and the answer, and the file
 * needs no content.
 */
#include "app/RaiseOnRequest.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include "engine/core/Log.hpp"
#include "engine/core/OwnFiles.hpp"
#include "engine/render/Renderer.hpp"

RaiseOnRequest::RaiseOnRequest(engine::Engine& engine, std::filesystem::path dataDir)
    : engine_(engine), file_(std::move(dataDir) / kFileName) {
    // A request left from before this game started is no one's.
    std::error_code ec;
    std::filesystem::remove(file_, ec);
}

bool RaiseOnRequest::Request(const std::filesystem::path& dataDir) {
    const std::filesystem::path file = dataDir / kFileName;
    int fd = engine::OpenOwnFile(file, O_CREAT);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    // A window looks twice a second; a headless game never does.
    std::error_code ec;
    // 30 waits of 50 ms give the other game 1.5 s. At 60 frames a second its window looks every 30
    // frames, or half a second, which fits about three times.
    for (int i = 0; i < 30; ++i) {
        SDL_Delay(50);
        if (!std::filesystem::exists(file, ec)) {
            return true;
        }
    }
    // Withdrawn, so that a game which looks later does not raise its window for a start that has
    // already given up.
    std::filesystem::remove(file, ec);
    return false;
}

void RaiseOnRequest::LateUpdate() {
    // Counting frames keeps the file system out of most frames: with 30, the first 29 calls return
    // here and the 30th looks.
    if (--framesToLook_ > 0) {
        return;
    }
    framesToLook_ = kFramesBetweenLooks;
    std::error_code ec;
    // Looking and taking are one step: remove returns false when there is no file, so a request is
    // acted on once.
    if (!std::filesystem::remove(file_, ec)) {
        return;
    }
    engine::Renderer* renderer = engine_.GetModule<engine::Renderer>();
    if (SDL_Window* window = renderer ? renderer->window() : nullptr) {
        // Raising alone does not bring back a minimized window, so it is restored first.
        if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) {
            SDL_RestoreWindow(window);
        }
        SDL_RaiseWindow(window);
        engine::Log::Info("another start on this data folder: the window comes forward");
    }
}

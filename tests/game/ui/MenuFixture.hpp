// The real game started headless, with its windows driven by scripted taps on their controls
// (paths from the top of the scene) and the analytics events read back in order.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "app/AppScriptHost.hpp"
#include "engine/ui/Button.hpp"
#include "game/ui/UIManager.hpp"
#include "support/GameFixture.hpp"
#include "support/PlayScript.hpp"

class MenuFixture : public GameFixture {
  protected:
    // Taps the control at `path` under the canvas ("UI_Menu/Center/StartButton") and lets the
    // click, and a stand-in advertisement answering on the next frame, go through.
    void Tap(const std::string& path) {
        ASSERT_EQ(PlayScript(*eng, host, "tap Main/Canvas/" + path + "\nwait 2\n"), "");
    }
    template <class T>
    T* Window() {
        return Manager<UIManager>()->GetWindows<T>();
    }
    engine::GameObject* Object(const std::string& path) {
        return scene().Find("Main/Canvas/" + path);
    }
    bool Shown(const std::string& path) {
        engine::GameObject* object = Object(path);
        return object && object->activeInHierarchy();
    }
    // The events sent since the mark (the count of events at some earlier moment).
    std::vector<std::string> EventsSince(size_t mark) const {
        std::vector<std::string> all = Events();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end()};
    }
    bool Sent(const std::string& name) const {
        std::vector<std::string> all = Events();
        return std::find(all.begin(), all.end(), name) != all.end();
    }
    int Requests(const std::string& method) const {
        int n = 0;
        for (const JavaCall& call : java->calls()) {
            n += call.methodName == method ? 1 : 0;
        }
        return n;
    }

    AppScriptHost host;
};

// The process-wide bus between the on-screen controls, the player and the HUD. Each event has
// at most one listener and one fixed argument type; a listener or a raise of another type is a
// programming error that is logged and never reaches the listener.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/core/Log.hpp"
#include "engine/core/Math.hpp"
#include "game/core/CallBack.hpp"
#include "game/core/eGlobalEvent.hpp"

class GlobalEvent {
  public:
    static GlobalEvent* Ins();
    // Drops the bus with its listeners; the game does this when its launcher goes away, so a
    // new game in the same process starts with an empty bus.
    static void Release();

    void AddEvent(eGlobalEvent type, CallBack<> callBack) {
        AddListen(type, std::type_index(typeid(void)), std::move(callBack), false);
    }
    template <class T>
    void AddEvent(eGlobalEvent type, CallBack<T> callBack, bool cover) {
        AddListen(type, std::type_index(typeid(T)), std::move(callBack), cover);
    }

    // The listener runs from a copy, so it may replace itself (cover) while it runs.
    void ExecutionEvent(eGlobalEvent type) {
        if (auto* fn = Listener<CallBack<>>(type, std::type_index(typeid(void)))) {
            CallBack<> running = *fn;
            running();
        }
    }
    template <class T>
    void ExecutionEvent(eGlobalEvent type, T argument) {
        if (auto* fn = Listener<CallBack<T>>(type, std::type_index(typeid(T)))) {
            CallBack<T> running = *fn;
            running(argument);
        }
    }

    bool HasListener(eGlobalEvent type) const;
    // The argument type that every listener and raise of `type` uses (void: none).
    static std::type_index ArgumentType(eGlobalEvent type);

  private:
    struct Entry {
        std::type_index argType;
        std::any callBack;
    };
    void AddListen(eGlobalEvent type, std::type_index argType, std::any callBack, bool cover);

    template <class Fn>
    Fn* Listener(eGlobalEvent type, std::type_index argType) {
        auto it = allEventDic.find(std::string(ToString(type)));
        if (it == allEventDic.end()) {
            return nullptr;
        }
        if (it->second.argType != argType) {
            engine::Log::Error("Event argument of the wrong type: " + it->first);
            return nullptr;
        }
        return std::any_cast<Fn>(&it->second.callBack);
    }

    std::unordered_map<std::string, Entry> allEventDic;
    static std::unique_ptr<GlobalEvent> ins;
};

/*
 * Holds the one bus, made on first use, and the rules for registering on it. Events are keyed by
 * the text of their name, and a listener is stored beside its argument type. Registering and
 * raising both compare types, so the type-erased callback is cast back only to what it was stored
 * as.
 */
#include "game/core/GlobalEvent.hpp"

std::unique_ptr<GlobalEvent> GlobalEvent::ins;

GlobalEvent* GlobalEvent::Ins() {
    if (!ins) {
        ins = std::make_unique<GlobalEvent>();
    }
    return ins.get();
}

void GlobalEvent::Release() {
    ins.reset();
}

// A new event that carries a value needs a case here; without one it counts as having no argument,
// and a listener taking a value is refused.
std::type_index GlobalEvent::ArgumentType(eGlobalEvent type) {
    switch (type) {
        case eGlobalEvent::PlayerMove:
            return std::type_index(typeid(engine::Vector2));
        case eGlobalEvent::UI_GameProcessing_UpdateItem:
            return std::type_index(typeid(int));
        case eGlobalEvent::UI_GameProcessing_UpdatePlayerHPShow:
            return std::type_index(typeid(float));
        case eGlobalEvent::UI_GameProcessing_UpdateSleepButtonActive:
        case eGlobalEvent::UI_GameProcessing_UpdateIgniteTNTButtonActive:
            return std::type_index(typeid(bool));
        default:
            return std::type_index(typeid(void));
    }
}

bool GlobalEvent::HasListener(eGlobalEvent type) const {
    return allEventDic.contains(std::string(ToString(type)));
}

void GlobalEvent::AddListen(eGlobalEvent type, std::type_index argType, std::any callBack,
                            bool cover) {
    std::string key(ToString(type));
    if (argType != ArgumentType(type)) {
        engine::Log::Error("Event argument of the wrong type: " + key);
        return;
    }
    // A taken slot changes only with cover set; otherwise the first listener stays and the
    // newcomer is logged and dropped.
    auto it = allEventDic.find(key);
    if (it == allEventDic.end()) {
        allEventDic.emplace(key, Entry{argType, std::move(callBack)});
    } else if (cover) {
        it->second = Entry{argType, std::move(callBack)};
    } else {
        engine::Log::Error("已拥有相同类型事件 如要覆盖请使用cover");
    }
}

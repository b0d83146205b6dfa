/*
 * Finds a table's row array and returns a pointer into the caller's document, which must therefore
 * outlive its use.
 */
#include "game/core/JsonFieldReader.hpp"

#include "engine/core/Log.hpp"

const engine::Json* TableRows(const engine::Json& document, const std::string& source) {
    if (document.is_object()) {
        auto it = document.find("configs");
        if (it != document.end() && it->is_array()) {
            return &*it;
        }
    }
    engine::Log::Error("配置表格式错误: " + source);
    return nullptr;
}

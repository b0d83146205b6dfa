#include "game/core/JsonFieldReader.hpp"

#include <limits>

#include "engine/core/Log.hpp"

JsonFieldReader::JsonFieldReader(const engine::Json& object, std::string recordName)
    : object_(object), recordName_(std::move(recordName)) {
    if (!object_.is_object()) {
        WrongType("");
    }
}

const engine::Json* JsonFieldReader::Member(const char* name) const {
    if (!object_.is_object()) {
        return nullptr;
    }
    auto it = object_.find(name);
    return it == object_.end() ? nullptr : &*it;
}

void JsonFieldReader::WrongType(const std::string& what) {
    ++errors_;
    engine::Log::Error("字段类型错误: " + recordName_ + (what.empty() ? "" : "." + what));
}

bool JsonFieldReader::As(const engine::Json& j, bool& out) {
    if (!j.is_boolean()) {
        return false;
    }
    out = j.get<bool>();
    return true;
}

bool JsonFieldReader::As(const engine::Json& j, int& out) {
    if (j.is_number_unsigned()) {
        auto v = j.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }
    if (j.is_number_integer()) {
        auto v = j.get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }
    return false;
}

bool JsonFieldReader::As(const engine::Json& j, float& out) {
    if (!j.is_number()) {
        return false;
    }
    out = j.get<float>();
    return true;
}

bool JsonFieldReader::As(const engine::Json& j, std::string& out) {
    if (!j.is_string()) {
        return false;
    }
    out = j.get<std::string>();
    return true;
}

template <class T>
void JsonFieldReader::ReadScalar(const char* name, T& out) {
    const engine::Json* member = Member(name);
    if (member && !As(*member, out)) {
        WrongType(name);
    }
}

template <class T>
void JsonFieldReader::ReadScalarList(const char* name, std::vector<T>& out) {
    ReadList<T>(name, out, [](const engine::Json& e, T& value) { return As(e, value); });
}

void JsonFieldReader::Read(const char* name, bool& out) {
    ReadScalar(name, out);
}
void JsonFieldReader::Read(const char* name, int& out) {
    ReadScalar(name, out);
}
void JsonFieldReader::Read(const char* name, float& out) {
    ReadScalar(name, out);
}
void JsonFieldReader::Read(const char* name, std::string& out) {
    ReadScalar(name, out);
}
void JsonFieldReader::Read(const char* name, std::vector<int>& out) {
    ReadScalarList(name, out);
}
void JsonFieldReader::Read(const char* name, std::vector<std::string>& out) {
    ReadScalarList(name, out);
}

void JsonFieldReader::Read(const char* name, std::vector<bool>& out) {
    // vector<bool> has no addressable elements, so it goes through a plain list.
    std::vector<char> flags(out.begin(), out.end());
    ReadList<char>(name, flags, [](const engine::Json& e, char& value) {
        bool b = false;
        if (!As(e, b)) {
            return false;
        }
        value = b;
        return true;
    });
    out.assign(flags.begin(), flags.end());
}

const engine::Json* TableRows(const engine::Json& document, const std::string& tableName) {
    if (document.is_object()) {
        auto it = document.find("configs");
        if (it != document.end() && it->is_array()) {
            return &*it;
        }
    }
    engine::Log::Error("配置表格式错误: " + tableName);
    return nullptr;
}

/*
 * Loads the language tables into a map from code to texts, settles on a current code and answers
 * lookups from that map. Awake must load before it chooses, because a code counts as known only
 * when it has a table. Lookups fall back to the key at each step, so a missing service, table or
 * entry still yields readable text. SetLanguage stores the choice and then tells the subscribers.
 */
#include "game/ui/LanguageService.hpp"

#include <SDL.h>

#include <algorithm>
#include <filesystem>

#include "engine/Engine.hpp"
#include "engine/assets/TemplateLibrary.hpp"
#include "engine/core/Json.hpp"
#include "engine/core/Log.hpp"

LanguageService* LanguageService::ins = nullptr;

namespace {
constexpr const char* kTableFolder = "languages";
}

void LanguageService::Awake() {
    ins = this;
    LoadTables();
    engine::PreferenceStore& prefs = engine::Engine::Current().prefs();
    std::string stored = prefs.GetString(kPreferenceKey);
    // A stored code whose table is gone is passed over and replaced below by the choice made from
    // the system's locales.
    if (Has(stored)) {
        current_ = stored;
        return;
    }
    std::string local = LanguageOfLocales();
    current_ = local.empty() ? kDefaultLanguage : local;
    prefs.SetString(kPreferenceKey, current_);
}

void LanguageService::OnDestroy() {
    // Clears the pointer only if it is still this one, so a service that woke later stays
    // reachable.
    if (ins == this) {
        ins = nullptr;
    }
}

void LanguageService::LoadTables() {
    languages_.clear();
    texts_.clear();
    std::filesystem::path folder = engine::Engine::Current().options().assetsDir / kTableFolder;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // With the error code passed in, a folder that can't be opened gives an empty loop instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting fixes the order of the list and which file wins when
    // two share a code, since their texts merge and the later file overwrites.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        std::string text;
        engine::Json table = engine::ReadTextFile(file, text)
                                 ? engine::Json::parse(text, nullptr, false)
                                 : engine::Json();
        // A failed parse yields a discarded value, which is no object, so it ends here like an
        // unreadable file. is_object comes first because value() throws on anything else. One bad
        // file doesn't stop the others.
        if (!table.is_object() || !table.value("code", engine::Json()).is_string() ||
            !table.value("texts", engine::Json()).is_object()) {
            engine::Log::Error("Language table unreadable: " + file.string());
            continue;
        }
        std::string code = table["code"].get<std::string>();
        std::map<std::string, std::string>& texts = texts_[code];
        for (const auto& [key, value] : table["texts"].items()) {
            if (value.is_string()) {
                texts[key] = value.get<std::string>();
            }
        }
        std::string name = table.contains("name") && table["name"].is_string()
                               ? table["name"].get<std::string>()
                               : code;
        languages_.push_back({code, name});
    }
    // The default leads the list, as the settings show it.
    std::stable_partition(languages_.begin(), languages_.end(),
                          [](const Language& l) { return l.code == kDefaultLanguage; });
}

std::string LanguageService::LanguageOfLocales() const {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    std::string found;
    // The array ends at an entry with a null language, and a null array skips the loop. The
    // country is ignored, and codes are lowercased before the exact comparison, so a table's code
    // must be lowercase to match.
    for (SDL_Locale* l = locales; l && l->language && found.empty(); ++l) {
        std::string code = l->language;
        std::transform(code.begin(), code.end(), code.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (Has(code)) {
            found = code;
        }
    }
    SDL_free(locales);
    return found;
}

bool LanguageService::SetLanguage(const std::string& code) {
    if (!Has(code)) {
        return false;
    }
    // Stored even when the code is already current, though subscribers hear only of a real change.
    engine::Engine::Current().prefs().SetString(kPreferenceKey, code);
    if (code == current_) {
        return true;
    }
    // Set before the notification, so subscribers that call Tr while handling it read the new
    // table.
    current_ = code;
    languageChange_.OnNext(current_);
    return true;
}

std::string LanguageService::Text(const std::string& key) const {
    auto table = texts_.find(current_);
    if (table == texts_.end()) {
        return key;
    }
    auto it = table->second.find(key);
    return it == table->second.end() ? key : it->second;
}

std::string Tr(const std::string& key) {
    LanguageService* service = LanguageService::Ins();
    return service ? service->Text(key) : key;
}

std::string TrFormat(const std::string& key, const std::string& value) {
    std::string text = Tr(key);
    // Only the first "{0}" is replaced; a text without one comes back as it is.
    size_t at = text.find("{0}");
    if (at != std::string::npos) {
        text.replace(at, 3, value);
    }
    return text;
}

// The language the interface speaks. Each language is a table under assets/languages/ (one JSON
// file a language: its code, its own name and its texts); every on-screen text is keyed by its
// Chinese original, so the Chinese table is the default and leaves every text as it was
// written. The choice is kept in the preference store under "Language"; on the very first start
// the system's preferred locales choose the first language with a table, else Chinese.
//
// Switching at run time tells every subscriber at once: AutoLanguageText components redraw
// their texts, and windows that build texts in code (a level number, a countdown) rebuild them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/rx/Subject.hpp"
#include "engine/scene/Component.hpp"

class LanguageService : public engine::Component {
  public:
    static constexpr const char* kPreferenceKey = "Language";
    static constexpr const char* kDefaultLanguage = "zh";

    struct Language {
        std::string code;
        std::string name;  // in that language: "中文", "English"
    };

    // The scene's language service, or null (a bare window in a test speaks Chinese).
    static LanguageService* Ins() { return ins; }

    const std::vector<Language>& Languages() const { return languages_; }
    const std::string& Current() const { return current_; }
    // Switches to `code` and keeps the choice; false (and nothing changes) for an unknown code.
    bool SetLanguage(const std::string& code);
    // `key` (a Chinese original) in the current language; the key itself where a table lacks it.
    std::string Text(const std::string& key) const;
    // Fires with the new code after every switch.
    engine::Subject<std::string>& OnLanguageChange() { return languageChange_; }

    // The code of the first system locale that has a table, or empty.
    std::string LanguageOfLocales() const;

    void Awake() override;
    void OnDestroy() override;

  private:
    void LoadTables();
    bool Has(const std::string& code) const { return texts_.contains(code); }

    static LanguageService* ins;
    std::vector<Language> languages_;
    std::map<std::string, std::map<std::string, std::string>> texts_;
    std::string current_ = kDefaultLanguage;
    engine::Subject<std::string> languageChange_;
};

// The text of `key` in the current language (the key itself without a language service).
std::string Tr(const std::string& key);
// Tr(key) with "{0}" replaced by `value`.
std::string TrFormat(const std::string& key, const std::string& value);

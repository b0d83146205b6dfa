// The interface's languages: one table per language covering every text of every layout and
// every text the code hands to the language service, the Chinese one leaving each text exactly
// as written, a switch at run time that redraws open
// windows, the choice kept across starts, and the system locale deciding the first start.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "engine/core/Json.hpp"
#include "engine/storage/StoreTrouble.hpp"
#include "game/core/GameService.hpp"
#include "game/ui/LanguageService.hpp"
#include "game/ui/UIManager.hpp"
#include "game/ui/UI_GameProcessing.hpp"
#include "game/ui/UI_Menu.hpp"
#include "game/ui/UI_StoreNotice.hpp"
#include "support/GameFixture.hpp"

namespace {

engine::Json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return engine::Json::parse(in);
}

const std::filesystem::path kAssets = BLOCKFIELD_SOURCE_ASSETS;

// The texts the code translates as it shows them: the literals given to Tr and TrByDevice (all
// of them, for a choice between several) and the formats given to TrFormat, calls that may run
// over several lines.
void CollectCodeKeys(const std::filesystem::path& file, std::set<std::string>& keys) {
    std::ifstream in(file);
    const std::string code{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const char* call : {"TrFormat(", "TrByDevice(", "Tr("}) {
        const bool firstOnly = std::string(call) == "TrFormat(";
        for (size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
            if (at > 0 &&
                (std::isalnum(static_cast<unsigned char>(code[at - 1])) || code[at - 1] == '_')) {
                continue;
            }
            // The call's literals, up to its closing parenthesis.
            int depth = 0;
            for (size_t i = at + std::string(call).size() - 1; i < code.size(); ++i) {
                if (code[i] == '"') {
                    size_t close = code.find('"', i + 1);
                    if (close == std::string::npos) {
                        break;
                    }
                    if (close > i + 1) {
                        keys.insert(code.substr(i + 1, close - i - 1));
                    }
                    i = close;
                    if (firstOnly) {
                        break;
                    }
                } else if (code[i] == '(') {
                    ++depth;
                } else if (code[i] == ')' && --depth == 0) {
                    break;
                }
            }
        }
    }
}

// The texts a layout hands to the language service: those of Text components that carry an
// AutoLanguageText (its key, or the text itself), and the text fields of the windows' own
// components (a countdown's format).
void CollectKeys(const engine::Json& node, std::set<std::string>& keys) {
    if (node.contains("components")) {
        std::optional<std::string> text;
        std::optional<std::string> key;
        for (const auto& c : node["components"]) {
            const std::string type = c.value("type", "");
            if (type == "Text") {
                text = c.value("text", "");
            } else if (type == "AutoLanguageText") {
                key = c.value("key", "");
            } else if (type == "DeviceLanguageText") {
                for (const char* device : {"touch", "mouse", "keyboard", "gamepad"}) {
                    if (!c.value(device, "").empty()) {
                        keys.insert(c.value(device, ""));
                    }
                }
            } else if (type.rfind("UI_", 0) == 0 || type == "SimulatedAd") {
                for (const auto& [field, value] : c.items()) {
                    if (value.is_string() &&
                        value.get<std::string>().find("{0}") != std::string::npos) {
                        keys.insert(value.get<std::string>());
                    }
                }
            }
        }
        if (key) {
            keys.insert(key->empty() ? text.value_or("") : *key);
        }
    }
    if (node.contains("children")) {
        for (const auto& child : node["children"]) {
            CollectKeys(child, keys);
        }
    }
}

// Sets an environment variable for the life of the object.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        setenv(name, value, 1);
    }
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// The system's locale, as SDL reads it on this platform (LANG, then LANGUAGE).
class ScopedLocale {
  public:
    explicit ScopedLocale(const char* locale)
        : lang_("LANG", locale), language_("LANGUAGE", locale) {}

  private:
    ScopedVariable lang_;
    ScopedVariable language_;
};

}  // namespace

TEST(LanguageTablesTest, EveryLayoutTextIsInEveryTableAndChineseKeepsItAsWritten) {
    std::set<std::string> keys;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kAssets / "templates")) {
        if (entry.path().extension() == ".json") {
            CollectKeys(ReadJson(entry.path()), keys);
        }
    }
    ASSERT_GT(keys.size(), 40u);
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(kAssets / ".." / "src" / "game")) {
        if (entry.path().extension() == ".cpp" &&
            entry.path().filename() != "LanguageService.cpp") {
            CollectCodeKeys(entry.path(), keys);
        }
    }
    for (int kind = 0; kind <= static_cast<int>(engine::StoreTroubleKind::WriteFailed); ++kind) {
        std::string message = UI_StoreNotice::Message(static_cast<engine::StoreTroubleKind>(kind));
        if (!message.empty()) {
            keys.insert(message);
        }
    }
    for (const char* spoken : {"你只能在晚上睡觉", "开", "关", "世界宽度: {0}", "放弃({0})",
                               "饿了就吃：用 LB、RB 选中食物，按 B", "单击方块把它敲碎"}) {
        EXPECT_TRUE(keys.contains(spoken)) << "the walk missed \"" << spoken << "\"";
    }
    engine::Json zh = ReadJson(kAssets / "languages" / "zh.json");
    for (const auto& [key, text] : zh["texts"].items()) {
        EXPECT_EQ(text.get<std::string>(), key) << "the Chinese table changes a text";
    }
    for (const char* code : {"zh", "en"}) {
        engine::Json table = ReadJson(kAssets / "languages" / (std::string(code) + ".json"));
        EXPECT_EQ(table["code"], code);
        for (const std::string& key : keys) {
            EXPECT_TRUE(table["texts"].contains(key)) << code << " lacks \"" << key << "\"";
        }
        for (const auto& [key, text] : zh["texts"].items()) {
            EXPECT_TRUE(table["texts"].contains(key)) << code << " lacks \"" << key << "\"";
        }
    }
}

class LanguageTest : public GameFixture {
  protected:
    std::string Label(const std::string& path) {
        return scene().Find("Main/Canvas/" + path)->GetComponent<engine::Text>()->text;
    }
    LanguageService& languages() { return *LanguageService::Ins(); }
};

TEST_F(LanguageTest, ASwitchRedrawsOpenWindowsAndIsKeptForTheNextStart) {
    ScopedLocale locale("zh_CN");
    StartGame();
    EXPECT_EQ(languages().Current(), "zh");
    ASSERT_EQ(languages().Languages().size(), 2u);
    EXPECT_EQ(languages().Languages()[0].code, "zh") << "Chinese leads the list";
    EXPECT_EQ(Label("UI_Menu/Center/StartButton/Label"), "开始关卡");

    Service<GameService>()->GameProcessing(false);
    Frames(2);
    EXPECT_EQ(Label("UI_GameProcessing/LevelText"), "关卡 1");
    EXPECT_TRUE(languages().SetLanguage("en"));
    EXPECT_EQ(Label("UI_GameProcessing/LevelText"), "Level 1") << "a text built in code";
    EXPECT_EQ(Label("UI_GameProcessing/SleepButton/Caption"), "Sleep") << "a layout's text";
    EXPECT_EQ(Label("UI_Menu/Center/StartButton/Label"), "Play level") << "a closed window too";
    EXPECT_FALSE(languages().SetLanguage("xx"));
    EXPECT_EQ(languages().Current(), "en");

    StopGame();
    StartGame();
    EXPECT_EQ(StoredText(LanguageService::kPreferenceKey), "en");
    EXPECT_EQ(Label("UI_Menu/Center/StartButton/Label"), "Play level");
    // Back to Chinese: every text as it was written.
    languages().SetLanguage("zh");
    EXPECT_EQ(Label("UI_Menu/Center/StartButton/Label"), "开始关卡");
}

TEST_F(LanguageTest, TheSystemLocaleChoosesOnTheFirstStartOnly) {
    struct Case {
        const char* locale;
        const char* chosen;
    };
    const Case cases[] = {{"en_GB", "en"}, {"zh_TW", "zh"}, {"de_DE", "zh"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        ScopedLocale locale(c.locale);
        StartGame();
        EXPECT_EQ(languages().Current(), c.chosen);
        StopGame();
    }
    // Once chosen, a later start keeps the choice whatever the locale says.
    ScopedLocale locale("en_US");
    StartGame();
    EXPECT_EQ(languages().Current(), "zh");
}

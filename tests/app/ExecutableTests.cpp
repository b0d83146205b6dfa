// Runs the real blockfield binary, as a player or CI would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/EngineFixture.hpp"

namespace {

struct RunResult {
    int status;
    std::string output;
};

RunResult RunBlockfield(const std::string& args) {
    std::string command = std::string(BLOCKFIELD_EXECUTABLE) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buf{};
    while (pipe && fgets(buf.data(), buf.size(), pipe)) {
        output += buf.data();
    }
    int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ExecutableTest : public ::testing::Test {
  protected:
    void SetUp() override { dir = MakeTempDir("exe"); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

}  // namespace

TEST_F(ExecutableTest, AHeadlessRunStartsTheGameAndLogsToTheDataDirectory) {
    RunResult r = RunBlockfield("--headless --frames 5 --data-dir " + dir.string());
    EXPECT_EQ(r.status, 0) << r.output;
    std::string log = ReadFile(dir / "blockfield.log");
    size_t note = log.find("[error] 该版本为纯净安卓");
    size_t first = log.find("初始化服务: BMSService");
    size_t last = log.find("初始化服务: UserDataService");
    size_t manager = log.find("初始化管理器: PoolManager");
    size_t done = log.find("[error] 所有服务异步加载完成");
    ASSERT_NE(note, std::string::npos) << log;
    ASSERT_NE(done, std::string::npos) << log;
    EXPECT_LT(note, first);
    EXPECT_LT(first, last);
    EXPECT_LT(last, manager);
    EXPECT_LT(manager, done);
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.sqlite3"));
}

TEST_F(ExecutableTest, HelpListsEveryOption) {
    RunResult r = RunBlockfield("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--headless", "--frames", "--seed", "--fixed-dt", "--data-dir",
                               "--assets", "--scene", "--ads"}) {
        EXPECT_NE(r.output.find(option), std::string::npos) << option;
    }
}

TEST_F(ExecutableTest, BadInputIsAClearErrorNotACrash) {
    struct Case {
        std::string args;
        std::string says;
    };
    for (const Case& c :
         {Case{"--no-such-option", "no-such-option"}, Case{"--frames abc", "frames"},
          Case{"--ads sometimes", "ads"},
          Case{"--headless --frames 1 --scene scenes/Missing.json --data-dir " + dir.string(),
               "cannot read the scene document"},
          Case{"--headless --frames 1 --assets " + dir.string() + " --data-dir " + dir.string(),
               "no game assets"}}) {
        RunResult r = RunBlockfield(c.args);
        EXPECT_NE(r.status, 0) << c.args;
        EXPECT_LT(r.status, 128) << "crashed: " << c.args;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
}

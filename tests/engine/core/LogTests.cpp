// The log file as a player's machine keeps it: timed lines, rotation at the size limit, and a
// folder that cannot be written costing nothing but the file.
#include <fstream>
#include <regex>
#include <sstream>

#include "support/EngineFixture.hpp"

namespace {

class LogFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        dir = MakeTempDir("log");
    }
    void TearDown() override {
        // The log is reached through static calls, so a file set by one test would outlast it. It
        // is detached here before its folder is deleted.
        engine::Log::SetFile({});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // An absent file cannot be opened and reads as an empty string.
    std::string Read(const std::filesystem::path& file) const {
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::filesystem::path dir;
};

}  // namespace

TEST_F(LogFileTest, EachLineStartsWithTheLocalTimeAndItsLevel) {
    engine::Log::SetFile(dir / "blockfield.log");
    engine::Log::Info("服务已就绪");
    engine::Log::Error("something failed");
    // The file is let go first, so both lines are in it when it is read back.
    engine::Log::SetFile({});

    std::istringstream lines(Read(dir / "blockfield.log"));
    std::string info;
    std::string error;
    std::getline(lines, info);
    std::getline(lines, error);
    // regex_match needs the whole line to fit: date, time with milliseconds, level in brackets,
    // and at least one character of message.
    const std::regex timed(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \[(info|error)\] .+)");
    EXPECT_TRUE(std::regex_match(info, timed)) << info;
    EXPECT_TRUE(info.ends_with("[info] 服务已就绪")) << info;
    EXPECT_TRUE(error.ends_with("[error] something failed")) << error;
}

TEST_F(LogFileTest, AnotherRunAppendsToTheSameFile) {
    for (const char* run : {"first run", "second run"}) {
        engine::Log::SetFile(dir / "blockfield.log");
        engine::Log::Info(run);
        engine::Log::SetFile({});
    }
    std::string log = Read(dir / "blockfield.log");
    EXPECT_LT(log.find("first run"), log.find("second run")) << log;
}

TEST_F(LogFileTest, TheFileIsRotatedAtItsLimitAndOnlyAFewOldOnesAreKept) {
    engine::Log::SetFile(dir / "blockfield.log");
    const std::string line(1000, 'x');
    // The messages alone come to about kRotatedFiles + 2 full files, one more than the current and
    // the rotated ones together, so something old has to go.
    const size_t lines = engine::Log::kMaxFileBytes * (engine::Log::kRotatedFiles + 2) / 1000;
    for (size_t i = 0; i < lines; ++i) {
        engine::Log::Info(line);
    }
    engine::Log::Info("the last line");
    engine::Log::SetFile({});

    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        ++files;
        // Rotation has to happen before a line would pass the limit, not after, or a file would
        // end up above it.
        EXPECT_LE(entry.file_size(), engine::Log::kMaxFileBytes) << entry.path();
    }
    EXPECT_EQ(files, engine::Log::kRotatedFiles + 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "blockfield.1.log"));
    EXPECT_NE(Read(dir / "blockfield.log").find("the last line"), std::string::npos);
}

TEST_F(LogFileTest, AFolderThatCannotBeWrittenIsReportedAndLoggingGoesOn) {
    // A plain file stands where the folder should be, so no log can be opened beneath it.
    std::ofstream(dir / "not-a-folder") << "a file where the log folder should be";
    // Set up before SetFile, so that the failure reported by that call is captured.
    engine::LogCapture capture;
    engine::Log::SetFile(dir / "not-a-folder" / "blockfield.log");
    engine::Log::Info("still logged");

    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "cannot write the log file"))
        << "reported";
    EXPECT_TRUE(capture.Contains("still logged"));
}

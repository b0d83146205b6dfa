// The real blockfield executable as a player's machine runs it: headless, on a data directory
// of the test's choosing, waited for (Run) or left running to be signalled (Start).
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace game_process {

inline std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// An exit status as the shell reports it: 128 + N after signal N.
inline int StatusOf(int raw) {
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs in `dir` with `args` after the executable, output to out.txt and err.txt there;
// `shellSetup` runs in the same shell first (limits, traps).
inline Result RunExecutable(const std::filesystem::path& dir, const std::string& args,
                            const std::string& shellSetup = "") {
    std::string cmd = "cd '" + dir.string() + "' && " + shellSetup +
                      " CI=true '" BLOCKFIELD_EXECUTABLE "' --headless " + args +
                      " </dev/null >out.txt 2>err.txt";
    Result r;
    r.status = StatusOf(std::system(cmd.c_str()));
    r.out = ReadAll(dir / "out.txt");
    r.err = ReadAll(dir / "err.txt");
    return r;
}

// A run left going; its standard error goes to `errFile`. A windowed one opens its window
// with the test's (dummy) video driver, as a player's start from a desktop would.
class Running {
  public:
    Running(const std::filesystem::path& dir, std::vector<std::string> args,
            const std::filesystem::path& errFile, bool windowed = false) {
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(dir.c_str()) != 0 || !freopen(errFile.c_str(), "w", stderr) ||
                !freopen("/dev/null", "r", stdin) || !freopen("/dev/null", "w", stdout)) {
                _exit(127);
            }
            std::vector<char*> argv{const_cast<char*>(BLOCKFIELD_EXECUTABLE)};
            if (windowed) {
                unsetenv("CI");
            } else {
                setenv("CI", "true", 1);
                argv.push_back(const_cast<char*>("--headless"));
            }
            for (std::string& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execv(BLOCKFIELD_EXECUTABLE, argv.data());
            _exit(127);
        }
    }
    ~Running() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            Wait();
        }
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    void Signal(int signal) { kill(pid_, signal); }
    int Wait() {
        int raw = 0;
        waitpid(pid_, &raw, 0);
        waited_ = true;
        return StatusOf(raw);
    }

  private:
    pid_t pid_ = -1;
    bool waited_ = false;
};

// Waits (up to a minute) until `file` holds `count` lines containing `text`.
inline bool WaitForLines(const std::filesystem::path& file, const std::string& text,
                         size_t count = 1) {
    for (int i = 0; i < 1200; ++i) {
        std::string all = ReadAll(file);
        size_t found = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) {
            ++found;
        }
        if (found >= count) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace game_process

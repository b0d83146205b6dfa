/*
 * Parses the command line, then runs the game unless parsing already yielded an exit code.
 */
#include "app/AppOptions.hpp"
#include "app/GameApp.hpp"

int main(int argc, char** argv) {
    AppOptions options;
    if (auto exitCode = ParseAppOptions(argc, argv, options)) {
        return *exitCode;
    }
    return RunGame(options);
}

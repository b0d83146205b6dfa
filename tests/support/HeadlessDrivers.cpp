// Every test runs without a display or a sound card: SDL's dummy drivers are chosen before any
// test starts, so the suite behaves the same from CTest, a plain shell or a debugger. A caller
// that names a driver of its own (a window test under Xvfb) keeps it; the games the tests start
// inherit the choice.
#include <cstdlib>

namespace {

const bool kDriversChosen = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

}  // namespace

/*
 * Turns a termination signal into an ordinary Engine::Quit. The handler stores the number in a
 * flag shared by the whole file, and LateUpdate reads that flag once a frame, so logging and
 * saving run in normal code and not inside the handler.
 */
#include "app/QuitOnSignal.hpp"

#include <csignal>

#include "engine/core/Log.hpp"

namespace {

volatile std::sig_atomic_t gSignal = 0;

void NoteSignal(int signal) {
    gSignal = signal;
}

void Install(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // A save in progress must not see its writes interrupted.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal or a logout.
    sigaction(SIGHUP, &action, nullptr);
}

}  // namespace

QuitOnSignal::QuitOnSignal(engine::Engine& engine) : engine_(engine) {
    // Cleared before the handler goes in, so a signal that arrives right afterwards is kept.
    gSignal = 0;
    Install(NoteSignal);
}

QuitOnSignal::~QuitOnSignal() {
    // From here on a signal ends the process at once, since no module is left to read the flag.
    Install(SIG_DFL);
}

void QuitOnSignal::LateUpdate() {
    // The flag stays set, so the quitRequested check stops a second log line and leaves an earlier
    // quit in charge of the exit code.
    if (int signal = gSignal; signal != 0 && !engine_.quitRequested()) {
        engine::Log::Info("Signal " + std::to_string(signal) + " received, quitting");
        // SIGTERM is 15, so such a run exits with 143.
        engine_.Quit(128 + signal);
    }
}

#include "app/RunSignals.h"

#include <csignal>

namespace carmerge {

namespace {

volatile std::sig_atomic_t gQuitSignal = 0;

void OnQuitSignal(int signal) { gQuitSignal = signal; }

}  // namespace

void InstallRunSignals() {
    struct sigaction quit {};
    quit.sa_handler = OnQuitSignal;
    sigemptyset(&quit.sa_mask);
    // Restarted calls keep a store write in progress from failing with EINTR; the
    // handler resets itself, so a second signal takes the default way out.
    quit.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGTERM, &quit, nullptr);
    sigaction(SIGINT, &quit, nullptr);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

int QuitSignal() { return gQuitSignal; }

}  // namespace carmerge

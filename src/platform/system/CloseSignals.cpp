#include "platform/system/CloseSignals.h"

#include <csignal>
#include <cstring>

namespace platform {

namespace {

volatile std::sig_atomic_t closeRequested = 0;
struct sigaction previousInterrupt;
struct sigaction previousTerminate;

void onCloseSignal(int) { closeRequested = 1; }

}  // namespace

void CloseSignals::install() {
    closeRequested = 0;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onCloseSignal;
    sigemptyset(&action.sa_mask);
    // Libraries busy on the X connection or a file when it comes carry on as if nothing happened.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

void CloseSignals::restore() {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
}

void CloseSignals::request() { closeRequested = 1; }

bool CloseSignals::requested() { return closeRequested != 0; }

}  // namespace platform

// The process (app/process.cpp): what the platforms that run as a program of their own do to
// it: the quit signals, a closed pipe, the volume kept at an abrupt end, the hand-over to the
// console's menu launcher. On the platform's operations.
#pragma once

#include "app/platform.h"

namespace dromlin {

// Defined by each such platform: whether a crash, too, hands over to the menu launcher.
extern const bool CRASHES_HAND_OVER;
// Before startUp: a closed pipe no longer kills the game, and the quit signals are held back
// until takeQuitSignals, so that SDL's handlers never see one. Where the game hands over, a
// crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) hands over to the launcher too.
void prepareProcess();
// After startUp: SIGINT, SIGTERM, SIGHUP and SIGQUIT end the game as a quit event does (those
// that were at their default), and the volume is saved also where the process ends without
// the exit sequence.
void takeQuitSignals();
// Replaces the process by the console's menu launcher; returns only if that fails.
void handOver();

} // namespace dromlin

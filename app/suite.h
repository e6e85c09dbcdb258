#pragma once
// Starting the suite, shared by the executable and the programs that measure it: the
// real platform, the windows, the launcher and the event loop.

#include "shell/startarguments.h"

class QApplication;

namespace suite {

// The application's names and font, the real host system and program starter, the
// modules loaded beside the executable, and every window of the shell and browser.
void installRealPlatform();

// Shows the launcher and carries out the start request, then runs until no window is
// loaded any more; returns the program's exit code.
int run(QApplication &app, const startarguments::StartRequest &request);

} // namespace suite

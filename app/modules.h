#pragma once
// The parts of the suite that live in modules beside the executable: the web engine
// and the mail tool. Each is loaded once, on first use or when the launcher has
// painted, whichever comes first.

class QWidget;

namespace modules {

// Installs stand-ins that load the modules on first use: the web view factory and
// the mail tool's windows.
void installLazyModules();
// Loads whatever is not loaded yet once `window` has painted for the first time.
void preloadAfterFirstPaint(QWidget *window);

} // namespace modules

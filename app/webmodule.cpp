// The web engine module: installs the engine's web views when loaded.

#include "platform/enginewebview.h"

extern "C" Q_DECL_EXPORT void aurevo_module_init() { platform::installEngineWebViews(); }

#pragma once
// The real web view over the web engine.

#include "platform/webview.h"

namespace platform {

// Makes createWebView() build engine views.
void installEngineWebViews();

} // namespace platform

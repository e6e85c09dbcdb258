#pragma once
// The one printer object the suite shares: the printer-setup dialogs change it and
// page printing uses it, so a choice made in setup holds for later printing, as a
// system's printer setup would.

#include <QPrinter>

namespace platform {

// At least kMinimumPrintDpi: the web engine prints pages as pictures.
inline constexpr int kMinimumPrintDpi = 300;

// Made on first use; lives until the application object goes away.
QPrinter &sharedPrinter();

} // namespace platform

#pragma once
// The suite's own artwork, shared by every window.

#include <QCursor>
#include <QIcon>
#include <QPixmap>

namespace suiteart {

QIcon suiteIcon();
QPixmap titlePicture();  // 360 x 217
QPixmap makerLogo();
QCursor suitePointer(); // the custom pointer of the push and picture buttons
// The suite's dialog font, set once at start-up.
void applySuiteFont();
// The application's style as Qt chooses it, made to build menu bars without loading
// every image format plugin; set once at start-up, before the first window.
void installSuiteStyle();

} // namespace suiteart

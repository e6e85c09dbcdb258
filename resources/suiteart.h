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

} // namespace suiteart

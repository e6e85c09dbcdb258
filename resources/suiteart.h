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

} // namespace suiteart

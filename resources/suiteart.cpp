#include "resources/suiteart.h"

namespace suiteart {

QIcon suiteIcon() { return QIcon(QStringLiteral(":/images/aurevo.png")); }
QPixmap titlePicture() { return QPixmap(QStringLiteral(":/images/title.jpg")); }
QPixmap makerLogo() { return QPixmap(QStringLiteral(":/images/logo.png")); }
QCursor suitePointer() { return QCursor(QPixmap(QStringLiteral(":/images/pointer.png")), 2, 2); }

} // namespace suiteart

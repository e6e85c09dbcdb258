#include "resources/suiteart.h"

#include <QApplication>
#include <QFont>

namespace suiteart {

// From a pixmap, not a file name: a file-name icon makes Qt load its icon engine
// plugins at start-up.
QIcon suiteIcon() { return QIcon(QPixmap(QStringLiteral(":/images/aurevo.png"))); }
QPixmap titlePicture() { return QPixmap(QStringLiteral(":/images/title.jpg")); }
QPixmap makerLogo() { return QPixmap(QStringLiteral(":/images/logo.png")); }
QCursor suitePointer() { return QCursor(QPixmap(QStringLiteral(":/images/pointer.png")), 2, 2); }

void applySuiteFont()
{
    // The windows are laid out for a compact 8-point dialog font; a metric-compatible
    // sans keeps every caption inside its designed place.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Condensed"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
}

} // namespace suiteart

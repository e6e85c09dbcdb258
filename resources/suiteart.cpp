#include "resources/suiteart.h"

#include <QApplication>
#include <QFont>
#include <QImageReader>

namespace suiteart {

namespace {
// Our pictures have known formats: reading them as such keeps Qt from loading every
// image format plugin to probe the data, which costs the launcher's start.
QPixmap art(const char *path, const char *format)
{
    QImageReader reader(QString::fromLatin1(path), format);
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}
} // namespace

// From a pixmap, not a file name: a file-name icon makes Qt load its icon engine
// plugins at start-up.
QIcon suiteIcon() { return QIcon(art(":/images/aurevo.png", "png")); }
QPixmap titlePicture() { return art(":/images/title.jpg", "jpeg"); }
QPixmap makerLogo() { return art(":/images/logo.png", "png"); }
QCursor suitePointer() { return QCursor(art(":/images/pointer.png", "png"), 2, 2); }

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

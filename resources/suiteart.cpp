#include "resources/suiteart.h"

#include "resources/rawpixels.h"

#include <QApplication>
#include <QFont>
#include <QImageReader>
#include <QResource>

#include <optional>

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

// The pictures shown at start-up come decoded at build time (":/images/baked/"):
// a copy instead of loading and running an image decoder before the first paint.
// The picture itself is the fallback, should the baked form be missing.
QPixmap bakedArt(const char *baked, const char *path, const char *format)
{
    const QResource resource(QString::fromLatin1(baked));
    QImage image;
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
        image = rawpixels::decode(resource.data(), resource.size());
    if (image.isNull())
        return art(path, format);
    return QPixmap::fromImage(std::move(image));
}
} // namespace

// From a pixmap, not a file name: a file-name icon makes Qt load its icon engine
// plugins at start-up.
QIcon suiteIcon() { return QIcon(bakedArt(":/images/baked/aurevo.pixels", ":/images/aurevo.png", "png")); }
QPixmap titlePicture() { return bakedArt(":/images/baked/title.pixels", ":/images/title.jpg", "jpeg"); }
QPixmap makerLogo() { return art(":/images/logo.png", "png"); }

QCursor suitePointer()
{
    // Every push and picture button sets it: made once and shared (a QCursor is
    // implicitly shared) rather than read again for each of Form1's forty buttons.
    // Dropped with the application, while the window system is still there.
    static std::optional<QCursor> pointer;
    if (!pointer) {
        pointer.emplace(bakedArt(":/images/baked/pointer.pixels", ":/images/pointer.png", "png"), 2, 2);
        qAddPostRoutine([] { pointer.reset(); });
    }
    return *pointer;
}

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

#include "resources/suiteart.h"

#include "resources/rawpixels.h"

#include <QApplication>
#include <QFont>
#include <QImageReader>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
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

namespace {
// The application's style with one difference in how it is made: the extension
// button's icon of every menu bar and tool bar is read as PNG outright. Qt's
// common style reads those pictures with the format guessed, which loads every
// image format plugin (and their libraries) while a browser window is being made.
class SuiteStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const override
    {
        const bool horizontal = which == SP_ToolBarHorizontalExtensionButton;
        if ((horizontal || which == SP_ToolBarVerticalExtensionButton) && QIcon::themeName().isEmpty()) {
            const bool rtl = (option ? option->direction : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
            const QString stem = horizontal ? (rtl ? QStringLiteral("toolbar-ext-h-rtl-") : QStringLiteral("toolbar-ext-h-"))
                                            : QStringLiteral("toolbar-ext-v-");
            QIcon icon;
            static constexpr int kHorizontal[] = {8, 16, 32}, kVertical[] = {5, 10, 20};
            for (int size : horizontal ? kHorizontal : kVertical) {
                QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1%2.png").arg(stem).arg(size),
                                    "png");
                reader.setAutoDetectImageFormat(false);
                const QImage image = reader.read();
                if (!image.isNull())
                    icon.addPixmap(QPixmap::fromImage(image));
            }
            if (!icon.isNull())
                return icon;
        }
        return QProxyStyle::standardIcon(which, option, widget);
    }
};
} // namespace

void installSuiteStyle()
{
    // Over the style Qt chose (the desktop's, or the one asked for with -style or
    // QT_STYLE_OVERRIDE), so every window looks as before.
    QStyle *current = QApplication::style();
    if (dynamic_cast<SuiteStyle *>(current))
        return;
    QApplication::setStyle(new SuiteStyle(QStyleFactory::create(current->name())));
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

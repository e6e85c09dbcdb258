// The artwork as the windows get it: the pictures decoded at build time are the
// pictures themselves, pixel for pixel, and the suite's style changes nothing seen.

#include "resources/rawpixels.h"
#include "resources/suiteart.h"

#include <QApplication>
#include <QImageReader>
#include <QProxyStyle>
#include <QStyle>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// What a window showed when the picture was decoded at start-up.
QImage decoded(const char *path)
{
    return QPixmap::fromImage(QImageReader(QString::fromLatin1(path)).read()).toImage();
}

// The same pixels, byte for byte; the colour-space tag a PNG may carry is not
// drawn by the windows and is left out.
testing::AssertionResult samePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return testing::AssertionFailure() << "size or format differs";
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * a.depth() / 8) != 0)
            return testing::AssertionFailure() << "row " << y << " differs";
    return testing::AssertionSuccess();
}

} // namespace

TEST(SuiteArtTest, BakedPicturesAreTheOriginalsPixelForPixel)
{
    const QImage title = suiteart::titlePicture().toImage();
    EXPECT_EQ(title.size(), QSize(360, 217));
    EXPECT_TRUE(samePixels(title, decoded(":/images/title.jpg")));

    const QImage icon = suiteart::suiteIcon().pixmap(64, 64).toImage();
    EXPECT_TRUE(samePixels(icon, decoded(":/images/aurevo.png")));

    const QCursor pointer = suiteart::suitePointer();
    EXPECT_EQ(pointer.hotSpot(), QPoint(2, 2));
    EXPECT_TRUE(samePixels(pointer.pixmap().toImage(), decoded(":/images/pointer.png")));
}

TEST(SuiteArtTest, RawPixelsRoundTripAndRefuseDataOfAnotherShape)
{
    QImage image(3, 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(10, 20, 30, 255));
    image.setPixel(2, 1, qRgba(1, 2, 3, 255));
    const QByteArray raw = rawpixels::encode(image);
    const auto decode = [](const QByteArray &bytes) {
        return rawpixels::decode(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
    };
    EXPECT_EQ(decode(raw), image);

    QByteArray wrongMagic = raw;
    wrongMagic[0] = 'X';
    QByteArray unknownFormat = raw;
    unknownFormat[12] = char(QImage::Format_Mono);
    const QByteArray cases[] = {QByteArray(), raw.left(15), raw.chopped(1), raw + 'x', wrongMagic, unknownFormat};
    for (const QByteArray &bytes : cases)
        EXPECT_TRUE(decode(bytes).isNull()) << bytes.size();
}

TEST(SuiteArtTest, SuiteStyleIsTheChosenStyleWithTheSameExtensionIcons)
{
    const QString chosen = QApplication::style()->name();
    const QIcon before = QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    suiteart::installSuiteStyle();
    auto *proxy = qobject_cast<QProxyStyle *>(QApplication::style());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->baseStyle()->name(), chosen);
    suiteart::installSuiteStyle(); // a second start-up in the same process keeps it
    EXPECT_EQ(QApplication::style(), proxy);
    const QIcon after = QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    ASSERT_FALSE(after.isNull());
    EXPECT_EQ(after.availableSizes(), before.availableSizes());
    for (const QSize &size : before.availableSizes())
        EXPECT_EQ(after.pixmap(size).toImage(), before.pixmap(size).toImage()) << size.width();
    EXPECT_FALSE(QApplication::style()->standardIcon(QStyle::SP_ToolBarVerticalExtensionButton).isNull());
}

// Build tool: decodes a picture once, at build time, into the suite's raw pixel
// form (see suiteart.cpp), so the launcher shows it without a decoder at start-up.
// Usage: artbake <picture> <out.pixels>

#include "resources/rawpixels.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv); // the image format plugins need it
    if (argc != 3) {
        std::fprintf(stderr, "usage: artbake <picture> <out.pixels>\n");
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "artbake: %s: %s\n", argv[1], qPrintable(reader.errorString()));
        return 1;
    }
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(rawpixels::encode(image)) < 0 || !out.flush()) {
        std::fprintf(stderr, "artbake: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

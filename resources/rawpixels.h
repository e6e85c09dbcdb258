#pragma once
// The suite's raw pixel form of a picture: a 16-byte header ("PIXL", width,
// height, QImage format, each 32 bits in host order) and the rows, 4 bytes a pixel.
// Made at build time from our artwork; reading it is a copy, not a decode.

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstring>

namespace rawpixels {

inline constexpr char kMagic[4] = {'P', 'I', 'X', 'L'};
inline constexpr qsizetype kHeader = 16;

inline QByteArray encode(const QImage &image)
{
    const std::uint32_t fields[3] = {std::uint32_t(image.width()), std::uint32_t(image.height()),
                                     std::uint32_t(image.format())};
    QByteArray out(kMagic, 4);
    out.append(reinterpret_cast<const char *>(fields), sizeof fields);
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char *>(image.constScanLine(y)), qsizetype(image.width()) * 4);
    return out;
}

// A null image for data that is not in this form (wrong size, unknown format).
inline QImage decode(const uchar *data, qsizetype size)
{
    if (!data || size < kHeader || std::memcmp(data, kMagic, 4) != 0)
        return {};
    std::uint32_t fields[3];
    std::memcpy(fields, data + 4, sizeof fields);
    const auto format = QImage::Format(fields[2]);
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return {};
    const qsizetype width = fields[0], height = fields[1];
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || size != kHeader + width * height * 4)
        return {};
    QImage image(int(width), int(height), format);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), data + kHeader + y * width * 4, size_t(width) * 4);
    return image;
}

} // namespace rawpixels

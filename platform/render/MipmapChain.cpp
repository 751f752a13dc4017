#include "render/MipmapChain.h"

#include <QtEndian>

#include <algorithm>
#include <cstdint>

namespace orvane::platform {
namespace {

// The mean of the 2×2 block of `above` under each pixel of the level below it.
QImage halved(const QImage& above) {
    const int w = std::max(1, above.width() / 2);
    const int h = std::max(1, above.height() / 2);
    QImage level(w, h, QImage::Format_RGBA8888);
    const int lastX = above.width() - 1;
    const int lastY = above.height() - 1;
    for (int y = 0; y < h; ++y) {
        const uchar* top = above.constScanLine(std::min(2 * y, lastY));
        const uchar* bottom = above.constScanLine(std::min(2 * y + 1, lastY));
        uchar* out = level.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int left = 4 * std::min(2 * x, lastX);
            const int right = 4 * std::min(2 * x + 1, lastX);
            for (int c = 0; c < 4; ++c) {
                const int sum =
                    top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c];
                out[4 * x + c] = static_cast<uchar>((sum + 2) / 4);
            }
        }
    }
    return level;
}

void appendWord(QByteArray& bytes, std::uint32_t word) {
    const std::uint32_t little = qToLittleEndian(word);
    bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
}

}  // namespace

std::vector<QImage> mipmapLevels(const QImage& image) {
    std::vector<QImage> levels;
    if (image.isNull()) return levels;
    levels.push_back(image.convertToFormat(QImage::Format_RGBA8888));
    while (levels.back().width() > 1 || levels.back().height() > 1)
        levels.push_back(halved(levels.back()));
    return levels;
}

QByteArray ktxContainer(const std::vector<QImage>& levels) {
    constexpr char identifier[] = "\xABKTX 11\xBB\r\n\x1A\n";
    constexpr std::uint32_t glRgba8 = 0x8058;
    constexpr std::uint32_t glRgba = 0x1908;
    QByteArray bytes(identifier, sizeof identifier - 1);
    const QSize size = levels.empty() ? QSize() : levels.front().size();
    const std::uint32_t header[] = {
        0x04030201,                                 // endianness, as written
        0,                                          // pixel type: none, read as compressed
        1,                                          // type size
        0,                                          // pixel format: none, read as compressed
        glRgba8,                                    // internal format
        glRgba,                                     // base internal format
        static_cast<std::uint32_t>(size.width()),   // width
        static_cast<std::uint32_t>(size.height()),  // height
        0,                                          // depth: a 2D texture
        0,                                          // array elements: not an array
        1,                                          // faces
        static_cast<std::uint32_t>(levels.size()),  // mipmap levels
        0,                                          // key and value data
    };
    for (const std::uint32_t word : header)
        appendWord(bytes, word);
    // RGBA8 rows are whole words, so no level needs padding.
    for (const QImage& level : levels) {
        const QImage rgba = level.convertToFormat(QImage::Format_RGBA8888);
        const qsizetype row = static_cast<qsizetype>(rgba.width()) * 4;
        appendWord(bytes, static_cast<std::uint32_t>(row * rgba.height()));
        for (int y = 0; y < rgba.height(); ++y)
            bytes.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), row);
    }
    return bytes;
}

}  // namespace orvane::platform

#include <gtest/gtest.h>

#include <QtGui/private/qtexturefiledata_p.h>
#include <QtGui/private/qtexturefilereader_p.h>
#include <QBuffer>
#include <QImage>

#include <vector>

#include "render/MipmapChain.h"

namespace {

using orvane::platform::ktxContainer;
using orvane::platform::mipmapLevels;

std::vector<QSize> sizesOf(const std::vector<QImage>& levels) {
    std::vector<QSize> sizes;
    for (const QImage& level : levels)
        sizes.push_back(level.size());
    return sizes;
}

QByteArray bytesOf(const QImage& level) {
    QByteArray bytes;
    for (int y = 0; y < level.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(level.constScanLine(y)), level.width() * 4);
    return bytes;
}

// Each level halves the one above, rounded down and never below a pixel, as OpenGL sizes them.
TEST(MipmapChain, LevelsHalveDownToOnePixel) {
    struct SizeCase {
        QSize size;
        std::vector<QSize> expected;
    };
    const SizeCase cases[] = {
        {{4, 2}, {{4, 2}, {2, 1}, {1, 1}}},
        {{5, 3}, {{5, 3}, {2, 1}, {1, 1}}},
        {{1, 4}, {{1, 4}, {1, 2}, {1, 1}}},
        {{1, 1}, {{1, 1}}},
        {{0, 0}, {}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        QImage image;
        if (!c.size.isEmpty()) {
            image = QImage(c.size, QImage::Format_ARGB32);
            image.fill(Qt::gray);
        }
        EXPECT_EQ(sizesOf(mipmapLevels(image)), c.expected);
    }
}

// A level's pixel is the rounded mean of the four above it, alpha too, whatever the source's own
// pixel format; where the level above is one pixel wide, its pixels count twice.
TEST(MipmapChain, EachPixelIsTheRoundedMeanOfItsBlock) {
    QImage square(2, 2, QImage::Format_ARGB32);
    square.setPixelColor(0, 0, QColor(0, 0, 0, 255));
    square.setPixelColor(1, 0, QColor(255, 0, 10, 255));
    square.setPixelColor(0, 1, QColor(0, 255, 20, 0));
    square.setPixelColor(1, 1, QColor(1, 2, 30, 0));
    const auto levels = mipmapLevels(square);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].format(), QImage::Format_RGBA8888);
    const uchar* mean = levels[1].constScanLine(0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(mean), 4),
              QByteArray::fromHex("40400f80"));  // 256/4, 257/4, 60/4, 510/4, rounded

    QImage column(1, 2, QImage::Format_RGBA8888);
    column.setPixelColor(0, 0, QColor(10, 20, 30, 40));
    column.setPixelColor(0, 1, QColor(11, 21, 31, 41));
    const auto halves = mipmapLevels(column);
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(halves[1].constScanLine(0)), 4),
              QByteArray::fromHex("0b151f29"));
}

// Qt's own texture file reader takes the container as the renderer does: one texture of RGBA8
// levels, each holding the level's pixels as made.
TEST(MipmapChain, QtReadsEveryLevelOfTheContainer) {
    QImage image(8, 4, QImage::Format_RGBA8888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 30, y * 60, 255 - x * 20, 255));
    const auto levels = mipmapLevels(image);
    QByteArray file = ktxContainer(levels);
    QBuffer buffer(&file);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QTextureFileReader reader(&buffer, QStringLiteral("map.ktx"));
    ASSERT_TRUE(reader.canRead());
    const QTextureFileData read = reader.read();
    ASSERT_TRUE(read.isValid());
    EXPECT_EQ(read.size(), QSize(8, 4));
    EXPECT_EQ(read.glInternalFormat(), 0x8058u) << "GL_RGBA8";
    ASSERT_EQ(read.numLevels(), static_cast<int>(levels.size()));
    for (int i = 0; i < read.numLevels(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.getDataView(i).toByteArray(), bytesOf(levels[static_cast<std::size_t>(i)]));
    }
}

}  // namespace

/*
 * Runs the accumulation kernel and the shadow atlas on a real GL context and reads the textures
 * back for comparison. The fixture shares one current context across its tests, and deletes the
 * input textures after each. Inputs are built from per-pixel functions, with positions chosen so
 * that a given matrix projects them to known pixels of the previous frame. Most cases encode two
 * frames with one accumulator: the first fills the history, and the second shows how it is used.
 */
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "RequiredService.h"
#include "gpu/CascadedVirtualShadowAtlas.h"
#include "gpu/TemporalReSTIRAccumulator.h"

using orvane::GpuFloat4x4;

namespace {

constexpr int W = 40;  // not a multiple of the 16 × 16 groups, to cover the partial ones
constexpr int H = 24;

// Four tightly packed bytes, the layout GL_RGBA with GL_UNSIGNED_BYTE transfers; rows are
// multiples of 4 bytes, which suits GL's default row alignment.
struct Rgba8 {
    std::uint8_t r, g, b, a;
};
// Four packed floats, used both to upload positions and to read motion back.
struct Position {
    float x, y, z, w;
};

// A real OpenGL 4.3 context (Mesa's llvmpipe under Xvfb in CI), on the display application the
// test main makes. Without a display or a context the GPU tests fail under CI and are skipped
// elsewhere, saying why.
class GpuContext : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (QGuiApplication::instance() == nullptr) return;
        QSurfaceFormat format;
        format.setVersion(4, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        context_ = new QOpenGLContext;
        context_->setFormat(format);
        surface_ = new QOffscreenSurface;
        surface_->setFormat(format);
        surface_->create();
        // On failure the pointer goes back to null, which SetUp reads as having no context. On
        // success the context stays current for the tests that follow.
        if (!context_->create() || !context_->makeCurrent(surface_)) {
            delete context_;
            context_ = nullptr;
        }
    }

    void SetUp() override {
        ORVANE_REQUIRE_SERVICE(context_ != nullptr,
                               (qEnvironmentVariableIsEmpty("DISPLAY")
                                    ? "no X display (scripts/test runs these under Xvfb)"
                                    : "no OpenGL 4.3 context on this display"));
        // Set only once a context is known to exist; TearDown relies on a null here.
        gl_ = context_->extraFunctions();
    }

    // Uploads w × h texels from `pixels`, which must hold that many in the given format, and
    // records the name so TearDown can delete it.
    unsigned makeTexture(GLenum format, GLenum pixelFormat, GLenum type, const void* pixels,
                         int w = W, int h = H) {
        GLuint texture = 0;
        gl_->glGenTextures(1, &texture);
        gl_->glBindTexture(GL_TEXTURE_2D, texture);
        gl_->glTexStorage2D(GL_TEXTURE_2D, 1, format, w, h);
        gl_->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, pixelFormat, type, pixels);
        gl_->glBindTexture(GL_TEXTURE_2D, 0);
        textures_.push_back(texture);
        return texture;
    }
    // Texels are listed row by row from y = 0, so the callback's (x, y) are the coordinates the
    // kernel sees in imageLoad.
    unsigned colors(const std::function<Rgba8(int, int)>& at, int w = W, int h = H) {
        std::vector<Rgba8> pixels;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                pixels.push_back(at(x, y));
        }
        return makeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data(), w, h);
    }
    unsigned positions(const std::function<Position(int, int)>& at, int w = W, int h = H) {
        std::vector<Position> pixels;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                pixels.push_back(at(x, y));
        }
        return makeTexture(GL_RGBA32F, GL_RGBA, GL_FLOAT, pixels.data(), w, h);
    }

    // Attaches the texture to a temporary framebuffer and reads four components per pixel, so T
    // must match `type`: four bytes or four floats. Channels the texture lacks come back as 0 for
    // blue and 1 for alpha.
    template <typename T>
    std::vector<T> read(unsigned texture, GLenum type, int w = W, int h = H) {
        GLuint fbo = 0;
        gl_->glGenFramebuffers(1, &fbo);
        gl_->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl_->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture,
                                    0);
        std::vector<T> pixels(static_cast<std::size_t>(w * h));
        gl_->glReadPixels(0, 0, w, h, GL_RGBA, type, pixels.data());
        gl_->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl_->glDeleteFramebuffers(1, &fbo);
        return pixels;
    }
    std::vector<Rgba8> readColors(unsigned texture, int w = W, int h = H) {
        return read<Rgba8>(texture, GL_UNSIGNED_BYTE, w, h);
    }
    // The motion vector arrives in x and y of each element.
    std::vector<Position> readMotion(unsigned texture) { return read<Position>(texture, GL_FLOAT); }

    // GoogleTest calls this even when SetUp failed or skipped, and gl_ is then still null.
    void TearDown() override {
        if (gl_ != nullptr)
            gl_->glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    }

    // The world position that the identity view-projection maps to the centre of pixel (x, y)
    // shifted by (dx, dy) pixels.
    static Position seenAt(int x, int y, float dx = 0, float dy = 0) {
        // Inverts the kernel's mapping from clip space to image position. Pixel x = 0 has its
        // centre at 0.5 / 40 = 0.0125, which becomes −0.975 in clip space. The fixed depth of 1
        // suits matrices that take w from z, and the final 1 marks a surface. The frame size is W
        // × H even for smaller textures.
        const float u = (static_cast<float>(x) + 0.5f + dx) / W;
        const float v = (static_cast<float>(y) + 0.5f + dy) / H;
        return {u * 2 - 1, 1 - v * 2, 1, 1};
    }

    // Static, so the context outlives the single fixture object made for each test.
    static inline QOpenGLContext* context_ = nullptr;
    static inline QOffscreenSurface* surface_ = nullptr;
    QOpenGLExtraFunctions* gl_ = nullptr;
    std::vector<GLuint> textures_;
};

std::size_t index(int x, int y) {
    return static_cast<std::size_t>(y * W + x);
}

}  // namespace

// A blend of 0.1 would give any history a weight of 0.9, so an output equal to the input shows
// that none was mixed in.
TEST_F(GpuContext, FirstFrameIgnoresHistoryButWritesMotion) {
    auto acc = TemporalReSTIRAccumulator::create(context_);
    ASSERT_TRUE(acc && acc->hasPipeline());
    // The largest values, 39 × 6 = 234 and 23 × 10 = 230, still fit in a byte.
    const auto color = colors([](int x, int y) {
        return Rgba8{static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 10), 77, 255};
    });
    const auto gpos = positions([](int x, int y) { return seenAt(x, y, 3, 0); });
    const unsigned shown =
        acc->encodeTemporalAccumulate(gpos, color, GpuFloat4x4::identity(), 0.1f);
    EXPECT_NE(shown, color) << "the frame came back unprocessed";
    EXPECT_TRUE(acc->hasHistory());

    const auto out = readColors(shown);
    const auto in = readColors(color);
    const auto history = readColors(acc->historyTexture());
    const auto motion = readMotion(acc->motionTexture());
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const auto i = index(x, y);
            ASSERT_EQ(out[i].r, in[i].r) << x << "," << y;
            ASSERT_EQ(out[i].g, in[i].g) << x << "," << y;
            ASSERT_EQ(history[i].r, out[i].r) << "the output was copied into the history";
            // The expected motion is 3 / 40 = 0.075. It also holds in the last three columns,
            // whose old position is off screen: x = 39 maps to 42.5 / 40, past the right edge, but
            // motion is stored before that test.
            ASSERT_NEAR(motion[i].x, 3.0f / W, 1e-3f) << x << "," << y;
            ASSERT_NEAR(motion[i].y, 0.0f, 1e-3f) << x << "," << y;
        }
    }
}

TEST_F(GpuContext, ReprojectsTheHistoryAndFallsBackWhereItCannot) {
    // Frame 1: a horizontal ramp. Its camera sees depth as w, so surfaces at depth 1 project as
    // through the identity.
    GpuFloat4x4 wFromZ = GpuFloat4x4::identity();
    // Makes the bottom row (0, 0, 1, 0), so clip w equals the point's z. Depth then decides
    // whether a point counts as in front of the previous camera.
    wFromZ.at(3, 2) = 1;
    wFromZ.at(3, 3) = 0;
    auto acc = TemporalReSTIRAccumulator::create(context_);
    ASSERT_TRUE(acc);
    const auto ramp = colors([](int x, int) {
        return Rgba8{static_cast<std::uint8_t>(x * 6), 0, 0, 255};
    });
    const auto still = positions([](int x, int y) { return seenAt(x, y); });
    (void)acc->encodeTemporalAccumulate(still, ramp, wFromZ, 1.0f);

    // Frame 2: a black and white checkerboard (so the neighbourhood never clamps), each pixel
    // having been two pixels further left in the previous frame. The next-to-last rows carry no
    // surface, and the last row lies behind the previous camera (clip w ≤ 0.05).
    const auto checker = colors([](int x, int y) {
        // Each 3 × 3 neighbourhood, even at a corner, holds both black and white, so the clamp
        // range covers 0 to 1.
        const std::uint8_t v = (x + y) % 2 ? 255 : 0;
        return Rgba8{v, v, v, 255};
    });
    const auto moved = positions([](int x, int y) {
        // A w of 0 means no surface, so z is not looked at; in the last row z = 0.01 becomes a
        // clip w under the 0.05 limit. Both rows should show the current colour and zero motion.
        if (y == H - 2) return Position{0, 0, 1, 0};
        if (y == H - 1) return Position{0, 0, 0.01f, 1};
        return seenAt(x, y, -2, 0);
    });
    const unsigned shown = acc->encodeTemporalAccumulate(moved, checker, wFromZ, 0.0f);

    const auto out = readColors(shown);
    const auto cur = readColors(checker);
    const auto motion = readMotion(acc->motionTexture());
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const auto i = index(x, y);
            const float c = cur[i].r / 255.0f;
            float expected = c;
            // Columns 0 and 1 would read from x = −2 and −1, outside the old frame, so they keep
            // the current colour. From column 2 on, the history texel is x − 2: at x = 12 it holds
            // 10 × 6 = 60.
            if (y < H - 2 && x >= 2) {
                const float history = static_cast<float>((x - 2) * 6) / 255.0f;
                expected = history + (c - history) * 0.08f;  // a blend of 0 still takes 8 %
            }
            // Allows for rounding to 8 bits in the stored history and again in the output.
            ASSERT_NEAR(out[i].r / 255.0f, expected, 1.5f / 255) << x << "," << y;
            // −2 / 40 = −0.05, including columns 0 and 1, where the history is rejected but motion
            // is not.
            const float mx = y < H - 2 ? -2.0f / W : 0.0f;
            ASSERT_NEAR(motion[i].x, mx, 1e-3f) << x << "," << y;
            ASSERT_NEAR(motion[i].y, 0.0f, 1e-3f) << x << "," << y;
        }
    }
}

// The greys are 51 / 255 = 0.2 and 204 / 255 = 0.8. A flat frame has equal minimum and maximum, so
// the allowed range is 0.76 to 0.84. At a blend of a half the result is 0.78; without the clamp it
// would be 0.5.
TEST_F(GpuContext, HistoryIsClampedToTheNeighbourhoodAndABlendOfOneIgnoresIt) {
    struct Case {
        const char* what;
        float alpha;
        float expected;
    };
    // History 0.2 under a flat 0.8 frame is first clamped to 0.76.
    for (const Case c :
         {Case{"half: the clamped history blends in", 0.5f, 0.76f + (0.8f - 0.76f) * 0.5f},
          Case{"one: the history is ignored", 1.0f, 0.8f}}) {
        // A fresh accumulator per case, so the dark frame is its first and the bright one its
        // second.
        auto acc = TemporalReSTIRAccumulator::create(context_);
        const auto dark = colors([](int, int) { return Rgba8{51, 51, 51, 255}; });
        const auto bright = colors([](int, int) { return Rgba8{204, 204, 204, 255}; });
        const auto still = positions([](int x, int y) { return seenAt(x, y); });
        (void)acc->encodeTemporalAccumulate(still, dark, GpuFloat4x4::identity(), 1.0f);
        const auto out = readColors(
            acc->encodeTemporalAccumulate(still, bright, GpuFloat4x4::identity(), c.alpha));
        for (const auto& px : out)
            ASSERT_NEAR(px.g / 255.0f, c.expected, 1.5f / 255) << c.what;
    }
}

TEST_F(GpuContext, ResizeResetsHistoryAndAFailedCompilePassesFramesThrough) {
    auto acc = TemporalReSTIRAccumulator::create(context_);
    const auto still = positions([](int x, int y) { return seenAt(x, y); });
    const auto dark = colors([](int, int) { return Rgba8{20, 20, 20, 255}; });
    (void)acc->encodeTemporalAccumulate(still, dark, GpuFloat4x4::identity(), 1.0f);
    // Half the size: the new textures start without history, so the frame shows as it is.
    const auto small = colors([](int, int) { return Rgba8{200, 200, 200, 255}; }, W / 2, H / 2);
    // seenAt still divides by the full W and H, so these points project into the upper left
    // quarter, within the old frame. The history is therefore skipped because of the reset, not
    // because of the bounds test.
    const auto smallPos = positions([](int x, int y) { return seenAt(x, y); }, W / 2, H / 2);
    // With a blend of 0 any history used would weigh 0.92, so an exact 200 shows the reset took
    // effect.
    const auto out =
        readColors(acc->encodeTemporalAccumulate(smallPos, small, GpuFloat4x4::identity(), 0.0f),
                   W / 2, H / 2);
    for (const auto& px : out)
        ASSERT_EQ(px.r, 200);

    GpuFloat4x4 view = GpuFloat4x4::identity();
    // A matrix unlike the initial identity, so the check on prevViewProj() proves it was stored in
    // pass-through mode.
    view.at(0, 3) = 5;
    auto broken = TemporalReSTIRAccumulator::create(context_, "#version 430\nthis is not GLSL");
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->hasPipeline());
    // The same texture name comes back, not a copy of the frame.
    EXPECT_EQ(broken->encodeTemporalAccumulate(still, dark, view, 0.5f), dark);
    EXPECT_EQ(broken->prevViewProj(), view);
    EXPECT_EQ(TemporalReSTIRAccumulator::create(nullptr), nullptr);
}

TEST_F(GpuContext, ShadowAtlasHoldsAFloatDepthTexture) {
    auto atlas = CascadedVirtualShadowAtlas::create(context_);
    ASSERT_TRUE(atlas);
    GLint w = 0, h = 0, format = 0;
    gl_->glBindTexture(GL_TEXTURE_2D, atlas->atlasTexture());
    gl_->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    gl_->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    gl_->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    gl_->glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(w, 2048);
    EXPECT_EQ(h, 1024);
    EXPECT_EQ(format, GL_DEPTH_COMPONENT32F);
    // Until updateCascades runs, the atlas reports the default uniforms with identity matrices.
    EXPECT_EQ(atlas->lastUniforms(), CascadedVSMUniforms{});
    const orvane::Float3 sun{0.3f, -1, 0.2f}, eye{4, 2, -3}, forward{0, 0, -1};
    const auto expected = orvane::detail::shadowCascades(sun, eye, forward);
    // Guards the checks below: if the expected value equalled the defaults, an update that did
    // nothing would pass.
    ASSERT_NE(expected, CascadedVSMUniforms{});
    EXPECT_EQ(atlas->updateCascades(sun, eye, forward), expected);
    EXPECT_EQ(atlas->lastUniforms(), expected);
}

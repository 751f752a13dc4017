#pragma once

#include <QOpenGLContext>

#include <memory>
#include <string_view>

#include "gpu/GpuMath.h"

// The constant block of the accumulation kernel: 80 bytes, laid out as std140 reads it.
struct TemporalReSTIRUniforms {
    orvane::GpuFloat4x4 prevViewProj;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float blendAlpha = 0;
    std::uint32_t resetHistory = 1;
};
static_assert(sizeof(TemporalReSTIRUniforms) == 80);

// Temporal accumulation on the GPU: each frame's colour is blended with the previous output,
// reprojected through the previous view-projection and clamped to the colour range of the
// pixel's 3 × 3 neighbourhood (widened by 0.04), and per-pixel motion vectors are written. The
// kernel is GLSL 4.30 compute source compiled when the accumulator is created; if that fails, the
// accumulator has no pipeline and hands every frame back unchanged.
//
// The device is an OpenGL 4.3 context; create, encode and destroy with it current. Inputs are
// 2D textures: world positions as GL_RGBA32F (xyz, w > 0.5 where a surface was hit) and colour
// as GL_RGBA8. The history and output textures are GL_RGBA8, the motion texture GL_RG16F.
class TemporalReSTIRAccumulator final {
public:
    // The kernel this accumulator runs unless another source is given.
    static const std::string_view kernelSource;

    // An accumulator on `device`, its pipeline built from `source`; nullptr without a device.
    [[nodiscard]] static std::unique_ptr<TemporalReSTIRAccumulator> create(
        QOpenGLContext* device, std::string_view source = kernelSource);
    ~TemporalReSTIRAccumulator();
    TemporalReSTIRAccumulator(const TemporalReSTIRAccumulator&) = delete;
    TemporalReSTIRAccumulator& operator=(const TemporalReSTIRAccumulator&) = delete;

    // Accumulates one frame and returns the texture to display: the output texture, or the
    // current colour texture itself when there is no pipeline. The first frame after creation or
    // a change of size ignores the history. `currentViewProj` becomes the next frame's previous
    // view-projection either way.
    [[nodiscard]] unsigned encodeTemporalAccumulate(unsigned gPosTex, unsigned currentColorTex,
                                                    const orvane::GpuFloat4x4& currentViewProj,
                                                    float blendAlpha);

    [[nodiscard]] bool hasPipeline() const { return program_ != 0; }
    [[nodiscard]] unsigned historyTexture() const { return historyTex_; }
    [[nodiscard]] unsigned outputTexture() const { return outputTex_; }
    [[nodiscard]] unsigned motionTexture() const { return motionTex_; }
    [[nodiscard]] const orvane::GpuFloat4x4& prevViewProj() const { return prevViewProj_; }
    [[nodiscard]] bool hasHistory() const { return hasHistory_; }

private:
    explicit TemporalReSTIRAccumulator(QOpenGLContext* device) : device_(device) {}
    void buildPipeline(std::string_view source);
    void ensureTextures(int width, int height);
    void deleteTextures();

    QOpenGLContext* const device_;
    unsigned program_ = 0;
    unsigned uniformBuffer_ = 0;
    unsigned historyTex_ = 0;
    unsigned outputTex_ = 0;
    unsigned motionTex_ = 0;
    orvane::GpuFloat4x4 prevViewProj_ = orvane::GpuFloat4x4::identity();
    bool hasHistory_ = false;
    int cachedW_ = 0;
    int cachedH_ = 0;
};

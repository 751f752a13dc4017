#pragma once

#include <QOpenGLContext>

#include <memory>

#include "gpu/GpuMath.h"

// The two light view-projections of a shadow atlas and the figures its sampling uses.
struct CascadedVSMUniforms {
    orvane::GpuFloat4x4 nearLightVP = orvane::GpuFloat4x4::identity();
    orvane::GpuFloat4x4 farLightVP = orvane::GpuFloat4x4::identity();
    float nearSplitDist = 14;
    float farSplitDist = 68;
    float shadowBias = 0.0018f;
    float pcfRadiusTexels = 1.5f;
    bool operator==(const CascadedVSMUniforms&) const = default;
};

// A 2048 × 1024 depth atlas for two orthographic shadow cascades around the camera: a near one
// 28 m across centred 7 m ahead, and a far one 104 m across centred 24 m ahead. The atlas holds
// the depth texture and computes the matrices; rendering depth into it is the owner's work.
// Create, use and destroy it with its context current.
class CascadedVirtualShadowAtlas final {
public:
    static constexpr int atlasWidth = 2048;
    static constexpr int atlasHeight = 1024;

    // An atlas with its 32-bit float depth texture; nullptr without a device.
    [[nodiscard]] static std::unique_ptr<CascadedVirtualShadowAtlas> create(QOpenGLContext* device);
    ~CascadedVirtualShadowAtlas();
    CascadedVirtualShadowAtlas(const CascadedVirtualShadowAtlas&) = delete;
    CascadedVirtualShadowAtlas& operator=(const CascadedVirtualShadowAtlas&) = delete;

    // Both cascades for a sun shining along `sunDir` (the direction the light travels) and the
    // camera's position and forward direction; also kept as `lastUniforms()`.
    CascadedVSMUniforms updateCascades(orvane::Float3 sunDir, orvane::Float3 cameraPos,
                                       orvane::Float3 cameraForward);

    [[nodiscard]] const CascadedVSMUniforms& lastUniforms() const { return lastUniforms_; }
    [[nodiscard]] unsigned atlasTexture() const { return atlasTexture_; }

private:
    explicit CascadedVirtualShadowAtlas(QOpenGLContext* device) : device_(device) {}

    QOpenGLContext* const device_;
    unsigned atlasTexture_ = 0;
    CascadedVSMUniforms lastUniforms_;
};

namespace orvane::detail {

// The cascades' uniforms, as updateCascades computes them.
[[nodiscard]] CascadedVSMUniforms shadowCascades(Float3 sunDir, Float3 cameraPos,
                                                 Float3 cameraForward);

// An orthographic light view-projection around `focus`: the eye 2h back against the light,
// looking at the focus (up is +z when the light is within 0.95 of vertical, else +y); x and y in
// [−h, h] map to [−1, 1], view depth 0.5 to 4.5h maps to 0...1.
[[nodiscard]] GpuFloat4x4 orthoLightVP(Float3 sunDir, Float3 focus, float halfExtent);

}  // namespace orvane::detail

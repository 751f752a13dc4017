/*
 * Builds the light matrices for two shadow cascades and owns the depth texture they are meant for.
 * The matrix functions are pure and need no graphics context, while creating and destroying the
 * atlas issues GL calls. updateCascades joins the two by computing both matrices and keeping a
 * copy for later readers.
 */
#include "gpu/CascadedVirtualShadowAtlas.h"

#include <QOpenGLExtraFunctions>

#include <cmath>

namespace orvane::detail {

// With h = 14 the depth span is 62.5, and the focus, 28 from the eye, lands at depth (28 − 0.5) /
// 62.5 = 0.44.
GpuFloat4x4 orthoLightVP(Float3 sunDir, Float3 focus, float h) {
    const Float3 d = normalize(sunDir);
    const Float3 eye = focus - d * (2 * h);
    // Looking straight down the usual up vector would leave the view's x axis undefined.
    const Float3 up = std::fabs(d.y) > 0.95f ? Float3{0, 0, 1} : Float3{0, 1, 0};
    // z points from the focus back to the eye, so visible points have negative view z; the
    // projection's −1 / depthSpan turns that into growing depth.
    const Float3 z = normalize(eye - focus);
    // up and z are generally not perpendicular, so x needs normalizing. y is the cross product of
    // two perpendicular unit vectors and does not.
    const Float3 x = normalize(cross(up, z));
    const Float3 y = cross(z, x);

    GpuFloat4x4 view = GpuFloat4x4::identity();
    const Float3 axes[3] = {x, y, z};
    for (int row = 0; row < 3; ++row) {
        const Float3 a = axes[row];
        view.at(row, 0) = a.x;
        view.at(row, 1) = a.y;
        view.at(row, 2) = a.z;
        // Moves the eye to the view's origin: the rotation applied to −eye.
        view.at(row, 3) = -dot(a, eye);
    }

    const float depthSpan = 4.5f * h - 0.5f;
    GpuFloat4x4 projection = GpuFloat4x4::identity();
    projection.at(0, 0) = 1 / h;
    projection.at(1, 1) = 1 / h;
    projection.at(2, 2) = -1 / depthSpan;
    projection.at(2, 3) = -0.5f / depthSpan;
    return projection * view;
}

CascadedVSMUniforms shadowCascades(Float3 sunDir, Float3 cameraPos, Float3 cameraForward) {
    CascadedVSMUniforms u;
    // For a unit forward vector the near box reaches from 7 m behind the camera to 21 m ahead,
    // measured along a view at right angles to the light. The split, bias and filter figures keep
    // their defaults.
    u.nearLightVP = orthoLightVP(sunDir, cameraPos + cameraForward * 7, 14);
    u.farLightVP = orthoLightVP(sunDir, cameraPos + cameraForward * 24, 52);
    return u;
}

}  // namespace orvane::detail

std::unique_ptr<CascadedVirtualShadowAtlas> CascadedVirtualShadowAtlas::create(
    QOpenGLContext* device) {
    if (device == nullptr) return nullptr;
    std::unique_ptr<CascadedVirtualShadowAtlas> atlas(new CascadedVirtualShadowAtlas(device));
    auto* gl = device->extraFunctions();
    gl->glGenTextures(1, &atlas->atlasTexture_);
    gl->glBindTexture(GL_TEXTURE_2D, atlas->atlasTexture_);
    // Immutable storage with a single level: the size and format are fixed for the texture's life.
    gl->glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT32F, atlasWidth, atlasHeight);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return atlas;
}

CascadedVirtualShadowAtlas::~CascadedVirtualShadowAtlas() {
    device_->extraFunctions()->glDeleteTextures(1, &atlasTexture_);
}

CascadedVSMUniforms CascadedVirtualShadowAtlas::updateCascades(orvane::Float3 sunDir,
                                                               orvane::Float3 cameraPos,
                                                               orvane::Float3 cameraForward) {
    lastUniforms_ = orvane::detail::shadowCascades(sunDir, cameraPos, cameraForward);
    return lastUniforms_;
}

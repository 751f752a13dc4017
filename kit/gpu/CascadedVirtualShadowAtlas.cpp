#include "gpu/CascadedVirtualShadowAtlas.h"

#include <QOpenGLExtraFunctions>

#include <cmath>

namespace orvane::detail {

GpuFloat4x4 orthoLightVP(GpuFloat3 sunDir, GpuFloat3 focus, float h) {
    const GpuFloat3 d = normalize(sunDir);
    const GpuFloat3 eye = focus - d * (2 * h);
    // Looking straight down the usual up vector would leave the view's x axis undefined.
    const GpuFloat3 up = std::fabs(d.y) > 0.95f ? GpuFloat3{0, 0, 1} : GpuFloat3{0, 1, 0};
    const GpuFloat3 z = normalize(eye - focus);
    const GpuFloat3 x = normalize(cross(up, z));
    const GpuFloat3 y = cross(z, x);

    GpuFloat4x4 view = GpuFloat4x4::identity();
    const GpuFloat3 axes[3] = {x, y, z};
    for (int row = 0; row < 3; ++row) {
        const GpuFloat3 a = axes[row];
        view.at(row, 0) = a.x;
        view.at(row, 1) = a.y;
        view.at(row, 2) = a.z;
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

CascadedVSMUniforms shadowCascades(GpuFloat3 sunDir, GpuFloat3 cameraPos, GpuFloat3 cameraForward) {
    CascadedVSMUniforms u;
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
    gl->glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT32F, atlasWidth, atlasHeight);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return atlas;
}

CascadedVirtualShadowAtlas::~CascadedVirtualShadowAtlas() {
    device_->extraFunctions()->glDeleteTextures(1, &atlasTexture_);
}

CascadedVSMUniforms CascadedVirtualShadowAtlas::updateCascades(orvane::GpuFloat3 sunDir,
                                                               orvane::GpuFloat3 cameraPos,
                                                               orvane::GpuFloat3 cameraForward) {
    lastUniforms_ = orvane::detail::shadowCascades(sunDir, cameraPos, cameraForward);
    return lastUniforms_;
}

/*
 * Runs a compute kernel that blends each frame with the reprojected previous output. Creation
 * compiles the kernel and sets program_ only on full success, so a zero program_ marks
 * pass-through mode. Encoding a frame sizes the textures, uploads last frame's matrix, dispatches,
 * and copies the output into the history. Only then does the current matrix replace the previous
 * one, which keeps history and matrix describing the same frame.
 */
#include "gpu/TemporalReSTIRAccumulator.h"

#include <QLoggingCategory>
#include <QOpenGLExtraFunctions>

#include <string>

namespace {

Q_LOGGING_CATEGORY(lcGpu, "orvane.gpu")

constexpr int groupSize = 16;

// The early return drops invocations of partial groups that fall outside the image. Motion is
// previous minus current position in 0-to-1 image units, with y flipped so row 0 is the top: a
// surface formerly 3 pixels to the right in a 40-pixel row gives +0.075. It stays zero without a
// surface or with clip w at or below 0.05, but is still written when the old position lies off
// screen. History is used only inside the old frame, and the current colour keeps a weight of at
// least 0.08, so stale history fades.
constexpr char accumulateKernel[] = R"(#version 430
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

layout(rgba32f, binding = 0) readonly uniform image2D gPosTex;
layout(rgba8, binding = 1) readonly uniform image2D currentColorTex;
layout(rgba8, binding = 2) readonly uniform image2D historyTex;
layout(rgba8, binding = 3) writeonly uniform image2D outputTex;
layout(rg16f, binding = 4) writeonly uniform image2D motionTex;

layout(std140, binding = 0) uniform TemporalReSTIRUniforms {
    mat4 prevViewProj;
    uint width;
    uint height;
    float blendAlpha;
    uint resetHistory;
};

void ov_temporal_restir_accumulate() {
    ivec2 xy = ivec2(gl_GlobalInvocationID.xy);
    if (uint(xy.x) >= width || uint(xy.y) >= height) return;
    ivec2 size = ivec2(int(width), int(height));

    vec4 cur = imageLoad(currentColorTex, xy);
    vec4 p = imageLoad(gPosTex, xy);
    vec2 mv = vec2(0.0);
    vec3 final = cur.rgb;

    if (p.w > 0.5) {
        vec4 clip = prevViewProj * vec4(p.xyz, 1.0);
        if (clip.w > 0.05) {
            vec2 ndc = clip.xy / clip.w;
            vec2 prevUV = vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
            vec2 curUV = (vec2(xy) + 0.5) / vec2(size);
            mv = prevUV - curUV;

            vec3 lo = cur.rgb;
            vec3 hi = cur.rgb;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    vec3 c = imageLoad(currentColorTex, clamp(xy + ivec2(dx, dy), ivec2(0), size - 1)).rgb;
                    lo = min(lo, c);
                    hi = max(hi, c);
                }
            }

            if (resetHistory == 0u && all(greaterThanEqual(prevUV, vec2(0.0))) &&
                all(lessThanEqual(prevUV, vec2(1.0)))) {
                ivec2 h = clamp(ivec2(prevUV * vec2(size)), ivec2(0), size - 1);
                vec3 history = clamp(imageLoad(historyTex, h).rgb, lo - 0.04, hi + 0.04);
                final = mix(history, cur.rgb, clamp(blendAlpha, 0.08, 1.0));
            }
        }
    }

    imageStore(motionTex, xy, vec4(mv, 0.0, 1.0));
    imageStore(outputTex, xy, vec4(final, 1.0));
}

void main() { ov_temporal_restir_accumulate(); }
)";

}  // namespace

// The view refers to a constant array of static lifetime, so it can be kept or passed on freely.
const std::string_view TemporalReSTIRAccumulator::kernelSource = accumulateKernel;

std::unique_ptr<TemporalReSTIRAccumulator> TemporalReSTIRAccumulator::create(
    QOpenGLContext* device, std::string_view source) {
    if (device == nullptr) return nullptr;
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<TemporalReSTIRAccumulator> accumulator(new TemporalReSTIRAccumulator(device));
    // A failed build does not fail creation; callers tell the cases apart with hasPipeline().
    accumulator->buildPipeline(source);
    return accumulator;
}

void TemporalReSTIRAccumulator::buildPipeline(std::string_view source) {
    // Compute shaders arrived with OpenGL 4.3 (ES 3.1); older contexts cannot run the kernel.
    const auto version = device_->format().version();
    // Version pairs compare major first, then minor, so 4.2 is refused and 4.3 accepted.
    const bool hasCompute =
        device_->isOpenGLES() ? version >= qMakePair(3, 1) : version >= qMakePair(4, 3);
    if (!hasCompute) {
        qCInfo(lcGpu) << "no compute shaders on this context; frames pass through";
        return;
    }
    auto* gl = device_->extraFunctions();
    const GLuint shader = gl->glCreateShader(GL_COMPUTE_SHADER);
    const char* text = source.data();
    // The length is passed explicitly because a string_view need not end in a null character.
    const auto length = static_cast<GLint>(source.size());
    gl->glShaderSource(shader, 1, &text, &length);
    gl->glCompileShader(shader);
    GLint compiled = GL_FALSE;
    gl->glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        qCInfo(lcGpu) << "accumulation kernel did not compile; frames pass through";
        gl->glDeleteShader(shader);
        return;
    }
    const GLuint program = gl->glCreateProgram();
    gl->glAttachShader(program, shader);
    gl->glLinkProgram(program);
    // The attached shader is only marked for deletion here; GL frees it together with the program,
    // which covers the link failure below too.
    gl->glDeleteShader(shader);
    GLint linked = GL_FALSE;
    gl->glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        qCInfo(lcGpu) << "accumulation kernel did not link; frames pass through";
        gl->glDeleteProgram(program);
        return;
    }
    program_ = program;
    gl->glGenBuffers(1, &uniformBuffer_);
    gl->glBindBuffer(GL_UNIFORM_BUFFER, uniformBuffer_);
    // Reserves the block without contents; encodeTemporalAccumulate fills it before each dispatch.
    gl->glBufferData(GL_UNIFORM_BUFFER, sizeof(TemporalReSTIRUniforms), nullptr, GL_DYNAMIC_DRAW);
    gl->glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

TemporalReSTIRAccumulator::~TemporalReSTIRAccumulator() {
    auto* gl = device_->extraFunctions();
    deleteTextures();
    if (uniformBuffer_ != 0) gl->glDeleteBuffers(1, &uniformBuffer_);
    if (program_ != 0) gl->glDeleteProgram(program_);
}

void TemporalReSTIRAccumulator::deleteTextures() {
    // GL ignores zero names, so this also works before the first textures exist.
    const GLuint textures[] = {historyTex_, outputTex_, motionTex_};
    device_->extraFunctions()->glDeleteTextures(3, textures);
    historyTex_ = outputTex_ = motionTex_ = 0;
}

void TemporalReSTIRAccumulator::ensureTextures(int width, int height) {
    if (width <= 0 || height <= 0) return;
    // The non-zero check matters on the first call and keeps matching sizes from discarding the
    // history.
    if (width == cachedW_ && height == cachedH_ && historyTex_ != 0) return;
    cachedW_ = width;
    cachedH_ = height;
    // New textures hold no earlier frame; clearing the flag makes the next dispatch set
    // resetHistory.
    hasHistory_ = false;
    deleteTextures();
    auto* gl = device_->extraFunctions();
    const auto make = [&](GLenum format) {
        GLuint texture = 0;
        gl->glGenTextures(1, &texture);
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        // Immutable storage cannot be resized, hence new textures for a new size.
        gl->glTexStorage2D(GL_TEXTURE_2D, 1, format, width, height);
        return texture;
    };
    historyTex_ = make(GL_RGBA8);
    outputTex_ = make(GL_RGBA8);
    motionTex_ = make(GL_RG16F);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
}

unsigned TemporalReSTIRAccumulator::encodeTemporalAccumulate(
    unsigned gPosTex, unsigned currentColorTex, const orvane::GpuFloat4x4& currentViewProj,
    float blendAlpha) {
    auto* gl = device_->extraFunctions();
    GLint width = 0;
    GLint height = 0;
    // The frame size comes from the colour texture alone. The position texture is read at the same
    // pixel coordinates, so it should have the same size.
    gl->glBindTexture(GL_TEXTURE_2D, currentColorTex);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    ensureTextures(width, height);

    // Saving the matrix even here keeps prevViewProj() in step with the frames passed through.
    if (program_ == 0 || historyTex_ == 0) {
        prevViewProj_ = currentViewProj;
        return currentColorTex;
    }

    TemporalReSTIRUniforms uniforms;
    uniforms.prevViewProj = prevViewProj_;
    uniforms.width = static_cast<std::uint32_t>(width);
    uniforms.height = static_cast<std::uint32_t>(height);
    uniforms.blendAlpha = blendAlpha;
    uniforms.resetHistory = hasHistory_ ? 0 : 1;
    gl->glBindBuffer(GL_UNIFORM_BUFFER, uniformBuffer_);
    gl->glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof uniforms, &uniforms);
    gl->glBindBuffer(GL_UNIFORM_BUFFER, 0);

    gl->glUseProgram(program_);
    // Units 0 to 4 and the formats must match the binding numbers and layout qualifiers in the
    // kernel.
    gl->glBindImageTexture(0, gPosTex, 0, GL_FALSE, 0, GL_READ_ONLY, GL_RGBA32F);
    gl->glBindImageTexture(1, currentColorTex, 0, GL_FALSE, 0, GL_READ_ONLY, GL_RGBA8);
    gl->glBindImageTexture(2, historyTex_, 0, GL_FALSE, 0, GL_READ_ONLY, GL_RGBA8);
    gl->glBindImageTexture(3, outputTex_, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA8);
    gl->glBindImageTexture(4, motionTex_, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RG16F);
    gl->glBindBufferBase(GL_UNIFORM_BUFFER, 0, uniformBuffer_);
    // Rounds up to whole groups: a 40 × 24 frame needs 3 × 2 groups, since plain division would
    // leave the right and bottom edges unprocessed.
    gl->glDispatchCompute(static_cast<GLuint>((width + groupSize - 1) / groupSize),
                          static_cast<GLuint>((height + groupSize - 1) / groupSize), 1);
    // The copy into the history and the caller's reads must see the kernel's image stores.
    gl->glMemoryBarrier(GL_ALL_BARRIER_BITS);
    gl->glUseProgram(0);

    // Copying, rather than swapping the two names, lets the caller go on reading the returned
    // output texture until the next encode overwrites it. Both textures are GL_RGBA8, so the copy
    // is exact.
    gl->glCopyImageSubData(outputTex_, GL_TEXTURE_2D, 0, 0, 0, 0, historyTex_, GL_TEXTURE_2D, 0, 0,
                           0, 0, width, height, 1);
    hasHistory_ = true;
    prevViewProj_ = currentViewProj;
    return outputTex_;
}

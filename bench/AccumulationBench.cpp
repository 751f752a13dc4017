// One accumulation dispatch at 1920×1080 on the software renderer (run under scripts/with-xvfb),
// beside a peer kernel with the same bindings and dispatch that only copies the colour through:
// the ratio is the cost of the reprojection, the 3 × 3 neighbourhood and the blend over the bare
// memory traffic of a full-frame pass. Each iteration waits for the GPU to finish.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <cstdio>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "gpu/TemporalReSTIRAccumulator.h"

namespace {

// Two compute kernels run over the same input textures, and each pass is timed up to the end of
// its GPU work. main creates the OpenGL context, stores it and the textures in two globals, and
// only then starts the benchmarks, which take no argument but their state and read those globals.
// Both benchmarks go through run and differ only in the kernel source they pass.
constexpr int width = 1920;
constexpr int height = 1080;

// Keeps everything in the real kernel before its entry function, so the bindings and uniforms stay
// identical, and appends a main that only copies. The searched text must match the kernel source
// exactly: on a miss, find gives npos and resize throws.
std::string copyKernel() {
    std::string source(TemporalReSTIRAccumulator::kernelSource);
    const auto body = source.find("void ov_temporal_restir_accumulate()");
    source.resize(body);
    return source + R"(void main() {
    ivec2 xy = ivec2(gl_GlobalInvocationID.xy);
    if (uint(xy.x) >= width || uint(xy.y) >= height) return;
    imageStore(motionTex, xy, vec4(0.0, 0.0, 0.0, 1.0));
    imageStore(outputTex, xy, imageLoad(currentColorTex, xy));
}
)";
}

struct Frame {
    GLuint positions = 0;
    GLuint colors = 0;
};

Frame makeFrame(QOpenGLExtraFunctions* gl) {
    std::vector<float> positions;
    std::vector<std::uint8_t> colors;
    positions.reserve(width * height * 4);
    colors.reserve(width * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / width;
            const float v = (static_cast<float>(y) + 0.5f) / height;
            // x is shifted by 0.01 from the centred -1 to 1 range. One pixel spans 2/1920 of it,
            // so the shift is 9.6 pixels.
            positions.insert(positions.end(), {u * 2 - 1.01f, 1 - v * 2, 1, 1});
            // The casts keep the low eight bits, so the pattern repeats every 256 pixels: x = 300
            // stores 44.
            colors.insert(colors.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                         static_cast<std::uint8_t>(x ^ y), 255});
        }
    }
    Frame frame;
    const auto make = [&](GLuint& texture, GLenum format, GLenum type, const void* data) {
        gl->glGenTextures(1, &texture);
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        gl->glTexStorage2D(GL_TEXTURE_2D, 1, format, width, height);
        gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, type, data);
    };
    make(frame.positions, GL_RGBA32F, GL_FLOAT, positions.data());
    make(frame.colors, GL_RGBA8, GL_UNSIGNED_BYTE, colors.data());
    return frame;
}

// Set by main before any benchmark runs. The texture names in frame are valid only while this
// context is current.
QOpenGLContext* context = nullptr;
Frame frame;

void run(benchmark::State& state, std::string_view source) {
    auto accumulator = TemporalReSTIRAccumulator::create(context, source);
    if (!accumulator->hasPipeline()) {
        state.SkipWithError("kernel did not compile");
        return;
    }
    auto* gl = context->extraFunctions();
    (void)accumulator->encodeTemporalAccumulate(frame.positions, frame.colors,
                                                orvane::GpuFloat4x4::identity(), 0.1f);
    // Finishes one untimed dispatch, so first-use work stays out of the measured loop.
    gl->glFinish();
    for (auto _ : state) {
        (void)accumulator->encodeTemporalAccumulate(frame.positions, frame.colors,
                                                    orvane::GpuFloat4x4::identity(), 0.1f);
        gl->glFinish();
    }
}

void copyPeer(benchmark::State& state) {
    // Static because the library may call this function several times while choosing an iteration
    // count; the text is built once.
    static const std::string source = copyKernel();
    run(state, source);
}
void accumulate(benchmark::State& state) {
    run(state, TemporalReSTIRAccumulator::kernelSource);
}

}  // namespace

BENCHMARK(copyPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(accumulate)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs a display: run it under scripts/with-xvfb\n");
        return 2;
    }
    // Must precede QGuiApplication, which picks its platform plugin on construction.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QSurfaceFormat format;
    // Compute shaders entered core OpenGL in 4.3.
    format.setVersion(4, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QOpenGLContext ctx;
    ctx.setFormat(format);
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    if (!ctx.create() || !ctx.makeCurrent(&surface)) {
        std::fprintf(stderr, "no OpenGL 4.3 context\n");
        return 1;
    }
    context = &ctx;
    frame = makeFrame(ctx.extraFunctions());
    return orvane::bench::runWithRatios(argc, argv, {{"accumulate", "copyPeer"}});
}

#include <dlfcn.h>

#include <QLoggingCategory>
#include <filesystem>
#include <string>
#include <system_error>

#include "reel/FfmpegReelVideoWriter.h"

Q_LOGGING_CATEGORY(lcReel, "orvane.reel")

namespace orvane::detail {

namespace {

// The installed module beside the running executable's library folder, else the one in the
// build tree; null with the reason logged when neither loads.
void* loadModule() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    std::string reasons;
    if (!error) {
        const auto installed = executable.parent_path() / ORVANE_REEL_FFMPEG_MODULE_INSTALLED;
        if (std::filesystem::exists(installed, error)) {
            if (void* module = dlopen(installed.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
            reasons = dlerror();
            reasons += "; ";
        }
    }
    if (void* module = dlopen(ORVANE_REEL_FFMPEG_MODULE_BUILT, RTLD_NOW | RTLD_LOCAL))
        return module;
    reasons += dlerror();
    qCWarning(lcReel) << "cannot load the video writer:" << reasons.c_str();
    return nullptr;
}

}  // namespace

ReelVideoWriterOpening openFfmpegReelVideoWriter(const ReelVideoSettings& settings) {
    // Loaded once and kept: the writers it makes run its code until they are gone.
    static const FfmpegReelVideoWriterEntry entry = []() -> FfmpegReelVideoWriterEntry {
        void* module = loadModule();
        if (module == nullptr) return nullptr;
        void* found = dlsym(module, ffmpegReelVideoWriterEntryPoint);
        if (found == nullptr) qCWarning(lcReel) << "the video writer has no entry point";
        return reinterpret_cast<FfmpegReelVideoWriterEntry>(found);
    }();
    ReelVideoWriterOpening result = OrvaneViralClipError::writerCreationFailed();
    if (entry != nullptr) entry(settings, result);
    return result;
}

}  // namespace orvane::detail

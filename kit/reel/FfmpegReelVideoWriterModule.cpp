#include <dlfcn.h>

#include <QLoggingCategory>

#include "reel/FfmpegReelVideoWriter.h"

Q_LOGGING_CATEGORY(lcReel, "orvane.reel")

namespace orvane::detail {

ReelVideoWriterOpening openFfmpegReelVideoWriter(const ReelVideoSettings& settings) {
    // Loaded once and kept: the writers it makes run its code until they are gone.
    static const FfmpegReelVideoWriterEntry entry = []() -> FfmpegReelVideoWriterEntry {
        void* module = dlopen(ORVANE_REEL_FFMPEG_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            qCWarning(lcReel) << "cannot load the video writer:" << dlerror();
            return nullptr;
        }
        void* found = dlsym(module, ffmpegReelVideoWriterEntryPoint);
        if (found == nullptr) qCWarning(lcReel) << "the video writer has no entry point";
        return reinterpret_cast<FfmpegReelVideoWriterEntry>(found);
    }();
    ReelVideoWriterOpening result = OrvaneViralClipError::writerCreationFailed();
    if (entry != nullptr) entry(settings, result);
    return result;
}

}  // namespace orvane::detail

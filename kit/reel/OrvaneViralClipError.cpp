/*
 * Maps each failure kind to its user-facing text; only finishFailed adds the writer's message.
 */
#include "reel/OrvaneViralClipError.h"

std::string OrvaneViralClipError::description() const {
    switch (kind_) {
        case Kind::writerCreationFailed: return "Could not initialize hardware video writer.";
        case Kind::pixelBufferPoolMissing: return "Could not allocate hardware pixel buffer pool.";
        case Kind::finishFailed: return "Video finalization failed: " + writerMessage_;
    }
    // Reached only if kind_ holds none of the listed values.
    return {};
}

#pragma once

#include <string>

// Why a reel export failed, with the text the user is shown.
class OrvaneViralClipError final {
public:
    enum class Kind {
        writerCreationFailed,    // the file cannot be created or written, or the encoder refused
        pixelBufferPoolMissing,  // no frame buffers (or their conversion) could be set up
        finishFailed,            // flushing the encoder or finishing the file failed
    };

    static OrvaneViralClipError writerCreationFailed() { return {Kind::writerCreationFailed, {}}; }
    static OrvaneViralClipError pixelBufferPoolMissing() {
        return {Kind::pixelBufferPoolMissing, {}};
    }
    // `writerMessage` is the writer's own description of the failure.
    static OrvaneViralClipError finishFailed(std::string writerMessage) {
        return {Kind::finishFailed, std::move(writerMessage)};
    }

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] const std::string& writerMessage() const { return writerMessage_; }

    // "Could not initialize hardware video writer.", "Could not allocate hardware pixel buffer
    // pool." or "Video finalization failed: " followed by the writer's message.
    [[nodiscard]] std::string description() const;

    friend bool operator==(const OrvaneViralClipError&, const OrvaneViralClipError&) = default;

private:
    OrvaneViralClipError(Kind kind, std::string message)
        : kind_(kind), writerMessage_(std::move(message)) {}

    Kind kind_;
    std::string writerMessage_;
};

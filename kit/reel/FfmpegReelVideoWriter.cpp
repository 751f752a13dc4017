#include "reel/FfmpegReelVideoWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace orvane::detail {
namespace {

std::string ffmpegMessage(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(error, text, sizeof text) < 0 || text[0] == '\0') return "Unknown error";
    return text;
}

// Rows of the BGRA frames are padded to 64 bytes so that the converter's vector loads stay
// inside each row.
int bgraBytesPerRow(int width) {
    return (width * 4 + 63) & ~63;
}

class FfmpegReelVideoWriter final : public ReelVideoWriter {
public:
    ~FfmpegReelVideoWriter() override {
        // A writer dropped before finish() (a cancelled export) leaves what it wrote so far.
        if (format_ != nullptr && format_->pb != nullptr) avio_closep(&format_->pb);
        sws_freeContext(converter_);
        av_frame_free(&yuv_);
        av_packet_free(&packet_);
        avcodec_free_context(&encoder_);
        av_buffer_pool_uninit(&pool_);
        avformat_free_context(format_);
    }

    std::optional<OrvaneViralClipError> open(const ReelVideoSettings& s) {
        settings_ = s;
        const std::string path = s.destination.string();
        if (avformat_alloc_output_context2(&format_, nullptr, "mp4", path.c_str()) < 0 ||
            avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
            return OrvaneViralClipError::writerCreationFailed();
        }
        const AVCodec* codec = avcodec_find_encoder_by_name("libx265");
        if (codec == nullptr || s.width <= 0 || s.height <= 0 || s.fps <= 0) {
            return OrvaneViralClipError::writerCreationFailed();
        }
        encoder_ = avcodec_alloc_context3(codec);
        packet_ = av_packet_alloc();
        if (encoder_ == nullptr || packet_ == nullptr) {
            return OrvaneViralClipError::writerCreationFailed();
        }
        encoder_->width = s.width;
        encoder_->height = s.height;
        encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder_->time_base = {1, s.fps};
        encoder_->framerate = {s.fps, 1};
        encoder_->bit_rate = s.averageBitRate;
        encoder_->gop_size = s.fps;
        encoder_->color_range = AVCOL_RANGE_MPEG;
        encoder_->colorspace = AVCOL_SPC_BT709;
        encoder_->color_primaries = AVCOL_PRI_BT709;
        encoder_->color_trc = AVCOL_TRC_BT709;
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) {
            encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        av_opt_set(encoder_->priv_data, "preset", s.x265Preset.c_str(), 0);
        // x265 prints its banner and statistics to stderr unless told otherwise.
        av_opt_set(encoder_->priv_data, "x265-params", "log-level=error", 0);
        if (avcodec_open2(encoder_, codec, nullptr) < 0) {
            return OrvaneViralClipError::writerCreationFailed();
        }
        stream_ = avformat_new_stream(format_, nullptr);
        if (stream_ == nullptr ||
            avcodec_parameters_from_context(stream_->codecpar, encoder_) < 0) {
            return OrvaneViralClipError::writerCreationFailed();
        }
        stream_->time_base = encoder_->time_base;
        stream_->avg_frame_rate = encoder_->framerate;
        stream_->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
        if (avformat_write_header(format_, nullptr) < 0) {
            return OrvaneViralClipError::writerCreationFailed();
        }

        const std::size_t frameBytes =
            static_cast<std::size_t>(bgraBytesPerRow(s.width)) * static_cast<std::size_t>(s.height);
        pool_ = av_buffer_pool_init(frameBytes, av_buffer_alloc);
        yuv_ = av_frame_alloc();
        converter_ = sws_getContext(s.width, s.height, AV_PIX_FMT_BGRA, s.width, s.height,
                                    AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr,
                                    nullptr, nullptr);
        if (pool_ == nullptr || yuv_ == nullptr || converter_ == nullptr) {
            return OrvaneViralClipError::pixelBufferPoolMissing();
        }
        yuv_->format = AV_PIX_FMT_YUV420P;
        yuv_->width = s.width;
        yuv_->height = s.height;
        if (av_frame_get_buffer(yuv_, 0) < 0) return OrvaneViralClipError::pixelBufferPoolMissing();
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(converter_, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
        return std::nullopt;
    }

    bool readyForMoreMediaData() override {
        // Every append drains the encoder's finished packets, so it always has room for one more.
        return true;
    }

    std::optional<ReelFrameBuffer> makeFrameBuffer() override {
        AVBufferRef* buffer = av_buffer_pool_get(pool_);
        if (buffer == nullptr) return std::nullopt;
        ReelFrameBuffer frame;
        frame.canvas = {buffer->data, settings_.width, settings_.height,
                        bgraBytesPerRow(settings_.width)};
        frame.owner = std::shared_ptr<void>(buffer, [](void* b) {
            auto* ref = static_cast<AVBufferRef*>(b);
            av_buffer_unref(&ref);
        });
        return frame;
    }

    void append(ReelFrameBuffer frame, std::int64_t value, std::int64_t timeScale) override {
        // The encoder may still reference the previous picture; take fresh planes if so.
        if (av_frame_make_writable(yuv_) < 0) return noteError(AVERROR(ENOMEM));
        const std::uint8_t* source[1] = {frame.canvas.pixels};
        const int sourceStride[1] = {static_cast<int>(frame.canvas.bytesPerRow)};
        sws_scale(converter_, source, sourceStride, 0, settings_.height, yuv_->data,
                  yuv_->linesize);
        frame.owner.reset();
        yuv_->pts = av_rescale_q(value, {1, static_cast<int>(timeScale)}, encoder_->time_base);
        if (const int status = avcodec_send_frame(encoder_, yuv_); status < 0) {
            return noteError(status);
        }
        drainPackets();
    }

    std::optional<std::string> finish() override {
        if (const int status = avcodec_send_frame(encoder_, nullptr); status < 0) noteError(status);
        drainPackets();
        if (const int status = av_write_trailer(format_); status < 0) noteError(status);
        if (const int status = avio_closep(&format_->pb); status < 0) noteError(status);
        if (firstError_ != 0) return ffmpegMessage(firstError_);
        return std::nullopt;
    }

private:
    void noteError(int status) {
        if (firstError_ == 0) firstError_ = status;
    }

    void drainPackets() {
        while (true) {
            const int status = avcodec_receive_packet(encoder_, packet_);
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return;
            if (status < 0) return noteError(status);
            av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            // The muxer takes over the packet's data and leaves it blank for the next one.
            if (const int written = av_interleaved_write_frame(format_, packet_); written < 0) {
                noteError(written);
            }
            if (format_->pb != nullptr && format_->pb->error < 0) noteError(format_->pb->error);
        }
    }

    ReelVideoSettings settings_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVStream* stream_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVBufferPool* pool_ = nullptr;
    AVFrame* yuv_ = nullptr;
    SwsContext* converter_ = nullptr;
    int firstError_ = 0;
};

}  // namespace

ReelVideoWriterOpening openFfmpegReelVideoWriter(const ReelVideoSettings& settings) {
    auto writer = std::make_unique<FfmpegReelVideoWriter>();
    if (auto error = writer->open(settings)) return *error;
    return std::unique_ptr<ReelVideoWriter>(std::move(writer));
}

}  // namespace orvane::detail

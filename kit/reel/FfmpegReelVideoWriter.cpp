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

#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace orvane::detail {
namespace {

std::string ffmpegMessage(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(error, text, sizeof text) < 0 || text[0] == '\0') return "Unknown error";
    return text;
}

// Rows of every picture, the painted BGRA and each YUV plane, are padded to 64 bytes so that the
// converter's and the encoder's vector loads stay inside each row.
int paddedRow(int bytes) {
    return (bytes + 63) & ~63;
}

int bgraBytesPerRow(int width) {
    return paddedRow(width * 4);
}

class FfmpegReelVideoWriter final : public ReelVideoWriter {
public:
    ~FfmpegReelVideoWriter() override {
        // A writer dropped before finish() (a cancelled export) leaves what it wrote so far.
        if (format_ != nullptr && format_->pb != nullptr) avio_closep(&format_->pb);
        for (SwsContext* converter : idleConverters_)
            sws_freeContext(converter);
        av_packet_free(&packet_);
        avcodec_free_context(&encoder_);
        // A pool goes once the last buffer it lent is back, whoever holds that buffer now.
        av_buffer_pool_uninit(&pool_);
        av_buffer_pool_uninit(&lumaPool_);
        av_buffer_pool_uninit(&chromaPool_);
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
        // As many frames in flight as the machine's processors keep busy, x265's own choice:
        // libavcodec's default of one thread would have x265 encode one frame at a time.
        encoder_->thread_count = 0;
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

        const auto rows = static_cast<std::size_t>(s.height);
        const auto chromaRows = static_cast<std::size_t>((s.height + 1) / 2);
        lumaBytesPerRow_ = paddedRow(s.width);
        chromaBytesPerRow_ = paddedRow((s.width + 1) / 2);
        pool_ = av_buffer_pool_init(static_cast<std::size_t>(bgraBytesPerRow(s.width)) * rows,
                                    av_buffer_alloc);
        lumaPool_ =
            av_buffer_pool_init(static_cast<std::size_t>(lumaBytesPerRow_) * rows, av_buffer_alloc);
        chromaPool_ = av_buffer_pool_init(static_cast<std::size_t>(chromaBytesPerRow_) * chromaRows,
                                          av_buffer_alloc);
        SwsContext* converter = makeConverter();
        if (pool_ == nullptr || lumaPool_ == nullptr || chromaPool_ == nullptr ||
            converter == nullptr) {
            sws_freeContext(converter);
            return OrvaneViralClipError::pixelBufferPoolMissing();
        }
        idleConverters_.push_back(converter);
        return std::nullopt;
    }

    bool readyForMoreMediaData() override {
        // Every append drains the encoder's finished packets, so it always has room for one more.
        return true;
    }

    std::optional<ReelFrameBuffer> makeFrameBuffer() override {
        auto pooled = std::make_shared<PooledFrame>();
        pooled->bgra = av_buffer_pool_get(pool_);
        pooled->yuv = av_frame_alloc();
        if (pooled->bgra == nullptr || pooled->yuv == nullptr) return std::nullopt;
        ReelFrameBuffer frame;
        // The canvas points straight into the pooled buffer, so it is valid only while owner keeps
        // the PooledFrame alive.
        frame.canvas = {pooled->bgra->data, settings_.width, settings_.height,
                        bgraBytesPerRow(settings_.width)};
        // The conversion runs where the frame was painted, so that it overlaps the encoding of
        // the frames before; frames painted at once convert at once, each with a converter of
        // its own.
        frame.afterPainting = [this, raw = pooled.get()] { convert(*raw); };
        frame.owner = std::move(pooled);
        return frame;
    }

    // The timestamp is value / timeScale seconds: 900 at a scale of 600 is 1.5 seconds, or tick 45
    // at 30 fps. The owner is cast back to PooledFrame, so only buffers from makeFrameBuffer() may
    // be passed in.
    void append(ReelFrameBuffer frame, std::int64_t value, std::int64_t timeScale) override {
        auto& pooled = *static_cast<PooledFrame*>(frame.owner.get());
        // Converts here if afterPainting was not run, or tries again if it could not get its
        // planes. After a second failure the frame is dropped and the error noted.
        if (!pooled.converted) convert(pooled);
        if (!pooled.converted) return noteError(AVERROR(ENOMEM));
        AVFrame* yuv = pooled.yuv;
        yuv->pts = av_rescale_q(value, {1, static_cast<int>(timeScale)}, encoder_->time_base);
        if (const int status = avcodec_send_frame(encoder_, yuv); status < 0) {
            return noteError(status);
        }
        drainPackets();
    }

    std::optional<std::string> finish() override {
        // A null frame tells the encoder that no more input follows, so the drain below runs until
        // the end of the stream. The trailer needs all packets written, and the file must stay
        // open until the trailer is out.
        if (const int status = avcodec_send_frame(encoder_, nullptr); status < 0) noteError(status);
        drainPackets();
        if (const int status = av_write_trailer(format_); status < 0) noteError(status);
        // Closing flushes buffered bytes, so a write can still fail here. It also nulls pb, which
        // keeps the destructor from closing the file again.
        if (const int status = avio_closep(&format_->pb); status < 0) noteError(status);
        if (firstError_ != 0) return ffmpegMessage(firstError_);
        return std::nullopt;
    }

private:
    // A painted BGRA buffer from the pool and the YUV picture converted from it.
    struct PooledFrame {
        AVBufferRef* bgra = nullptr;
        AVFrame* yuv = nullptr;
        bool converted = false;
        PooledFrame() = default;
        PooledFrame(const PooledFrame&) = delete;
        PooledFrame& operator=(const PooledFrame&) = delete;
        ~PooledFrame() {
            // Dropping the reference hands the buffer back to the pool for a later frame.
            av_buffer_unref(&bgra);
            av_frame_free(&yuv);
        }
    };

    // Planes from the writer's pools for every frame: a plane the encoder still holds a
    // reference to is not lent again until it lets go, and one it is done with comes back
    // without the cost of mapping and clearing fresh memory.
    void convert(PooledFrame& frame) {
        AVFrame& yuv = *frame.yuv;
        av_frame_unref(&yuv);  // whatever a failed attempt left
        yuv.format = AV_PIX_FMT_YUV420P;
        yuv.width = settings_.width;
        yuv.height = settings_.height;
        AVBufferPool* pools[3] = {lumaPool_, chromaPool_, chromaPool_};
        for (int plane = 0; plane < 3; ++plane) {
            yuv.buf[plane] = av_buffer_pool_get(pools[plane]);
            if (yuv.buf[plane] == nullptr) return;
            yuv.data[plane] = yuv.buf[plane]->data;
            yuv.linesize[plane] = plane == 0 ? lumaBytesPerRow_ : chromaBytesPerRow_;
        }
        SwsContext* converter = takeConverter();
        if (converter == nullptr) return;
        const std::uint8_t* source[1] = {frame.bgra->data};
        const int sourceStride[1] = {bgraBytesPerRow(settings_.width)};
        sws_scale(converter, source, sourceStride, 0, settings_.height, yuv.data, yuv.linesize);
        giveBack(converter);
        frame.converted = true;
    }

    // BGRA to YUV 4:2:0 with BT.709 coefficients, limited range, for one frame at a time.
    [[nodiscard]] SwsContext* makeConverter() const {
        SwsContext* converter = sws_getContext(
            settings_.width, settings_.height, AV_PIX_FMT_BGRA, settings_.width, settings_.height,
            AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        if (converter == nullptr) return nullptr;
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(converter, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
        return converter;
    }

    // An idle converter, or a new one when every converter is busy with a frame.
    [[nodiscard]] SwsContext* takeConverter() {
        {
            const std::lock_guard lock(convertersLock_);
            if (!idleConverters_.empty()) {
                SwsContext* converter = idleConverters_.back();
                idleConverters_.pop_back();
                return converter;
            }
        }
        return makeConverter();
    }

    void giveBack(SwsContext* converter) {
        const std::lock_guard lock(convertersLock_);
        idleConverters_.push_back(converter);
    }

    void noteError(int status) {
        // Later errors often follow from the first, so that one is kept. Zero means none, as
        // FFmpeg's error codes are negative.
        if (firstError_ == 0) firstError_ = status;
    }

    void drainPackets() {
        while (true) {
            const int status = avcodec_receive_packet(encoder_, packet_);
            // EAGAIN means the encoder wants another frame first, and EOF that it is fully
            // flushed. One frame sent may yield no packet or several.
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return;
            if (status < 0) return noteError(status);
            // From the encoder's ticks to the stream's: with 1/30 and 1/15360, tick 2 becomes
            // 1024.
            av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            // The muxer takes over the packet's data and leaves it blank for the next one.
            if (const int written = av_interleaved_write_frame(format_, packet_); written < 0) {
                noteError(written);
            }
            // Output is buffered, so a failed write may show only in the context's error field and
            // not in the call above.
            if (format_->pb != nullptr && format_->pb->error < 0) noteError(format_->pb->error);
        }
    }

    ReelVideoSettings settings_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVStream* stream_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVBufferPool* pool_ = nullptr;  // painted BGRA frames
    AVBufferPool* lumaPool_ = nullptr;
    AVBufferPool* chromaPool_ = nullptr;
    int lumaBytesPerRow_ = 0;
    int chromaBytesPerRow_ = 0;
    std::mutex convertersLock_;
    std::vector<SwsContext*> idleConverters_;  // one per frame converted at once, at most
    int firstError_ = 0;
};

}  // namespace
}  // namespace orvane::detail

extern "C" __attribute__((visibility("default"))) void orvaneOpenFfmpegReelVideoWriter(
    const orvane::detail::ReelVideoSettings& settings,
    orvane::detail::ReelVideoWriterOpening& result) {
    // The loader finds this function by name and casts the pointer, so a changed signature is
    // caught only here.
    static_assert(std::is_same_v<decltype(&orvaneOpenFfmpegReelVideoWriter),
                                 orvane::detail::FfmpegReelVideoWriterEntry>);
    auto writer = std::make_unique<orvane::detail::FfmpegReelVideoWriter>();
    if (auto error = writer->open(settings)) {
        result = *error;
        return;
    }
    result = std::unique_ptr<orvane::detail::ReelVideoWriter>(std::move(writer));
}

/*
 * Reads the frames of a video file, in order or by frame number, and hands each one out as packed
 * BGR pixels with its number and time. Open picks the best video stream, sets up its decoder, and
 * derives the frame rate, start time, duration and frame count. Next decodes one picture, numbers
 * it from its time stamp and converts it. Seek either decodes on from the last frame or seeks back
 * to a key frame and decodes up to the target. PlainFormat, which AviWriter also calls, is defined
 * here.
 */
#include "platform/media/VideoReader.h"

#include "app/imaging/RegularFile.h"
#include "platform/media/PixelFormat.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>

namespace media {

// For any other format fullRange is left as the caller set it, so the caller's own range stands.
AVPixelFormat PlainFormat(AVPixelFormat format, bool& fullRange) {
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        fullRange = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return format;
    }
}

void QuietLibraries() {
    // Damaged or unusual streams are reported through our results, not on
    // the console.
    static const bool once = [] {
        av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    (void)once;
}

struct VideoReader::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* sws = nullptr;
    // Index of the chosen stream in the container; -1 when closed.
    int stream = -1;
    AVRational timeBase{1, 1};
    // Fallback rate; Open replaces it with the stream's rate.
    double fps = 25.0;
    // Stream time stamp of the first frame, subtracted before numbering.
    std::int64_t start = 0;
    std::int64_t count = 0;
    double duration = 0.0;
    // Index of the frame the decoder gives next when it has no time stamp,
    // and of the frame given last.
    std::int64_t counter = 0;
    std::int64_t last = -1;
    // flushing is set once the container has no more packets and the decoder has been told so;
    // drained is set once the decoder has given out everything it held.
    bool drained = false;
    bool flushing = false;

    ~Impl() { Close(); }
    void Close() {
        sws_freeContext(sws);
        sws = nullptr;
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        stream = -1;
        last = -1;
        counter = 0;
        drained = flushing = false;
    }

    // Example: pts 3003 with start 0, a time base of 1/30000 and 29.97 fps gives 0.1001 s, and
    // 0.1001 x 29.97 rounds to frame 3.
    std::int64_t IndexOf(const AVFrame* f) {
        const std::int64_t pts = f->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            return counter;
        const double t = double(pts - start) * av_q2d(timeBase);
        return std::llround(t * fps);
    }

    // The next decoded picture into frame; false at the end of the stream.
    bool Decode() {
        for (;;) {
            // Frames the decoder already holds are taken before any new packet is read.
            const int rc = avcodec_receive_frame(codec, frame);
            if (rc == 0)
                return true;
            // Anything other than EAGAIN, whether the end or an error, stops decoding.
            if (rc == AVERROR_EOF || (rc != AVERROR(EAGAIN)))
                return false;
            // After the flush the decoder has nothing more to give.
            if (flushing) {
                drained = true;
                return false;
            }
            for (;;) {
                const int read = av_read_frame(format, packet);
                // A failed read, at the end or on an error, flushes the decoder so its last frames
                // still come out.
                if (read < 0) {
                    flushing = true;
                    avcodec_send_packet(codec, nullptr);
                    break;
                }
                // Packets of other streams are dropped.
                if (packet->stream_index != stream) {
                    av_packet_unref(packet);
                    continue;
                }
                const int sent = avcodec_send_packet(codec, packet);
                av_packet_unref(packet);
                // A damaged packet is skipped; the decoder resynchronises.
                if (sent == 0 || sent == AVERROR(EAGAIN))
                    break;
                // The decoder was already flushed, so no frame can follow.
                if (sent == AVERROR_EOF)
                    return false;
            }
        }
    }

    bool NextIndexed(std::int64_t& index) {
        if (!Decode())
            return false;
        index = IndexOf(frame);
        // A later frame without a time stamp then gets the number after this one.
        counter = index + 1;
        last = index;
        return true;
    }

    bool Convert(VideoFrame& out, std::int64_t index) {
        const int w = frame->width, h = frame->height;
        if (w <= 0 || h <= 0)
            return false;
        // full starts from the frame's own range, and PlainFormat also sets it for a J format.
        bool full = frame->color_range == AVCOL_RANGE_JPEG;
        const AVPixelFormat source = PlainFormat(AVPixelFormat(frame->format), full);
        // The cached context is reused while the size and format stay the same, and rebuilt when
        // they change.
        sws = sws_getCachedContext(sws, w, h, source, w, h, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr,
                                   nullptr, nullptr);
        if (sws == nullptr)
            return false;
        const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
        // The output is always full-range BGR.
        sws_setColorspaceDetails(sws, coefficients, full ? 1 : 0, coefficients, 1, 0, 1 << 16,
                                 1 << 16);
        out.width = w;
        out.height = h;
        // Rows are packed with no padding: the stride is exactly w * 3.
        out.bgr.resize(std::size_t(w) * std::size_t(h) * 3);
        std::uint8_t* dst[4] = {out.bgr.data(), nullptr, nullptr, nullptr};
        int stride[4] = {w * 3, 0, 0, 0};
        if (sws_scale(sws, frame->data, frame->linesize, 0, h, dst, stride) != h)
            return false;
        out.index = index;
        // Time comes from the frame number: frame 50 at 25 fps is 2.0 s.
        out.seconds = double(index) / fps;
        return true;
    }

    bool SeekTo(std::int64_t index) {
        // Turns a frame number into the stream's time base. At 25 fps, frame 50 is 50 units of
        // 1000000/25000000 s, which is 2 s; with a time base of 1/12800 that is 25600 ticks after
        // start.
        const std::int64_t ts =
            start +
            av_rescale_q(index, AVRational{1000000, int(std::lround(fps * 1000000))}, timeBase);
        // BACKWARD lands on the key frame at or before the target; if that fails, the start of the
        // stream is tried.
        if (av_seek_frame(format, stream, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
            av_seek_frame(format, stream, start, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        // Frames decoded before the seek are discarded.
        avcodec_flush_buffers(codec);
        drained = flushing = false;
        // Frames without time stamps are numbered from the target.
        counter = index;
        last = -1;
        return true;
    }
};

VideoReader::VideoReader() : m(std::make_unique<Impl>()) {}
VideoReader::~VideoReader() = default;

bool VideoReader::Open(const std::string& path, std::string* error) {
    QuietLibraries();
    // Any earlier file is closed and all state reset.
    Close();
    auto fail = [&](const char* why) {
        if (error)
            *error = why;
        m->Close();
        return false;
    };
    // Only a regular file: a pipe would block the opening and a device never end.
    if (!regular_file::IsReadable(path) ||
        avformat_open_input(&m->format, path.c_str(), nullptr, nullptr) < 0)
        return fail("the file cannot be opened as a video");
    if (avformat_find_stream_info(m->format, nullptr) < 0)
        return fail("the file's streams cannot be read");
    const AVCodec* decoder = nullptr;
    // av_find_best_stream also returns the decoder for the stream it picks.
    m->stream = av_find_best_stream(m->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (m->stream < 0 || decoder == nullptr)
        return fail("the file holds no video that can be decoded");
    AVStream* st = m->format->streams[m->stream];
    m->codec = avcodec_alloc_context3(decoder);
    if (m->codec == nullptr || avcodec_parameters_to_context(m->codec, st->codecpar) < 0)
        return fail("the video decoder cannot be set up");
    if (avcodec_open2(m->codec, decoder, nullptr) < 0)
        return fail("the video decoder cannot be opened");
    m->frame = av_frame_alloc();
    m->packet = av_packet_alloc();
    if (m->frame == nullptr || m->packet == nullptr)
        return fail("out of memory");
    m->timeBase = st->time_base;
    // avg_frame_rate is tried first, then r_frame_rate, then 25 when neither is positive.
    AVRational rate = st->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = st->r_frame_rate;
    m->fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
    m->start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    // The stream's own duration comes first, then the container's, which is in AV_TIME_BASE units.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        m->duration = double(st->duration) * av_q2d(st->time_base);
    else if (m->format->duration != AV_NOPTS_VALUE && m->format->duration > 0)
        m->duration = double(m->format->duration) / AV_TIME_BASE;
    // Without a frame count in the header, the count is estimated: 10 s at 25 fps gives 250.
    m->count = st->nb_frames > 0 ? st->nb_frames : std::llround(m->duration * m->fps);
    if (m->codec->width <= 0 || m->codec->height <= 0)
        return fail("the video has no picture size");
    return true;
}

void VideoReader::Close() {
    m->Close();
}
bool VideoReader::IsOpen() const {
    return m->codec != nullptr;
}
// These getters report zero while no file is open.
int VideoReader::Width() const {
    return m->codec ? m->codec->width : 0;
}
int VideoReader::Height() const {
    return m->codec ? m->codec->height : 0;
}
std::int64_t VideoReader::FrameCount() const {
    return m->codec ? m->count : 0;
}
double VideoReader::Duration() const {
    return m->codec ? m->duration : 0.0;
}
double VideoReader::FrameRate() const {
    return m->codec ? m->fps : 0.0;
}

bool VideoReader::Next(VideoFrame& out) {
    std::int64_t index = 0;
    // Fails when no file is open, at the end of the stream, or when the frame cannot be converted.
    return IsOpen() && m->NextIndexed(index) && m->Convert(out, index);
}

bool VideoReader::Seek(std::int64_t index, VideoFrame& out) {
    if (!IsOpen() || index < 0)
        return false;
    // Just ahead of the last frame: decoding on is cheaper than a seek.
    const bool near = m->last >= 0 && index > m->last && index - m->last <= 12;
    if (!near && !m->SeekTo(index))
        return false;
    // The second attempt runs after a seek back to the first frame.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::int64_t got = -1;
        bool first = true;
        while (m->NextIndexed(got)) {
            // A key frame after the target: the seek went too far.
            if (first && got > index && !near)
                break;
            first = false;
            // Frames before the target are decoded and discarded. The first frame at or past the
            // target is returned, so a gap in the numbering returns the next frame.
            if (got >= index)
                return m->Convert(out, got);
        }
        // Either nothing was decoded, or the stream ended before reaching the target: there is no
        // frame.
        if (got < 0 || got <= index)
            return false;
        // Otherwise the seek went past the target, so decoding restarts from the beginning of the
        // stream.
        if (!m->SeekTo(0))
            return false;
    }
    return false;
}

} // namespace media

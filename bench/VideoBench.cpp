// Sequences and videos against the libraries underneath, in the same run:
// stepping a 640x480 .svx against pread plus MakeTDib; MJPEG playback, MPEG-4
// seeks and an MJPEG export against FFmpeg used directly.
#include "BenchGoal.h"
#include "document/CAVItool.h"
#include "document/CSvtReader.h"
#include "platform/media/VideoReader.h"
#include "platform/thalix/CxImage.h"

#include "BenchTempDir.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to posix_spawnp so the ffmpeg child gets this process's environment.
extern char** environ;

namespace {

const std::string& Folder() {
    // Removed at the program's end.
    static const BenchTempDir folder("orx_bench_video");
    // The trailing slash lets callers append a file name directly.
    static const std::string dir = folder.Path().string() + "/";
    return dir;
}

// Writes the low n bytes of v little-endian at offset at, with no bounds check: Put(b, 2, 640, 2)
// stores 0x80 then 0x02.
void Put(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

constexpr int kSvxFrames = 20;
// Stride between frame records. The writer fills only the first 1024 + 640*480*2 = 615424 bytes of
// each record, so the rest stays zero.
constexpr std::size_t kRecord = 616992;

// A 640x480 .svx whose frames hold a moving gradient.
const std::string& Svx() {
    // The lambda runs once, on the first call, so the file is written outside any timing. The
    // 80-byte header holds 640 at offset 2, 480 at 4, 25 at 12 and the frame count at 16.
    static const std::string path = [] {
        const std::string p = Folder() + "bench.svx";
        std::vector<std::uint8_t> head(80, 0);
        Put(head, 2, 640, 2);
        Put(head, 4, 480, 2);
        Put(head, 12, 25, 2);
        Put(head, 16, kSvxFrames, 4);
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(head.data(), 1, head.size(), f);
        std::vector<std::uint8_t> rec(kRecord, 0);
        // The record header holds the tag, 1 at offset 4, and the gain and offset doubles stored
        // bit for bit at 16 and 24. The reference applies the same -20 + 0.01 * value by hand.
        std::memcpy(rec.data(), "ORXF", 4);
        Put(rec, 4, 1, 2);
        const double gain = 0.01, offset = -20.0;
        std::uint64_t bits;
        std::memcpy(&bits, &gain, 8);
        Put(rec, 16, bits, 8);
        std::memcpy(&bits, &offset, 8);
        Put(rec, 24, bits, 8);
        // One buffer is reused for every frame: only the samples are rewritten, so the record
        // header persists. Samples run from 2000 (0.0 degrees) to 2000 + (639 + 19*7) * 5 = 5860
        // (38.6 degrees), and the gradient shifts 7 columns per frame.
        for (int n = 0; n < kSvxFrames; ++n) {
            for (int i = 0; i < 640 * 480; ++i)
                Put(rec, 1024 + 2 * std::size_t(i), std::uint64_t(2000 + (i % 640 + n * 7) * 5), 2);
            std::fwrite(rec.data(), 1, rec.size(), f);
        }
        std::fclose(f);
        return p;
    }();
    return path;
}

// Reference: SvxStep_PreadMakeTDibReference. Goal: at most 1.2x it.
void SvxStep_Reader(benchmark::State& state) {
    CSvtReader reader;
    CxImage image;
    if (!reader.Open(Svx(), &image, 0)) {
        state.SkipWithError(image.GetLastError());
        return;
    }
    // The index wraps modulo kSvxFrames, so every iteration sets a frame before reading it.
    int n = 0;
    for (auto _ : state) {
        reader.SetCurrentFrame(n++ % kSvxFrames);
        const std::uint8_t* frame = reader.ReadFrame(-1);
        // A missing frame or a failed decode ends the loop and marks the run as skipped.
        if (!frame || !image.DecodeRT(frame, reader.GetFrameBytes(), 1, 0)) {
            state.SkipWithError("frame not decoded");
            break;
        }
        benchmark::DoNotOptimize(image.GetBits());
    }
}
BENCHMARK(SvxStep_Reader)->Unit(benchmark::kMillisecond);

// Reference: one pread of the values, the conversion to degrees and MakeTDib.
void SvxStep_PreadMakeTDibReference(benchmark::State& state) {
    // The image and the sample buffer are allocated once, so only the read, the conversion and
    // MakeTDib are timed.
    CxImage image;
    image.Create(640, 480, 8, kFormatIr);
    std::vector<std::uint8_t> values(640 * 480 * 2);
    const int fd = open(Svx().c_str(), O_RDONLY);
    int n = 0;
    for (auto _ : state) {
        // Frame offset is 80 header bytes plus the record stride plus the 1024-byte record header;
        // frame 2 gives 80 + 2*616992 + 1024 = 1235088.
        const off_t at = off_t(80 + (n++ % kSvxFrames) * kRecord + 1024);
        if (pread(fd, values.data(), values.size(), at) != ssize_t(values.size())) {
            state.SkipWithError("pread");
            break;
        }
        float* t = image.GetThermalData();
        for (std::size_t i = 0; i < 640 * 480; ++i)
            t[i] = float(-20.0 + 0.01 * (values[2 * i] | values[2 * i + 1] << 8));
        image.MakeTDib(0, 100, false);
        benchmark::DoNotOptimize(image.GetBits());
    }
    close(fd);
}
BENCHMARK(SvxStep_PreadMakeTDibReference)->Unit(benchmark::kMillisecond);
BENCH_GOAL_AT_MOST("SvxStep_Reader", "SvxStep_PreadMakeTDibReference", 1.2);

// Prepends "-v error -y" (errors only, overwrite outputs) to the arguments. It returns true only
// when the child spawned, exited normally and returned status 0.
bool Ffmpeg(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::vector<std::string> all = {"ffmpeg", "-v", "error", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers point into all, which outlives the spawn and the wait.
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Two cached paths: slot 0 for "mjpeg.avi" and slot 1 for any other name. An empty slot means not
// yet made; a failed ffmpeg run clears it, so the next call tries again. Each video is 250 testsrc
// frames at 640x480 and 25 fps, ten seconds.
const std::string& Video(const char* name, const std::vector<std::string>& codec) {
    static std::string paths[2];
    std::string& p = paths[std::strcmp(name, "mjpeg.avi") == 0 ? 0 : 1];
    if (p.empty()) {
        p = Folder() + name;
        std::vector<std::string> args = {"-f",        "lavfi", "-i", "testsrc=s=640x480:r=25",
                                         "-frames:v", "250"};
        args.insert(args.end(), codec.begin(), codec.end());
        args.push_back(p);
        if (!Ffmpeg(args))
            p.clear();
    }
    return p;
}

const std::string& Mjpeg() {
    return Video("mjpeg.avi", {"-c:v", "mjpeg", "-q:v", "3"});
}
const std::string& Mpeg4() {
    // "-g 25" puts a key frame every 25 frames, so a seek decodes at most 24 frames past its key
    // frame.
    return Video("mpeg4.avi", {"-c:v", "mpeg4", "-g", "25"});
}

void MjpegPlay_VideoReader(benchmark::State& state) {
    media::VideoReader r;
    media::VideoFrame f;
    Mjpeg(); // the test video is made once, outside the timing
    // Opening sits inside the loop, so each iteration times an open plus the decode of every frame
    // until Next returns false.
    for (auto _ : state) {
        if (!r.Open(Mjpeg())) {
            state.SkipWithError("open");
            break;
        }
        int n = 0;
        while (r.Next(f))
            ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(MjpegPlay_VideoReader)->Unit(benchmark::kMillisecond);

// Reference: FFmpeg's decoder and sws_scale to the same BGR rows, on the
// library's direct path: the decoder's deprecated full-range formats
// (yuvj*) are handed to the scaler as their plain twins with the range set,
// as swscale asks, and with the scaler flags our reader uses.
AVPixelFormat Plain(AVPixelFormat format, bool& full) {
    // Formats other than the three yuvj ones come back unchanged and leave full as the caller set
    // it.
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        full = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        full = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        full = true;
        return AV_PIX_FMT_YUV444P;
    default:
        return format;
    }
}

struct Direct {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* ctx = nullptr;
    int stream = -1;
    bool Open(const std::string& path) {
        if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(fmt, nullptr) < 0)
            return false;
        const AVCodec* dec = nullptr;
        // Sets dec to the decoder for the chosen video stream, whose index is kept for filtering
        // packets.
        stream = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &dec, 0);
        ctx = avcodec_alloc_context3(dec);
        avcodec_parameters_to_context(ctx, fmt->streams[stream]->codecpar);
        return avcodec_open2(ctx, dec, nullptr) >= 0;
    }
    ~Direct() {
        avcodec_free_context(&ctx);
        avformat_close_input(&fmt);
    }
};

// Feeds only the chosen stream's packets and drains frames after each. With convertAll, every
// frame is converted to BGR. Otherwise it stops at the first frame whose best_effort_timestamp
// reaches until, converts just that frame and leaves the demuxer mid-stream.
void DecodeAll(Direct& d, AVFrame* frame, AVPacket* pkt, SwsContext*& sws,
               std::vector<std::uint8_t>& bgr, std::int64_t until, bool convertAll) {
    std::int64_t got = -1;
    auto take = [&] {
        while (avcodec_receive_frame(d.ctx, frame) == 0) {
            ++got;
            if (convertAll || frame->best_effort_timestamp >= until) {
                bool full = frame->color_range == AVCOL_RANGE_JPEG;
                const AVPixelFormat source = Plain(AVPixelFormat(frame->format), full);
                // The cached context is reused while size and formats match, so it is built once
                // across iterations.
                sws = sws_getCachedContext(sws, frame->width, frame->height, source, frame->width,
                                           frame->height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr,
                                           nullptr, nullptr);
                const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
                // Source range is full or limited as found, destination is full; brightness 0, and
                // contrast and saturation 1 << 16, which is 1.0 in 16.16 fixed point.
                sws_setColorspaceDetails(sws, coefficients, full ? 1 : 0, coefficients, 1, 0,
                                         1 << 16, 1 << 16);
                std::uint8_t* dst[4] = {bgr.data(), nullptr, nullptr, nullptr};
                // Packed BGR rows of width*3 bytes, so bgr must hold width*height*3 bytes.
                int stride[4] = {frame->width * 3, 0, 0, 0};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
                if (!convertAll)
                    return true;
            }
        }
        return false;
    };
    while (av_read_frame(d.fmt, pkt) >= 0) {
        if (pkt->stream_index == d.stream)
            avcodec_send_packet(d.ctx, pkt);
        av_packet_unref(pkt);
        if (take())
            return;
    }
    // A null packet flushes the decoder so its delayed frames are drained too.
    avcodec_send_packet(d.ctx, nullptr);
    take();
}

// Frame, packet, scaler and buffer live across iterations; only the Direct open repeats, as the
// reader's open does.
void MjpegPlay_FfmpegReference(benchmark::State& state) {
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    SwsContext* sws = nullptr;
    std::vector<std::uint8_t> bgr(640 * 480 * 3);
    for (auto _ : state) {
        Direct d;
        if (!d.Open(Mjpeg())) {
            state.SkipWithError("open");
            break;
        }
        DecodeAll(d, frame, pkt, sws, bgr, 0, true);
    }
    sws_freeContext(sws);
    av_packet_free(&pkt);
    av_frame_free(&frame);
}
BENCHMARK(MjpegPlay_FfmpegReference)->Unit(benchmark::kMillisecond);
BENCH_GOAL_AT_MOST("MjpegPlay_VideoReader", "MjpegPlay_FfmpegReference", 1.2);

std::vector<std::int64_t> Targets() {
    // The fixed seed gives both seek benchmarks the same 200 frame indices in 0..249, in the same
    // order.
    std::mt19937 rng(11);
    std::uniform_int_distribution<std::int64_t> pick(0, 249);
    std::vector<std::int64_t> t(200);
    for (auto& v : t)
        v = pick(rng);
    return t;
}

void Mpeg4Seeks_VideoReader(benchmark::State& state) {
    media::VideoReader r;
    // The reader opens once, outside the timing, so each iteration times only the 200 seeks.
    if (!r.Open(Mpeg4())) {
        state.SkipWithError("open");
        return;
    }
    media::VideoFrame f;
    const auto targets = Targets();
    for (auto _ : state)
        for (std::int64_t t : targets)
            if (!r.Seek(t, f))
                state.SkipWithError("seek");
}
BENCHMARK(Mpeg4Seeks_VideoReader)->Unit(benchmark::kMillisecond);

// Reference: av_seek_frame to the key frame before, decoding up to the target.
void Mpeg4Seeks_FfmpegReference(benchmark::State& state) {
    Direct d;
    if (!d.Open(Mpeg4())) {
        state.SkipWithError("open");
        return;
    }
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    SwsContext* sws = nullptr;
    std::vector<std::uint8_t> bgr(640 * 480 * 3);
    const auto targets = Targets();
    const AVRational tb = d.fmt->streams[d.stream]->time_base;
    for (auto _ : state)
        for (std::int64_t t : targets) {
            // Converts a frame index to stream ticks: with a time base of 1/12800, frame 10 is 0.4
            // s, or 5120.
            const std::int64_t ts = av_rescale_q(t, AVRational{1, 25}, tb);
            // The backward flag lands on the key frame at or before ts. Flushing drops frames
            // decoded before the seek, so none of them can satisfy the search.
            av_seek_frame(d.fmt, d.stream, ts, AVSEEK_FLAG_BACKWARD);
            avcodec_flush_buffers(d.ctx);
            DecodeAll(d, frame, pkt, sws, bgr, ts, false);
        }
    sws_freeContext(sws);
    av_packet_free(&pkt);
    av_frame_free(&frame);
}
BENCHMARK(Mpeg4Seeks_FfmpegReference)->Unit(benchmark::kMillisecond);

std::vector<std::uint8_t> Dib640() {
    // A 40-byte bitmap header (size 40, 640 by 480, 1 plane, 24 bits) over 640x480 BGR pixels;
    // each byte is i*7/640 cut to 8 bits, so i = 640 gives 7.
    std::vector<std::uint8_t> dib(40 + 640 * 480 * 3, 0);
    Put(dib, 0, 40, 4);
    Put(dib, 4, 640, 4);
    Put(dib, 8, 480, 4);
    Put(dib, 12, 1, 2);
    Put(dib, 14, 24, 2);
    for (std::size_t i = 40; i < dib.size(); ++i)
        dib[i] = std::uint8_t(i * 7 / 640);
    return dib;
}

void MjpgExport_AviTool(benchmark::State& state) {
    const auto dib = Dib640();
    for (auto _ : state) {
        // A new tool per iteration writes 250 copies of one picture, so open, encode and close are
        // all timed.
        CAVItool tool;
        if (!tool.Open(Folder() + "export.avi", "MJPG", 25)) {
            state.SkipWithError("open");
            break;
        }
        for (int i = 0; i < 250; ++i)
            tool.AddFrame(dib.data(), dib.size());
        benchmark::DoNotOptimize(tool.Close());
    }
}
BENCHMARK(MjpgExport_AviTool)->Unit(benchmark::kMillisecond);

// Reference: the same frames through libavcodec's MJPEG encoder and the AVI
// muxer alone, on the direct path: plain yuv420p marked full range (not the
// deprecated yuvj420p), converted by sws_scale with our writer's flags.
void MjpgExport_FfmpegReference(benchmark::State& state) {
    // Everything is allocated and freed inside the loop, matching the writer's per-iteration open
    // and close.
    const auto dib = Dib640();
    for (auto _ : state) {
        AVFormatContext* fmt = nullptr;
        const std::string path = Folder() + "reference.avi";
        avformat_alloc_output_context2(&fmt, nullptr, "avi", path.c_str());
        const AVCodec* enc = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
        AVStream* st = avformat_new_stream(fmt, nullptr);
        AVCodecContext* ctx = avcodec_alloc_context3(enc);
        ctx->width = 640;
        ctx->height = 480;
        ctx->time_base = AVRational{1, 25};
        ctx->pix_fmt = AV_PIX_FMT_YUV420P;
        ctx->color_range = AVCOL_RANGE_JPEG;
        if (avcodec_open2(ctx, enc, nullptr) < 0) {
            state.SkipWithError("encoder");
            break;
        }
        // Parameters are copied after the encoder opens, so the stream gets the encoder's final
        // settings.
        avcodec_parameters_from_context(st->codecpar, ctx);
        st->time_base = ctx->time_base;
        if (avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 ||
            avformat_write_header(fmt, nullptr) < 0) {
            state.SkipWithError("header");
            break;
        }
        AVFrame* frame = av_frame_alloc();
        frame->format = ctx->pix_fmt;
        frame->width = 640;
        frame->height = 480;
        av_frame_get_buffer(frame, 0);
        AVPacket* pkt = av_packet_alloc();
        SwsContext* sws = sws_getContext(640, 480, AV_PIX_FMT_BGR24, 640, 480, ctx->pix_fmt,
                                         SWS_BILINEAR, nullptr, nullptr, nullptr);
        const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
        sws_setColorspaceDetails(sws, coefficients, 1, coefficients, 1, 0, 1 << 16, 1 << 16);
        // Starts at row 479 with a negative stride because the positive-height bitmap stores its
        // rows bottom-up; 40 + 640*3*479 = 919720.
        const std::uint8_t* src[4] = {dib.data() + 40 + 640 * 3 * 479, nullptr, nullptr, nullptr};
        const int srcStride[4] = {-640 * 3, 0, 0, 0};
        // Moves every ready packet to the muxer, rescaling times from 1/25 to the stream's time
        // base, which the muxer may change when writing the header.
        auto drain = [&] {
            while (avcodec_receive_packet(ctx, pkt) == 0) {
                av_packet_rescale_ts(pkt, ctx->time_base, st->time_base);
                pkt->stream_index = st->index;
                av_interleaved_write_frame(fmt, pkt);
            }
        };
        for (int i = 0; i < 250; ++i) {
            // The encoder may still reference the frame's buffers, so they are made writable
            // before scaling overwrites them.
            av_frame_make_writable(frame);
            sws_scale(sws, src, srcStride, 0, 480, frame->data, frame->linesize);
            frame->pts = i;
            avcodec_send_frame(ctx, frame);
            drain();
        }
        // A null frame ends the stream; the last drain collects the packets still inside before
        // the trailer.
        avcodec_send_frame(ctx, nullptr);
        drain();
        av_write_trailer(fmt);
        sws_freeContext(sws);
        av_packet_free(&pkt);
        av_frame_free(&frame);
        avcodec_free_context(&ctx);
        // The output file is closed separately because the format context is freed on its own.
        avio_closep(&fmt->pb);
        avformat_free_context(fmt);
    }
}
BENCHMARK(MjpgExport_FfmpegReference)->Unit(benchmark::kMillisecond);
BENCH_GOAL_AT_MOST("MjpgExport_AviTool", "MjpgExport_FfmpegReference", 1.2);

} // namespace

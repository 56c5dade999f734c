/*
 * Writes one video stream into an AVI file through the FFmpeg libraries, working in a temporary
 * file that takes the target's place only when Close succeeds. Open checks the code and creates
 * the temporary file and the AVI output. The first AddFrame fixes the frame size and calls
 * Impl::Start, which sets up either a raw BGR stream or an encoder with a colour converter, then
 * writes the header. Later frames must have that size and go out either as copied packets or
 * through the encoder. Close drains the encoder, writes a raw header if no frame came, finishes
 * and closes the file, patches the stream handler, then commits.
 */
#include "platform/media/AviWriter.h"

#include "app/imaging/AtomicFile.h"

#include "platform/media/PixelFormat.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace media {
namespace {

constexpr std::uint32_t kDibLower = FourCC('d', 'i', 'b', ' ');

bool IsDib(std::uint32_t code) {
    // Letters only: the blank stays a blank.
    return (code | 0x00202020u) == kDibLower && (code >> 24) == ' ';
}

AVCodecID CodecOf(std::uint32_t code) {
    // The tag table list ends with nullptr; the RIFF video table maps a four-character code to the
    // codec the AVI container uses for it.
    const AVCodecTag* tables[] = {avformat_get_riff_video_tags(), nullptr};
    return av_codec_get_id(tables, code);
}

const AVCodec* EncoderOf(std::uint32_t code) {
    const AVCodecID id = CodecOf(code);
    // A code whose codec has no encoder available is refused as well.
    return id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(id);
}

// The first pixel format of the encoder, or planar 4:2:0 when it names none.
AVPixelFormat EncoderFormat(const AVCodec* c) {
    // Some encoders publish no format list, hence the fallback.
    if (c->pix_fmts != nullptr && c->pix_fmts[0] != AV_PIX_FMT_NONE)
        return c->pix_fmts[0];
    return AV_PIX_FMT_YUV420P;
}

} // namespace

bool CanWriteFourCC(std::uint32_t code) {
    return IsDib(code) || EncoderOf(code) != nullptr;
}

struct AviWriter::Impl {
    std::string path;
    // Holds the temporary file from Open until Close; it is empty when no file is open.
    std::optional<AtomicFileTemp> temp;
    std::uint32_t code = 0;
    int fps = 1;
    AVFormatContext* format = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* encoder = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* sws = nullptr;
    // Set only after avformat_write_header succeeded; Close writes the trailer only then.
    bool headerWritten = false;
    // Fixed by the frame that started the stream; every later frame must match it.
    int width = 0, height = 0;
    // The size of the first frame offered, for a file that ends without one.
    int offeredWidth = 1, offeredHeight = 1;
    // Counts the frames handed to the muxer or encoder; Open resets it and Close keeps it.
    int frames = 0;

    // Releases the library objects, closing the output before freeing its context. The library
    // free calls take null pointers, so Free can run on a partly built state. The temporary file
    // and the counters are left alone.
    void Free() {
        sws_freeContext(sws);
        sws = nullptr;
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&encoder);
        if (format != nullptr) {
            if (format->pb != nullptr)
                avio_closep(&format->pb);
            avformat_free_context(format);
            format = nullptr;
        }
        stream = nullptr;
        headerWritten = false;
    }

    // Always returns false, so callers can write return Fail(...).
    bool Fail(std::string* error, const char* text) {
        if (error)
            *error = text;
        return false;
    }

    // On failure the objects made so far stay in place; Close reuses a stream left behind here and
    // frees the rest.
    bool Start(int w, int h, std::string* error) {
        stream = avformat_new_stream(format, nullptr);
        if (stream == nullptr)
            return Fail(error, "AVI_CreateStream failed\n");
        // With a time base of one frame, a frame's number is its time stamp.
        stream->time_base = AVRational{1, fps};
        stream->avg_frame_rate = AVRational{fps, 1};
        AVCodecParameters* par = stream->codecpar;
        par->codec_type = AVMEDIA_TYPE_VIDEO;
        par->width = w;
        par->height = h;
        if (IsDib(code)) {
            par->codec_id = AV_CODEC_ID_RAWVIDEO;
            par->codec_tag = 0; // BI_RGB; the handler is set when the file ends
            par->format = AV_PIX_FMT_BGR24;
            par->bits_per_coded_sample = 24;
        } else {
            const AVCodec* c = EncoderOf(code);
            if (c == nullptr)
                return Fail(error, " A suitable compressor cannot be found.\n");
            encoder = avcodec_alloc_context3(c);
            frame = av_frame_alloc();
            packet = av_packet_alloc();
            if (encoder == nullptr || frame == nullptr || packet == nullptr)
                return Fail(error, " There is not enough memory to complete the operation.\n");
            encoder->width = w;
            encoder->height = h;
            encoder->time_base = AVRational{1, fps};
            encoder->framerate = AVRational{fps, 1};
            // The pixel format is the encoder's first listed format.
            encoder->pix_fmt = EncoderFormat(c);
            encoder->gop_size = 1; // every frame a key frame
            encoder->codec_tag = code;
            // The stream is declared full range, but the converter below produces full range only
            // when the encoder's format is a J format.
            encoder->color_range = AVCOL_RANGE_JPEG;
            // Some containers want codec headers in extradata rather than in the stream.
            if (format->oformat->flags & AVFMT_GLOBALHEADER)
                encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            if (avcodec_open2(encoder, c, nullptr) < 0 ||
                avcodec_parameters_from_context(par, encoder) < 0)
                return Fail(error, "Compression is not supported for this type of data.\n");
            // Set after parameters_from_context, so the stream carries the caller's code as its
            // tag.
            par->codec_tag = code;
            frame->format = encoder->pix_fmt;
            frame->width = w;
            frame->height = h;
            if (av_frame_get_buffer(frame, 0) < 0)
                return Fail(error, " There is not enough memory to complete the operation.\n");
            bool full = false;
            // PlainFormat turns a J format into its plain twin and sets full, which decides the
            // converter's output range below.
            const AVPixelFormat target = PlainFormat(encoder->pix_fmt, full);
            // Input and output have the same size: only the pixel layout changes, from packed BGR
            // to the encoder's format.
            sws = sws_getContext(w, h, AV_PIX_FMT_BGR24, w, h, target, SWS_BILINEAR, nullptr,
                                 nullptr, nullptr);
            if (sws == nullptr)
                return Fail(error, "AVI Compressed Stream Format setting failed.\n");
            const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
            // The source range is 1 (full, as BGR is), and the destination is full only for J
            // formats. Brightness is 0, with contrast and saturation at their neutral 1 << 16.
            sws_setColorspaceDetails(sws, coefficients, 1, coefficients, full ? 1 : 0, 0, 1 << 16,
                                     1 << 16);
        }
        // Written only once the stream is fully described, because the header fixes the stream
        // format.
        if (!WriteHeader())
            return Fail(error, "AVI Compressed Stream Format setting failed.\n");
        headerWritten = true;
        width = w;
        height = h;
        return true;
    }

    // Raw rows stay bottom-up, as a DIB holds them.
    bool WriteHeader() {
        AVDictionary* options = nullptr;
        av_dict_set(&options, "flipped_raw_rgb", "1", 0);
        // The options dictionary is freed whether or not the header went out.
        const bool ok = avformat_write_header(format, &options) >= 0;
        av_dict_free(&options);
        return ok;
    }

    bool Write(AVPacket* pkt) {
        // Packets are timed in frames, and the muxer may have changed the stream time base while
        // writing its header, hence the rescale.
        pkt->stream_index = stream->index;
        av_packet_rescale_ts(pkt, AVRational{1, fps}, stream->time_base);
        return av_interleaved_write_frame(format, pkt) >= 0;
    }

    // Pulls every packet the encoder has ready: EAGAIN means it wants more input, EOF that it is
    // flushed. A failed write does not stop the loop, so later packets are still taken out, but
    // the result stays false.
    bool Drain() {
        if (encoder == nullptr)
            return true;
        bool ok = true;
        for (;;) {
            const int rc = avcodec_receive_packet(encoder, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                break;
            if (rc < 0)
                return false;
            ok = Write(packet) && ok;
        }
        return ok;
    }

    // The stream header names the code as its handler; the stream format
    // keeps compression 0 (BI_RGB) for raw rows.
    bool PatchHandler() {
        // Runs on the closed temporary file, after the muxer has finished with it.
        std::FILE* f = std::fopen(temp->TempPath().c_str(), "r+b");
        if (f == nullptr)
            return false;
        std::vector<std::uint8_t> head(8192);
        const std::size_t n = std::fread(head.data(), 1, head.size(), f);
        bool ok = false;
        // A "strh" chunk is followed by its 4-byte size, then the stream type at +8 and the
        // handler code at +12. Only the first video stream header within the first 8192 bytes is
        // patched.
        for (std::size_t i = 0; i + 16 <= n; ++i) {
            if (std::memcmp(&head[i], "strh", 4) == 0 &&
                std::memcmp(&head[i + 8], "vids", 4) == 0) {
                std::uint8_t handler[4];
                // The code is written lowest byte first, matching FourCC.
                for (int b = 0; b < 4; ++b)
                    handler[b] = std::uint8_t(code >> (8 * b));
                ok = std::fseek(f, long(i + 12), SEEK_SET) == 0 &&
                     std::fwrite(handler, 1, 4, f) == 4;
                break;
            }
        }
        // Returns false both when no video stream header was found and when the write or the close
        // failed.
        return std::fclose(f) == 0 && ok;
    }
};

AviWriter::AviWriter() : m(std::make_unique<Impl>()) {}
AviWriter::~AviWriter() {
    // The destructor's Close discards its error text.
    Close();
}

bool AviWriter::Open(const std::string& path, std::uint32_t code, int fps, std::string* error) {
    // Any file still open is finished first.
    Close();
    m->path = path;
    m->code = code;
    // A rate of zero or less becomes one frame a second.
    m->fps = fps > 0 ? fps : 1;
    m->frames = 0;
    // The code is checked before any file is created.
    if (!CanWriteFourCC(code))
        return m->Fail(error, " A suitable compressor cannot be found.\n");
    // Output goes to a temporary file for path; the target is untouched until Close commits.
    m->temp.emplace(path);
    if (!m->temp->Ok()) {
        m->temp.reset();
        return m->Fail(error, "file cannot be created\n");
    }
    const std::string& temp = m->temp->TempPath();
    // The AVI muxer is used whatever the file name is.
    if (avformat_alloc_output_context2(&m->format, nullptr, "avi", temp.c_str()) < 0 ||
        m->format == nullptr) {
        m->temp.reset();
        return m->Fail(error, "AVI writer not available\n");
    }
    // On failure the context is freed and the temporary file dropped, so IsOpen stays false.
    if (avio_open(&m->format->pb, temp.c_str(), AVIO_FLAG_WRITE) < 0) {
        m->Free();
        m->temp.reset();
        return m->Fail(error, "file cannot be created\n");
    }
    return true;
}

bool AviWriter::IsOpen() const {
    return m->format != nullptr;
}
int AviWriter::FrameCount() const {
    return m->frames;
}

bool AviWriter::AddFrame(const std::uint8_t* rows, int width, int height, std::size_t size,
                         std::string* error) {
    if (!IsOpen() || rows == nullptr || width <= 0 || height <= 0)
        return m->Fail(error, "no AVI file open\n");
    // Each pixel takes 3 bytes and each row is padded to four: a width of 10 gives 30 bytes,
    // rounded up to 32.
    const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t{3};
    if (size < stride * std::size_t(height))
        return m->Fail(error, "frame smaller than its size\n");
    // Remembered even if Start then fails, so Close can still write an empty stream of the offered
    // size.
    if (!m->headerWritten) {
        m->offeredWidth = width;
        m->offeredHeight = height;
    }
    if (!m->headerWritten && !m->Start(width, height, error))
        return false;
    if (width != m->width || height != m->height)
        return m->Fail(error, "frame size differs from the first frame\n");
    // Raw path: the padded bottom-up rows are copied into the packet unchanged, and each frame is
    // a key frame timed by its number.
    if (m->encoder == nullptr) {
        AVPacket* pkt = av_packet_alloc();
        if (pkt == nullptr || av_new_packet(pkt, int(stride * std::size_t(height))) < 0) {
            av_packet_free(&pkt);
            return m->Fail(error, "out of memory\n");
        }
        std::memcpy(pkt->data, rows, stride * std::size_t(height));
        pkt->pts = pkt->dts = m->frames;
        pkt->duration = 1;
        pkt->flags |= AV_PKT_FLAG_KEY;
        const bool ok = m->Write(pkt);
        av_packet_free(&pkt);
        if (!ok)
            return m->Fail(error, "write failed\n");
    } else {
        // The encoder may still hold a reference to the previous frame's buffers, so the frame is
        // made writable before it is overwritten.
        if (av_frame_make_writable(m->frame) < 0)
            return m->Fail(error, "out of memory\n");
        // Rows from the bottom: start at the last and step backwards.
        const std::uint8_t* src[4] = {rows + stride * std::size_t(height - 1), nullptr, nullptr,
                                      nullptr};
        // A negative stride, starting from the last row, turns bottom-up input into top-down
        // planes for the encoder.
        const int srcStride[4] = {-int(stride), 0, 0, 0};
        sws_scale(m->sws, src, srcStride, 0, height, m->frame->data, m->frame->linesize);
        m->frame->pts = m->frames;
        // Marked as an intra picture, matching gop_size 1.
        m->frame->pict_type = AV_PICTURE_TYPE_I;
        // Each frame is drained at once, so packets reach the file as soon as they are produced.
        if (avcodec_send_frame(m->encoder, m->frame) < 0 || !m->Drain())
            return m->Fail(error, "write failed\n");
    }
    ++m->frames;
    return true;
}

bool AviWriter::Close(std::string* error) {
    if (!IsOpen())
        return true;
    std::string why;
    // Keeps only the first failure's text, while later steps still run their clean-up.
    auto failed = [&why, this](int code) {
        char text[AV_ERROR_MAX_STRING_SIZE] = "";
        av_strerror(code, text, sizeof text);
        if (why.empty())
            why = "cannot write " + m->path + ": " + text;
    };
    if (m->encoder != nullptr) {
        // A null frame puts the encoder into flushing; Drain then takes out what it held back.
        avcodec_send_frame(m->encoder, nullptr);
        if (!m->Drain())
            why = "cannot write " + m->path + ": the encoder failed";
    }
    // A file without frames is still a valid, empty AVI: a raw stream of the
    // size offered, named by the code.
    bool patch = IsDib(m->code);
    if (!m->headerWritten) {
        // The encoder is dropped and the file is written as raw, whatever code was asked for.
        avcodec_free_context(&m->encoder);
        // A stream a failed first frame left behind is reused.
        if (m->stream == nullptr)
            m->stream = avformat_new_stream(m->format, nullptr);
        AVCodecParameters* raw = avcodec_parameters_alloc();
        if (m->stream != nullptr && raw != nullptr) {
            m->stream->time_base = AVRational{1, m->fps};
            raw->codec_type = AVMEDIA_TYPE_VIDEO;
            raw->codec_id = AV_CODEC_ID_RAWVIDEO;
            raw->format = AV_PIX_FMT_BGR24;
            raw->bits_per_coded_sample = 24;
            raw->width = m->offeredWidth;
            raw->height = m->offeredHeight;
            if (const int rc = avcodec_parameters_copy(m->stream->codecpar, raw); rc < 0)
                failed(rc);
        }
        avcodec_parameters_free(&raw);
        // If the header write fails, no trailer is written and the failure is reported as out of
        // memory.
        m->headerWritten = m->stream != nullptr && m->WriteHeader();
        if (!m->headerWritten)
            failed(AVERROR(ENOMEM));
        // Raw streams are always patched; an empty file gets any nonzero code as its handler, even
        // though its stream is raw.
        patch = m->code != 0;
    }
    // The trailer writes the index and the frame counts.
    if (m->headerWritten)
        if (const int rc = av_write_trailer(m->format); rc < 0)
            failed(rc);
    // The last of the file reaches it when it is closed.
    if (m->format->pb != nullptr)
        if (const int rc = avio_closep(&m->format->pb); rc < 0)
            failed(rc);
    // Free runs before the patch and the commit, so the file is closed when they touch it.
    m->Free();
    if (why.empty() && patch && !m->PatchHandler())
        why = "cannot write " + m->path + ": " + std::strerror(errno);
    // The file takes its name only when it is whole.
    if (why.empty() && m->temp)
        m->temp->Commit(why);
    // The temporary file object is released whether or not the commit ran.
    m->temp.reset();
    if (!why.empty() && error)
        *error = why;
    return why.empty();
}

} // namespace media

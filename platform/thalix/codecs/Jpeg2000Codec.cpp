// JPEG 2000 files and bare codestreams, read with OpenJPEG.

#include "platform/thalix/CxImage.h"

#include "app/imaging/ByteOrder.h"
#include "platform/thalix/codecs/Codecs.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <openjpeg.h>
#include <string>

namespace codecs {
namespace {

std::uint64_t Ceil(std::uint64_t n, std::uint64_t d) {
    return (n + d - 1) / d;
}

// The least a codestream needs for its size: a tile-part of each tile (its
// two markers and one empty packet). What it holds is counted from the
// first tile-part on.
void Jpeg2000Data(const std::uint8_t* data, std::size_t size, std::uint64_t& held,
                  std::uint64_t& least) {
    std::size_t cs = 0;
    std::size_t end = size;
    if (size >= 12 && data[4] == 'j' && data[5] == 'P') {
        cs = size;
        for (std::size_t pos = 0; InRange(size, pos, 8);) {
            std::uint64_t length = LoadBE<std::uint32_t>(data + pos);
            std::size_t head = 8;
            if (length == 1 && InRange(size, pos, 16)) {
                length = LoadBE<std::uint64_t>(data + pos + 8);
                head = 16;
            } else if (length == 0) {
                length = size - pos;
            }
            if (std::memcmp(data + pos + 4, "jp2c", 4) == 0) {
                cs = pos + head;
                end = static_cast<std::size_t>(std::min<std::uint64_t>(size, pos + length));
                break;
            }
            if (length < head || length > size - pos) {
                break;
            }
            pos += static_cast<std::size_t>(length);
        }
    }
    if (!InRange(end, cs, 40) || data[cs] != 0xFF || data[cs + 1] != 0x4F || data[cs + 3] != 0x51) {
        return;
    }
    const std::uint8_t* siz = data + cs + 4;
    const std::uint64_t w = LoadBE<std::uint32_t>(siz + 4), h = LoadBE<std::uint32_t>(siz + 8);
    const std::uint64_t tw = LoadBE<std::uint32_t>(siz + 20), th = LoadBE<std::uint32_t>(siz + 24);
    const std::uint64_t tx = LoadBE<std::uint32_t>(siz + 28), ty = LoadBE<std::uint32_t>(siz + 32);
    if (tw == 0 || th == 0 || tx >= w || ty >= h) {
        return;
    }
    least = Ceil(w - tx, tw) * Ceil(h - ty, th) * 15;
    for (std::size_t pos = cs + 2; InRange(end, pos, 4);) {
        if (data[pos] == 0xFF && data[pos + 1] == 0x90) {
            held = end - pos;
            return;
        }
        pos += 2 + LoadBE<std::uint16_t>(data + pos + 2);
    }
}

struct Source {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

OPJ_SIZE_T Read(void* buffer, OPJ_SIZE_T bytes, void* user) {
    auto* s = static_cast<Source*>(user);
    const std::size_t n = std::min<std::size_t>(bytes, s->size - s->pos);
    if (n == 0) {
        return static_cast<OPJ_SIZE_T>(-1);
    }
    std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return n;
}

OPJ_OFF_T Skip(OPJ_OFF_T bytes, void* user) {
    auto* s = static_cast<Source*>(user);
    if (bytes < 0) {
        const auto back = std::min<std::size_t>(static_cast<std::size_t>(-bytes), s->pos);
        s->pos -= back;
        return -static_cast<OPJ_OFF_T>(back);
    }
    const auto ahead = std::min<std::size_t>(static_cast<std::size_t>(bytes), s->size - s->pos);
    s->pos += ahead;
    return static_cast<OPJ_OFF_T>(ahead);
}

OPJ_BOOL Seek(OPJ_OFF_T to, void* user) {
    auto* s = static_cast<Source*>(user);
    if (to < 0 || static_cast<std::uint64_t>(to) > s->size) {
        return OPJ_FALSE;
    }
    s->pos = static_cast<std::size_t>(to);
    return OPJ_TRUE;
}

void KeepError(const char* text, void* user) {
    auto* error = static_cast<std::string*>(user);
    if (error->empty() && text != nullptr) {
        *error = text;
        while (!error->empty() && (error->back() == '\n' || error->back() == ' ')) {
            error->pop_back();
        }
    }
}

void Quiet(const char*, void*) {}

struct CodecDeleter {
    void operator()(opj_codec_t* p) const { opj_destroy_codec(p); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* p) const { opj_stream_destroy(p); }
};
struct ImageDeleter {
    void operator()(opj_image_t* p) const { opj_image_destroy(p); }
};

} // namespace

bool DecodeJpeg2000(CxImage& image, const std::uint8_t* data, std::size_t size) {
    const bool bare = size >= 4 && data[0] == 0xFF && data[1] == 0x4F;
    const char* name = bare ? "JPEG-2000 codestream" : "JPEG-2000";
    const auto fail = [&](const std::string& error, const char* fallback) {
        return image.Fail(std::string(name) + ": " + (error.empty() ? fallback : error));
    };
    if (image.GetFrame() > 0) {
        return image.Fail(std::string(name) + ": the file has 1 images, image " +
                          std::to_string(image.GetFrame() + 1) + " asked");
    }
    Source source{data, size, 0};
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(1 << 16, OPJ_TRUE));
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(
        opj_create_decompress(bare ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
    if (!stream || !codec) {
        return image.Fail(std::string(name) + ": cannot start the decoder");
    }
    opj_stream_set_read_function(stream.get(), Read);
    opj_stream_set_skip_function(stream.get(), Skip);
    opj_stream_set_seek_function(stream.get(), Seek);
    opj_stream_set_user_data(stream.get(), &source, nullptr);
    opj_stream_set_user_data_length(stream.get(), size);
    std::string error;
    opj_set_error_handler(codec.get(), KeepError, &error);
    opj_set_warning_handler(codec.get(), Quiet, nullptr);
    opj_set_info_handler(codec.get(), Quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_image_t* header = nullptr;
    if (!opj_setup_decoder(codec.get(), &parameters) ||
        !opj_read_header(stream.get(), codec.get(), &header)) {
        opj_image_destroy(header);
        return fail(error, "not a readable file");
    }
    std::unique_ptr<opj_image_t, ImageDeleter> picture(header);
    if (picture->numcomps == 0 || picture->x1 <= picture->x0 || picture->y1 <= picture->y0) {
        return image.Fail(std::string(name) + ": the picture has no pixels");
    }
    // Every component is decoded whole: more than a picture shows would
    // take memory for nothing.
    if (picture->numcomps > 4) {
        return image.Fail(std::string(name) + ": pictures of " + std::to_string(picture->numcomps) +
                          " components are not read (4 at most)");
    }
    const std::uint64_t fullWidth = picture->x1 - picture->x0;
    const std::uint64_t fullHeight = picture->y1 - picture->y0;
    if (!image.CheckSize(fullWidth, fullHeight, name)) {
        return false;
    }
    std::uint64_t held = 0, least = 1;
    Jpeg2000Data(data, size, held, least);
    if (!DataCanHold(image, name, held, least, fullWidth, fullHeight)) {
        return false;
    }
    if (!opj_decode(codec.get(), stream.get(), picture.get()) ||
        !opj_end_decompress(codec.get(), stream.get())) {
        return fail(error, "cannot decode the file");
    }
    const opj_image_comp_t* comps = picture->comps;
    const unsigned channels = std::min(picture->numcomps, 4u);
    const std::uint32_t w = comps[0].w, h = comps[0].h;
    for (unsigned c = 0; c < channels; ++c) {
        if (comps[c].data == nullptr || comps[c].w == 0 || comps[c].h == 0 || comps[c].dx == 0 ||
            comps[c].dy == 0 || comps[c].prec == 0 || comps[c].prec > 31) {
            return image.Fail(std::string(name) + ": a component has no pixels");
        }
    }
    // Grey, grey and alpha, colour, colour and alpha.
    const std::uint32_t bpp = channels == 1 ? 8 : (channels == 3 ? 24 : 32);
    if (!image.Create(w, h, bpp, bare ? kFormatJpc : kFormatJp2, false)) {
        return false;
    }
    const auto sample = [&](unsigned c, std::uint32_t x, std::uint32_t y) {
        const opj_image_comp_t& k = comps[c];
        // A component sampled more sparsely than the first gives a pixel to several.
        const std::uint32_t kx = std::min<std::uint32_t>(
            static_cast<std::uint32_t>(std::uint64_t{x} * comps[0].dx / k.dx), k.w - 1);
        const std::uint32_t ky = std::min<std::uint32_t>(
            static_cast<std::uint32_t>(std::uint64_t{y} * comps[0].dy / k.dy), k.h - 1);
        const std::int64_t top = (std::int64_t{1} << k.prec) - 1;
        std::int64_t v = k.data[std::size_t{ky} * k.w + kx];
        if (k.sgnd != 0) {
            v += std::int64_t{1} << (k.prec - 1);
        }
        v = std::clamp<std::int64_t>(v, 0, top);
        return static_cast<std::uint8_t>((v * 255 + top / 2) / top);
    };
    for (std::uint32_t y = 0; y < h; ++y) {
        if ((y & 63) == 0 && !image.Step(y, h)) {
            return false;
        }
        std::uint8_t* row = image.GetBits(image.GetYFlip(y));
        for (std::uint32_t x = 0; x < w; ++x) {
            if (channels == 1) {
                row[x] = sample(0, x, y);
                continue;
            }
            std::uint8_t* p = row + std::size_t{x} * (bpp / 8);
            if (channels == 2) {
                p[0] = p[1] = p[2] = sample(0, x, y);
                p[3] = sample(1, x, y);
                continue;
            }
            p[0] = sample(2, x, y);
            p[1] = sample(1, x, y);
            p[2] = sample(0, x, y);
            if (channels == 4) {
                p[3] = sample(3, x, y);
            }
        }
    }
    image.SetNumFrames(1);
    return true;
}

} // namespace codecs

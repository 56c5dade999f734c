// JPEG 2000 files and bare codestreams, read with OpenJPEG.

#include "platform/thalix/CxImage.h"

#include "app/imaging/ByteOrder.h"
#include "platform/thalix/codecs/Codecs.h"
#include "platform/thalix/codecs/RowShrink.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <openjpeg.h>
#include <string>
#include <vector>

namespace codecs {
namespace {

std::uint64_t Ceil(std::uint64_t n, std::uint64_t d) {
    return (n + d - 1) / d;
}

constexpr std::uint16_t kSot = 0xFF90, kSod = 0xFF93, kCod = 0xFF52, kCoc = 0xFF53;

// What a codestream's markers tell before OpenJPEG reads it: OpenJPEG sets
// up every tile's coding parameters as it reads the header, so a header
// alone can cost hundreds of megabytes.
struct Layout {
    bool sized = false; // its SIZ was read
    std::uint64_t width = 0, height = 0;
    std::uint32_t components = 0;
    // The least the codestream needs for its size: a tile-part of each tile
    // (its two markers and one empty packet); what it holds is counted from
    // the first tile-part on.
    std::uint64_t held = 0;
    std::uint64_t least = 1;
    // The fewest resolutions any tile-component has, of its main header and
    // its tile-parts' headers; 1 when no coding style was found.
    std::uint32_t resolutions = 0;
};

// Notes the resolutions a COD or COC marker at pos gives.
void NoteResolutions(const std::uint8_t* data, std::size_t end, std::size_t pos,
                     std::uint32_t components, std::uint32_t& fewest) {
    const std::uint16_t marker = LoadBE<std::uint16_t>(data + pos);
    // COD: Scod and the four bytes of SGcod; COC: its component (two bytes
    // past 256 components) and Scoc. Then the decomposition levels.
    std::size_t at = 0;
    if (marker == kCod) {
        at = pos + 9;
    } else if (marker == kCoc) {
        at = pos + 5 + (components < 257 ? 1 : 2);
    } else {
        return;
    }
    if (at < end) {
        const std::uint32_t resolutions = std::uint32_t{data[at]} + 1;
        fewest = fewest == 0 ? resolutions : std::min(fewest, resolutions);
    }
}

// Walks the marker segments from pos up to the marker stop (or the end),
// noting coding styles; returns where stop lies, or end.
std::size_t WalkHeader(const std::uint8_t* data, std::size_t end, std::size_t pos,
                       std::uint16_t stop, std::uint32_t components, std::uint32_t& fewest) {
    while (InRange(end, pos, 4)) {
        if (data[pos] != 0xFF) {
            return end;
        }
        if (LoadBE<std::uint16_t>(data + pos) == stop) {
            return pos;
        }
        NoteResolutions(data, end, pos, components, fewest);
        pos += 2 + LoadBE<std::uint16_t>(data + pos + 2);
    }
    return end;
}

// The codestream of a JP2 file sits in its jp2c box; a bare one starts the file.
bool FindCodestream(const std::uint8_t* data, std::size_t size, std::size_t& cs, std::size_t& end) {
    cs = 0;
    end = size;
    if (size >= 12 && data[4] == 'j' && data[5] == 'P') {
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
                return true;
            }
            if (length < head || length > size - pos) {
                return false;
            }
            pos += static_cast<std::size_t>(length);
        }
        return false;
    }
    return true;
}

Layout ReadLayout(const std::uint8_t* data, std::size_t size) {
    Layout layout;
    std::size_t cs = 0, end = size;
    // SIZ follows SOC at once: its fixed fields and the first component's.
    if (!FindCodestream(data, size, cs, end) || !InRange(end, cs, 43) || data[cs] != 0xFF ||
        data[cs + 1] != 0x4F || data[cs + 2] != 0xFF || data[cs + 3] != 0x51) {
        return layout;
    }
    const std::uint8_t* siz = data + cs + 4;
    const std::uint64_t w = LoadBE<std::uint32_t>(siz + 4), h = LoadBE<std::uint32_t>(siz + 8);
    const std::uint64_t x0 = LoadBE<std::uint32_t>(siz + 12), y0 = LoadBE<std::uint32_t>(siz + 16);
    const std::uint64_t tw = LoadBE<std::uint32_t>(siz + 20), th = LoadBE<std::uint32_t>(siz + 24);
    const std::uint64_t tx = LoadBE<std::uint32_t>(siz + 28), ty = LoadBE<std::uint32_t>(siz + 32);
    const std::uint32_t components = LoadBE<std::uint16_t>(siz + 36);
    if (tw == 0 || th == 0 || tx >= w || ty >= h || x0 >= w || y0 >= h || components == 0) {
        return layout;
    }
    layout.sized = true;
    layout.width = w - x0;
    layout.height = h - y0;
    layout.components = components;
    layout.least = Ceil(w - tx, tw) * Ceil(h - ty, th) * 15;
    std::uint32_t fewest = 0;
    std::size_t pos = WalkHeader(data, end, cs + 2, kSot, components, fewest);
    if (pos < end) {
        layout.held = end - pos;
    }
    // A tile-part's header may set its own coding style. Each tile-part says how long it is (0: up
    // to the end), its header walked no further.
    while (InRange(end, pos, 14) && LoadBE<std::uint16_t>(data + pos) == kSot) {
        const std::uint32_t length = LoadBE<std::uint32_t>(data + pos + 6);
        const std::size_t last = length == 0 ? end : std::min<std::size_t>(end, pos + length);
        WalkHeader(data, last, pos + 12, kSod, components, fewest);
        if (length < 14) {
            break;
        }
        pos += length;
    }
    layout.resolutions = fewest == 0 ? 1 : fewest;
    return layout;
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

// One read of a file by OpenJPEG: what the markers tell checked first,
// then the header OpenJPEG reads, then the picture decoded.
class Reader {
public:
    Reader(CxImage& image, const std::uint8_t* data, std::size_t size, const Layout& layout)
        : m_image(image), m_source{data, size, 0}, m_layout(layout),
          m_bare(size >= 4 && data[0] == 0xFF && data[1] == 0x4F),
          m_name(m_bare ? "JPEG-2000 codestream" : "JPEG-2000") {}

    int Type() const { return m_bare ? kFormatJpc : kFormatJp2; }
    bool Open();
    // Decodes at a 2^reduce smaller resolution; the components then have
    // their reduced sizes.
    bool Decode(std::uint32_t reduce);
    const opj_image_t& Picture() const { return *m_picture; }
    unsigned Channels() const { return std::min(m_picture->numcomps, 4u); }

private:
    bool Fail(const char* fallback) {
        return m_image.Fail(std::string(m_name) + ": " + (m_error.empty() ? fallback : m_error));
    }
    bool Refuse(const std::string& why) { return m_image.Fail(std::string(m_name) + ": " + why); }
    bool Refuse(std::uint64_t components) {
        return Refuse("pictures of " + std::to_string(components) +
                      " components are not read (4 at most)");
    }

    CxImage& m_image;
    Source m_source;
    const Layout& m_layout;
    bool m_bare;
    const char* m_name;
    std::string m_error;
    std::unique_ptr<opj_stream_t, StreamDeleter> m_stream;
    std::unique_ptr<opj_codec_t, CodecDeleter> m_codec;
    std::unique_ptr<opj_image_t, ImageDeleter> m_picture;
};

bool Reader::Open() {
    if (m_image.GetFrame() > 0) {
        return Refuse("the file has 1 images, image " + std::to_string(m_image.GetFrame() + 1) +
                      " asked");
    }
    // Refused before OpenJPEG sets up a single tile.
    const std::uint64_t fullWidth = m_layout.width, fullHeight = m_layout.height;
    if (m_layout.sized) {
        if (m_layout.components > 4) {
            return Refuse(m_layout.components);
        }
        if (!m_image.CheckSize(fullWidth, fullHeight, m_name) ||
            !DataCanHold(m_image, m_name, m_layout.held, m_layout.least, fullWidth, fullHeight)) {
            return false;
        }
    }
    m_stream.reset(opj_stream_create(1 << 16, OPJ_TRUE));
    m_codec.reset(opj_create_decompress(m_bare ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
    if (!m_stream || !m_codec) {
        return Refuse("cannot start the decoder");
    }
    opj_stream_set_read_function(m_stream.get(), Read);
    opj_stream_set_skip_function(m_stream.get(), Skip);
    opj_stream_set_seek_function(m_stream.get(), Seek);
    opj_stream_set_user_data(m_stream.get(), &m_source, nullptr);
    opj_stream_set_user_data_length(m_stream.get(), m_source.size);
    opj_set_error_handler(m_codec.get(), KeepError, &m_error);
    opj_set_warning_handler(m_codec.get(), Quiet, nullptr);
    opj_set_info_handler(m_codec.get(), Quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_image_t* header = nullptr;
    if (!opj_setup_decoder(m_codec.get(), &parameters) ||
        !opj_read_header(m_stream.get(), m_codec.get(), &header)) {
        opj_image_destroy(header);
        return Fail("not a readable file");
    }
    m_picture.reset(header);
    if (m_picture->numcomps == 0 || m_picture->x1 <= m_picture->x0 ||
        m_picture->y1 <= m_picture->y0) {
        return Refuse("the picture has no pixels");
    }
    // Every component is decoded whole: more than a picture shows would
    // take memory for nothing.
    if (m_picture->numcomps > 4) {
        return Refuse(m_picture->numcomps);
    }
    // What OpenJPEG read where the markers could not be.
    const std::uint64_t width = m_picture->x1 - m_picture->x0;
    const std::uint64_t height = m_picture->y1 - m_picture->y0;
    return m_image.CheckSize(width, height, m_name) &&
           DataCanHold(m_image, m_name, m_layout.held, m_layout.least, width, height);
}

bool Reader::Decode(std::uint32_t reduce) {
    if (reduce > 0 && !opj_set_decoded_resolution_factor(m_codec.get(), reduce)) {
        return Fail("cannot decode the file at a lower resolution");
    }
    if (!opj_decode(m_codec.get(), m_stream.get(), m_picture.get()) ||
        !opj_end_decompress(m_codec.get(), m_stream.get())) {
        return Fail("cannot decode the file");
    }
    for (unsigned c = 0; c < Channels(); ++c) {
        const opj_image_comp_t& k = m_picture->comps[c];
        if (k.data == nullptr || k.w == 0 || k.h == 0 || k.dx == 0 || k.dy == 0 || k.prec == 0 ||
            k.prec > 31) {
            return Refuse("a component has no pixels");
        }
    }
    return true;
}

// Component c's sample at pixel x, y of the first component, as 8 bits.
std::uint8_t Sample(const opj_image_t& picture, unsigned c, std::uint32_t x, std::uint32_t y) {
    const opj_image_comp_t* comps = picture.comps;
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
}

// Row y of grey, grey and alpha, colour, colour and alpha, as blue, green,
// red (and alpha); grey as one byte a pixel unless asked as colour.
void PutRow(const opj_image_t& picture, unsigned channels, std::uint32_t y, std::uint8_t* row,
            bool greyAsColour) {
    const std::uint32_t w = picture.comps[0].w;
    const std::size_t step = channels == 1 ? (greyAsColour ? 3 : 1) : (channels == 3 ? 3 : 4);
    for (std::uint32_t x = 0; x < w; ++x) {
        std::uint8_t* p = row + std::size_t{x} * step;
        if (channels <= 2) {
            p[0] = Sample(picture, 0, x, y);
            if (step > 1) {
                p[1] = p[2] = p[0];
            }
            if (channels == 2) {
                p[3] = Sample(picture, 1, x, y);
            }
            continue;
        }
        p[0] = Sample(picture, 2, x, y);
        p[1] = Sample(picture, 1, x, y);
        p[2] = Sample(picture, 0, x, y);
        if (channels == 4) {
            p[3] = Sample(picture, 3, x, y);
        }
    }
}

// The picture of an opened reader, decoded whole.
bool DecodeWhole(CxImage& image, Reader& read) {
    if (!read.Decode(0)) {
        return false;
    }
    const opj_image_t& picture = read.Picture();
    const unsigned channels = read.Channels();
    const std::uint32_t w = picture.comps[0].w, h = picture.comps[0].h;
    // Grey, grey and alpha, colour, colour and alpha.
    const std::uint32_t bpp = channels == 1 ? 8 : (channels == 3 ? 24 : 32);
    if (!image.Create(w, h, bpp, read.Type(), false)) {
        return false;
    }
    for (std::uint32_t y = 0; y < h; ++y) {
        if ((y & 63) == 0 && !image.Step(y, h)) {
            return false;
        }
        PutRow(picture, channels, y, image.GetBits(image.GetYFlip(y)), false);
    }
    image.SetNumFrames(1);
    return true;
}

// A component's extent from start over length at a 2^reduce smaller
// resolution, as OpenJPEG reckons it.
std::uint64_t ReducedLength(std::uint64_t start, std::uint64_t length, std::uint32_t reduce) {
    const std::uint64_t d = std::uint64_t{1} << reduce;
    return Ceil(start + length, d) - Ceil(start, d);
}

// The picture of an opened reader at a 2^reduce smaller resolution, the
// rest shrunk while its rows are handed on to cover minWidth x minHeight.
bool ShrinkWhileHanded(CxImage& image, Reader& read, std::uint32_t reduce, long minWidth,
                       long minHeight) {
    if (!read.Decode(reduce)) {
        return false;
    }
    const opj_image_t& picture = read.Picture();
    const unsigned channels = read.Channels();
    const std::uint32_t w = picture.comps[0].w, h = picture.comps[0].h;
    const std::uint32_t factor = RowShrink::Factor(w, h, minWidth, minHeight);
    const bool alpha = channels == 2 || channels == 4;
    RowShrink shrink;
    if (!shrink.Begin(image, w, h, factor, factor, alpha, true, read.Type())) {
        return false;
    }
    std::vector<std::uint8_t> row(std::size_t{w} * (alpha ? 4 : 3));
    for (std::uint32_t y = 0; y < h; ++y) {
        if ((y & 63) == 0 && !image.Step(y, h)) {
            return false;
        }
        PutRow(picture, channels, y, row.data(), true);
        shrink.AddRow(y, row.data());
    }
    shrink.Finish();
    return true;
}

} // namespace

bool DecodeJpeg2000(CxImage& image, const std::uint8_t* data, std::size_t size) {
    const Layout layout = ReadLayout(data, size);
    Reader read(image, data, size, layout);
    return read.Open() && DecodeWhole(image, read);
}

bool DecodeJpeg2000Reduced(CxImage& image, const std::uint8_t* data, std::size_t size,
                           long minWidth, long minHeight, FullSize* full) {
    const Layout layout = ReadLayout(data, size);
    Reader read(image, data, size, layout);
    if (!read.Open()) {
        return false;
    }
    // The first component's place and size on its own grid.
    const opj_image_t& header = read.Picture();
    const std::uint32_t dx = std::max(header.comps[0].dx, 1u),
                        dy = std::max(header.comps[0].dy, 1u);
    const std::uint64_t x0 = Ceil(header.x0, dx), y0 = Ceil(header.y0, dy);
    const std::uint64_t width = Ceil(header.x1, dx) - x0, height = Ceil(header.y1, dy) - y0;
    // The smallest resolution the codestream holds that still covers the
    // box; each tile-component has at least one more.
    std::uint32_t reduce = 0;
    while (minWidth > 0 && minHeight > 0 && reduce + 1 < layout.resolutions &&
           ReducedLength(x0, width, reduce + 1) >= static_cast<std::uint64_t>(minWidth) &&
           ReducedLength(y0, height, reduce + 1) >= static_cast<std::uint64_t>(minHeight)) {
        ++reduce;
    }
    const FullSize whole{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    if (reduce == 0 && RowShrink::Factor(whole.width, whole.height, minWidth, minHeight) < 2) {
        if (!DecodeWhole(image, read)) {
            return false;
        }
    } else if (!ShrinkWhileHanded(image, read, reduce, minWidth, minHeight)) {
        return false;
    }
    if (full != nullptr) {
        *full = whole;
    }
    return true;
}

} // namespace codecs

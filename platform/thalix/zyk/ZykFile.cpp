/*
 * Saves and loads an image's analysis data as a binary file made of tagged blocks. The file starts
 * with an eight-byte magic, a 16-bit version, a reserved word and a block count; each block then
 * holds a four-byte tag, a 32-bit length, the payload and a CRC-32 taken over tag and payload.
 * Writer appends values in the byte order StoreLE gives, and Reader reads them back, reporting
 * failure instead of reading past the end. SerializeZyk and ParseZyk convert between ZykData and
 * these bytes. LoadZYK and SaveZYK connect them to the .zyk path and to whichever ZykTarget
 * pointers are set.
 */
#include "platform/thalix/zyk/ZykFile.h"

#include "app/imaging/AtomicFile.h"
#include "app/imaging/ByteOrder.h"
#include "app/imaging/RegularFile.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Compared whole, all eight bytes, by ParseZyk before anything else is read.
constexpr char kMagic[8] = {'O', 'R', 'X', 'Z', 'Y', 'K', 0x1A, 0};
// Limits the parser applies to counts and sizes it reads, so a damaged file is refused before any
// large allocation is made.
constexpr std::uint32_t kMaxBlocks = 64;
constexpr std::size_t kMaxFileSize = 256u * 1024 * 1024;
constexpr std::size_t kMaxMixPath = 4096;
constexpr std::uint32_t kMaxSegmentSamples = 1u << 20;
constexpr std::size_t kMaxProfileSamples = 4u << 20;

// Collects the output in one vector; callers move it out through Out(), so a Writer is finished
// once its bytes are taken.
class Writer {
public:
    template <class T> void Put(T v) {
        std::uint8_t b[sizeof(T)];
        StoreLE<T>(b, v);
        m_out.insert(m_out.end(), b, b + sizeof(T));
    }
    void Bytes(const void* p, std::size_t n) {
        const auto* c = static_cast<const std::uint8_t*>(p);
        m_out.insert(m_out.end(), c, c + n);
    }
    // A 16-bit length followed by the raw bytes, with no terminator.
    void Str16(const std::string& s) {
        Put<std::uint16_t>(static_cast<std::uint16_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    std::vector<std::uint8_t>& Out() { return m_out; }

private:
    std::vector<std::uint8_t> m_out;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : m_b(b) {}
    template <class T> bool Get(T& v) {
        // Written as a subtraction because m_pos never exceeds the span's size, so the test cannot
        // overflow the way m_pos + sizeof(T) could.
        if (m_b.size() - m_pos < sizeof(T))
            return false;
        v = LoadLE<T>(m_b.data() + m_pos);
        m_pos += sizeof(T);
        return true;
    }
    bool Bytes(void* p, std::size_t n) {
        if (m_b.size() - m_pos < n)
            return false;
        std::memcpy(p, m_b.data() + m_pos, n);
        m_pos += n;
        return true;
    }
    // A length above max is refused before any bytes are copied, so the caller's limit also bounds
    // the allocation.
    bool Str16(std::string& s, std::size_t max) {
        std::uint16_t n = 0;
        if (!Get(n) || n > max || m_b.size() - m_pos < n)
            return false;
        s.assign(reinterpret_cast<const char*>(m_b.data() + m_pos), n);
        m_pos += n;
        return true;
    }
    std::size_t Left() const { return m_b.size() - m_pos; }
    // Unchecked: the caller must already have made sure n <= Left(), as ParseZyk does before
    // calling it.
    std::span<const std::uint8_t> Take(std::size_t n) {
        auto s = m_b.subspan(m_pos, n);
        m_pos += n;
        return s;
    }

private:
    std::span<const std::uint8_t> m_b;
    std::size_t m_pos = 0;
};

// The tag is part of the checksum, so a block whose tag is damaged also fails its check.
std::uint32_t Crc(const char tag[4], std::span<const std::uint8_t> payload) {
    uLong c = crc32(0L, Z_NULL, 0);
    c = crc32(c, reinterpret_cast<const Bytef*>(tag), 4);
    if (!payload.empty())
        c = crc32(c, payload.data(), static_cast<uInt>(payload.size()));
    return static_cast<std::uint32_t>(c);
}

// Block layout: tag, payload length, payload, CRC; ParseZyk reads the same four parts in this
// order.
void PutBlock(Writer& w, const char tag[4], const std::vector<std::uint8_t>& payload) {
    w.Bytes(tag, 4);
    w.Put<std::uint32_t>(static_cast<std::uint32_t>(payload.size()));
    w.Bytes(payload.data(), payload.size());
    w.Put<std::uint32_t>(Crc(tag, payload));
}

// The field order here is the file format: GetRoi reads exactly this sequence, so any change must
// be made in both functions.
void PutRoi(Writer& w, const ROI_ELEM& r) {
    w.Put<std::int16_t>(r.m_active);
    w.Put<std::int16_t>(r.m_kind);
    w.Put<std::int16_t>(r.m_tracking);
    w.Put<std::int16_t>(r.m_captured);
    w.Put<std::int16_t>(r.m_status);
    w.Put<std::int32_t>(r.m_wallId);
    w.Put<std::int32_t>(r.m_listIndex);
    w.Put<std::uint32_t>(r.m_color);
    for (long v : {r.m_rect.left, r.m_rect.top, r.m_rect.right, r.m_rect.bottom})
        w.Put<std::int32_t>(static_cast<std::int32_t>(v));
    w.Put<std::uint32_t>(static_cast<std::uint32_t>(r.m_points.size()));
    for (const POINT& p : r.m_points) {
        w.Put<std::int32_t>(static_cast<std::int32_t>(p.x));
        w.Put<std::int32_t>(static_cast<std::int32_t>(p.y));
    }
    const ROI_TEXT& t = r.m_text;
    w.Put<std::int32_t>(t.x);
    w.Put<std::int32_t>(t.y);
    w.Str16(t.GetText());
    const CxLogFont& f = t.lfont;
    for (std::int32_t v : {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight})
        w.Put<std::int32_t>(v);
    for (std::uint8_t v : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet})
        w.Put<std::uint8_t>(v);
    // strnlen stops at the first NUL or at the end of the array, whichever comes first.
    w.Str16(std::string(f.lfFaceName, strnlen(f.lfFaceName, sizeof f.lfFaceName)));
    w.Put<std::uint32_t>(t.fcolor);
    w.Put<std::int32_t>(t.align);
    w.Put<std::uint8_t>(t.smooth);
    w.Put<std::uint8_t>(t.opaque);
    w.Put<std::uint32_t>(t.bcolor);
    w.Put<float>(t.b_opacity);
    w.Put<std::uint8_t>(t.b_outline);
    w.Put<std::uint8_t>(t.b_round);
    for (double v : {r.m_max, r.m_min, r.m_mean, r.m_dev})
        w.Put<double>(v);
    w.Put<std::int32_t>(r.m_numPixels);
    for (double v : {r.m_emiss, r.m_area, r.m_length, r.m_tae, r.m_tai, r.m_twi, r.m_twe, r.m_hi,
                     r.m_he, r.m_ks, r.m_um, r.m_dispersion, r.m_hc})
        w.Put<double>(v);
    // The segment count is 16-bit; GetRoi refuses counts above ROI_PROFILE::kMaxSegments.
    w.Put<std::uint16_t>(static_cast<std::uint16_t>(r.m_profile.segments.size()));
    for (const auto& seg : r.m_profile.segments) {
        w.Put<std::uint32_t>(static_cast<std::uint32_t>(seg.size()));
        for (float v : seg)
            w.Put<float>(v);
    }
}

// Fills r in PutRoi's order and stops at the first short or out-of-range field, with why naming
// the part.
bool GetRoi(Reader& rd, ROI_ELEM& r, std::string& why) {
    auto bad = [&](const char* what) {
        why = what;
        return false;
    };
    std::int32_t rect[4];
    if (!rd.Get(r.m_active) || !rd.Get(r.m_kind) || !rd.Get(r.m_tracking) ||
        !rd.Get(r.m_captured) || !rd.Get(r.m_status) || !rd.Get(r.m_wallId) ||
        !rd.Get(r.m_listIndex) || !rd.Get(r.m_color) || !rd.Get(rect[0]) || !rd.Get(rect[1]) ||
        !rd.Get(rect[2]) || !rd.Get(rect[3]))
        return bad("ROI header cut short");
    r.m_rect = {rect[0], rect[1], rect[2], rect[3]};
    std::uint32_t n = 0;
    if (!rd.Get(n))
        return bad("ROI point count missing");
    if (n == 0 || n > ROI_ELEM::kMaxPoints)
        return bad("ROI point count out of range");
    // Each point takes 8 bytes; dividing instead of multiplying n by 8 avoids overflow. With
    // Left() 20 and n 3, 20 / 8 = 2 < 3, so the ROI is refused, and once this check passes the
    // unchecked Gets below cannot fail.
    if (rd.Left() / 8 < n)
        return bad("ROI points cut short");
    r.m_points.resize(n);
    for (POINT& p : r.m_points) {
        std::int32_t x = 0, y = 0;
        rd.Get(x);
        rd.Get(y);
        p = {x, y};
    }
    ROI_TEXT& t = r.m_text;
    std::string text, face;
    CxLogFont& f = t.lfont;
    if (!rd.Get(t.x) || !rd.Get(t.y) || !rd.Str16(text, ROI_TEXT::kTextSize - 1) ||
        !rd.Get(f.lfHeight) || !rd.Get(f.lfWidth) || !rd.Get(f.lfEscapement) ||
        !rd.Get(f.lfOrientation) || !rd.Get(f.lfWeight) || !rd.Get(f.lfItalic) ||
        !rd.Get(f.lfUnderline) || !rd.Get(f.lfStrikeOut) || !rd.Get(f.lfCharSet) ||
        !rd.Str16(face, sizeof f.lfFaceName - 1) || !rd.Get(t.fcolor) || !rd.Get(t.align) ||
        !rd.Get(t.smooth) || !rd.Get(t.opaque) || !rd.Get(t.bcolor) || !rd.Get(t.b_opacity) ||
        !rd.Get(t.b_outline) || !rd.Get(t.b_round))
        return bad("ROI label damaged");
    t.SetText(text);
    // Clearing first keeps the name NUL-terminated, since Str16 limited it to one byte less than
    // the array.
    std::memset(f.lfFaceName, 0, sizeof f.lfFaceName);
    std::memcpy(f.lfFaceName, face.data(), face.size());
    for (double* v : {&r.m_max, &r.m_min, &r.m_mean, &r.m_dev})
        if (!rd.Get(*v))
            return bad("ROI statistics cut short");
    if (!rd.Get(r.m_numPixels))
        return bad("ROI statistics cut short");
    for (double* v : {&r.m_emiss, &r.m_area, &r.m_length, &r.m_tae, &r.m_tai, &r.m_twi, &r.m_twe,
                      &r.m_hi, &r.m_he, &r.m_ks, &r.m_um, &r.m_dispersion, &r.m_hc})
        if (!rd.Get(*v))
            return bad("ROI results cut short");
    std::uint16_t nseg = 0;
    if (!rd.Get(nseg) || nseg > ROI_PROFILE::kMaxSegments)
        return bad("ROI profile segment count out of range");
    std::size_t total = 0;
    r.m_profile.segments.resize(nseg);
    for (auto& seg : r.m_profile.segments) {
        std::uint32_t ns = 0;
        // Each sample takes 4 bytes, so the Gets below cannot fail. The running total also caps
        // the whole profile: five segments of 1 << 20 samples pass one by one, but the fifth
        // brings the total above 4 << 20 and is refused.
        if (!rd.Get(ns) || ns > kMaxSegmentSamples || rd.Left() / 4 < ns)
            return bad("ROI profile damaged");
        total += ns;
        if (total > kMaxProfileSamples)
            return bad("ROI profile too long");
        seg.resize(ns);
        for (float& v : seg)
            rd.Get(v);
    }
    return true;
}

// The cast to unsigned char keeps tolower from receiving a negative value for bytes above 127.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Field order must match GetMix.
std::vector<std::uint8_t> MixPayload(const ZykMix& m) {
    Writer w;
    const Fusion::Geometry& g = m.geometry;
    w.Put<double>(g.offsetX);
    w.Put<double>(g.offsetY);
    w.Put<std::int32_t>(g.startX);
    w.Put<std::int32_t>(g.startY);
    w.Put<double>(g.scale);
    w.Put<double>(g.ratio);
    w.Put<float>(g.rotation);
    w.Put<double>(m.low);
    w.Put<double>(m.high);
    w.Put<std::int32_t>(m.type);
    w.Put<std::int32_t>(m.points.capacity);
    w.Put<std::int32_t>(m.points.count);
    for (const COL::Point& p : m.points.points) {
        w.Put<std::int32_t>(p.x);
        w.Put<std::int32_t>(p.y);
    }
    return std::move(w.Out());
}

// Values a user could not have made are refused rather than drawn with.
bool GetMix(Reader& r, ZykMix& m, std::string& why) {
    Fusion::Geometry& g = m.geometry;
    if (!r.Get(g.offsetX) || !r.Get(g.offsetY) || !r.Get(g.startX) || !r.Get(g.startY) ||
        !r.Get(g.scale) || !r.Get(g.ratio) || !r.Get(g.rotation) || !r.Get(m.low) ||
        !r.Get(m.high) || !r.Get(m.type) || !r.Get(m.points.capacity) || !r.Get(m.points.count)) {
        why = "blend block cut short";
        return false;
    }
    for (COL::Point& p : m.points.points) {
        if (!r.Get(p.x) || !r.Get(p.y)) {
            why = "blend block cut short";
            return false;
        }
    }
    // NaN fails every one of these comparisons, so a NaN offset, scale, ratio or rotation is
    // refused along with finite values outside the limits; for example, a scale of 0 fails scale >
    // 0.
    constexpr double kMaxShift = 1e6, kMaxScale = 1000.0;
    const auto within = [](double v, double lo, double hi) { return v >= lo && v <= hi; };
    if (!within(g.offsetX, -kMaxShift, kMaxShift) || !within(g.offsetY, -kMaxShift, kMaxShift) ||
        std::abs(g.startX) > kMaxShift || std::abs(g.startY) > kMaxShift) {
        why = "blend offset out of range";
        return false;
    }
    if (!(g.scale > 0 && g.scale <= kMaxScale) || !(g.ratio > 0 && g.ratio <= kMaxScale) ||
        !within(g.rotation, -7.0, 7.0)) {
        why = "blend scale or rotation out of range";
        return false;
    }
    if (!std::isfinite(m.low) || !std::isfinite(m.high) || (m.type != 1 && m.type != 2)) {
        why = "blend range or type not usable";
        return false;
    }
    if (m.points.capacity < 0 || m.points.capacity > COL::kMaxPoints || m.points.count < 0 ||
        m.points.count > COL::kMaxPoints) {
        why = "blend reference point count out of range";
        return false;
    }
    // Set only when every check passes; ParseZyk relies on it to spot a second MIXB block.
    m.present = true;
    return true;
}

} // namespace

// Blocks are written as INFO, QUVA, TPAL, ROIS, MIXB, but ParseZyk accepts them in any order.
std::vector<std::uint8_t> SerializeZyk(const ZykData& d) {
    Writer w;
    w.Bytes(kMagic, sizeof kMagic);
    w.Put<std::uint16_t>(ZykData::kVersion);
    w.Put<std::uint16_t>(0);
    // INFO and ROIS are always written, and each optional block adds one. The count must equal the
    // blocks written, because ParseZyk reads exactly this many and refuses any bytes left over.
    w.Put<std::uint32_t>(2u + (d.hasQuva ? 1u : 0u) + (d.hasPalette ? 1u : 0u) +
                         (d.mix.present ? 1u : 0u));

    Writer info;
    info.Put<std::int32_t>(d.imageWidth);
    info.Put<std::int32_t>(d.imageHeight);
    info.Put<std::int32_t>(d.thermalFileType);
    // Capped so the length stays within the limit ParseZyk's Str16 accepts; ZykBytes has already
    // refused longer names.
    info.Str16(d.mixFile.substr(0, kMaxMixPath));
    PutBlock(w, "INFO", info.Out());
    if (d.hasQuva) {
        const auto& b = d.quva.ToBytes();
        PutBlock(w, "QUVA", std::vector<std::uint8_t>(b.begin(), b.end()));
    }
    if (d.hasPalette) {
        const auto& b = d.palette.ToBytes();
        PutBlock(w, "TPAL", std::vector<std::uint8_t>(b.begin(), b.end()));
    }
    Writer rois;
    rois.Put<std::uint32_t>(static_cast<std::uint32_t>(d.rois.Items().size()));
    for (const ROI_ELEM& r : d.rois.Items())
        PutRoi(rois, r);
    PutBlock(w, "ROIS", rois.Out());
    if (d.mix.present)
        PutBlock(w, "MIXB", MixPayload(d.mix));
    return std::move(w.Out());
}

// Decodes into a local ZykData and moves it into out only after every check has passed.
bool ParseZyk(std::span<const std::uint8_t> bytes, ZykData& out, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = "analysis file damaged: " + why;
        return false;
    };
    Reader rd(bytes);
    char magic[8];
    if (!rd.Bytes(magic, 8) || std::memcmp(magic, kMagic, 8) != 0)
        return fail("not an analysis file");
    std::uint16_t version = 0, reserved = 0;
    std::uint32_t blocks = 0;
    if (!rd.Get(version) || !rd.Get(reserved) || !rd.Get(blocks))
        return fail("header cut short");
    // Version 0 counts as damage; a newer version gets its own message without the "damaged"
    // prefix.
    if (version == 0)
        return fail("version 0");
    if (version > ZykData::kVersion) {
        error = "analysis file made by a newer version (" + std::to_string(version) +
                "); this program reads up to version " + std::to_string(ZykData::kVersion);
        return false;
    }
    if (blocks > kMaxBlocks)
        return fail("too many blocks");

    ZykData d;
    bool seenInfo = false, seenRois = false;
    for (std::uint32_t b = 0; b < blocks; ++b) {
        char tag[4];
        std::uint32_t len = 0, crc = 0;
        // Checks that the payload and the 4-byte CRC both fit without adding len + 4, which could
        // overflow; this is also what makes Take and the Get of crc below safe to call.
        if (!rd.Bytes(tag, 4) || !rd.Get(len) || rd.Left() < len || rd.Left() - len < 4)
            return fail("block cut short");
        const auto payload = rd.Take(len);
        rd.Get(crc);
        if (crc != Crc(tag, payload))
            return fail(std::string("check sum of block ") + std::string(tag, 4) + " wrong");
        const std::string t(tag, 4);
        Reader br(payload);
        if (t == "INFO") {
            if (seenInfo)
                return fail("two INFO blocks");
            seenInfo = true;
            if (!br.Get(d.imageWidth) || !br.Get(d.imageHeight) || !br.Get(d.thermalFileType) ||
                !br.Str16(d.mixFile, kMaxMixPath))
                return fail("INFO block cut short");
            // Refused here because ZykBytes only ever writes sizes clamped to zero or more.
            if (d.imageWidth < 0 || d.imageHeight < 0)
                return fail("negative image size");
        } else if (t == "QUVA") {
            if (d.hasQuva)
                return fail("two QUVA blocks");
            const RecordError e = d.quva.FromBytes(payload);
            if (!e.ok())
                return fail(e.message);
            d.hasQuva = true;
        } else if (t == "TPAL") {
            if (d.hasPalette)
                return fail("two TPAL blocks");
            const RecordError e = d.palette.FromBytes(payload);
            if (!e.ok())
                return fail(e.message);
            d.hasPalette = true;
        } else if (t == "ROIS") {
            if (seenRois)
                return fail("two ROIS blocks");
            seenRois = true;
            std::uint32_t n = 0;
            // The count is bounded before the loop, so a huge value cannot make it run long.
            if (!br.Get(n) || n > RoiList::kMaxRois)
                return fail("ROI count out of range");
            for (std::uint32_t i = 0; i < n; ++i) {
                ROI_ELEM r;
                std::string why;
                if (!GetRoi(br, r, why))
                    return fail(why + " (ROI " + std::to_string(i + 1) + ")");
                d.rois.AddROI(r);
            }
        } else if (t == "MIXB") {
            if (d.mix.present)
                return fail("two MIXB blocks");
            std::string why;
            // A later version may append fields: they are left unread.
            if (!GetMix(br, d.mix, why))
                return fail(why);
        }
        // Blocks of other tags are skipped: they carry data this version does not use.
    }
    // Trailing bytes mean the header's block count and the content disagree.
    if (rd.Left() != 0)
        return fail("bytes after the last block");
    if (!seenInfo || !seenRois)
        return fail("INFO or ROIS block missing");
    out = std::move(d);
    return true;
}

// Only a dot after the last slash or backslash counts as an extension: "a/b.JPG" gives "a/b.zyk",
// "a.v2/shot" gives "a.v2/shot.zyk", and "a/b.ZYK" is returned unchanged.
std::string ZykPathFor(const std::string& imagePath) {
    const auto slash = imagePath.find_last_of("/\\");
    const auto dot = imagePath.rfind('.');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (hasExt && Lower(imagePath.substr(dot)) == ".zyk")
        return imagePath;
    return (hasExt ? imagePath.substr(0, dot) : imagePath) + ".zyk";
}

bool ReadZykFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    const std::string zyk = ZykPathFor(path);
    const regular_file::Result read = regular_file::Read(zyk, kMaxFileSize, bytes);
    // TooLarge and CannotRead get their own messages; every other failing result is reported as
    // the file not opening.
    if (read.status == regular_file::Status::TooLarge) {
        error = "analysis file too large: " + zyk;
        return false;
    }
    if (read.status == regular_file::Status::CannotRead) {
        error = "cannot read analysis file " + zyk;
        return false;
    }
    if (!read) {
        error = "cannot open analysis file " + zyk;
        return false;
    }
    return true;
}

bool LoadZYK(const std::string& path, bool analysisOnly, bool keepPalette, ZykTarget& target,
             std::string& error) {
    std::vector<std::uint8_t> bytes;
    return ReadZykFile(path, bytes, error) &&
           LoadZYK(bytes, analysisOnly, keepPalette, target, error);
}

// Nothing in target is written until parsing and the size check succeed, so a failure leaves it as
// it was.
bool LoadZYK(std::span<const std::uint8_t> bytes, bool analysisOnly, bool keepPalette,
             ZykTarget& target, std::string& error) {
    ZykData d;
    if (!ParseZyk(bytes, d, error))
        return false;
    // A target width or height of 0 or less skips the check, so any stored size is accepted.
    if (!analysisOnly && target.width > 0 && target.height > 0 &&
        (d.imageWidth != target.width || d.imageHeight != target.height)) {
        error = "analysis file made for a " + std::to_string(d.imageWidth) + " x " +
                std::to_string(d.imageHeight) + " image, this one is " +
                std::to_string(target.width) + " x " + std::to_string(target.height);
        return false;
    }
    if (target.rois)
        *target.rois = std::move(d.rois);
    // The target's QUVA and palette are replaced only when the file holds one; mixFile and mix are
    // always replaced, so a file without MIXB sets the target's mix to absent.
    if (target.quva && d.hasQuva)
        *target.quva = d.quva;
    if (target.palette && d.hasPalette && !keepPalette)
        *target.palette = d.palette;
    if (target.thermalFileType)
        *target.thermalFileType = d.thermalFileType;
    if (target.mixFile)
        *target.mixFile = d.mixFile;
    if (target.mix)
        *target.mix = d.mix;
    return true;
}

bool ZykBytes(const ZykTarget& target, std::vector<std::uint8_t>& bytes, std::string& error) {
    ZykData d;
    // Negative sizes are clamped to 0 because ParseZyk refuses negative ones.
    d.imageWidth = static_cast<std::int32_t>(std::max(target.width, 0L));
    d.imageHeight = static_cast<std::int32_t>(std::max(target.height, 0L));
    if (target.quva) {
        d.hasQuva = true;
        d.quva = *target.quva;
    }
    // A set pointer always yields a TPAL block, even when loading was done with keepPalette.
    if (target.palette) {
        d.hasPalette = true;
        d.palette = *target.palette;
    }
    if (target.rois)
        d.rois = *target.rois;
    if (target.thermalFileType)
        d.thermalFileType = *target.thermalFileType;
    if (target.mixFile) {
        if (target.mixFile->size() > kMaxMixPath) {
            error = "linked file name too long";
            return false;
        }
        d.mixFile = *target.mixFile;
    }
    if (target.mix)
        d.mix = *target.mix;
    bytes = SerializeZyk(d);
    return true;
}

// The image path is mapped to its .zyk path here, so callers pass the image's own path.
bool SaveZYK(const std::string& path, const ZykTarget& target, std::string& error) {
    std::vector<std::uint8_t> bytes;
    return ZykBytes(target, bytes, error) &&
           WriteFileAtomically(ZykPathFor(path), bytes.data(), bytes.size(), error);
}

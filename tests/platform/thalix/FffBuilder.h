/*
 * Writes FFF byte streams for tests field by field, then wraps them as APP1 payloads of a small
 * JPEG shell. FffLayout holds every value. BuildRawRecord, BuildCameraRecord and BuildVisualRecord
 * each turn it into one record through a ByteSink of the chosen byte order, and BuildFff lays out
 * a header, a fixed four-entry directory and those records end to end. SplitFlir then cuts the
 * stream into indexed payloads and WrapJpeg frames them as segments. A test can therefore break a
 * single step: one header field, one directory entry, one record value or one segment of the set.
 */
#pragma once

// Builds small FFF streams and FLIR JPEG wrappers for tests: every field the
// reader looks at can be set, so each fault is one changed value.

#include <cstdint>
#include <cstring>
#include <vector>

// Inputs for BuildFff. The defaults give a stream the reader accepts, so a test changes just the
// field it cares about. headerLe sets the byte order of the header and directory, and recordLe
// that of the raw and camera records; the visual record is always written little-endian.
struct FffLayout {
    bool headerLe = false;
    bool recordLe = true;
    int width = 4, height = 3;
    std::vector<std::uint16_t> raw;       // width*height, defaults to a ramp
    std::vector<std::uint8_t> rawPayload; // replaces the 16-bit values when set (e.g. a PNG)
    // Final size of the camera record. BuildCameraRecord writes its fields up to byte 787 and then
    // resizes to this value, so anything smaller cuts fields off the end and anything larger pads
    // with zeros.
    std::size_t cameraLen = 2476;
    float emissivity = 0.95f, distance = 1.0f;
    float reflectedK = 293.15f, atmosphereK = 293.15f, windowK = 293.15f, windowTrans = 1.0f;
    float humidity = 0.5f;
    float r1 = 14748.045f, b = 1393.3f, f = 1.0f, r2 = 0.0110274f;
    // Written as the 32-bit word at offset 776 of the camera record; the cast there keeps the
    // two's complement bit pattern of a negative value.
    std::int32_t o = -5790;
    // Bytes of the visual record; when this is empty, BuildFff writes no visual record and no
    // directory entry for it.
    std::vector<std::uint8_t> visual;
    // False leaves the camera record out, which the reader reports as MissingRecord.
    bool withCamera = true;
};

// A growable byte buffer that stores integers at absolute offsets in one fixed byte order, so a
// record can be laid out by field offset in any order, with gaps left as zeros.
class ByteSink {
public:
    explicit ByteSink(bool le) : m_le(le) {}
    std::vector<std::uint8_t> bytes;
    void Put16(std::size_t off, std::uint16_t v) { Put(off, v, 2); }
    void Put32(std::size_t off, std::uint32_t v) { Put(off, v, 4); }
    // Copies the float's bit pattern into an integer, so the float is written in the same byte
    // order as the integers.
    void PutF(std::size_t off, float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        Put32(off, bits);
    }

private:
    // Grows the buffer first, so Put16(784, v) on a 100-byte buffer resizes it to 786 with zeros
    // in between. Little-endian takes the low byte first: 0x1234 with n = 2 gives 34 12, and
    // big-endian gives 12 34.
    void Put(std::size_t off, std::uint32_t v, int n) {
        if (bytes.size() < off + n)
            bytes.resize(off + n);
        for (int i = 0; i < n; ++i) {
            const int shift = m_le ? 8 * i : 8 * (n - 1 - i);
            bytes[off + i] = static_cast<std::uint8_t>(v >> shift);
        }
    }
    bool m_le;
};

// The raw record is a 32-byte head whose first three 16-bit words are 2, width and height. Either
// rawPayload follows unchanged or one 16-bit value per pixel follows in the record byte order.
inline std::vector<std::uint8_t> BuildRawRecord(const FffLayout& s) {
    ByteSink r(s.recordLe);
    r.Put16(0, 2);
    r.Put16(2, static_cast<std::uint16_t>(s.width));
    r.Put16(4, static_cast<std::uint16_t>(s.height));
    // Pads the head to 32 bytes so the payload or the first pixel value starts at offset 32.
    r.bytes.resize(32);
    // A payload is copied byte for byte and never reordered, so an embedded PNG stays exactly as
    // encoded.
    if (!s.rawPayload.empty()) {
        r.bytes.insert(r.bytes.end(), s.rawPayload.begin(), s.rawPayload.end());
        return r.bytes;
    }
    std::vector<std::uint16_t> raw = s.raw;
    // With no values given, a ramp 15000, 15100, 15200 … is written, so pixel 5 holds 15500 and,
    // for the 4 x 3 default, pixel 11 holds 16100.
    if (raw.empty())
        for (int i = 0; i < s.width * s.height; ++i)
            raw.push_back(static_cast<std::uint16_t>(15000 + 100 * i));
    // Writes as many values as raw holds, not width * height, so a test can supply too few values
    // to get BadRawData.
    for (std::size_t i = 0; i < raw.size(); ++i)
        r.Put16(32 + 2 * i, raw[i]);
    return r.bytes;
}

// The camera record holds floats and integers at fixed offsets in the record byte order and a
// model name at 212. It is then cut or padded to cameraLen.
inline std::vector<std::uint8_t> BuildCameraRecord(const FffLayout& s) {
    ByteSink c(s.recordLe);
    c.Put16(0, 2);
    c.PutF(32, s.emissivity);
    c.PutF(36, s.distance);
    c.PutF(40, s.reflectedK);
    c.PutF(44, s.atmosphereK);
    c.PutF(48, s.windowK);
    c.PutF(52, s.windowTrans);
    c.PutF(60, s.humidity);
    c.PutF(88, s.r1);
    c.PutF(92, s.b);
    c.PutF(96, s.f);
    // Fixed values the layout does not expose; every built stream carries the same ones at these
    // offsets.
    c.PutF(112, 0.006569f);
    c.PutF(116, 0.01262f);
    c.PutF(120, -0.002276f);
    c.PutF(124, -0.00667f);
    c.PutF(128, 1.9f);
    c.PutF(144, 393.15f);
    c.PutF(148, 253.15f);
    c.PutF(152, 423.15f);
    c.PutF(156, 233.15f);
    // sizeof counts the terminating zero, so nine bytes go in at 212 and the reader gets the name
    // "Test Cam" without trailing bytes.
    const char model[] = "Test Cam";
    // memcpy does not grow the vector, so the buffer must already reach past 212 before the copy;
    // 2476 bytes also cover every later field up to 787.
    c.bytes.resize(2476);
    std::memcpy(c.bytes.data() + 212, model, sizeof model);
    c.Put32(776, static_cast<std::uint32_t>(s.o));
    c.PutF(780, s.r2);
    c.Put16(784, 7000);
    c.Put16(786, 60000);
    // Cutting after every field is written means cameraLen 700 drops the words from 700 on,
    // including the offset at 776 and the values at 780–787. 1148 keeps all of them.
    c.bytes.resize(s.cameraLen);
    return c.bytes;
}

// The visual record is a head with 3, 8 and 6 in its first three words, always little-endian,
// padded to 32 bytes and followed by the visual bytes unchanged. The reader reports 8 and 6 as
// visualWidth and visualHeight.
inline std::vector<std::uint8_t> BuildVisualRecord(const FffLayout& s) {
    ByteSink v(true);
    v.Put16(0, 3);
    v.Put16(2, 8);
    v.Put16(4, 6);
    v.bytes.resize(32);
    v.bytes.insert(v.bytes.end(), s.visual.begin(), s.visual.end());
    return v.bytes;
}

// Header, a 4-entry directory, then the records one after the other.
inline std::vector<std::uint8_t> BuildFff(const FffLayout& s) {
    // The raw record always comes first, then the camera and visual records when present;
    // directory entries follow this order.
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> recs;
    recs.emplace_back(1, BuildRawRecord(s));
    if (s.withCamera)
        recs.emplace_back(0x20, BuildCameraRecord(s));
    if (!s.visual.empty())
        recs.emplace_back(0x0e, BuildVisualRecord(s));
    ByteSink h(s.headerLe);
    // The eight-byte signature; each Put32 below extends the buffer with zeros up to its offset,
    // so bytes 8 to 19 stay zero.
    h.bytes = {'F', 'F', 'F', 0, 'T', 'e', 's', 't'};
    // The tests change the word at 20 to get an unknown version and the word at 28 to push the
    // directory past the end. The 64 written at 24 equals the offset the entries are written at.
    h.Put32(20, 100);
    h.Put32(24, 64);
    // The count is always four, even with one to three records, and unused entries stay all zero.
    const std::uint32_t entries = 4;
    h.Put32(28, entries);
    // Records start right after the directory, at 64 + 32 * 4 = 192 bytes.
    std::size_t off = 64 + 32 * entries;
    h.bytes.resize(off);
    for (std::size_t i = 0; i < recs.size(); ++i) {
        // Each 32-byte entry holds its record kind, three constants, the record's offset at +12
        // and its length at +16, all in the header byte order.
        const std::size_t e = 64 + 32 * i;
        h.Put16(e, recs[i].first);
        h.Put16(e + 2, 1);
        h.Put32(e + 4, 100);
        h.Put32(e + 8, 1);
        h.Put32(e + 12, static_cast<std::uint32_t>(off));
        h.Put32(e + 16, static_cast<std::uint32_t>(recs[i].second.size()));
        h.bytes.insert(h.bytes.end(), recs[i].second.begin(), recs[i].second.end());
        // off moves past each record as it is appended, so the next entry's offset points exactly
        // at its record.
        off += recs[i].second.size();
    }
    return h.bytes;
}

// FLIR APP1 payloads (signature, 0x01, index, last index, data) of n near-equal parts.
inline std::vector<std::vector<std::uint8_t>> SplitFlir(const std::vector<std::uint8_t>& fff,
                                                        int n) {
    // Each payload is eight prefix bytes followed by its share of the stream.
    std::vector<std::vector<std::uint8_t>> out;
    // Ceiling division, so n parts always cover the whole stream: 200 bytes in 3 gives parts of
    // 67, 67 and 66.
    const std::size_t part = (fff.size() + n - 1) / n;
    for (int i = 0; i < n; ++i) {
        // The signature, a zero, the mark 1, this part's index and the last index. The segment
        // tests change bytes 5, 6 and 7 to break the mark, an index and the last index.
        std::vector<std::uint8_t> seg = {'F',
                                         'L',
                                         'I',
                                         'R',
                                         0,
                                         1,
                                         static_cast<std::uint8_t>(i),
                                         static_cast<std::uint8_t>(n - 1)};
        // Clamped so trailing parts become empty rather than reading past the end; SplitFlir({},
        // 1) gives a single payload of just the prefix.
        const std::size_t from = std::min(fff.size(), part * i);
        const std::size_t to = std::min(fff.size(), part * (i + 1));
        seg.insert(seg.end(), fff.begin() + from, fff.begin() + to);
        out.push_back(std::move(seg));
    }
    return out;
}

// A JPEG shell: SOI, an APP0, the APP1 payloads in the given order, SOS, EOI.
inline std::vector<std::uint8_t> WrapJpeg(const std::vector<std::vector<std::uint8_t>>& app1) {
    // SOI, then an APP0 of length 7 holding a five-byte tag.
    std::vector<std::uint8_t> j = {0xff, 0xd8, 0xff, 0xe0, 0, 7, 'J', 'F', 'I', 'F', 0};
    for (const auto& p : app1) {
        // The segment length counts its own two bytes but not the marker, and only its low 16 bits
        // are stored, so each payload must stay under 65534 bytes.
        const std::size_t len = p.size() + 2;
        j.insert(j.end(),
                 {0xff, 0xe1, static_cast<std::uint8_t>(len >> 8), static_cast<std::uint8_t>(len)});
        j.insert(j.end(), p.begin(), p.end());
    }
    // A minimal SOS segment of length 2 with two data bytes, then EOI; these are the eight
    // trailing bytes a cut test subtracts.
    j.insert(j.end(), {0xff, 0xda, 0, 2, 0x12, 0x34, 0xff, 0xd9});
    return j;
}

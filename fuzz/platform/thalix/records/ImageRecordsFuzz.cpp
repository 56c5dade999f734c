/*
 * Hands the bytes after a selector byte to one of six record readers. Round trips abort when an
 * accepted block does not write back to the same bytes. TSETUP and palette blocks are then
 * zero-padded to their fixed size, so their getters, the GEODATA reader and the palette edits run
 * on whatever parsed.
 */
#include "app/imaging/ThermPal.h"
#include "platform/thalix/records/GeoData.h"
#include "platform/thalix/records/QUVA_DATA.h"
#include "platform/thalix/records/TSETUP_DATA.h"
#include "platform/thalix/records/TVOICE_DATA.h"
#include "platform/thalix/records/tag_ExifInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

namespace {

// An accepted block must come back byte for byte.
template <class R> void RoundTrip(std::span<const std::uint8_t> bytes) {
    R r;
    // A refused block ends the check; only accepted ones must come back whole.
    if (!r.FromBytes(bytes).ok()) {
        return;
    }
    const auto& out = r.ToBytes();
    // The size test comes first so std::equal never reads past the end of the input span.
    if (out.size() != bytes.size() || !std::equal(out.begin(), out.end(), bytes.begin())) {
        std::abort();
    }
}

} // namespace

// The first byte picks the record; the rest is its block. Short inputs are
// padded with zeros so that the fixed-size readers get past the size check.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 64 * 1024) {
        return 0;
    }
    // Size is at least one here, so this span may be empty but never starts past the data.
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    // Any first byte maps to a case; for example 0x07 % 6 gives 1, the TSETUP reader.
    switch (data[0] % 6) {
    case 0:
        RoundTrip<QUVA_DATA>(rest);
        break;
    case 1: {
        RoundTrip<TSETUP_DATA>(rest);
        TSETUP_DATA t;
        // At most kSize input bytes are copied and the rest stay zero, so short inputs are padded
        // and long ones are cut.
        std::vector<std::uint8_t> block(TSETUP_DATA::kSize, 0);
        std::copy_n(rest.begin(), std::min(rest.size(), block.size()), block.begin());
        if (t.FromBytes(block).ok()) {
            tag_ExifInfo e;
            ReadGeoDataBlock(t.GetFreeText(), e);
            // Indexes from -1 through 10 give the getters a negative index as well as in-range
            // ones.
            for (int i = -1; i <= 10; ++i) {
                (void)t.GetBox(i);
                (void)t.GetBlockPoint(i);
                (void)t.GetBlockEmissivity(i);
            }
        }
        break;
    }
    case 2: {
        RoundTrip<ThermPal>(rest);
        ThermPal p;
        std::vector<std::uint8_t> block(ThermPal::kSize, 0);
        std::copy_n(rest.begin(), std::min(rest.size(), block.size()), block.begin());
        if (p.FromBytes(block).ok()) {
            for (int i = 0; i < p.GetNumSeg(); ++i) {
                (void)p.GetZone(i);
            }
            p.NewSeg();
            p.AddRugiada({255, 0, 0, 0}, 1.0f, 2.0f);
        }
        break;
    }
    case 3:
        RoundTrip<tag_ExifInfo>(rest);
        break;
    case 4: {
        TVOICE_DATA v;
        // Voice blocks get no padding, and an accepted one must write back exactly as read.
        if (v.FromBytes(rest).ok() &&
            v.ToBytes() != std::vector<std::uint8_t>(rest.begin(), rest.end())) {
            std::abort();
        }
        break;
    }
    case 5: {
        // Free text straight into the GEODATA reader, and the unit text setter.
        tag_ExifInfo e;
        const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
        ReadGeoDataBlock(text, e);
        QUVA_DATA q;
        // Only the first eight characters go to the setter; substr keeps shorter text as it is.
        q.SetUnitText(text.substr(0, 8));
        (void)q.GetUnitText();
        break;
    }
    }
    return 0;
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

// The marker segments of a JPEG file before its image data: every reader of
// JPEG headers walks them here.
namespace jpeg {

// SOF0 to SOF15 carry the frame header; C4 (DHT), C8 (JPG) and CC (DAC)
// share their range but are none.
inline bool IsFrameMarker(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

struct Segment {
    enum class Kind {
        Payload,    // a marker with its payload
        Standalone, // a fill byte or a marker without a length (TEM, RSTn, SOI)
        End,        // the image data starts: SOS, EOI or bytes that are no marker
        Short,      // the bytes end before the marker and its length
        Truncated,  // the payload runs past the end of the bytes
        BadLength,  // the length counts fewer than its own two bytes
        NotJpeg,    // the bytes do not open with SOI (from Walk only)
    };
    Kind kind = Kind::End;
    std::uint8_t marker = 0;
    // Payload, Standalone: where the next segment starts; Short, Truncated:
    // how many bytes the segment needs from the start of the file.
    std::size_t next = 0;
    // Payload: the bytes after the length; Truncated, BadLength: what the
    // file holds after the length.
    std::span<const std::uint8_t> payload;

    // The segments cannot be walked to the image data.
    bool Broken() const {
        return kind == Kind::Truncated || kind == Kind::BadLength || kind == Kind::NotJpeg;
    }
};

// The segment that starts at pos, right after SOI or a previous segment.
// A reader that fetches bytes as it goes reads more on Short and Truncated.
Segment At(std::span<const std::uint8_t> jpeg, std::size_t pos);

// Calls visit(marker, payload) for each segment with a payload up to the
// image data; stops early when visit returns false. Returns what ended the
// walk: End or Short when the segments ran out, the visited segment when
// visit stopped, a broken kind otherwise.
Segment Walk(std::span<const std::uint8_t> jpeg,
             const std::function<bool(std::uint8_t, std::span<const std::uint8_t>)>& visit);

} // namespace jpeg

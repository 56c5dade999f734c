/*
 * Parses a GEODATA text block (a header line followed by up to eleven lines at fixed positions)
 * into the GPS fields of an EXIF record, and builds display strings for latitude, longitude and
 * altitude. LineScanner copies the few scanf conversions needed over a single line using
 * from_chars, which does not depend on the locale. A line's fields are set only when the line
 * parses, and a malformed line is skipped without failing the block. The display texts and map
 * datum are set only when all eleven data lines are present.
 */
#include "platform/thalix/records/GeoData.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// A cursor over one line with the few scanf conversions the block uses.
class LineScanner {
public:
    explicit LineScanner(std::string_view line) : m_s(line) {}

    // Line feeds never occur inside a line; '\r' is skipped so that a CRLF line's trailing return
    // does not block a number.
    void SkipSpace() {
        while (m_pos < m_s.size() &&
               (m_s[m_pos] == ' ' || m_s[m_pos] == '\t' || m_s[m_pos] == '\r' ||
                m_s[m_pos] == '\v' || m_s[m_pos] == '\f')) {
            ++m_pos;
        }
    }
    // Accepts a leading '+', which from_chars rejects. On failure the position stays just after
    // the skipped blanks; " 12-" reads 12 and leaves the '-' next.
    std::optional<int> Int() {
        SkipSpace();
        int v = 0;
        std::size_t pos = m_pos;
        if (pos < m_s.size() && m_s[pos] == '+') {
            ++pos;
        }
        const auto [p, ec] = std::from_chars(m_s.data() + pos, m_s.data() + m_s.size(), v);
        if (ec != std::errc()) {
            return std::nullopt;
        }
        m_pos = static_cast<std::size_t>(p - m_s.data());
        return v;
    }
    // Parsed as a double and then narrowed to float.
    std::optional<float> Float() {
        SkipSpace();
        double v = 0;
        std::size_t pos = m_pos;
        if (pos < m_s.size() && m_s[pos] == '+') {
            ++pos;
        }
        const auto [p, ec] = std::from_chars(m_s.data() + pos, m_s.data() + m_s.size(), v);
        if (ec != std::errc()) {
            return std::nullopt;
        }
        m_pos = static_cast<std::size_t>(p - m_s.data());
        return static_cast<float>(v);
    }
    // One character as it stands, blanks included (scanf's %c).
    std::optional<char> Char() {
        if (m_pos >= m_s.size()) {
            return std::nullopt;
        }
        return m_s[m_pos++];
    }
    // Does not skip blanks: "12 -3" fails at the space where '-' is expected.
    bool Literal(char c) {
        if (m_pos < m_s.size() && m_s[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

private:
    std::string_view m_s;
    std::size_t m_pos = 0;
};

// Six significant digits, like %g: 45.5 gives "45.5" and 1234567 gives "1.23457e+06".
std::string General(float v) {
    char buf[64];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

// The buffer holds the fixed form of any float, which needs at most 39 digits before the point;
// 120.5 gives "120.50".
std::string Fixed2(float v) {
    char buf[512];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, 2);
    return std::string(buf, r.ptr);
}

// Zero-padded to width digits: Pad2(7, 2) gives "07" and Pad2(5, 4) gives "0005".
std::string Pad2(int v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return buf;
}

// The lines of the text: each up to the next line feed, stopping at the end of
// the text or at an empty line.
std::vector<std::string_view> Lines(std::string_view text) {
    // The text is cut at its first NUL, if it has one.
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        // An empty line ends the block; a line holding only '\r' is not empty and is kept.
        if (end == pos) {
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

// "%c %f %f %f": a reference letter and three numbers.
bool ReadAngle(std::string_view line, std::string& ref, tag_ExifInfo::Triple& v) {
    // The first character is taken even when it is a blank, and an empty line fails.
    LineScanner s(line);
    const auto c = s.Char();
    const auto d = s.Float();
    const auto m = s.Float();
    const auto sec = s.Float();
    if (!c || !d || !m || !sec) {
        return false;
    }
    ref = std::string(1, *c);
    v = {*d, *m, *sec};
    return true;
}

} // namespace

bool ReadGeoDataBlock(std::string_view freeText, tag_ExifInfo& exif) {
    const auto lines = Lines(freeText);
    if (lines.empty() || lines[0] != "GEODATA") {
        return false;
    }
    exif.SetGpsPresent(true);
    exif.SetGpsVersion({2, 2, 0, 0});

    // n is the line's position in the block, which picks its field; lines after the eleventh are
    // ignored.
    for (std::size_t n = 1; n < lines.size() && n <= 11; ++n) {
        LineScanner s(lines[n]);
        switch (n) {
        // "1-2-3" is day 1, month 2, year 3 and is stored as "0003:02:01"; all three numbers are
        // needed.
        case 1: { // day-month-year
            const auto d = s.Int();
            const bool ok1 = d && s.Literal('-');
            const auto m = ok1 ? s.Int() : std::nullopt;
            const bool ok2 = m && s.Literal('-');
            const auto y = ok2 ? s.Int() : std::nullopt;
            if (y) {
                exif.SetDateStamp(Pad2(*y, 4) + ":" + Pad2(*m, 2) + ":" + Pad2(*d, 2));
            }
            break;
        }
        case 2: { // hours:minutes:seconds
            const auto h = s.Int();
            const bool ok1 = h && s.Literal(':');
            const auto m = ok1 ? s.Int() : std::nullopt;
            const bool ok2 = m && s.Literal(':');
            const auto sec = ok2 ? s.Int() : std::nullopt;
            // The time is stored only when all three parts parse.
            if (sec) {
                exif.SetTimeStamp(
                    {static_cast<float>(*h), static_cast<float>(*m), static_cast<float>(*sec)});
            }
            break;
        }
        case 3:
        case 4: {
            std::string ref;
            tag_ExifInfo::Triple v{};
            if (ReadAngle(lines[n], ref, v)) {
                if (n == 3) {
                    exif.SetLatitudeRef(ref);
                    exif.SetLatitude(v);
                } else {
                    exif.SetLongitudeRef(ref);
                    exif.SetLongitude(v);
                }
            }
            break;
        }
        case 5: { // a letter (not used) and the altitude
            const auto c = s.Char();
            const auto a = c ? s.Float() : std::nullopt;
            if (a) {
                // The altitude reference is always 0, whatever letter the line carries.
                exif.SetAltitudeRef(0);
                exif.SetAltitude(*a);
            }
            break;
        }
        case 6:
            if (const auto v = s.Float()) {
                // Speed and track get fixed references, "N" and "T".
                exif.SetSpeedRef("N");
                exif.SetSpeed(*v);
            }
            break;
        case 7:
            if (const auto v = s.Float()) {
                exif.SetTrackRef("T");
                exif.SetTrack(*v);
            }
            break;
        case 8:
            if (const auto v = s.Float()) {
                exif.SetDop(*v);
            }
            break;
        case 9: // the satellite count is not kept
            if (s.Int()) {
                // A parsed count only stores an empty satellites text.
                exif.SetSatellites("");
            }
            break;
        case 10:
            if (const auto c = s.Char()) {
                exif.SetStatus(std::string(1, *c));
            }
            break;
        case 11:
            if (const auto c = s.Char()) {
                exif.SetMeasureMode(std::string(1, *c));
            }
            break;
        }
    }
    // With fewer than twelve lines, the fields already set are kept and true is returned, but no
    // display texts or datum are added.
    if (lines.size() < 12) {
        return true;
    }
    SetGpsDisplayTexts(exif);
    exif.SetMapDatum("WGS-84");
    return true;
}

// Built from the values stored in exif at the time of the call: ref "N" with 45, 30, 12.5 gives "N
// 45 30 12.5", and an altitude of 120.5 gives "120.50 m".
void SetGpsDisplayTexts(tag_ExifInfo& exif) {
    const auto lat = exif.GetLatitude();
    const auto lon = exif.GetLongitude();
    exif.SetLatitudeText(exif.GetLatitudeRef() + " " + General(lat[0]) + " " + General(lat[1]) +
                         " " + General(lat[2]));
    exif.SetLongitudeText(exif.GetLongitudeRef() + " " + General(lon[0]) + " " + General(lon[1]) +
                          " " + General(lon[2]));
    exif.SetAltitudeText(Fixed2(exif.GetAltitude()) + " m");
}

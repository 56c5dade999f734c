/*
 * Drives SANE scanners for the whole program through one SaneScanner object guarded by m_lock.
 * Init starts SANE once, ListDevices and Scan need it on, and Exit cancels first, then waits for
 * the lock before shutting SANE down. Scan opens the device and applies the named options. For
 * each page it reads frames with ReadFrame, turns every sample into 8 bits with SaneSampleTo8 and
 * hands the finished page to the callback. Cancel touches only the atomics m_cancel and m_handle,
 * so it can reach a scan that holds the lock.
 */
#include "platform/sane/SaneScanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A case-insensitive substring test: "ADF Duplex" and "Automatic Document Feeder" are feeders,
// while "Flatbed" and an empty source are not.
bool IsFeeder(const std::string& source) {
    const std::string s = Lower(source);
    return s.find("feeder") != std::string::npos || s.find("adf") != std::string::npos;
}

// Option 0 holds the number of options, so real options run from 1. The first settable option
// whose name matches gets the value, converted for its type, and the function returns. The outcome
// of the set is not checked, and a name that matches nothing is ignored.
void SetOption(SANE_Handle h, const std::string& name, const std::string& value) {
    SANE_Int count = 0;
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (!d || !d->name || name != d->name || !SANE_OPTION_IS_SETTABLE(d->cap))
            continue;
        switch (d->type) {
        case SANE_TYPE_BOOL: {
            const std::string v = Lower(value);
            // Any other text, such as "on", sets false.
            SANE_Bool b = (v == "yes" || v == "true" || v == "1") ? SANE_TRUE : SANE_FALSE;
            sane_control_option(h, i, SANE_ACTION_SET_VALUE, &b, nullptr);
            break;
        }
        case SANE_TYPE_INT: {
            SANE_Int n = static_cast<SANE_Int>(std::strtol(value.c_str(), nullptr, 10));
            // Only single-word options are set; an array option of this type is skipped.
            if (d->size == sizeof(SANE_Word))
                sane_control_option(h, i, SANE_ACTION_SET_VALUE, &n, nullptr);
            break;
        }
        case SANE_TYPE_FIXED: {
            SANE_Fixed f = SANE_FIX(std::strtod(value.c_str(), nullptr));
            if (d->size == sizeof(SANE_Word))
                sane_control_option(h, i, SANE_ACTION_SET_VALUE, &f, nullptr);
            break;
        }
        case SANE_TYPE_STRING: {
            // The buffer has the option's declared size. strncpy copies at most size-1 characters,
            // so a longer value is cut and the last byte stays a terminator.
            std::vector<char> text(static_cast<std::size_t>(std::max<SANE_Int>(d->size, 1)), '\0');
            std::strncpy(text.data(), value.c_str(), text.size() - 1);
            sane_control_option(h, i, SANE_ACTION_SET_VALUE, text.data(), nullptr);
            break;
        }
        default:
            break;
        }
        return;
    }
}

// Returns the active "source" string, or empty when the device has none or it cannot be read. The
// extra byte keeps the text terminated even when the device fills all d->size bytes.
std::string GetSource(SANE_Handle h) {
    SANE_Int count = 0;
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return {};
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (d && d->name && std::strcmp(d->name, SANE_NAME_SCAN_SOURCE) == 0 &&
            d->type == SANE_TYPE_STRING && SANE_OPTION_IS_ACTIVE(d->cap) && d->size > 0) {
            std::vector<char> text(static_cast<std::size_t>(d->size) + 1, '\0');
            if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, text.data(), nullptr) ==
                SANE_STATUS_GOOD)
                return text.data();
        }
    }
    return {};
}

// Reads one frame's bytes; a frame of unknown height grows line by line up
// to the page limit.
SANE_Status ReadFrame(SANE_Handle h, const SANE_Parameters& p, std::vector<std::uint8_t>& out) {
    out.clear();
    // With a known height the whole frame is checked against the limit before any read. For
    // example, 30000 bytes per line times 20000 lines is 600000000 bytes, which is over 512 MiB
    // and fails at once.
    if (p.lines > 0) {
        const std::size_t want = std::size_t(p.bytes_per_line) * std::size_t(p.lines);
        if (want > SaneScanner::kMaxPageBytes)
            return SANE_STATUS_NO_MEM;
        out.reserve(want);
    }
    std::vector<SANE_Byte> chunk(64 * 1024);
    for (;;) {
        SANE_Int got = 0;
        const SANE_Status s = sane_read(h, chunk.data(), SANE_Int(chunk.size()), &got);
        // EOF ends the frame normally rather than as an error.
        if (s == SANE_STATUS_EOF)
            return SANE_STATUS_GOOD;
        if (s != SANE_STATUS_GOOD)
            return s;
        // Checked before each append, so a device that keeps sending stops at the limit.
        if (out.size() + std::size_t(got) > SaneScanner::kMaxPageBytes)
            return SANE_STATUS_NO_MEM;
        out.insert(out.end(), chunk.begin(), chunk.begin() + got);
    }
}

} // namespace

// Depth 1 packs eight pixels per byte, most significant bit first. For line[0] = 0x40, index 1 is
// set and gives 0, and index 0 is clear and gives 255. Any other depth reads one byte per sample,
// and Scan lets only depth 8 reach that case.
std::uint8_t SaneSampleTo8(const std::uint8_t* line, int index, int depth) {
    switch (depth) {
    case 1:
        return (line[index / 8] >> (7 - index % 8)) & 1 ? 0 : 255;
    case 16: {
        std::uint16_t v;
        std::memcpy(&v, line + 2 * index, 2);
        return static_cast<std::uint8_t>(v >> 8);
    }
    default:
        return line[index];
    }
}

SaneScanner::~SaneScanner() {
    Exit();
}

// Calling it again while on does nothing; SANE's version number is not kept.
bool SaneScanner::Init() {
    std::lock_guard lock(m_lock);
    if (m_on)
        return true;
    SANE_Int version = 0;
    m_on = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    return m_on;
}

// Cancel runs before the lock is taken so that a scan holding the lock can end. Exit then waits
// for that scan to return before sane_exit.
void SaneScanner::Exit() {
    Cancel();
    std::lock_guard lock(m_lock);
    if (m_on)
        sane_exit();
    m_on = false;
}

void SaneScanner::Cancel() {
    m_cancel = true;
    // A null handle means no scan has a device open yet; Scan then sees the flag alone.
    if (void* h = m_handle.load())
        sane_cancel(h);
}

std::vector<std::string> SaneScanner::ListDevices(std::string* error) {
    std::lock_guard lock(m_lock);
    std::vector<std::string> names;
    if (!m_on) {
        if (error)
            *error = "scanning is not available";
        return names;
    }
    const SANE_Device** list = nullptr;
    // SANE_FALSE includes network devices too. The list belongs to SANE, so the names are copied
    // out at once.
    const SANE_Status s = sane_get_devices(&list, SANE_FALSE);
    if (s != SANE_STATUS_GOOD) {
        if (error)
            *error = sane_strstatus(s);
        return names;
    }
    for (int i = 0; list && list[i]; ++i)
        if (list[i]->name)
            names.emplace_back(list[i]->name);
    return names;
}

SaneScanner::Result SaneScanner::Scan(const std::string& device, const Options& options,
                                      const std::function<void(ScannedImage&&)>& onPage) {
    Result result;
    std::unique_lock lock(m_lock);
    // Reset under the lock, so a Cancel from before this call is dropped. A later Cancel is caught
    // either by the flag or through the handle.
    m_cancel = false;
    if (!m_on) {
        result.error = "scanning is not available";
        return result;
    }
    std::string name = device;
    // An empty device name takes the first device SANE lists. With no device, the error is SANE's
    // text for an invalid argument.
    if (name.empty()) {
        const SANE_Device** list = nullptr;
        if (sane_get_devices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list && list[0])
            name = list[0]->name;
        if (name.empty()) {
            result.error = sane_strstatus(SANE_STATUS_INVAL);
            return result;
        }
    }
    SANE_Handle h = nullptr;
    SANE_Status s = sane_open(name.c_str(), &h);
    if (s != SANE_STATUS_GOOD) {
        result.error = sane_strstatus(s);
        return result;
    }
    for (const auto& [option, value] : options)
        SetOption(h, option, value);
    // Published only after the options are set. From here Cancel calls sane_cancel directly, and
    // the check below covers a Cancel that arrived between the reset and this line.
    m_handle = h;
    if (m_cancel) // asked before the handle was there
        sane_cancel(h);
    const bool feeder = IsFeeder(GetSource(h));
    // A flatbed gives one page. A feeder gives up to kMaxPages, ending sooner when it reports no
    // documents.
    const int maxPages = feeder ? kMaxPages : 1;

    while (result.pages < maxPages) {
        ScannedImage page;
        std::vector<std::uint8_t> red, green, blue;
        bool pageDone = false;
        while (!pageDone) {
            // Each frame needs its own sane_start. A page is one grey or RGB frame, or separate
            // red, green and blue frames read until last_frame.
            s = sane_start(h);
            SANE_Parameters p{};
            if (s == SANE_STATUS_GOOD)
                s = sane_get_parameters(h, &p);
            std::vector<std::uint8_t> bytes;
            if (s == SANE_STATUS_GOOD) {
                const bool knownDepth = p.depth == 1 || p.depth == 8 || p.depth == 16;
                const bool knownFrame = p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB ||
                                        p.format == SANE_FRAME_RED ||
                                        p.format == SANE_FRAME_GREEN || p.format == SANE_FRAME_BLUE;
                // Only depths 1, 8 and 16 and the five listed frame formats are read; anything
                // else ends the batch as unsupported.
                s = knownDepth && knownFrame && p.pixels_per_line > 0 && p.bytes_per_line > 0
                        ? ReadFrame(h, p, bytes)
                        : SANE_STATUS_UNSUPPORTED;
            }
            if (s != SANE_STATUS_GOOD)
                break;
            const int samples = p.format == SANE_FRAME_RGB ? 3 : 1;
            // The fewest bytes a line of the stated width needs, rounded up: 100 RGB pixels at 8
            // bits need 300, and 10 grey pixels at 1 bit need 2. The conversion below reads that
            // many bytes from every line.
            const std::size_t minLine =
                (std::size_t(p.pixels_per_line) * samples * std::size_t(p.depth) + 7) / 8;
            if (std::size_t(p.bytes_per_line) < minLine) {
                s = SANE_STATUS_IO_ERROR;
                break;
            }
            // Height is counted from the bytes received, so a frame of unknown height works and a
            // trailing partial line is dropped.
            const int lines = int(bytes.size() / std::size_t(p.bytes_per_line));
            std::vector<std::uint8_t> plane(std::size_t(p.pixels_per_line) * lines * samples);
            for (int y = 0; y < lines; ++y) {
                const std::uint8_t* line = bytes.data() + std::size_t(y) * p.bytes_per_line;
                for (int x = 0; x < p.pixels_per_line * samples; ++x)
                    plane[std::size_t(y) * p.pixels_per_line * samples + x] =
                        SaneSampleTo8(line, x, p.depth);
            }
            page.width = p.pixels_per_line;
            page.height = lines;
            if (p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB) {
                page.channels = samples;
                page.pixels = std::move(plane);
            } else {
                (p.format == SANE_FRAME_RED     ? red
                 : p.format == SANE_FRAME_GREEN ? green
                                                : blue) = std::move(plane);
            }
            pageDone = p.last_frame != 0;
        }
        if (s != SANE_STATUS_GOOD) {
            // A cancel seen through the flag counts as a cancel even when the device reported a
            // different error.
            if (s == SANE_STATUS_CANCELLED || m_cancel)
                result.cancelled = true;
            else if (s != SANE_STATUS_NO_DOCS) // an empty feeder is the normal end
                result.error = sane_strstatus(s);
            break;
        }
        // Interleaves at the size of the last frame; a plane shorter than that is padded with 0.
        if (page.pixels.empty() && !red.empty()) {
            // Three passes: one plane each, interleaved into one colour page.
            const std::size_t n = std::size_t(page.width) * page.height;
            page.channels = 3;
            page.pixels.assign(n * 3, 0);
            for (std::size_t i = 0; i < n; ++i) {
                page.pixels[3 * i] = i < red.size() ? red[i] : 0;
                page.pixels[3 * i + 1] = i < green.size() ? green[i] : 0;
                page.pixels[3 * i + 2] = i < blue.size() ? blue[i] : 0;
            }
        }
        // The page is counted and delivered before the cancel flag is checked, so a page already
        // read is never thrown away.
        ++result.pages;
        if (onPage)
            onPage(std::move(page));
        if (m_cancel) {
            result.cancelled = true;
            break;
        }
    }
    // The handle is withdrawn before it is closed, so a late Cancel no longer reaches it.
    // sane_cancel before sane_close ends any frame still open.
    m_handle = nullptr;
    sane_cancel(h);
    sane_close(h);
    return result;
}

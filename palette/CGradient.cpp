/*
 * Implements the gradient behind the palette editor. Pegs are kept sorted by position, and every
 * peg gets a distinct id so an edit can find its new index after re-sorting. ColourAt picks the
 * piece around a position and passes its two ends to Blend, which mixes them by the chosen method.
 * MakeEntries samples 256 positions through ColourAt to build palette entries. Serialize and
 * Deserialize write and read a little-endian 28-byte header followed by 8 bytes per peg.
 */
#include "palette/CGradient.h"

#include "app/imaging/ByteOrder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

namespace {
// An atomic counter, so pegs made in any gradient or thread get distinct ids; relaxed order is
// enough because only distinctness matters.
std::atomic<unsigned> g_nextPegId{1};

unsigned NewPegId() {
    return g_nextPegId.fetch_add(1, std::memory_order_relaxed);
}

int Red(COLORREF c) {
    return static_cast<int>(c & 0xFF);
}
int Green(COLORREF c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
int Blue(COLORREF c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
// Clamping each channel before packing keeps an overshooting blend in its own byte: r = 300
// becomes 255 instead of carrying into green.
COLORREF Rgb(int r, int g, int b) {
    auto clamp = [](int v) { return static_cast<COLORREF>(std::clamp(v, 0, 255)); };
    return clamp(r) | clamp(g) << 8 | clamp(b) << 16;
}

// Each channel through f(a, b), truncated.
template <class F> COLORREF PerChannel(COLORREF a, COLORREF b, F f) {
    return Rgb(static_cast<int>(f(Red(a), Red(b))), static_cast<int>(f(Green(a), Green(b))),
               static_cast<int>(f(Blue(a), Blue(b))));
}

// Returns the signed hue step, in turns, from `from` to `to`. For 0.9 to 0.1 the raw step is -0.8:
// clockwise makes it 0.2, anticlockwise keeps -0.8, shortest gives 0.2 and longest keeps -0.8. Any
// method not named in the cases takes the longest way.
double HueDistance(int method, double from, double to) {
    double d = to - from;
    switch (method) {
    case CGradient::HslClockwise:
        if (d < 0)
            d += 1;
        break;
    case CGradient::HslAntiClockwise:
        if (d > 0)
            d -= 1;
        break;
    case CGradient::HslShortest:
        if (d > 0.5)
            d -= 1;
        else if (d < -0.5)
            d += 1;
        break;
    default: // longest
        if (d > 0 && d < 0.5)
            d -= 1;
        else if (d < 0 && d > -0.5)
            d += 1;
        break;
    }
    return d;
}

// One wrap of t is enough, because HslToColour passes only h plus or minus 1/3 with h in [0, 1).
double HueToChannel(double p, double q, double t) {
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}
} // namespace

// Greys (max equals min) return with hue and saturation 0. Hue is the sector offset (0 red, 2
// green, 4 blue) plus a fraction, over 6: pure green gives (0 - 0) / 1 + 2 = 2, so h = 1/3.
Hsl ColourToHsl(COLORREF c) {
    const double r = Red(c) / 255.0, g = Green(c) / 255.0, b = Blue(c) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hsl out;
    out.l = (mx + mn) / 2;
    const double d = mx - mn;
    if (d <= 0)
        return out;
    out.s = out.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    if (mx == r)
        out.h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
        out.h = (b - r) / d + 2;
    else
        out.h = (r - g) / d + 4;
    out.h /= 6;
    return out;
}

COLORREF HslToColour(const Hsl& hsl) {
    // Hue is wrapped into [0, 1), so an HSL blend that ran past 1 or below 0 still works: 1.1
    // becomes 0.1.
    double h = hsl.h - std::floor(hsl.h);
    const double s = std::clamp(hsl.s, 0.0, 1.0), l = std::clamp(hsl.l, 0.0, 1.0);
    double r = l, g = l, b = l;
    if (s > 0) {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        r = HueToChannel(p, q, h + 1.0 / 3);
        g = HueToChannel(p, q, h);
        b = HueToChannel(p, q, h - 1.0 / 3);
    }
    // Truncation here means a channel of exactly 1.0 gives 255, and anything below reaches 255
    // only when it rounds down to it.
    return Rgb(static_cast<int>(r * 255), static_cast<int>(g * 255), static_cast<int>(b * 255));
}

// Values of 0 and below (other than -1) are refused because MakeEntries divides by the step count.
bool CGradient::SetQuantization(int q) {
    if (q != -1 && q < 1)
        return false;
    m_quantization = q;
    return true;
}

bool CGradient::SetInterpolationMethod(int method) {
    if (method < 0 || method >= kMethodCount)
        return false;
    m_method = method;
    return true;
}

// The start and end pegs come back with id 0, and an unknown index comes back as the background
// colour with position -1.
CPeg CGradient::GetPeg(int index) const {
    if (index == kStartPeg)
        return {m_start, 0.0f, 0};
    if (index == kEndPeg)
        return {m_end, 1.0f, 0};
    if (index < 0 || index >= PegCount())
        return {m_background, -1.0f, 0};
    return m_pegs[static_cast<std::size_t>(index)];
}

void CGradient::Sort() {
    // A stable sort keeps pegs that share a position in their current order, so their relative
    // indices stay put.
    std::stable_sort(m_pegs.begin(), m_pegs.end(),
                     [](const CPeg& a, const CPeg& b) { return a.position < b.position; });
}

int CGradient::AddPeg(COLORREF colour, float position) {
    // A NaN or infinite position is stored as 0.
    const float pos = std::isfinite(position) ? std::clamp(position, 0.0f, 1.0f) : 0.0f;
    const unsigned id = NewPegId();
    m_pegs.push_back({colour, pos, id});
    // Sorting can move the new peg, so its index is found afterwards by its fresh id.
    Sort();
    for (int i = 0; i < PegCount(); ++i)
        if (m_pegs[static_cast<std::size_t>(i)].id == id)
            return i;
    return kNone;
}

int CGradient::SetPeg(int index, COLORREF colour, float position) {
    if (index == kStartPeg) {
        m_start = colour;
        return index;
    }
    if (index == kEndPeg) {
        m_end = colour;
        return index;
    }
    if (index < 0 || index >= PegCount())
        return kNone;
    CPeg& peg = m_pegs[static_cast<std::size_t>(index)];
    peg.colour = colour;
    // A non-finite position keeps the peg where it was, but the colour still changes.
    peg.position = std::isfinite(position) ? std::clamp(position, 0.0f, 1.0f) : peg.position;
    const unsigned id = peg.id;
    Sort();
    for (int i = 0; i < PegCount(); ++i)
        if (m_pegs[static_cast<std::size_t>(i)].id == id)
            return i;
    return kNone;
}

// The start and end pegs have negative indices, so they can never be removed.
bool CGradient::RemovePeg(int index) {
    if (index < 0 || index >= PegCount())
        return false;
    m_pegs.erase(m_pegs.begin() + index);
    return true;
}

// Flat methods ignore p. Reverse swaps the ends and then blends linearly. Linear weights each end
// by its distance from p: red 255 at s = 0 to red 0 at e = 1, at p = 0.25, gives (0 × 0.25 + 255 ×
// 0.75) / 1 = 191. Exact endpoints return their colour unmixed.
COLORREF CGradient::Blend(int method, float s, COLORREF a, float e, COLORREF b, float p) {
    const double span = static_cast<double>(e) - s;
    switch (method) {
    case FlatStart:
        return a;
    case FlatMiddle:
        return PerChannel(a, b, [](int x, int y) { return (x + y) / 2; });
    case FlatEnd:
        return b;
    case Reverse:
        std::swap(a, b);
        [[fallthrough]];
    case Linear:
        if (span == 0 || p == s)
            return a;
        if (p == e)
            return b;
        return PerChannel(a, b, [&](int x, int y) { return (y * (p - s) + x * (e - p)) / span; });
    default:
        break;
    }
    // A piece of no length has nothing to blend over: its start colour.
    if (span == 0)
        return a;
    // t is p's fraction of the way along the piece, 0 at s and 1 at e.
    const double t = (p - s) / span;
    if (method == Cosine) {
        // Easing weight: t = 0.5 gives w = 0.5, but t = 0.25 gives (1 - cos(π/4)) / 2 ≈ 0.146, so
        // the mix lingers near both ends.
        const double w = (1 - std::cos(std::numbers::pi * t)) / 2;
        return PerChannel(a, b, [&](int x, int y) { return x * (1 - w) + y * w; });
    }
    // Hue moves by the method's signed distance scaled by t, while saturation and lightness move
    // linearly. A grey end has hue 0, so blends with grey turn from red.
    const Hsl ha = ColourToHsl(a), hb = ColourToHsl(b);
    Hsl mix;
    mix.h = ha.h + HueDistance(method, ha.h, hb.h) * t;
    mix.s = ha.s + (hb.s - ha.s) * t;
    mix.l = ha.l + (hb.l - ha.l) * t;
    return HslToColour(mix);
}

// With no pegs, the whole range is one piece from start to end. Otherwise the piece is found in
// three steps: start to the first peg, the last peg to the end, or the first peg at or after p
// together with the peg before it.
COLORREF CGradient::ColourAt(float p) const {
    if (m_pegs.empty())
        return Blend(m_method, 0.0f, m_start, 1.0f, m_end, p);
    const CPeg& first = m_pegs.front();
    if (p <= first.position)
        return Blend(m_method, 0.0f, m_start, first.position, first.colour, p);
    const CPeg& last = m_pegs.back();
    if (p > last.position)
        return Blend(m_method, last.position, last.colour, 1.0f, m_end, p);
    for (std::size_t i = 1; i < m_pegs.size(); ++i) {
        const CPeg& hi = m_pegs[i];
        if (p <= hi.position) {
            const CPeg& lo = m_pegs[i - 1];
            return Blend(m_method, lo.position, lo.colour, hi.position, hi.colour, p);
        }
    }
    // Reached only when none of the comparisons above hold, as for a NaN p.
    return m_end;
}

std::array<RGBQUAD, 256> CGradient::MakeEntries() const {
    std::array<RGBQUAD, 256> out{};
    for (int k = 0; k < 256; ++k) {
        // Entry 255 samples position 0 and entry 0 samples 255/256, so position 1 is never sampled
        // exactly.
        double p = (255 - k) / 256.0;
        if (m_quantization != -1 && m_quantization >= 1) {
            const double q = m_quantization;
            // Snaps p to the middle of its step: with q = 4 and k = 0, p = 0.996 gives floor(3.98)
            // / 4 + 0.125 = 0.875.
            p = std::floor(p * q) / q + 0.5 / q;
        }
        const COLORREF c = ColourAt(static_cast<float>(p));
        // RGBQUAD stores blue, green, red and a reserved byte, in that order.
        out[static_cast<std::size_t>(k)] = {static_cast<std::uint8_t>(Blue(c)),
                                            static_cast<std::uint8_t>(Green(c)),
                                            static_cast<std::uint8_t>(Red(c)), 0};
    }
    return out;
}

// Header offsets: background 0, start 4, end 8, flag 12, quantisation 16, method 20, peg count 24.
// Each peg is then a colour word and a float position. Ids are not written.
std::vector<std::uint8_t> CGradient::Serialize() const {
    std::vector<std::uint8_t> out(kHeaderSize + kPegSize * m_pegs.size());
    std::uint8_t* p = out.data();
    StoreLE<std::uint32_t>(p, m_background);
    StoreLE<std::uint32_t>(p + 4, m_start);
    StoreLE<std::uint32_t>(p + 8, m_end);
    StoreLE<std::int32_t>(p + 12, m_flag);
    StoreLE<std::int32_t>(p + 16, m_quantization);
    StoreLE<std::int32_t>(p + 20, m_method);
    StoreLE<std::int32_t>(p + 24, static_cast<std::int32_t>(m_pegs.size()));
    p += kHeaderSize;
    for (const CPeg& peg : m_pegs) {
        StoreLE<std::uint32_t>(p, peg.colour);
        StoreLE<float>(p + 4, peg.position);
        p += kPegSize;
    }
    return out;
}

bool CGradient::Deserialize(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.size() < kHeaderSize) {
        error = "gradient file too short: " + std::to_string(bytes.size()) + " bytes";
        return false;
    }
    const std::uint8_t* p = bytes.data();
    // Every check reads into locals first, so a rejected file leaves the gradient untouched.
    const auto quantization = LoadLE<std::int32_t>(p + 16);
    const auto method = LoadLE<std::int32_t>(p + 20);
    const auto count = LoadLE<std::int32_t>(p + 24);
    // The size must be exactly the header plus 8 bytes per peg: a count of 2 needs 44 bytes. The
    // negative count is rejected before the cast to size_t.
    if (count < 0 || (bytes.size() - kHeaderSize) / kPegSize != static_cast<std::size_t>(count) ||
        (bytes.size() - kHeaderSize) % kPegSize != 0) {
        error = "gradient file of " + std::to_string(bytes.size()) + " bytes for " +
                std::to_string(count) + " sections";
        return false;
    }
    if (method < 0 || method >= kMethodCount) {
        error = "gradient method " + std::to_string(method) + " outside 0..9";
        return false;
    }
    // Zero steps would divide by zero when the palette is made.
    if (quantization != -1 && quantization < 1) {
        error = "gradient steps " + std::to_string(quantization) + " neither -1 nor 1 or more";
        return false;
    }
    std::vector<CPeg> pegs(static_cast<std::size_t>(count));
    float previous = 0.0f;
    for (std::size_t i = 0; i < pegs.size(); ++i) {
        const std::uint8_t* q = p + kHeaderSize + kPegSize * i;
        pegs[i].colour = LoadLE<std::uint32_t>(q);
        pegs[i].position = LoadLE<float>(q + 4);
        const float pos = pegs[i].position;
        // Positions must be finite, within 0..1 and non-decreasing (starting from 0), which is the
        // order Sort keeps.
        if (!std::isfinite(pos) || pos < 0.0f || pos > 1.0f || pos < previous) {
            error = "gradient section " + std::to_string(i + 1) +
                    " out of place (positions run from 0 to 1 in order)";
            return false;
        }
        previous = pos;
    }
    // The file carries no ids, so each peg read gets a new one.
    for (CPeg& peg : pegs)
        peg.id = NewPegId();
    m_background = LoadLE<std::uint32_t>(p);
    m_start = LoadLE<std::uint32_t>(p + 4);
    m_end = LoadLE<std::uint32_t>(p + 8);
    m_flag = LoadLE<std::int32_t>(p + 12);
    m_quantization = quantization;
    m_method = method;
    m_pegs = std::move(pegs);
    return true;
}

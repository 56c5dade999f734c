#pragma once

#include "app/imaging/ImagingTypes.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A colour as 0x00BBGGRR.
using COLORREF = std::uint32_t;

// One colour stop of a gradient.
struct CPeg {
    COLORREF colour = 0;
    float position = 0.0f;
    unsigned id = 0; // from a process-wide counter, new for every peg made or read
};

// A colour gradient from position 0 to 1: start and end colours, any number
// of pegs in between, kept in ascending order of position, blended piece by
// piece by one of ten methods, optionally in flat steps. Its file form is the
// ".qez" file (docs/formats/qez.md).
class CGradient {
public:
    // Selection indices besides the pegs' own (0 and up).
    static constexpr int kNone = -1;
    static constexpr int kEndPeg = -2;
    static constexpr int kStartPeg = -3;
    static constexpr int kBackground = -4;

    enum Method {
        Linear,
        FlatStart,
        FlatMiddle,
        FlatEnd,
        Cosine,
        HslClockwise,
        HslAntiClockwise,
        HslShortest,
        HslLongest,
        Reverse,
        kMethodCount
    };
    static constexpr std::size_t kHeaderSize = 28;
    static constexpr std::size_t kPegSize = 8;

    CGradient() = default;

    COLORREF GetStartPegColour() const { return m_start; }
    void SetStartPegColour(COLORREF c) { m_start = c; }
    COLORREF GetEndPegColour() const { return m_end; }
    void SetEndPegColour(COLORREF c) { m_end = c; }
    COLORREF GetBackgroundColour() const { return m_background; }
    void SetBackgroundColour(COLORREF c) { m_background = c; }
    int GetFlag() const { return m_flag; }
    void SetFlag(int flag) { m_flag = flag; }
    int GetQuantization() const { return m_quantization; }
    // -1 for none, else the number of steps (at least 1); false and no change otherwise.
    bool SetQuantization(int q);
    int GetInterpolationMethod() const { return m_method; }
    // 0 to 9; false and no change otherwise.
    bool SetInterpolationMethod(int method);

    int PegCount() const { return static_cast<int>(m_pegs.size()); }
    // The peg at a selection index: -3 start, -2 end (positions 0 and 1),
    // other negatives and indices past the end the background.
    CPeg GetPeg(int index) const;
    // Adds a peg at position (clamped to 0..1); its index after sorting.
    int AddPeg(COLORREF colour, float position);
    // Sets a peg: for the start and end pegs only the colour; ordinary pegs
    // take the position too (clamped) and are re-sorted. The peg's new index,
    // or the index given for the start and end pegs; kNone when there is none.
    int SetPeg(int index, COLORREF colour, float position);
    // False when index names no ordinary peg.
    bool RemovePeg(int index);
    const std::vector<CPeg>& Pegs() const { return m_pegs; }

    // The colour at position p (0..1), quantisation not applied.
    COLORREF ColourAt(float p) const;
    // The colour of one piece from (s, a) to (e, b) at p by the given method.
    static COLORREF Blend(int method, float s, COLORREF a, float e, COLORREF b, float p);
    // The 256 palette entries: entry k shows position (255 - k) / 256 (made
    // flat by the quantisation), so entry 255 is the start colour; reserved bytes 0.
    std::array<RGBQUAD, 256> MakeEntries() const;

    // The ".qez" bytes.
    std::vector<std::uint8_t> Serialize() const;
    // Reads ".qez" bytes; the gradient is replaced only when the whole file is
    // valid, else it is left as it was and error says why.
    bool Deserialize(std::span<const std::uint8_t> bytes, std::string& error);

private:
    void Sort();

    COLORREF m_background = 0;
    COLORREF m_start = 0;
    COLORREF m_end = 0xFFFFFF;
    int m_flag = 0;
    int m_quantization = -1;
    int m_method = Cosine;
    std::vector<CPeg> m_pegs;
};

// Hue, saturation and lightness of an 0x00BBGGRR colour, each 0..1.
struct Hsl {
    double h = 0, s = 0, l = 0;
};
Hsl ColourToHsl(COLORREF c);
COLORREF HslToColour(const Hsl& hsl);

#pragma once

#include "app/imaging/Utf8Text.h"
#include "platform/thalix/text/CxTextInfo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// A slider of the text dialogs: range, arrow-key step, page and click step,
// tick spacing.
struct LabelSlider {
    int minimum, maximum, lineStep, pageStep, tickInterval;
};
inline constexpr LabelSlider kOpacitySlider{0, 100, 20, 10, 5};
inline constexpr LabelSlider kRoundingSlider{0, 50, 10, 5, 5};

// The text dialogs' work on a label record, apart from their windows: the
// fields they edit, the slider positions and labels, the alignment's radio
// button and the custom colours of the colour dialog. The record itself is
// copied whole, so the fields the dialogs do not show travel unchanged.
class TextLabelModel {
public:
    enum Radio { kRadioCentre = 1070, kRadioLeft = 1071, kRadioRight = 1072 };

    // The label's fields; text is UTF-8.
    struct Fields {
        std::string text;
        CxLogFont font;
        std::uint32_t fcolor = 0; // COLORREF 0x00BBGGRR
        int align = 0;            // 0 left, 1 centre, 2 right
        bool opaque = false;
        std::uint32_t bcolor = 0;
        float opacity = 0.0f;
        int round = 0;
    };

    template <class Record> static Fields FieldsOf(const Record& r) {
        Fields f;
        f.text.assign(r.text, strnlen(r.text, sizeof r.text));
        f.font = r.lfont;
        f.fcolor = r.fcolor;
        f.align = r.align;
        f.opaque = r.opaque != 0;
        f.bcolor = r.bcolor;
        f.opacity = r.b_opacity;
        f.round = r.b_round;
        return f;
    }
    // Writes the fields into r; the text is cut at a character boundary to
    // what the record's field holds with its terminator.
    template <class Record> static void StoreFields(const Fields& f, Record& r) {
        const std::string text = Utf8TruncateBytes(f.text, sizeof r.text - 1);
        std::memset(r.text, 0, sizeof r.text);
        std::memcpy(r.text, text.data(), text.size());
        r.lfont = f.font;
        r.fcolor = f.fcolor;
        r.align = f.align;
        r.opaque = f.opaque ? 1 : 0;
        r.bcolor = f.bcolor;
        r.b_opacity = f.opacity;
        r.b_round = static_cast<std::uint8_t>(f.round);
    }

    Fields m_fields;
    // The colour dialog's 16 custom colours (COLORREF), black at first; each
    // dialog keeps its own.
    std::array<std::uint32_t, 16> m_customColours{};

    static int RadioOfAlign(int align);
    // The alignment a radio button sets; -1 for another id.
    static int AlignOfRadio(int id);

    // Opacity slider: the rounded percentage, so that the slider and its
    // label agree; a move sets the fraction.
    int OpacityPosition() const;
    std::string OpacityLabel() const;
    void SetOpacityPosition(int position);

    int RoundingPosition() const { return m_fields.round; }
    std::string RoundingLabel() const;
    void SetRoundingPosition(int position);
};

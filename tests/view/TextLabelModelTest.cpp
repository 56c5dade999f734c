/*
 * Tests TextLabelModel, which maps a text label's fields to the slider positions, percent labels
 * and alignment radio ids the dialog shows. It also copies fields to and from the two record
 * types, tagCxTextInfo and ROI_TEXT.
 */
#include "view/TextLabelModel.h"

#include "platform/thalix/roi/RoiElem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(TextLabel, OpacitySliderAndLabelAgree) {
    struct Case {
        float opacity;
        int position;
        const char* label;
    };
    // Opacity from 0 to 1 maps to a position from 0 to 100. 0.29f gives 29 even though 0.29f * 100
    // falls just below 29, so the position is rounded, not truncated.
    for (const Case& c : {Case{0.5f, 50, "50%"}, Case{0.29f, 29, "29%"}, Case{0.0f, 0, "0%"},
                          Case{1.0f, 100, "100%"}}) {
        SCOPED_TRACE(c.opacity);
        TextLabelModel m;
        m.m_fields.opacity = c.opacity;
        EXPECT_EQ(m.OpacityPosition(), c.position);
        EXPECT_EQ(m.OpacityLabel(), c.label);
    }
    TextLabelModel m;
    m.SetOpacityPosition(73);
    EXPECT_FLOAT_EQ(m.m_fields.opacity, 0.73f);
    EXPECT_EQ(m.OpacityLabel(), "73%");
    EXPECT_EQ(m.OpacityPosition(), 73);
}

TEST(TextLabel, RoundingAndAlignment) {
    TextLabelModel m;
    m.m_fields.round = 50;
    EXPECT_EQ(m.RoundingPosition(), 50);
    EXPECT_EQ(m.RoundingLabel(), "50%");
    m.SetRoundingPosition(70);
    // A rounding position of 70 reads back as 50.
    EXPECT_EQ(m.RoundingPosition(), 50);

    // Pairs of align value and radio id. A radio id outside these three maps back to -1.
    const std::pair<int, int> radios[] = {{0, 1071}, {1, 1070}, {2, 1072}};
    for (auto [align, radio] : radios) {
        EXPECT_EQ(TextLabelModel::RadioOfAlign(align), radio);
        EXPECT_EQ(TextLabelModel::AlignOfRadio(radio), align);
    }
    EXPECT_EQ(TextLabelModel::AlignOfRadio(1050), -1);
}

TEST(TextLabel, RecordsRoundTripAndTextIsCutAtACharacter) {
    tagCxTextInfo info;
    info.smooth = 1;
    info.b_outline = 3;
    info.b_opacity = 0.25f;
    std::strcpy(info.text, "old");
    TextLabelModel::Fields f = TextLabelModel::FieldsOf(info);
    EXPECT_EQ(f.text, "old");
    // 4,094 ASCII bytes and a two-byte letter: the letter does not fit.
    f.text = std::string(4094, 'a') + "\xC3\xA8";
    f.align = 2;
    TextLabelModel::StoreFields(f, info);
    EXPECT_EQ(std::strlen(info.text), 4094u);
    EXPECT_EQ(info.align, 2);
    EXPECT_EQ(info.smooth, 1); // fields the dialog does not show stay
    EXPECT_EQ(info.b_outline, 3);
    f.text = std::string(4093, 'a') + "\xC3\xA8";
    TextLabelModel::StoreFields(f, info);
    EXPECT_EQ(std::strlen(info.text), 4095u);

    ROI_TEXT roi;
    roi.x = 11;
    roi.y = 12;
    TextLabelModel::Fields r = TextLabelModel::FieldsOf(roi);
    r.text = std::string(254, 'b') + "\xC3\xA8";
    TextLabelModel::StoreFields(r, roi);
    // ROI_TEXT has a shorter buffer: 254 bytes plus two do not fit, so the character is dropped.
    EXPECT_EQ(std::strlen(roi.text), 254u);
    EXPECT_EQ(roi.x, 11);
    EXPECT_EQ(roi.y, 12);
}

} // namespace

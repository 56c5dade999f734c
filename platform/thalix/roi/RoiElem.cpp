/*
 * Gives kind names, stores a ROI's label text in a fixed zero-padded buffer, counts profile
 * samples and compares labels and ROIs field by field. SetText pads the buffer with zeros, so the
 * whole-buffer comparison in ROI_TEXT's equality finds equal names equal.
 */
#include "platform/thalix/roi/RoiElem.h"

#include "app/imaging/Utf8Text.h"

#include <algorithm>
#include <cstring>

std::string_view RoiKindName(int kind) {
    static constexpr std::string_view names[] = {"POINT",   "LINE",   "PLINE", "RECT",
                                                 "ELLIPSE", "CIRCLE", "T.AREA"};
    // Kind k maps to entry k - 1.
    return kind >= 1 && kind <= 7 ? names[kind - 1] : std::string_view{};
}

std::string ROI_TEXT::GetText() const {
    // strnlen stops at the buffer end even without a terminating zero.
    return std::string(text, strnlen(text, kTextSize));
}

bool ROI_TEXT::SetText(std::string_view utf8) {
    // Keeps at most 255 bytes, leaving the last byte for the terminator.
    const std::string kept = Utf8TruncateBytes(utf8, kTextSize - 1);
    // Clears the old tail, which equality compares too.
    std::memset(text, 0, kTextSize);
    std::memcpy(text, kept.data(), kept.size());
    return kept.size() == utf8.size();
}

bool ROI_TEXT::operator==(const ROI_TEXT& o) const {
    // Compares all 256 bytes of text, including those after the terminating zero.
    return x == o.x && y == o.y && std::memcmp(text, o.text, kTextSize) == 0 && lfont == o.lfont &&
           fcolor == o.fcolor && align == o.align && smooth == o.smooth && opaque == o.opaque &&
           bcolor == o.bcolor && b_opacity == o.b_opacity && b_outline == o.b_outline &&
           b_round == o.b_round;
}

// A joint pixel of a line is sampled in both segments it ends, so it counts twice here.
std::size_t ROI_PROFILE::GetNumSamples() const {
    std::size_t n = 0;
    for (const auto& s : segments)
        n += s.size();
    return n;
}

bool ROI_ELEM::IsClosedShape() const {
    return m_kind == ROI_PLINE || m_kind == ROI_RECT || m_kind == ROI_ELLIPSE ||
           m_kind == ROI_CIRCLE || m_kind == ROI_TAREA;
}

namespace {
// Equal only with the same count and the same coordinates in the same order.
bool SamePoints(const std::vector<POINT>& a, const std::vector<POINT>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}
} // namespace

bool ROI_ELEM::operator==(const ROI_ELEM& o) const {
    // Measurement results and list index count as well, so two ROIs with the same shape differ
    // after different recalculations.
    return m_active == o.m_active && m_kind == o.m_kind && m_tracking == o.m_tracking &&
           m_wallId == o.m_wallId && m_listIndex == o.m_listIndex && m_color == o.m_color &&
           SamePoints(m_points, o.m_points) && m_rect.left == o.m_rect.left &&
           m_rect.top == o.m_rect.top && m_rect.right == o.m_rect.right &&
           m_rect.bottom == o.m_rect.bottom && m_text == o.m_text && m_max == o.m_max &&
           m_min == o.m_min && m_mean == o.m_mean && m_dev == o.m_dev &&
           m_numPixels == o.m_numPixels && m_profile == o.m_profile && m_emiss == o.m_emiss &&
           m_captured == o.m_captured && m_status == o.m_status && m_area == o.m_area &&
           m_length == o.m_length && m_tae == o.m_tae && m_tai == o.m_tai && m_twi == o.m_twi &&
           m_twe == o.m_twe && m_hi == o.m_hi && m_he == o.m_he && m_ks == o.m_ks &&
           m_um == o.m_um && m_dispersion == o.m_dispersion && m_hc == o.m_hc;
}

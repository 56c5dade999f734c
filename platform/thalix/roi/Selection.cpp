/*
 * Keeps a byte mask of the selected image pixels, stored row by row with index y * width + x, that
 * exists only once an add or clear needs it. Each add method first calls Ensure, which allocates a
 * zeroed mask of the current size. The geometry walkers then hand over pixels, and the level is
 * written at each one. Resize drops the mask, so a mask of the old size is never indexed with the
 * new one. SelectionDelete frees it. The read methods treat a missing mask as an empty selection.
 */
#include "platform/thalix/roi/Selection.h"

#include "platform/thalix/roi/PictureView.h"
#include "platform/thalix/roi/RoiGeometry.h"

#include <algorithm>

// Negative sizes become 0. Ensure then refuses, so every add and clear fails until a positive size
// is set.
void Selection::Resize(long width, long height) {
    m_width = std::max(width, 0L);
    m_height = std::max(height, 0L);
    m_mask.clear();
}

bool Selection::Ensure() {
    if (m_width <= 0 || m_height <= 0)
        return false;
    // An existing mask is kept untouched, so successive adds accumulate; only a missing mask is
    // created, all zero, e.g. 12 bytes for 4 x 3.
    if (m_mask.empty())
        m_mask.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0);
    return true;
}

bool Selection::SelectionClear(std::uint8_t level) {
    if (!Ensure())
        return false;
    std::fill(m_mask.begin(), m_mask.end(), level);
    return true;
}

bool Selection::SelectionDelete() {
    m_mask.clear();
    // shrink_to_fit gives the memory back as well, which clear alone does not.
    m_mask.shrink_to_fit();
    return true;
}

bool Selection::SelectionAddPolygon(const POINT* points, long n, std::uint8_t level) {
    if (!points || n < 3 || !Ensure())
        return false;
    bool any = false;
    // any becomes true at the first pixel visited. When no pixel is visited the call gives false,
    // even though Ensure may just have created the mask.
    ForEachPolygonPixel(points, static_cast<std::size_t>(n), m_width, m_height,
                        [&](long x, long y) {
                            m_mask[static_cast<std::size_t>(y * m_width + x)] = level;
                            any = true;
                        });
    return any;
}

bool Selection::SelectionAddEllipse(RECT box, std::uint8_t level) {
    if (!Ensure())
        return false;
    bool any = false;
    ForEachEllipsePixel(box.left, box.top, box.right, box.bottom, m_width, m_height,
                        [&](long x, long y) {
                            m_mask[static_cast<std::size_t>(y * m_width + x)] = level;
                            any = true;
                        });
    return any;
}

bool Selection::SelectionAddRect(RECT box, std::uint8_t level) {
    if (!Ensure())
        return false;
    bool any = false;
    ForEachRectPixel(box.left, box.top, box.right, box.bottom, m_width, m_height,
                     [&](long x, long y) {
                         m_mask[static_cast<std::size_t>(y * m_width + x)] = level;
                         any = true;
                     });
    return any;
}

bool Selection::SelectionAddPixel(long x, long y, std::uint8_t level) {
    // The bounds are tested before Ensure, so a pixel outside the image never creates a mask.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || !Ensure())
        return false;
    m_mask[static_cast<std::size_t>(y * m_width + x)] = level;
    return true;
}

bool Selection::IsInside(long x, long y) const {
    if (m_mask.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    return m_mask[static_cast<std::size_t>(y * m_width + x)] != 0;
}

long Selection::GetCount() const {
    // Counts nonzero bytes whatever their level; without a mask it gives 0.
    return static_cast<long>(
        std::count_if(m_mask.begin(), m_mask.end(), [](std::uint8_t v) { return v != 0; }));
}

bool Selection::GetBox(RECT& box) const {
    bool any = false;
    // The empty-mask test ends the scan at once when there is no selection, and box is left
    // untouched.
    for (long y = 0; y < m_height && !m_mask.empty(); ++y) {
        for (long x = 0; x < m_width; ++x) {
            if (!m_mask[static_cast<std::size_t>(y * m_width + x)])
                continue;
            if (!any) {
                // The first hit seeds all four edges, so min/max need no sentinel values. For
                // example, hits at (3,1) and then (1,2) give left 1, top 1, right 3, bottom 2.
                box = {x, y, x, y};
                any = true;
            }
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return any;
}

bool Selection::DrawPixSelect(PictureView& picture, std::uint32_t colour) const {
    // Mask and picture both count rows from the bottom and must be the same size, so mask (x, y)
    // maps to picture (x, y) with no flip.
    if (m_mask.empty() || picture.width != m_width || picture.height != m_height)
        return false;
    for (long y = 0; y < m_height; ++y)
        for (long x = 0; x < m_width; ++x)
            if (m_mask[static_cast<std::size_t>(y * m_width + x)])
                picture.SetPixel(x, y, colour);
    return true;
}

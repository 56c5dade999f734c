#pragma once

#include "app/imaging/ImagingTypes.h"

#include <cstdint>
#include <vector>

struct PictureView;

// Pixel selection of an image: one level byte per pixel (0 not selected),
// rows from the bottom. An image without selection has no mask at all.
class Selection {
public:
    Selection() = default;
    Selection(long width, long height) : m_width(width), m_height(height) {}

    // The image size changed: the selection goes.
    void Resize(long width, long height);
    long GetWidth() const { return m_width; }
    long GetHeight() const { return m_height; }

    // Makes an empty selection (every pixel at level); false without a size.
    bool SelectionClear(std::uint8_t level = 0);
    // Removes the selection.
    bool SelectionDelete();
    bool SelectionIsValid() const { return !m_mask.empty(); }
    // Add pixels (rows from the bottom); a selection is made when there is none.
    // False with fewer than 3 points or nothing inside the image.
    bool SelectionAddPolygon(const POINT* points, long n, std::uint8_t level = 255);
    // Ellipse inscribed in the box; left/right and top/bottom in any order.
    bool SelectionAddEllipse(RECT box, std::uint8_t level = 255);
    bool SelectionAddRect(RECT box, std::uint8_t level = 255);
    bool SelectionAddPixel(long x, long y, std::uint8_t level = 255);
    // Pixel (x, row from the bottom) is selected.
    bool IsInside(long x, long y) const;
    long GetCount() const;
    // Bounding box of the selected pixels (rows from the bottom); false when none.
    bool GetBox(RECT& box) const;
    // Paints the selected pixels in the colour (COLORREF); rows of the picture
    // from the bottom. False without selection or when the sizes differ.
    bool DrawPixSelect(PictureView& picture, std::uint32_t colour) const;

private:
    bool Ensure();
    long m_width = 0;
    long m_height = 0;
    std::vector<std::uint8_t> m_mask;
};

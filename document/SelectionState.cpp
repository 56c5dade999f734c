/*
 * Keeps an image view's selected mosaic tile and its corner handles in step with the records they
 * edit. Selecting a tile copies its position record and shifts the frame rectangle and corner
 * points by the tile's offset; MoveSelectedTile shifts them again for each drag step.
 * CornersToPosData and PosDataToCorners convert between handles with rows from the top and records
 * with rows from the bottom.
 */
#include "document/SelectionState.h"

#include "app/imaging/Mosaic.h"

namespace {
void Offset(RECT& r, long dx, long dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}
} // namespace

void SelectionState::SelectTile(const POS_DATA* data, POINT offset) {
    if (!data)
        return;
    m_tilePos = *data;
    MoveSelectedTile(offset.x, offset.y);
}

void SelectionState::SelectMosaicFile(const Mosaic* mosaic, long index) {
    if (!mosaic || index < 0)
        return;
    const POS_DATA* data = mosaic->GetFilePOSData(index);
    if (!data)
        return;
    // The record keeps its frame and outline relative to the tile's offset;
    // the view draws them where the tile lies in the mosaic.
    m_tilePos = *data;
    // Runs on the local copy, not on the mosaic's record, before the offset is added.
    mosaic->SimulaRenderFile(&m_tilePos);
    const POINT o = mosaic->GetFileOffset(index);
    MoveSelectedTile(o.x, o.y);
}

void SelectionState::SelectCurrentMosaicFile(const Mosaic* mosaic) {
    if (mosaic)
        SelectMosaicFile(mosaic, mosaic->GetCurrentIndex());
}

void SelectionState::MoveSelectedTile(long dx, long dy) {
    // Only the frame rectangle and the corner points move; the other rectangles of the copy stay
    // where they were.
    Offset(m_tilePos.rcRect[POS_DATA::kFrame], dx, dy);
    for (POINT& p : m_tilePos.ptCorner) {
        p.x += dx;
        p.y += dy;
    }
}

void SelectionState::CornersToPosData(long imageHeight) {
    std::array<POINT, 4> c = m_corners;
    for (POINT& p : c)
        p.y = imageHeight - 1 - p.y;
    // Two reference lines each way: c0-c1 and c2-c3 across, c0-c2 and c1-c3 down.
    auto& across = m_tilePos.cornerSet[0];
    auto& down = m_tilePos.cornerSet[1];
    // The mode value becomes the line count of each perspective set through copy below.
    across.mode = down.mode = 2;
    across.a[0] = c[0];
    across.a[1] = c[2];
    across.b[0] = c[1];
    across.b[1] = c[3];
    down.a[0] = c[0];
    down.a[1] = c[1];
    down.b[0] = c[2];
    down.b[1] = c[3];
    auto copy = [](const POS_DATA::CornerSet& from, ASF::LineSet& to) {
        to.count = from.mode;
        for (std::size_t i = 0; i < 2; ++i) {
            to.start[i] = from.a[i];
            to.end[i] = from.b[i];
        }
    };
    copy(across, m_Perspective.horizontal);
    copy(down, m_Perspective.vertical);
}

void SelectionState::PosDataToCorners(long imageHeight) {
    const ASF::LineSet& down = m_Perspective.vertical;
    // Reads only the vertical set, which CornersToPosData fills as c0, c1 and then c2, c3, so the
    // order comes back unchanged; the same flip applied twice restores the rows.
    const POINT c[4] = {down.start[0], down.start[1], down.end[0], down.end[1]};
    for (std::size_t i = 0; i < 4; ++i)
        m_corners[i] = {c[i].x, imageHeight - 1 - c[i].y};
}

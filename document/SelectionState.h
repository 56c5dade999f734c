#pragma once

#include "app/imaging/DPoint.h"
#include "app/imaging/ImagingTypes.h"
#include "app/imaging/POS_DATA.h"
#include "platform/thalix/roi/RoiElem.h"

#include <array>
#include <string>
#include <vector>

class Mosaic;

// What an image view keeps of the shape being drawn and of its drags: the
// point list, the box, the meter-scale axis, the linked test area, the
// selected mosaic tile and the corner handles. The view owns it; the
// document's commands reach it through their views (CQuvaDoc::Selection).
struct SelectionState {
    static constexpr int kMaxPoints = 24000;

    // The point list (image pixels, rows from the top), its count, the same
    // points in metres, the shape's length and area in metres, and the
    // bounding rectangle the crop cuts.
    std::vector<POINT> m_points = std::vector<POINT>(kMaxPoints);
    int m_nPoints = 0;
    std::vector<DPoint> m_PosPoints = std::vector<DPoint>(kMaxPoints);
    double m_perimeter = 0.0;
    double m_area = 0.0;
    RECT m_selRect;
    // The box of a rectangle or ellipse (first corner to opposite corner, not
    // normalised) and whether the five points form a box a right drag may turn.
    RECT m_rcBox;
    int m_bBoxShape = 0;
    // The last picked ROI.
    int m_nSelROI = -1;

    // Drags: mode (1 to 4 while a button is held), anchor, flags, the
    // tracker's rectangle at the press and the last position (rows from the
    // bottom).
    int m_dragMode = 0;
    POINT m_dragAnchor;
    int m_dragMoved = 0, m_dragDone = 0;
    RECT m_trackRect;
    POINT m_ptLast;

    // The meter-scale axis (rows from the bottom): reference value, origin,
    // axis ends, the two reference points, and the dragged handle (0 none,
    // 1 origin, 2 segment start, 3 segment end, 4 whole segment).
    double m_axisLength = 0.0;
    POINT m_axisOrigin;
    POINT m_axisPoint1, m_axisPoint2;
    POINT m_axisEnd1, m_axisEnd2;
    int m_nAxisHandle = 0;

    // The linked test area: its rectangle, whether it is placed, its name;
    // the note a new ROI takes.
    RECT m_linkRect;
    bool m_linkDone = true;
    std::string m_strLinkTA;
    std::string m_roiNote;

    // The selected mosaic tile and a copy of its position record.
    int m_mosaicTile = 0;
    POS_DATA m_tilePos;

    // The corner handles (rows from the top), the one being dragged (-1
    // none) and the perspective record they edit.
    int m_cornerDrag = -1;
    std::array<POINT, 4> m_corners{};
    ASF m_Perspective;

    // The selected tile: a copy of its position record moved by the tile's
    // offset; nothing for a null record.
    void SelectTile(const POS_DATA* data, POINT offset);
    // Tile index of mosaic (its current tile) becomes the selected tile;
    // nothing for a null mosaic or a tile that does not exist.
    void SelectMosaicFile(const Mosaic* mosaic, long index);
    void SelectCurrentMosaicFile(const Mosaic* mosaic);
    // A tile drag step: its rectangle and outline move.
    void MoveSelectedTile(long dx, long dy);
    // The corner handles (rows from the top) into the perspective record and
    // the tile record (rows from the bottom) of an image imageHeight rows
    // high, and back from the perspective record.
    void CornersToPosData(long imageHeight);
    void PosDataToCorners(long imageHeight);
};

#pragma once

// What the mouse does in an image view: the document's m_selTool. -1 and 0
// both leave the mouse without a tool; with 0 a left drag pans the image.
enum SelTool : int {
    SEL_DONE = -1,             // a text was placed, or the corner tool was left
    SEL_NONE = 0,              // no tool; a left drag pans
    SEL_CLOSED_LINE = 1,       // closed polyline by clicks or a freehand drag
    SEL_ZOOM = 2,              // left click zooms in, right click zooms out
    SEL_TEXT = 3,              // the next left click draws the text into the image
    SEL_OPEN_LINE = 5,         // open polyline by clicks
    SEL_POINT = 6,             // points by clicks
    SEL_ELLIPSE = 7,           // ellipse in a box dragged with the left button
    SEL_RECT = 8,              // rectangle dragged with the left button
    SEL_MOSAIC_INSERT = 9,     // tile rectangles shown; the mouse does nothing
    SEL_MOSAIC_PICK = 10,      // a click picks the nearest tile, a drag moves it
    SEL_MOSAIC_REF_POINT = 11, // a click adds a reference point to the mosaic
    SEL_MOSAIC_MOVE = 11,      // the mosaic page's name for the same mode
    SEL_ROI_SELECT = 12,       // a click captures the nearest ROI (Ctrl adds)
    SEL_METER_SCALE = 13,      // drag the coordinate-system handles; right click edits
    SEL_TEST_AREA = 14,        // test-area rectangle; outside-wall images link first
    SEL_TEST_AREA_LINKED = 15, // a rectangle of the linked area's size follows the mouse
    SEL_ROI_MOVE = 16,         // a left drag or the arrow keys move the captured ROIs
    SEL_CORNERS = 24,          // drag the four corner handles of the perspective record
};

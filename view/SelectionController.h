#pragma once

#include "app/imaging/DPoint.h"
#include "app/imaging/ImagingTypes.h"
#include "document/SelectionState.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

class CQuvaDoc;
class CxImage;

// The mouse and Delete-key behaviour of the image view for every selection
// tool (the document's SelTool()), without widgets: the view turns its mouse
// messages into image points and feeds them here, then acts on the returned
// Outcome (repaint, cursor, posted command, scroll).
//
// Points given in are image pixels with rows from the top (the view's
// ViewToImage). The controller owns the view's SelectionState (point list,
// box, drags, axis, selected tile and corner handles) besides the state of a
// gesture (rubber band, press position, last right-press position, box
// rotation); the document keeps the image and the tool.
//
// What the painter draws:
//  - the point list: State().m_points[0 .. m_nPoints), rows from the top;
//    closed shapes repeat their first point last; ellipses are inscribed in
//    the box from point 0 to point 2 (DrawsEllipse());
//  - RubberBand(): the last point follows the mouse;
//  - the meter-scale axis: AxisPoints() (rows from the bottom) and the
//    dragged handle m_nAxisHandle;
//  - the corner handles m_corners (rows from the top), the one being
//    dragged m_cornerDrag (-1 none).
class SelectionController {
public:
    static constexpr int kMaxToolPoints = 7998;
    static constexpr int kCmdZoomIn = 30786;
    static constexpr int kCmdZoomOut = 30787;

    enum class Cursor { Unchanged, Arrow, Cross, SizeAll, Zoom, ZoomOut };

    // One mouse message. client, scroll, total and clientSize are only read
    // by panning (tool 0): the view's client point, its scroll position, the
    // zoomed image size and the client area's size.
    struct Event {
        POINT image;
        bool ctrl = false;
        bool leftHeld = false;
        bool rightHeld = false;
        POINT client;
        POINT scroll;
        POINT total;
        POINT clientSize;
    };

    // What the view does after an event.
    struct Outcome {
        bool redraw = false;       // repaint the frame with the point list
        bool imageChanged = false; // the image's pixels changed (text, transparency)
        int postCommand = 0;       // a command to post to the main window (zoom in/out)
        bool passOn = true;        // default processing (false: the zoom tool's right press)
        Cursor cursor = Cursor::Unchanged;
        bool scroll = false; // panning: scroll to scrollTo
        POINT scrollTo;
    };

    // The tool window's side of the tools; each call is made only while
    // shown() answers true. Unset members do nothing.
    struct ToolWindowLink {
        std::function<bool()> shown;
        std::function<void()> syncRoiSelection;
        std::function<void(long x, long y)> addMosaicRefPoint;
        std::function<void()> recalcPerspective;
        std::function<void(int tile)> pickMosaicComponent;
        std::function<void(int tile, long dx, long dy)> moveMosaicComponent;
        std::function<void()> rebuildMosaic;
        // A view of the document took the keyboard focus.
        std::function<void(CQuvaDoc& doc)> viewFocused;
    };
    static ToolWindowLink& ToolWindow();

    // The document's mosaic as the mosaic tools see it; until an image
    // carries mosaic data, valid() is unset and the tools do nothing.
    struct MosaicLink {
        std::function<bool(const CQuvaDoc&)> valid; // valid mosaic, editing on, mosaic data
        std::function<int(CQuvaDoc&, long x, long y)> findNear;
        std::function<void(CQuvaDoc&, int tile)> setCurrent;
        // The state copies the current tile (SelectionState::SelectTile).
        std::function<void(CQuvaDoc&, SelectionState&)> selectCurrentFile;
    };
    static MosaicLink& Mosaic();

    // The test-area link dialog's answer: Chosen puts the document into the
    // linked test-area tool with rect (0, 0, width, height) and name;
    // Cancelled gives tool 0; OkWithoutChoice leaves the tool as it was.
    struct LinkChoice {
        enum Result { Cancelled, OkWithoutChoice, Chosen } result = Cancelled;
        RECT rect;
        std::string name;
    };
    using LinkDialog = std::function<LinkChoice(CQuvaDoc&)>;
    // The program installs the test-area link dialog at start-up; unset, a
    // click leaves the tool as it is.
    static void SetLinkDialog(LinkDialog dialog);
    // The rectangle the link dialog hands over for an inside test area of
    // insideRect at insideScale, placed on an image at activeScale; none when
    // either image lacks a metre scale or the size is no pixel count.
    static std::optional<RECT> LinkedRect(const RECT& insideRect, double insideScale,
                                          double activeScale);

    explicit SelectionController(CQuvaDoc* doc = nullptr) : m_doc(doc) {}
    void SetDocument(CQuvaDoc* doc) { m_doc = doc; }
    CQuvaDoc* GetDocument() const { return m_doc; }
    SelectionState& State() { return m_state; }
    const SelectionState& State() const { return m_state; }

    Outcome LButtonDown(const Event& e);
    Outcome LButtonUp(const Event& e);
    Outcome MouseMove(const Event& e);
    Outcome RButtonDown(const Event& e);
    // Delete and Backspace.
    Outcome DeleteLast();
    // Esc and the tools that start anew.
    void ClearPoints();
    // Moves (rows from the top) or deletes the captured ROIs, last first.
    void MoveCapturedROIs(long dx, long dy);
    void DeleteCapturedROIs();

    // Selections made from the point list (at least 3 points).
    void SelectPolygon();
    void SelectEllipse();
    // Measurement in metres through the image's coordinate system; results
    // go to the state's m_perimeter and m_area.
    void CalcLength();
    void CalcArea();
    void CalcEllipseLength();
    void CalcEllipseArea();

    bool RubberBand() const { return m_bRubberBand; }
    // The right click edited a shape: the view opens no context menu.
    bool NoContextMenu() const { return m_bNoContextMenu; }
    void SetNoContextMenu(bool on) { m_bNoContextMenu = on; }
    bool TileMoved() const { return m_bTileMoved; }
    bool DrawsEllipse() const;
    // Origin, x-axis end, y-axis end, segment start, segment end; rows from the bottom.
    std::array<POINT, 5> AxisPoints() const;

private:
    CxImage* Image() const;
    bool ToolShown() const;
    void ToPositions();
    void MakeBox(long x, long y);
    // m_selRect follows the rectangle tool's box.
    void SyncSelRect();
    void StartRotation();
    void Rotate(long x, long y);
    void SetAxisPoint(int index, POINT p);
    void PickTransparency(long x, long y, Outcome& out);

    CQuvaDoc* m_doc;
    SelectionState m_state;
    bool m_bRubberBand = false;
    bool m_bNoContextMenu = false;
    bool m_bTileMoved = false;
    POINT m_ptPress;
    POINT m_ptPressScroll;
    DPoint m_dLastLeft;
    DPoint m_dLastRight;
    // Right-drag rotation of a box: its centre and unrounded points.
    DPoint m_rotCentre;
    std::array<DPoint, 5> m_rotPoints{};
    bool m_rotating = false;
};

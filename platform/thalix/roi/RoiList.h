#pragma once

#include "platform/thalix/roi/RoiElem.h"
#include "platform/thalix/roi/ThermalView.h"

#include <string>
#include <vector>

class QUVA_DATA;
class Selection;

// The ROIs of an image, in order. Indices count from 0. Calls that take a
// kind (1..7) count within that kind; kind 0 means every kind. With
// onlyActive, inactive ROIs are not counted. ROI points are image pixels with
// rows from the top; the thermal view's rows count from the bottom.
class RoiList {
public:
    static constexpr std::size_t kMaxRois = 4096;

    long GetNumROI(int kind = 0, bool onlyActive = false) const;
    // NULL when there is no such ROI. Pointers stay valid until the list changes.
    ROI_ELEM* GetROI(long index, long kind = 0, bool onlyActive = false);
    const ROI_ELEM* GetROI(long index, long kind = 0, bool onlyActive = false) const;
    // The ROI after prev (the first for NULL); NULL after the last or for a
    // pointer that is not one of this list's.
    ROI_ELEM* GetROINext(const ROI_ELEM* prev);
    long IndexOf(const ROI_ELEM* roi) const;

    // New ROIs go last; each gives the new index or -1 (bad input, list full).
    // One point: POINT; a closed list (4 points or more, the last repeating
    // the first): PLINE; otherwise LINE.
    long AddROI(long n, const POINT* points);
    // Rectangle or ellipse in the box (corners included); a square box gives a
    // CIRCLE. emissivity < 0 takes the image's.
    long AddROI(const RECT& box, bool ellipse, double emissivity);
    // The same with an explicit kind (RECT, ELLIPSE, CIRCLE or T.AREA).
    long AddROI(const RECT& box, bool ellipse, int kind, double emissivity);
    long AddROI(const ROI_ELEM& roi);

    bool DelROI(long index);
    // Removes every ROI.
    void FreeROI();
    // Removes every ROI and gives their memory back.
    void DestroyROI();

    // Statistics (and a line's profile) from the thermal view, with the ROI's
    // emissivity. Pixels outside the view are skipped; a ROI with none left
    // gets kRoiNoValue. False for an invalid view or ROI.
    bool ReCalcROI(ROI_ELEM* roi, const ThermalView& view) const;
    bool ReCalcROI(long index, const ThermalView& view);
    void ReCalcROI(const ThermalView& view);
    // Length and area in metres from the image's metre scale; -1 when the
    // image is not georeferenced or the kind has none.
    bool CalcROI_LenArea(long index, const QUVA_DATA* q);

    // Emissivity in (0, 1], or negative for the image's; false otherwise.
    bool SetROIEmiss(long index, double emissivity);
    // The name/note, cut to its field at a character boundary.
    bool SetROINote(long index, const char* note);
    bool SetROIColor(long index, std::uint32_t colour);
    bool SetROIActive(long index, short active);
    // The whole label record, text and position included.
    bool SetROIText(long index, const ROI_TEXT* text);
    // Only the drawing attributes; the ROI keeps its text and label position.
    bool SetROITextAttr(long index, const ROI_TEXT* text);

    bool SetRoiCaptured(long index, short captured);
    short GetROICaptured(long index) const;
    long GetNumROICaptured() const;
    void SetROICaptOff();
    // The captured ROIs become the selection (rows from the bottom); the old
    // selection goes unless add. Gives the number of selected pixels.
    long ROICaptured2Select(bool add, Selection& selection) const;
    // "n KIND name" per captured ROI (n from 1), one a line.
    std::string GetStrROICaptured() const;

    // Moves points, box and label by (dx, dy) (rows from the top).
    bool MoveROI_relXY(long index, long dx, long dy);
    // Moves a point ROI (and its label) to (x, y).
    bool MoveROIPtXY(long index, long x, long y);
    // Mirrors every ROI left to right (or top to bottom) in an image of that size.
    void MirrorROI(long width, long height, bool vertical = false);
    // The same for ROI index alone; false when there is none.
    bool MirrorOneROI(long index, long width, long height, bool vertical = false);
    // The ROI nearest to (x, y): inside a closed shape counts as distance 0;
    // ties go to the lower index; -1 without ROIs.
    long FindROINear(long x, long y) const;
    // Recalculates the ROI; a point ROI's note becomes its maximum with the
    // given decimals (0..2), keeping a leading "label:" part, or "non valido"
    // when the value is not above -300.
    bool UpdateROINoteTemp(long index, const ThermalView& view, int decimals);

    const std::vector<ROI_ELEM>& Items() const { return m_rois; }
    bool operator==(const RoiList&) const = default;

private:
    ROI_ELEM* At(long index);
    std::vector<ROI_ELEM> m_rois;
};

// "%.Nf" in the C locale.
std::string FormatTemp(double t, int decimals);

#pragma once

#include "app/imaging/ImagingTypes.h"
#include "document/SelTool.h"
#include "platform/thalix/roi/RoiElem.h"
#include "view/RoiRowFormat.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

class CQuvaDoc;
struct SelectionState;
class CxImage;

// What the ROI page does to the active document and image, apart from the
// grid that shows the result.
namespace roipage {

// Colour and label attributes every new ROI takes (the configured ones).
struct NewRoiStyle {
    std::uint32_t colour = 0x0000FF;
    ROI_TEXT attributes;
};

struct TestAreaHooks {
    std::function<void()> buildList; // the application's test-area list
    std::function<int()> count;      // its entries
};

// Turns the view's selection sel into ROIs by the document's tool; the
// selection and the point list are cleared whatever the tool. Gives the ROIs added.
int AddRoiFromSelection(CQuvaDoc& doc, SelectionState& sel, CxImage& image,
                        const NewRoiStyle& style, const roigrid::DisplayUnits& units,
                        const TestAreaHooks& testAreas = {});

// Deletes every captured ROI, the highest index first, with the selection
// their outlines made, and renders the picture again. Gives the number deleted.
int DeleteCapturedRois(CxImage& image);

// Points on the image's hottest and coldest pixels that follow them on every
// live refresh; the index of the new ROI, -1 when none was added.
long AddMaxPoint(CxImage& image, const NewRoiStyle& style, const roigrid::DisplayUnits& units);
long AddMinPoint(CxImage& image, const NewRoiStyle& style, const roigrid::DisplayUnits& units);

// Fixed points on the hottest or coldest pixel of the captured ROIs.
enum class SelectionPoint { Added, NoSelection, NothingCaptured };
SelectionPoint AddSelectionMaxPoint(CxImage& image, const NewRoiStyle& style,
                                    const roigrid::DisplayUnits& units);
SelectionPoint AddSelectionMinPoint(CxImage& image, const NewRoiStyle& style,
                                    const roigrid::DisplayUnits& units);

// Tracking points move to the current extreme; every point's note shows its
// temperature in the display unit, keeping a leading "label:" part.
void UpdatePointNotes(CxImage& image, const roigrid::DisplayUnits& units);

// A typed emissivity for ROI index: refused (false, nothing changed) unless
// a number in (0, 1]; otherwise set, measured again, and a point's note
// shows its new temperature.
bool EditEmissivity(CxImage& image, long index, std::string_view text,
                    const roigrid::DisplayUnits& units);

} // namespace roipage

#pragma once

#include "app/imaging/ImagingTypes.h"

#include <array>
#include <string>

struct ASF;

// What the preview window and its grid dialog decide, apart from the widgets.
namespace previewlogic {

// The window's name of a preview: the name with "_rad", empty without one.
std::string PreviewName(const std::string& previewName);
// "Preview (%s)" with the name, "Preview (-)" without.
std::string PreviewCaption(const std::string& name);
// Pane 1: the scale as a percentage, empty outside (0, 1000].
std::string ScaleText(double scale);
// "R:(%d,%d)-(%d,%d)": top, left, bottom, right.
std::string SelectionText(const RECT& r);

// Where "save as new image" writes: the image folder, the name's file title
// and ".sit"; empty for a preview without a name.
std::string SavePath(const std::string& imageFolder, const std::string& name);

// The selection (corrected-image pixels, rows from the top; all zero = the
// whole image) mapped back onto the uncorrected image through the record:
// four corners, rows from the top, in the order left-top, right-top,
// right-bottom, left-bottom.
std::array<POINT, 4> MapSelection(const ASF& record, RECT selection, long correctedHeight,
                                  long imageHeight);

// Grid-size dialog: the radio buttons and what they give.
enum GridChoice { kGridCustom, kGrid8, kGrid16, kGrid24, kGrid32 };
// The size the dialog opens with (at least 4) and its radio button.
int InitialGridSize(int size);
GridChoice ChoiceForSize(int size);
// The size OK stores: the choice's, or the custom text's number; at least 4.
int GridSizeFromChoice(GridChoice choice, const std::string& customText);

} // namespace previewlogic

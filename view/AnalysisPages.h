#pragma once

#include <array>
#include <functional>
#include <string>

class CxImage;
class GraphModel;
class ROI_ELEM;
struct ASF;

// What the tool window's profile, histogram, field-of-view and perspective
// pages compute, apart from the widgets that show it.
namespace analysis {

using ToUnit = std::function<double(double celsius)>;

// The number of line ROIs and the current one, kept in range; without an
// image the count is 0 and the index stays.
struct ProfileChoice {
    int count = 0;
    int index = 0;
};
ProfileChoice CountProfiles(const CxImage* image, int index);

// The profile of a line ROI as a curve: every sample in order, a marker where
// each segment after the first starts. Longer than the graph holds, it is
// thinned to 1,200 points (point k shows sample k * n / 1200) and each marker
// goes to the first point that reaches its segment. Null empties the graph.
void LoadProfile(GraphModel& graph, const ROI_ELEM* roi, const ToUnit& toUnit);

// "Profile 2/3" or the no-profile text.
std::string ProfilePageText(int index, int count, const std::string& profileWord,
                            const std::string& noProfile);

// Bridges short runs of empty bins in the grey counts of a narrow range.
void FillHistogramGaps(std::array<long, 256>& grey);

// The histogram of the image's 256 levels as bars in the palette's colours,
// on the palette's temperature range for a thermal image (its gaps bridged
// when the range is under 8 units), log10(count + 1) high when logScale.
// Takes the whole image: the pixel selection is removed.
void LoadHistogram(GraphModel& graph, CxImage* image, bool logScale, const ToUnit& toUnit);

// Field-of-view settings and the diagram's eight labels.
struct FovSettings {
    std::string camera;
    double fovH = 21.7, fovV = 16.4; // degrees
    int pixH = 320, pixV = 240;
    double dimH = 0.0, dimV = 0.0; // target, metres; 0 = none
    double distance = 10.0;        // metres
};
struct FovWords {
    std::string lens = "FOV lens:", sensor = "Sensor:", distance = "Distance",
                target = "Target dimension:", images = "Image number >";
};
std::array<std::string, 8> ComputeFov(const FovSettings& s, const FovWords& words);
// The distance a typed text gives: the number when above 0, else current.
double DistanceFromText(const std::string& text, double current);

// DlgFOV's check: angles at least 1, pixels at least 100, target sizes at
// least 0 (an empty edit reads 0).
bool IsFovInputValid(const std::string& fovH, const std::string& fovV, const std::string& pixH,
                     const std::string& pixV, const std::string& dimH, const std::string& dimV);

// The perspective record as the RAD page prints it, lines ending in CR LF.
std::string DumpHomography(const ASF& record);

} // namespace analysis

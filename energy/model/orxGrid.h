#pragma once

#include "app/imaging/ImagingTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CxImage;
class ROI_ELEM;

// One cell of the grid laid over a test-area pair.
struct orxGridCell {
    double TOut = 0; // mean outside temperature
    double TIn = 0;  // mean inside temperature
    double Q = 0;    // heat flux
    double U = 0;    // transmittance
    // False for a cell without pixels or without a finite U; such a cell
    // does not enter Ugrid.
    bool Valid = false;
};

// The data of a test-area pair: both sides, the grid and the results.
struct orxGridData {
    int WallId = 0;
    int ListIndex = 0;
    std::string TAName; // the pairing key
    std::string OutFile;
    std::string InFile;
    double CellPercent = 0; // cell side in centimetres
    RECT RectOut;
    RECT RectIn;
    // Pixel temperatures row by row; the outside rows run right to left, so
    // that both sides face the same way.
    std::vector<double> PixOut;
    int NPixOut = 0;
    std::vector<double> PixIn;
    int NPixIn = 0;
    double AreaOut = 0;
    double AreaIn = 0;
    double ScaleOut = 0; // pixels per metre
    double ScaleIn = 0;
    double AreaDiff = 0; // percent
    double Tae = 0;
    double Tai = 0;
    double Twi = 0;
    double Twe = 0;
    double WallHeight = 0; // metres
    double Hc = 0;
    double KS = 0;
    double He = 0;
    double Hi = 0;
    double EmisIn = 0;
    double EmisOut = 0;
    double Um = 0;
    double Dispersion = 0;
    double Ugrid = 0;
    std::int16_t Sides = 0; // 1 outside set, +2 per inside set
    bool ErrorFlag = false;
    std::int16_t Status = 0;
    int CellsX = 0;
    int CellsY = 0;
    std::vector<orxGridCell> Cells; // row by row
};

// A pair of test areas of the same name, outside and inside of one wall,
// with the transmittance computed from them. Status codes: 0 not computed,
// 1 valid, 5 no inside flux, 6 K zero, 7 K without a finite value (inside
// and outside wall equally warm), 8 pixel index beyond a side (or a side
// without pixels), 9 air temperatures closer than 5 degrees (warning),
// 10 areas differ by more than 20 %, 11 wall under 1 m, 12 temperatures out
// of order (warning).
class orxGrid {
public:
    enum StatusCode : std::int16_t {
        kNotProcessed = 0,
        kValid = 1,
        kNoFlux = 5,
        kZeroK = 6,
        kNoFiniteK = 7,
        kIndexOverload = 8,
        kSmallAirDifference = 9,
        kAreaDifference = 10,
        kLowWall = 11,
        kUnstableFlux = 12,
    };
    static constexpr double kCellCentimetres = 15.0;

    orxGrid() = default;
    virtual ~orxGrid() = default;
    orxGrid(const orxGrid&) = default;
    orxGrid& operator=(const orxGrid&) = default;

    // Frees the pixel arrays and the cells.
    void Release();
    // Read a side from an image and its test area; false (and no pixels)
    // when the test area's rectangle is empty.
    [[nodiscard]] bool SetOutside(const CxImage& image, const ROI_ELEM& roi);
    [[nodiscard]] bool SetInside(const CxImage& image, const ROI_ELEM& roi);
    // Checks the pair and fills the results and Status.
    void Compute();

    orxGridData m_data;
};

/*
 * Tests the analysis page helpers without widgets, feeding them hand-built ROIs, images and
 * settings. Profile samples go into a GraphModel as a thinned curve with markers at segment joins,
 * and the profile line count and page text follow which lines are active. Histogram loading and
 * gap bridging are checked on a striped image and on a plain picture. The field-of-view labels,
 * distance parsing and dialog checks are checked from worked numbers, and the homography printout
 * is compared with its full text.
 */
#include "view/AnalysisPages.h"
#include "platform/thalix/CxImage.h"
#include "view/GraphModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using analysis::ToUnit;
// An identity conversion, so graph values and ranges equal the temperatures given.
const ToUnit kCelsius = [](double c) { return c; };

// Sample k of the profile has value k, counting on across segments, so a point's value tells which
// sample it came from; min 10 and max 30 give the range the tests expect, 1010 to 1031 under the
// +1000 conversion.
ROI_ELEM Line(std::initializer_list<int> segmentLengths) {
    ROI_ELEM roi;
    roi.m_kind = ROI_LINE;
    roi.m_min = 10;
    roi.m_max = 30;
    float v = 0;
    for (int n : segmentLengths) {
        std::vector<float> seg;
        for (int i = 0; i < n; ++i)
            seg.push_back(v++);
        roi.m_profile.segments.push_back(seg);
    }
    return roi;
}

// Indices of every slot flagged as a marker, scanned over all kMaxPoints slots.
std::vector<int> Markers(const GraphModel& g) {
    std::vector<int> m;
    for (int i = 0; i < GraphModel::kMaxPoints; ++i)
        if (g.At(i).marker)
            m.push_back(i);
    return m;
}

TEST(ProfilePage, SamplesBecomePointsWithSegmentMarkers) {
    struct Case {
        std::initializer_list<int> segments;
        int points;
        std::vector<int> markers;
    };
    // Over 1,200 samples the curve is thinned, not cut to the first ones.
    const Case cases[] = {
        {{100, 50}, 150, {100}},
        {{1500}, 1200, {}},
        {{1000, 500}, 1200, {800}},
        {{600, 600, 300}, 1200, {480, 960}},
    };
    // Markers sit at segment joins mapped onto the thinned points: 1000 of 1500 samples becomes
    // point 1000 x 1200 / 1500 = 800, and joins 600 and 1200 become 480 and 960.
    for (const Case& c : cases) {
        const ROI_ELEM roi = Line(c.segments);
        GraphModel g;
        // Index 5 is in none of the expected lists, so loading must drop old markers.
        g.SetMarker(5, 1); // left from an earlier profile
        analysis::LoadProfile(g, &roi, [](double v) { return v + 1000; });
        SCOPED_TRACE(c.points);
        EXPECT_EQ(g.GetMode(), GraphModel::kCurve);
        EXPECT_EQ(g.GetCount(), c.points);
        EXPECT_EQ(Markers(g), c.markers);
        const std::size_t n = roi.m_profile.GetNumSamples();
        // Point i takes sample i x n / points in integers: 1199 x 1500 / 1200 = 1498, and for 150
        // samples and 150 points, 149.
        const std::size_t last = std::size_t(c.points - 1) * n / std::size_t(c.points);
        EXPECT_DOUBLE_EQ(g.At(c.points - 1).value, double(last) + 1000);
        EXPECT_DOUBLE_EQ(g.RangeStart(), 1010);
        EXPECT_DOUBLE_EQ(g.RangeEnd(), 1031);
    }
    GraphModel g;
    const ROI_ELEM roi = Line({100, 50});
    analysis::LoadProfile(g, &roi, kCelsius);
    // A null ROI after a profile leaves no markers and zeroed values.
    analysis::LoadProfile(g, nullptr, kCelsius);
    EXPECT_TRUE(Markers(g).empty());
    EXPECT_EQ(g.At(10).value, 0.0);
}

TEST(ProfilePage, CountFollowsTheActiveLinesOfAThermalImage) {
    CxImage image;
    ASSERT_TRUE(image.Create(20, 20, 8));
    ASSERT_TRUE(image.CreateThermalLayer());
    for (int i = 0; i < 3; ++i) {
        POINT p[2] = {{1, 2 + 3 * i}, {15, 2 + 3 * i}};
        image.AddROI(2, p);
    }
    POINT dot{4, 4};
    image.AddROI(1, &dot);
    // The dot is not counted, only the three lines; index 2 is kept while it is below the count.
    EXPECT_EQ(analysis::CountProfiles(&image, 2).count, 3);
    EXPECT_EQ(analysis::CountProfiles(&image, 2).index, 2);
    // The last line goes while the index points at it.
    image.DelROI(2);
    // With two lines left, index 2 is out of range and drops to 1; the page text shows it
    // one-based.
    const analysis::ProfileChoice c = analysis::CountProfiles(&image, 2);
    EXPECT_EQ(c.count, 2);
    EXPECT_EQ(c.index, 1);
    EXPECT_EQ(analysis::ProfilePageText(c.index, c.count, "Profile", "No profile"), "Profile 2/2");
    image.SetROIActive(0, 0);
    // Once a line is made inactive it no longer counts.
    EXPECT_EQ(analysis::CountProfiles(&image, 1).count, 1);

    CxImage picture;
    ASSERT_TRUE(picture.Create(4, 4, 24));
    // A 24-bit picture without a thermal layer has no profiles, so count and index are 0; with a
    // null image the index comes back unchanged.
    EXPECT_EQ(analysis::CountProfiles(&picture, 3).count, 0);
    EXPECT_EQ(analysis::CountProfiles(&picture, 3).index, 0);
    EXPECT_EQ(analysis::CountProfiles(nullptr, 3).index, 3);
    EXPECT_EQ(analysis::ProfilePageText(0, 0, "Profile", "No profile"), "No profile");
}

TEST(HistogramPage, GapsAreBridgedAsGiven) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, long>> set;
        std::vector<std::pair<int, long>> expect;
    };
    const Case cases[] = {
        // Bins 11 to 13 empty between 10 and 14: they get the mean, and
        // the empty bins up to p + 6 after the gap as well.
        {"short gap", {{10, 10}, {14, 21}}, {{11, 15}, {13, 15}, {14, 21}, {17, 15}, {18, 0}}},
        {"gap of seven", {{10, 10}, {18, 30}}, {{11, 0}, {17, 0}}},
        {"never beyond 253 for the search", {{250, 8}, {254, 8}}, {{251, 0}, {253, 0}}},
        {"first two bins start nothing", {{0, 9}, {3, 9}}, {{1, 0}, {2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets only the bins listed; the bridged value is the integer mean, (10 + 21) /
        // 2 = 15. A gap of seven bins stays empty, as do gaps reaching past 253 and gaps after
        // bins 0 and 1.
        std::array<long, 256> bins{};
        for (auto [i, v] : c.set)
            bins[std::size_t(i)] = v;
        analysis::FillHistogramGaps(bins);
        for (auto [i, v] : c.expect)
            EXPECT_EQ(bins[std::size_t(i)], v) << "bin " << i;
    }
}

// A thermal image whose pixels use every other palette level.
CxImage Striped(double span) {
    // Temperatures run linearly from 20 to 20 + span and MakeTDib builds the palette over that
    // range; the indices are then overwritten with 100, 102, ..., 138, repeating every 20 columns,
    // so the odd levels between stay empty.
    CxImage image;
    EXPECT_TRUE(image.Create(64, 4, 8));
    EXPECT_TRUE(image.CreateThermalLayer());
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 64; ++x)
            image.SetThermalValue(x, y, 20.0 + span * double(x) / 63.0);
    EXPECT_TRUE(image.MakeTDib(20.0, 20.0 + span, true));
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 64; ++x)
            image.SetPixelIndex(x, y, std::uint8_t(100 + 2 * (x % 20)));
    return image;
}

TEST(HistogramPage, NarrowRangesAreBridgedAndLogIsOptional) {
    for (double span : {5.0, 20.0}) {
        SCOPED_TRACE(span);
        CxImage image = Striped(span);
        POINT p[3] = {{1, 1}, {5, 1}, {5, 3}};
        // The counts below cover all 64 x 4 pixels, and the selection is no longer valid after
        // loading.
        image.SelectionAddPolygon(p, 3);
        GraphModel g;
        analysis::LoadHistogram(g, &image, false, kCelsius);
        EXPECT_FALSE(image.SelectionIsValid());
        EXPECT_EQ(g.GetMode(), GraphModel::kBars);
        EXPECT_EQ(g.GetCount(), 256);
        EXPECT_DOUBLE_EQ(g.RangeStart(), 20.0);
        // The range ends one degree above the hottest temperature.
        EXPECT_DOUBLE_EQ(g.RangeEnd(), 21.0 + span);
        // 64 x 4 pixels over 20 levels: 16 in levels 100 to 106, 12 above.
        EXPECT_EQ(g.At(100).value, 16.0);
        // On the 5-degree span the empty level 101 is bridged with its neighbours' mean, 16; on
        // the 20-degree span it stays empty.
        EXPECT_EQ(g.At(101).value, span < 8 ? 16.0 : 0.0);
        const RGBQUAD c = image.GetPaletteColor(100);
        // The bar colour packs red in the low byte, then green, then blue.
        EXPECT_EQ(g.At(100).colour, std::uint32_t(c.rgbRed | c.rgbGreen << 8 | c.rgbBlue << 16));
        analysis::LoadHistogram(g, &image, true, kCelsius);
        // The log scale takes log10 of count + 1: 16 gives log10(17), and an empty bin gives 0.
        EXPECT_DOUBLE_EQ(g.At(100).value, std::log10(17.0));
        EXPECT_DOUBLE_EQ(g.At(0).value, 0.0);
    }
    CxImage picture;
    ASSERT_TRUE(picture.Create(4, 4, 24));
    GraphModel g;
    analysis::LoadHistogram(g, &picture, false, kCelsius);
    // All 16 pixels of the plain picture fall in bin 0, and its range ends at 257; a null image
    // zeroes the bars but keeps that range.
    EXPECT_DOUBLE_EQ(g.RangeEnd(), 257.0);
    EXPECT_EQ(g.At(0).value, 16.0);
    analysis::LoadHistogram(g, nullptr, false, kCelsius);
    EXPECT_EQ(g.At(0).value, 0.0);
    EXPECT_DOUBLE_EQ(g.RangeEnd(), 257.0);
}

TEST(FovPage, LabelsFollowDistanceAndTarget) {
    analysis::FovSettings s;
    s.camera = "Cam";
    const analysis::FovWords words;
    std::array<std::string, 8> l = analysis::ComputeFov(s, words);
    EXPECT_EQ(l[0], "Cam");
    EXPECT_EQ(l[1], "FOV lens: 21.7\u00b0(H) 16.4\u00b0 (V)");
    EXPECT_EQ(l[2], "Sensor: 320(H) x 240(V) pixel");
    EXPECT_EQ(l[3], "Distance 10.0 m");
    EXPECT_EQ(l[4], "H: 3.8 m");
    EXPECT_EQ(l[5], "V: 2.9 m");
    EXPECT_EQ(l[6], "12x12 mm");
    EXPECT_EQ(l[7], "");
    struct Case {
        double distance, dimH, dimV;
        const char* footprint;
        const char* target;
    };
    // Image numbers round up each way: 10 m / 3.8 m gives 3 and 5 m / 2.9 m gives 2, so 6 images;
    // a zero target side gives no line.
    const Case cases[] = {
        {100, 0, 0, "118x119 mm", ""},
        {1000, 0, 0, "1.2x1.2 m", ""},
        {10, 10, 5, "12x12 mm",
         "Target dimension: (H,V): 10.0x5.0 m   Image number > 3(H)x2(V) = 6"},
        {10, 0, 5, "12x12 mm", ""},
        {10, 1, 1, "12x12 mm", "Target dimension: (H,V): 1.0x1.0 m   Image number > 1(H)x1(V) = 1"},
        // More images than an int counts: nothing rather than a wrapped number.
        {10, 1e12, 1e12, "12x12 mm", ""},
    };
    for (const Case& c : cases) {
        s.distance = c.distance;
        s.dimH = c.dimH;
        s.dimV = c.dimV;
        l = analysis::ComputeFov(s, words);
        EXPECT_EQ(l[6], c.footprint) << c.distance;
        EXPECT_EQ(l[7], c.target) << c.dimH;
    }
}

TEST(FovPage, TypedDistancesAndDialogInput) {
    // Leading spaces and a trailing unit are accepted; empty, non-numeric, zero, negative,
    // infinite and NaN text give back the fallback.
    EXPECT_DOUBLE_EQ(analysis::DistanceFromText("0.1", 10), 0.1);
    EXPECT_DOUBLE_EQ(analysis::DistanceFromText(" 25m", 10), 25);
    for (const char* bad : {"", "abc", "0", "-3", "inf", "nan"})
        EXPECT_DOUBLE_EQ(analysis::DistanceFromText(bad, 7), 7) << bad;

    struct Case {
        const char *h, *v, *ph, *pv, *dh, *dv;
        bool valid;
    };
    // A pixel count of 99 is refused and 100 accepted, as is a 0.9 degree angle refused; an empty
    // angle or a negative target fails, while empty or zero targets pass.
    const Case cases[] = {
        {"21.7", "16.4", "320", "240", "", "", true},
        {"21.7", "16.4", "99", "240", "", "", false},
        {"21.7", "16.4", "100", "100", "0", "0", true},
        {"0.9", "16.4", "320", "240", "", "", false},
        {"21.7", "16.4", "320", "240", "-1", "", false},
        {"21.7", "", "320", "240", "", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(analysis::IsFovInputValid(c.h, c.v, c.ph, c.pv, c.dh, c.dv), c.valid)
            << c.h << " " << c.ph << " " << c.dh;
}

TEST(RadPage, HomographyPrintout) {
    ASF a;
    a.rect = {0, 0, 39, 29};
    a.horizontal.count = 2;
    a.horizontal.start = {POINT{1, 28}, POINT{2, 3}};
    a.horizontal.end = {POINT{38, 27}, POINT{37, 2}};
    a.horizontal.vanishX = -123.4567;
    a.horizontal.vanishY = 45.5;
    a.horizontal.residual[1] = 0.25;
    a.vertical.count = 1;
    a.vertical.parallel = 1;
    a.vertical.start[0] = POINT{1, 28};
    a.vertical.end[0] = POINT{2, 3};
    a.nRatio = 1;
    a.ratioStart[0] = POINT{4, 5};
    a.ratioEnd[0] = POINT{6, 7};
    a.scale = 1.25;
    a.limits = {0, 0, 36, 24};
    a.s = {1, 2, 3, 4, 5, 6, 0.001, -0.002};
    a.i = {-1, -2, -3, -4, -5, -6, 7, 8};
    a.lamx = 1;
    a.lamy = 0.5;
    // Fields left unset print as zero, numbers show three decimals in a width of eight (-123.4567
    // becomes -123.457), and every line ends in CR LF.
    const std::string expected = "DATI OMOGRAFIA\r\n"
                                 "FLAGS 0 0 0 0 0 0\r\n"
                                 "Rettangolo Clip (0,0)-(29,39)\r\n"
                                 "Linee Orizzontali - nlmax 10\r\n"
                                 "Punto di Fuga (-123.457,  45.500)\r\n"
                                 "LINE [1](1,28)-(38,27) - Res[   0.000]\r\n"
                                 "LINE [2](2,3)-(37,2) - Res[   0.250]\r\n"
                                 "Linee Verticali - nlmax 10\r\n\r\n"
                                 "Punto di Fuga (   0.000,    0.000)\r\n"
                                 "Rette parallele\r\n"
                                 "LINE [1](1,28)-(2,3)\r\n"
                                 "f_g_flag 0\r\n"
                                 "Collimazioni Rapporto XY - npmax 4\r\n"
                                 "LINE [1] (4,5)-(6,7)\r\n"
                                 "Scala    1.250\r\n"
                                 "Punto Scala Media(0,0)\r\n"
                                 "Base rettangolo(0,0) - (39,29)\r\n"
                                 "Limiti rettangolo(0,0) - (36,24)\r\n"
                                 "VARIABILI OMOGRAFIA\r\n"
                                 "As [   1.000] Bs [   2.000] Cs [   3.000]\r\n"
                                 "Ds [   4.000] Es [   5.000] Fs [   6.000]\r\n"
                                 "G [   0.001] H [  -0.002]\r\n\r\n"
                                 "Ar [   0.000] Br [   0.000] Cr [   0.000]\r\n"
                                 "Dr [   0.000] Er [   0.000] Fr [   0.000]\r\n\r\n"
                                 "Air [   0.000] Bir [   0.000] Cir [   0.000]\r\n"
                                 "Dir [   0.000] Eir [   0.000] Fir [   0.000]\r\n"
                                 "Gir [   0.000] Hir [   0.000]\r\n\r\n"
                                 "Ai [  -1.000] Bi [  -2.000] Ci [  -3.000]\r\n"
                                 "Di [  -4.000] Ei [  -5.000] Fi [  -6.000]\r\n"
                                 "Gi [   7.000] Hi [   8.000]\r\n\r\n"
                                 "lamx [   1.000] lamy [   0.500]\r\n\r\n";
    EXPECT_EQ(analysis::DumpHomography(a), expected);
}

} // namespace

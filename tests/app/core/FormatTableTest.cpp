/*
 * Checks the image format table's free functions: type from a file name, the open and save filter
 * strings, the mapping between types and filter positions, and per-type lookups. Both filters list
 * rows in the same order, but the save filter holds only writable formats, so one type can sit at
 * different positions in each.
 */
#include "app/core/FormatTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Keeps the text before each NUL and drops anything after the last one, so the filter's double-NUL
// ending shows up as one final empty field.
std::vector<std::string> SplitFilter(const std::string& filter) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i < filter.size(); ++i)
        if (filter[i] == '\0') {
            fields.push_back(filter.substr(start, i - start));
            start = i + 1;
        }
    return fields;
}

TEST(FormatTable, TypeFromExtension) {
    // Matching ignores case and needs no dot: "mybmp" gives 4. Several extensions share a type
    // (jp2 and j2k give 12). Unknown names, "" and "p" give 0, as do svt and svx.
    const struct {
        const char* name;
        int type;
    } cases[] = {
        {"photo.WBMP", 11}, {"photo.bmp", 4},   {"photo.Jpeg", 6}, {"a.TIFF", 7},   {"x.pgm", 15},
        {"mybmp", 4},       {"gif", 5},         {"jpg", 6},        {"/d/x.SIX", 1}, {"x.sat", 2},
        {"x.flr", 3},       {"x.FFF", 3},       {"x.png", 8},      {"x.tga", 9},    {"x.pcx", 10},
        {"x.jp2", 12},      {"x.j2k", 12},      {"x.jpc", 13},     {"x.J2C", 13},   {"x.pgx", 14},
        {"x.ppm", 15},      {"x.ras", 16},      {"clip.avi", 0},   {"seq.svt", 0},  {"seq.svx", 0},
        {"icon.ico", 0},    {"project.prj", 0}, {"", 0},           {"p", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTypeFromExtension(c.name), c.type) << c.name;
}

TEST(FormatTable, FilterListsAndPositions) {
    const auto open = SplitFilter(GetFormatFilter(true));
    const auto save = SplitFilter(GetFormatFilter(false));
    // Fields come in description and pattern pairs, so filter index i sits at fields 2i and 2i+1.
    // Index 0 is the all-images entry, which is why save[2] is the first format and open[28] is
    // index 14.
    ASSERT_EQ(open.size(), 18u * 2 + 1) << "every row but WBMP, then the closing NUL";
    ASSERT_EQ(save.size(), 9u * 2 + 1);
    EXPECT_EQ(open.back(), "");
    EXPECT_EQ(save[0], "File immagine");
    EXPECT_EQ(save[2], "IR file");
    EXPECT_EQ(save[3], "*.sit;*.six;*.eir");
    EXPECT_EQ(save[16], "PCX file");
    EXPECT_EQ(open[28], "RAS file") << "RAS comes before PNM in the lists";
    EXPECT_EQ(open[30], "PNM file");

    // JPG (type 6) is index 4 when saving but 6 when opening. Type 11 has no open entry and type
    // 17 no save entry, so both give -1.
    EXPECT_EQ(GetFormatFilterIndex(6, false), 4);
    EXPECT_EQ(GetFormatFilterIndex(6, true), 6);
    EXPECT_EQ(GetFormatFilterIndex(11, true), -1);
    EXPECT_EQ(GetFormatFilterIndex(17, false), -1);
    EXPECT_EQ(GetFormatFromFilterIndex(0, false), kFormatAllImages);
    EXPECT_EQ(GetFormatFromFilterIndex(9, false), -1);
    EXPECT_EQ(GetFormatFromFilterIndex(14, true), 16);
    EXPECT_EQ(GetFormatFromFilterIndex(17, true), 18);
    EXPECT_EQ(GetFormatFromFilterIndex(18, true), -1);
    EXPECT_EQ(GetFormatFromFilterIndex(-1, true), -1);
    // Every open index must map to a type and back again, index 0 included through
    // kFormatAllImages.
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(GetFormatFilterIndex(GetFormatFromFilterIndex(i, true), true), i);
}

TEST(FormatTable, Lookups) {
    EXPECT_EQ(GetFormatDescription(6), "JPG file");
    EXPECT_EQ(GetFormatDescription(0), "");
    EXPECT_EQ(GetFormatDescription(99), "");
    EXPECT_EQ(GetFormatPatterns(3), "*.flr;*.fff");
    EXPECT_EQ(GetFormatPatterns(17), "*.svt;*.svx");
    EXPECT_EQ(IsFormatWritable(1), 1);
    EXPECT_EQ(IsFormatWritable(12), 0);
    EXPECT_EQ(IsFormatWritable(0), 0);
}
} // namespace

/*
 * Checks how CxFileName finds the visible photograph that belongs to a thermal file. The two FLIR
 * naming schemes give a path without extension and look only at the file name. GetVisibleCompanion
 * and GetLegacyVisible look for real files in a temporary folder and return the one they prefer,
 * or an empty string.
 */
#include "app/imaging/CxFileName.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(VisibleName, FlirSchemes) {
    struct Case {
        const char* path;
        const char* first;  // GetFLIR_VisibleWOExt
        const char* second; // GetFLIR2_VisibleWOExt
    };
    // The first scheme swaps an IR prefix in the file name for DC, keeping its case; the second
    // adds one to the digits after FLIR, growing to five digits after 9999, and needs digits only.
    const Case cases[] = {
        {"/t/IR_0042.jpg", "/t/DC_0042", ""},
        {"/t/ir_7.flr", "/t/dc_7", ""},
        {"IR.fff", "DC", ""},
        {"/t/FLIR0042.jpg", "", "/t/FLIR0043"},
        {"/t/flir0099.flr", "", "/t/flir0100"},
        {"/t/FLIR9999.jpg", "", "/t/FLIR10000"},
        {"/t/FLIR.jpg", "", ""},      // no number to follow
        {"/t/FLIR12a.jpg", "", ""},   // not a number
        {"/t/photo.jpg", "", ""},     // neither scheme
        {"/ir_dir/shot.flr", "", ""}, // the folder does not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const CxFileName name(c.path);
        EXPECT_EQ(name.GetFLIR_VisibleWOExt(), c.first);
        EXPECT_EQ(name.GetFLIR2_VisibleWOExt(), c.second);
    }
}

// Each test gets its own TempDir, and Touch creates the named files there with one byte each.
class VisibleFiles : public ::testing::Test {
protected:
    std::string P(const std::string& name) const { return (temp_ / name).string(); }
    void Touch(std::initializer_list<const char*> names) const {
        for (const char* n : names) {
            std::ofstream(temp_ / n) << "x";
        }
    }
    TempDir temp_;
    const fs::path dir_ = temp_.path();
};

TEST_F(VisibleFiles, CompanionByNamingRules) {
    struct Case {
        const char* shot;
        std::initializer_list<const char*> beside;
        const char* expected; // "" for none
    };
    const Case cases[] = {
        {"shot_IR.sit", {"shot_VB.jpg", "shot_IR.jpg"}, "shot_VB.jpg"},
        {"pic.sit", {"pic.jpg", "pic.bmp"}, "pic.jpg"},
        {"pic2.sit", {"pic2.bmp"}, "pic2.bmp"},
        {"img0001I.eir", {"img0001I.jpg", "img0001V.jpg"}, "img0001V.jpg"},
        {"a.sit", {"a.VIS.jpeg"}, "a.VIS.jpeg"},
        {"lone.sat", {}, ""},
        {"IR_0005.flr", {"DC_0005.jpg", "IR_0005.jpg"}, "DC_0005.jpg"},
        {"FLIR0007.fff", {"FLIR0008.jpg"}, "FLIR0008.jpg"},
        {"FLIR0009.fff", {"FLIR0009.jpg"}, ""},
        {"photo.jpg", {"photo.bmp"}, ""}, // not a thermal file
    };
    // Touch runs for each case in the same folder, so files from earlier cases remain;
    // FLIR0009.fff finds nothing because the second scheme wants FLIR0010, and photo.jpg gets no
    // companion because it is not a thermal file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        Touch(c.beside);
        // Expected paths are full paths built with P; an empty expectation stays empty.
        const std::string want = *c.expected ? P(c.expected) : std::string();
        EXPECT_EQ(CxFileName(P(c.shot)).GetVisibleCompanion(), want);
    }
}

TEST_F(VisibleFiles, LegacyVisibleOfEir) {
    Touch({"old1I.jpg", "old1V.jpg", "old2.jpg", "old3.jpg"});
    EXPECT_EQ(CxFileName(P("old1I.eir")).GetLegacyVisible(), P("old1V.jpg"));
    EXPECT_EQ(CxFileName(P("old2.EIR")).GetLegacyVisible(), P("old2.jpg"));
    EXPECT_EQ(CxFileName(P("old3.sit")).GetLegacyVisible(), "") << "only .eir files";
    // With no gone.jpg there is nothing to return.
    EXPECT_EQ(CxFileName(P("gone.eir")).GetLegacyVisible(), "");
}

} // namespace

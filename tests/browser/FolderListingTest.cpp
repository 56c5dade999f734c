/*
 * Tests the folder listing helpers. ListFolderFiles is checked per tab, with an optional companion
 * extractor that only the thermal tab may call. MatchPattern is checked for case-blind wildcards,
 * NeedsConversion against the ConverterRuns table, and DeleteFilesWithCompanions for removing a
 * shared analysis file only with its last thermal twin. Each test or case builds its files in a
 * fresh TempFolder, so no case sees another's files.
 */
#include "browser/FolderListing.h"
#include "BrowserTestSupport.h"
#include "app/frame/CMainFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace browsertest;

namespace {

using Names = std::vector<std::string>;

// Wraps the frame's radiometric extractors as a CompanionExtractor: kind 1 goes to the FFF
// extractor and any other kind to the NEC one. When calls is given, every call is counted, which
// lets a test prove the extractor was never asked for.
CompanionExtractor RealExtractor(int* calls = nullptr) {
    return [calls](const std::string& source, int kind) {
        if (calls)
            ++*calls;
        return kind == 1 ? CMainFrame::ExtractRadiometricFFF(source, "", false)
                         : CMainFrame::ExtractRadiometricNEC(source, "", false);
    };
}

// Lists the folder with the given filter and extractor and fails the test if any error text comes
// back. An empty extract argument means no companions are made.
Names List(const TempFolder& dir, int filter, const CompanionExtractor& extract = {}) {
    Names names;
    std::string error;
    ListFolderFiles(dir.Folder(), filter, extract, names, error);
    EXPECT_EQ(error, "");
    return names;
}

} // namespace

// Besides the recognised files, the folder holds an unknown extension, a name with no extension, a
// hidden dot file, a backup ending in a tilde and a directory named like a JPEG, and none may
// appear in any listing. Names come in byte order, so A.jpg sorts before a.sit.
TEST(ListFolder, ListsKnownFilesInByteOrderPerTab) {
    TempFolder dir;
    for (const char* name : {"b.eir", "A.jpg", "a.sit", "x.svt", "clip.AVI", "pic.BMP", "scan.tif",
                             "y.JPG", "notes.txt", "noext", ".hidden.jpg", "backup.jpg~"})
        dir.Touch(name);
    fs::create_directory(dir.Path() / "folder.jpg");

    // Each numeric filter selects a single extension group, matched without regard to case, as
    // y.JPG and pic.BMP show.
    const struct {
        int filter;
        Names expected;
    } cases[] = {
        {kFilterAll,
         {"A.jpg", "a.sit", "b.eir", "clip.AVI", "pic.BMP", "scan.tif", "x.svt", "y.JPG"}},
        {kFilterThermal, {"a.sit", "b.eir"}},
        {kFilterSequence, {"x.svt"}},
        {kFilterVisible, {"A.jpg", "pic.BMP", "scan.tif", "y.JPG"}},
        {6, {"A.jpg", "y.JPG"}},
        {4, {"pic.BMP"}},
        {18, {"clip.AVI"}},
        {7, {"scan.tif"}},
    };
    // SCOPED_TRACE tags any failure with the filter value, since the loop alone would not say
    // which case failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(List(dir, c.filter), c.expected);
    }
}

// A folder with nothing listable returns false with an empty error, and the stale name passed in
// is cleared, so the vector never keeps its old content. A missing folder also returns false but
// with a non-empty error, which is how the two failures are told apart.
TEST(ListFolder, NothingToListAndUnreadableFoldersFail) {
    TempFolder dir;
    dir.Touch("readme.txt");
    Names names{"stale"};
    std::string error;
    EXPECT_FALSE(ListFolderFiles(dir.Folder(), kFilterAll, {}, names, error));
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(error, "");

    EXPECT_FALSE(ListFolderFiles(dir / "missing", kFilterAll, {}, names, error));
    EXPECT_NE(error, "");
}

// The FLIR sample copied in as ir.jpg yields a .flr companion only when the thermal tab lists it,
// and the plain photo.jpg yields none. The all tab gets the same counting extractor, and the count
// must stay at zero.
TEST(ListFolder, ThermalTabMakesACompanionOnceAndListsItOnce) {
    TempFolder dir;
    dir.CopyFlir("FLIR_E40.jpg", "ir.jpg");
    dir.Picture("photo.jpg", kFormatJpg);
    int calls = 0;

    // Other tabs never write beside the user's files.
    EXPECT_EQ(List(dir, kFilterAll, RealExtractor(&calls)), (Names{"ir.jpg", "photo.jpg"}));
    EXPECT_FALSE(dir.Has("ir.flr"));
    EXPECT_EQ(calls, 0);

    EXPECT_EQ(List(dir, kFilterThermal, RealExtractor(&calls)), (Names{"ir.flr"}));
    ASSERT_TRUE(dir.Has("ir.flr"));
    EXPECT_FALSE(dir.Has("photo.flr"));
    // This write time later proves that the second thermal listing reuses ir.flr instead of
    // extracting it again.
    const auto written = fs::last_write_time(dir.Path() / "ir.flr");

    // Listed again: the companion by its own extension, the JPEG not a second time.
    EXPECT_EQ(List(dir, kFilterThermal, RealExtractor()), (Names{"ir.flr"}));
    EXPECT_EQ(fs::last_write_time(dir.Path() / "ir.flr"), written);
    // Without an extractor, the all tab now lists the companion beside both JPEGs, in byte order.
    EXPECT_EQ(List(dir, kFilterAll), (Names{"ir.flr", "ir.jpg", "photo.jpg"}));
}

// The cases cover a star matching any run including none, a question mark matching exactly one
// character, case on either side, and anchoring at both ends. xDJI.jpg fails because DJI must
// start the name, and a.is2.bak fails because the pattern must reach the end. A lone star matches
// the empty name.
TEST(MatchPattern, WildcardsWithoutRegardToCase) {
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"DJI*.jpg", "DJI_0001.JPG", true},
        {"DJI*.jpg", "dji.jpg", true},
        {"DJI*.jpg", "xDJI.jpg", false},
        {"*.IRI", "shot.iri", true},
        {"*.jpeg", "shot.jpg", false},
        {"*.is2", "a.is2.bak", false},
        {"a?c", "ABC", true},
        {"a?c", "ac", false},
        {"*", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// Each camera's run is looked up by name and dereferenced directly, so every camera named in the
// cases must be in ConverterRuns. Conversion is needed once a source lacks a companion of its
// title: with a.is2 and b.is2 beside a.eir, only b lacks one. For HIK, only .jpeg sources count,
// and x.jpg is left alone.
TEST(NeedsConversion, FirstFileWithoutCompanionDecides) {
    const auto run = [](const std::string& camera) {
        const auto& runs = ConverterRuns();
        return *std::find_if(runs.begin(), runs.end(),
                             [&](const ConverterRun& r) { return r.camera == camera; });
    };
    const struct {
        const char* camera;
        Names files;
        std::vector<std::pair<std::string, std::string>> flir; // sample, name
        bool needed;
    } cases[] = {
        {"Fluke", {"a.is2", "a.eir"}, {}, false},
        {"Fluke", {"a.is2", "b.is2", "a.eir"}, {}, true},
        {"Fluke", {"A.IS2", "A.eir"}, {}, false},
        {"Testo", {"t.bmt"}, {}, true},
        {"Avio", {"v.iri", "v.eir"}, {}, false},
        {"Avio", {"v.iri"}, {}, true},
        // A FLIR-kind DJI JPEG gets its companion from the browser; it decides
        // even when a later one lacks its companion.
        {"DJI", {"DJI_0002.jpg"}, {{"FLIR_E40.jpg", "DJI_0001.jpg"}}, false},
        {"DJI", {"DJI_0001.jpg"}, {}, true},
        {"DJI", {"DJI_0001.jpg", "DJI_0001.flr"}, {}, false},
        {"HIK", {"x.jpeg", "x.hk2orx.txt"}, {}, false},
        {"HIK", {"x.jpeg"}, {}, true},
        {"HIK", {"x.jpg"}, {}, false},
    };
    // A fresh folder per case keeps one camera's files from satisfying another case's check.
    for (const auto& c : cases) {
        TempFolder dir;
        for (const std::string& f : c.files)
            dir.Touch(f);
        for (const auto& [sample, name] : c.flir)
            dir.CopyFlir(sample, name);
        EXPECT_EQ(NeedsConversion(run(c.camera), dir.Folder()), c.needed)
            << c.camera << " " << c.files.front();
    }
}

// The .zyk analysis file is deleted only when the last thermal file of its title goes, so removing
// x.eir while x.flr stays keeps it. A JPEG of that title does not hold it back. The title is found
// by cutting only the last extension, so long.name.svt maps to long.name.zyk and x.jpeg spares
// x..zyk.
TEST(DeleteFiles, AnalysisFileGoesOnlyWithTheLastThermalTwin) {
    const struct {
        Names present;
        Names remove;
        Names left;
    } cases[] = {
        {{"x.eir", "x.zyk"}, {"x.eir"}, {}},
        {{"x.eir", "x.flr", "x.zyk"}, {"x.eir"}, {"x.flr", "x.zyk"}},
        {{"x.eir", "x.flr", "x.zyk"}, {"x.eir", "x.flr"}, {}},
        {{"x.svt", "x.sit", "x.zyk"}, {"x.sit"}, {"x.svt", "x.zyk"}},
        {{"x.svx", "x.zyk"}, {"x.svx"}, {}},
        // A photograph shares the title but has no analysis file of its own.
        {{"x.jpg", "x.zyk"}, {"x.jpg"}, {"x.zyk"}},
        {{"x.jpeg", "x.zyk", "x..zyk"}, {"x.jpeg"}, {"x..zyk", "x.zyk"}},
        {{"x.eir", "x.jpg", "x.zyk"}, {"x.eir"}, {"x.jpg"}},
        // The real extension is replaced, whatever its length.
        {{"long.name.svt", "long.name.zyk", "long.zyk"}, {"long.name.svt"}, {"long.zyk"}},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        for (const std::string& f : c.present)
            dir.Touch(f);
        // An empty return means every requested file was removed.
        EXPECT_TRUE(DeleteFilesWithCompanions(dir.Folder(), c.remove).empty());
        Names left;
        // The remaining names are read back from disk and sorted, so the check does not depend on
        // directory order.
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left) << c.remove.front();
    }
}

// x.eir does not exist, so it comes back as the one failure and its x.zyk stays. y.eir, which has
// no analysis file, is deleted normally.
TEST(DeleteFiles, AFileThatCannotBeDeletedIsReportedAndKeepsItsAnalysisFile) {
    TempFolder dir;
    dir.Touch("x.zyk");
    dir.Touch("y.eir");
    EXPECT_EQ(DeleteFilesWithCompanions(dir.Folder(), {"x.eir", "y.eir"}), (Names{"x.eir"}));
    EXPECT_TRUE(dir.Has("x.zyk"));
    EXPECT_FALSE(dir.Has("y.eir"));
}

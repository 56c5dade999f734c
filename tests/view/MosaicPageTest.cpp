/*
 * Drives MosaicPage through FakeHost, which records every list, edit, text, timer and message the
 * page sends to its window and answers with documents from an ActiveDocs set and a Project. The
 * fixture writes thermograms of one temperature into docs.dir and has the page build mosaic
 * documents from them. The tests then check the resulting offsets and temperatures, which are read
 * with rows counted from the top. One test converts layout grids to mosaics without the page. The
 * others go through insert mode 9, move mode 10, delayed rebuilds on a timer, removing and
 * reordering components, composing for saving, closing the document, and the new-mosaic dialog.
 */
#include "view/MosaicPage.h"
#include "ActiveDocs.h"
#include "app/core/BaseApp.h"
#include "app/core/MatrixFile.h"
#include "app/core/MessageBox.h"
#include "app/imaging/CxFileName.h"
#include "document/Project.h"
#include "support/SelectionView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// What the page did to its window, and the window's answers.
struct FakeHost : MosaicPageHost {
    // File names the page put in its list, with the index it selected; tests overwrite selected to
    // act as the user picking an entry.
    std::vector<std::string> entries;
    int selected = -1;
    // The four position edits, holding x offset, y offset, scale and rotation, as shown by "0",
    // "0", "1.00", "0.00" for an unmoved tile.
    std::array<std::string, 4> edits;
    std::string pageText;
    bool edge = false;
    std::string shownFile;
    long shownIndex = -1;
    // The last interval requested and whether the timer is running; StopTimer clears only the
    // flag, so timerMs keeps the last interval.
    int timerMs = 0;
    bool timerOn = false;
    // Each message shown to the user, in order; tests check its size to count warnings.
    std::vector<std::string> messages;
    int pagesShown = 0;
    int editsBegun = 0;
    Project* project = nullptr;
    ActiveDocs* docs = nullptr;
    // Run in place of the dialog to fill the layout. When it is empty, the layout is left as it
    // is.
    std::function<void(MatrixFile&)> dialog;

    void SetEntries(const std::vector<std::string>& names, int sel) override {
        entries = names;
        selected = sel;
    }
    int SelectedEntry() const override { return selected; }
    std::string EntryText(int i) const override { return entries[std::size_t(i)]; }
    int EntryCount() const override { return int(entries.size()); }
    void SelectEntry(int i) override { selected = i; }
    std::array<std::string, 4> PositionEdits() const override { return edits; }
    void SetPositionEdits(const std::array<std::string, 4>& t) override { edits = t; }
    void SetPageText(const std::string& t) override { pageText = t; }
    bool EdgeBlendChecked() const override { return edge; }
    void ShowFile(const std::string& path) override { shownFile = path; }
    void ShowComponent(const std::string& path, const RECT&, const RECT&, long i) override {
        shownFile = path;
        shownIndex = i;
    }
    void ClearPreviews() override {
        shownFile.clear();
        shownIndex = -1;
    }
    void StartTimer(int ms) override {
        timerMs = ms;
        timerOn = true;
    }
    void StopTimer() override { timerOn = false; }
    void ShowMessage(const std::string& t) override { messages.push_back(t); }
    void SetWaitCursor(bool) override {}
    void UpdateButtons() override {}
    void ShowPage() override { ++pagesShown; }
    void BeginMosaicEdit() override { ++editsBegun; }
    void RedrawActiveFrame() override {}
    // Both ActiveDoc and IsOpen dereference docs, which the fixture constructor sets.
    CQuvaDoc* ActiveDoc() const override { return docs->active; }
    bool IsOpen(const CQuvaDoc* doc) const override {
        const auto all = docs->docs.GetDocuments();
        return std::find(all.begin(), all.end(), doc) != all.end();
    }
    // Every new document gets a SelectionView kept in views, so SelectionOf can later find its
    // selected tile. The new document also becomes the active one, as a newly opened window would
    // be.
    CQuvaDoc* NewDocument() override {
        CQuvaDoc* doc = docs->docs.CreateNewDocument();
        views.push_back(std::make_unique<SelectionView>(*doc));
        docs->active = doc;
        return doc;
    }
    // The active pointer is cleared first so ActiveDoc never returns a closed document. Views are
    // matched by document address and removed before the document is.
    void CloseDocument(CQuvaDoc* doc) override {
        if (docs->active == doc)
            docs->active = nullptr;
        std::erase_if(views, [doc](const auto& v) { return &v->Document() == doc; });
        docs->docs.RemoveDocument(doc);
    }
    // The view each new document gets, with its selected tile.
    SelectionState* SelectionOf(CQuvaDoc* doc) const {
        // Returns nullptr for a document that was not created through NewDocument.
        for (const auto& v : views)
            if (&v->Document() == doc)
                return &v->state;
        return nullptr;
    }
    std::vector<std::unique_ptr<SelectionView>> views;
    Project* CurrentProject() const override { return project; }
    // The file list is ignored; only the callback decides which cells the layout gets.
    void RunNewMosaicDialog(const std::vector<std::string>&, MatrixFile& layout) override {
        if (dialog)
            dialog(layout);
    }
};

class MosaicPageTest : public ::testing::Test {
protected:
    // The members are declared in the order docs, project, host, page, so the host exists before
    // the page keeps a reference to it.
    MosaicPageTest() {
        host.docs = &docs;
        host.project = &project;
    }
    // A thermogram at the given temperature everywhere.
    std::string Tile(const std::string& name, double celsius, std::uint32_t w = 40,
                     std::uint32_t h = 30) {
        // Every pixel is set to the same temperature, so any sample inside a tile identifies which
        // file it came from.
        CxImage img;
        EXPECT_TRUE(img.Create(w, h, 8, kFormatIr));
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
                img.SetThermalValue(x, y, celsius);
        img.MakeThermalGain(0, false);
        const std::string path = (docs.dir / name).string();
        // EXPECT rather than ASSERT, because the helper returns a value; on failure the path is
        // still returned and later checks fail instead.
        EXPECT_TRUE(img.Save(path, kFormatIr)) << img.GetLastError();
        return path;
    }
    // A mosaic document of the files, side by side, made by the page.
    CQuvaDoc* NewMosaic(const std::vector<std::string>& files) {
        // Each file is added with 0 as its second argument. The document that NewMosaicDocument
        // makes is read back from the page.
        Mosaic m;
        for (const std::string& f : files)
            m.AddFile(f, 0);
        EXPECT_TRUE(page.NewMosaicDocument(m));
        return page.MosaicDoc();
    }

    ActiveDocs docs;
    Project project;
    FakeHost host;
    MosaicPage page{host};
};

double Temperature(const CxImage& image, long x, long yFromTop) {
    // Storage rows run from the bottom. For example, with height 30, yFromTop 15 reads row 14.
    return image.GetThermalValue(x, long(image.GetHeight()) - 1 - yFromTop);
}

} // namespace

TEST(MosaicLayout, RowsFromTheTopAndEmptyCellsCloseUp) {
    TempDir dir;
    auto tile = [&](const char* name) {
        CxImage img;
        EXPECT_TRUE(img.Create(32, 24, 8, kFormatIr));
        const std::string path = (dir / name).string();
        EXPECT_TRUE(img.Save(path, kFormatIr));
        return path;
    };
    // The tiles are 32 x 24, so an offset is a whole number of tiles in each direction.
    const std::string a = tile("a.sit"), b = tile("b.sit"), c = tile("c.sit"), d = tile("d.sit");
    struct Case {
        std::vector<std::tuple<std::string, int, int>> cells; // file, column, row
        std::vector<POINT> offsets;                           // of the components in order
    } cases[] = {
        // 2 x 2 with the lower left cell empty: the third file starts a new line.
        {{{a, 0, 1}, {b, 1, 1}, {c, 1, 0}}, {{0, 0}, {32, 0}, {0, 24}}},
        // Full 2 x 2, placed in any order: top row first.
        {{{c, 0, 0}, {d, 1, 0}, {a, 0, 1}, {b, 1, 1}}, {{0, 0}, {32, 0}, {0, 24}, {32, 24}}},
        // The top row empty: the first file opens a line of its own.
        {{{a, 1, 0}}, {{0, 0}}},
        // A gap inside a row closes up.
        {{{a, 0, 0}, {b, 2, 0}}, {{0, 0}, {32, 0}}},
    };
    // Each grid is 3 columns by 2 lines. Empty cells take no space: in the last case b sits in
    // column 2 but lands at x = 32, next to a.
    for (const Case& test : cases) {
        MatrixFile layout;
        layout.SetCol(3);
        layout.SetLine(2);
        for (const auto& [file, col, line] : test.cells)
            layout.AddCell(file, col, line);
        // The conversion needs no page or host; the components come out in the order their offsets
        // are listed in the case.
        const Mosaic m = mosaicpage::LayoutToMosaic(layout);
        ASSERT_EQ(m.GetNumFile(), long(test.offsets.size()));
        for (long i = 0; i < m.GetNumFile(); ++i) {
            const POINT o = m.GetFileOffset(i);
            EXPECT_EQ(o.x, test.offsets[std::size_t(i)].x) << i;
            EXPECT_EQ(o.y, test.offsets[std::size_t(i)].y) << i;
        }
    }
}

TEST_F(MosaicPageTest, InsertModeOffersThermalFilesNotInTheMosaic) {
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i)
        files.push_back(Tile("t" + std::to_string(i) + ".sit", 20.0 + i));
    // The .sat file is added to the project, but the list must leave it out.
    files.push_back(Tile("t4.sat", 24.0)); // a file of type 2 is never offered
    for (const std::string& f : files)
        ASSERT_TRUE(project.AddFile(f));
    CQuvaDoc* doc = NewMosaic({files[0]});
    ASSERT_NE(doc, nullptr);
    // A mosaic of t0 alone opens in mode 9. Only files that are not yet in the mosaic are offered,
    // and the first one is selected and previewed.
    page.SetMosaicImage(doc, doc->GetImage());
    EXPECT_EQ(page.Mode(), 9);
    EXPECT_EQ(host.entries, (std::vector<std::string>{"t1.sit", "t2.sit", "t3.sit"}));
    EXPECT_EQ(host.selected, 0);
    EXPECT_EQ(host.shownFile, files[1]);
    // An empty help text falls back to the standard insert text.
    page.SetMosaicHelpText(std::string());
    EXPECT_EQ(host.pageText, "Insert\nfile\nin mosaic");

    // Insert the second on the right and the third on a new line.
    page.InsertFileRight();
    // The list is refilled without t1, so index 0 now names t2.
    host.selected = 0; // t2 now heads the list
    page.InsertFileNewLine();
    const Mosaic* m = page.GetMosaicData();
    ASSERT_EQ(m->GetNumFile(), 3);
    // Tiles are 40 x 30: to the right means x = 40, a new line means y = 30.
    EXPECT_EQ(m->GetFileOffset(1).x, 40);
    EXPECT_EQ(m->GetFileOffset(2).y, 30);
    EXPECT_EQ(host.entries, (std::vector<std::string>{"t3.sit"}));
    const CxImage& image = *doc->GetImage();
    // The point (60, 15) lies in t1's area at 21 degrees; (20, 45) lies in t2's on the second line
    // at 22 degrees.
    EXPECT_NEAR(Temperature(image, 60, 15), 21.0, 0.05);
    EXPECT_NEAR(Temperature(image, 20, 45), 22.0, 0.05);
}

TEST_F(MosaicPageTest, AProjectOfFilesNoMosaicTakesIsToldOnThePage) {
    const std::string insert = "Insert\nfile\nin mosaic";
    page.SetMosaicImage(nullptr, nullptr);
    EXPECT_EQ(host.pageText, insert) << "an empty project: nothing to explain";
    // The explanation is only checked to mention FLIR; its other text is left free.
    const std::string told = theApp.LoadResString(63381);
    EXPECT_NE(told.find("FLIR"), std::string::npos) << told;
    // A file of type 2 alone is not FLIR's.
    ASSERT_TRUE(project.AddFile(Tile("t.sat", 24.0)));
    page.RefreshPage();
    EXPECT_TRUE(host.entries.empty());
    EXPECT_EQ(host.pageText, insert);
    // A FLIR JPEG, listed as a picture.
    ASSERT_TRUE(project.AddFile(ORX_TESTDATA_DIR "/thermal/flir/ax8.jpg"));
    // A FLIR JPEG can't go in either, but it is what brings up the explanation.
    page.RefreshPage();
    EXPECT_TRUE(host.entries.empty());
    EXPECT_EQ(host.pageText, told);
    // Once one file can go in, the page reads as usual.
    ASSERT_TRUE(project.AddFile(Tile("u.sit", 20.0)));
    // A usable file restores both the list and the standard text.
    page.RefreshPage();
    EXPECT_EQ(host.entries, (std::vector<std::string>{"u.sit"}));
    EXPECT_EQ(host.pageText, insert);
}

TEST_F(MosaicPageTest, NewMosaicIsTitledNumberedOnceAndFailuresCloseIt) {
    const std::string a = Tile("a.sit", 30.0);
    ASSERT_TRUE(project.AddFile(a));
    page.FillInsertCombo();
    // The counter and language are saved so the increment and the title can be checked. The
    // language is put back straight after the call, which leaves theApp as it was for other tests.
    const int counter = theApp.m_nDocCounter;
    const unsigned short language = theApp.m_wLangId;
    theApp.m_wLangId = 1040;
    // In mode 9 the edge blend button makes a mosaic from the selected file.
    page.OnEdgeBlend(); // B1 of mode 9: a mosaic from the selected file
    theApp.m_wLangId = language;
    CQuvaDoc* doc = page.MosaicDoc();
    ASSERT_NE(doc, nullptr);
    // The counter goes up by one for each mosaic made.
    EXPECT_EQ(theApp.m_nDocCounter, counter + 1);
    EXPECT_EQ(doc->GetTitle(), "Nuovo Mosaico");
    // The new document's view starts with the first component selected.
    EXPECT_EQ(host.SelectionOf(doc)->m_mosaicTile, 0);
    EXPECT_TRUE(doc->m_mosaic.IsValid());
    EXPECT_NEAR(Temperature(*doc->GetImage(), 20, 15), 30.0, 0.05);
    // With a mosaic being edited, no second one is made.
    EXPECT_FALSE(page.NewMosaicDocument(Mosaic()));

    // A component that cannot be read: no empty document stays open, and
    // the reason is shown.
    MosaicPage other(host);
    // The file doesn't exist, so building fails. The document count and MosaicDoc confirm that
    // nothing half-made is left open, and exactly one message explains the failure.
    Mosaic missing;
    missing.AddFile((docs.dir / "gone.sit").string(), 0);
    const std::size_t open = docs.docs.GetDocuments().size();
    EXPECT_FALSE(other.NewMosaicDocument(missing));
    EXPECT_EQ(docs.docs.GetDocuments().size(), open);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_FALSE(host.messages[0].empty());
    EXPECT_EQ(other.MosaicDoc(), nullptr);
}

TEST_F(MosaicPageTest, EditsRebuildAfterASecondAndDragsAfterTheLastStep) {
    CQuvaDoc* doc = NewMosaic({Tile("a.sit", 10.0), Tile("b.sit", 20.0)});
    page.SetMode(10);
    page.SetMosaicImage(doc, doc->GetImage());
    ASSERT_EQ(host.entries, (std::vector<std::string>{"a.sit", "b.sit"}));
    // x 0, y 0, scale 1.00, rotation 0.00 for the first component.
    EXPECT_EQ(host.edits, (std::array<std::string, 4>{"0", "0", "1.00", "0.00"}));
    EXPECT_EQ(host.pageText, "Move\nfile 1/2\nin mosaic");
    // Rebuilds counts the finished rebuilds; the later checks count relative to this value.
    const int built = page.Rebuilds();

    // The page's own writing of the edits schedules nothing.
    EXPECT_FALSE(page.RebuildPending());
    // A typed offset: applied at once, rebuilt when the timer fires.
    host.selected = 1;
    // Selecting a file rewrites the edits, which is the page's own writing and must not start a
    // rebuild.
    page.OnSelchangeFile();
    host.edits[0] = "15";
    // The offset is stored at once, but the image is only rebuilt when the one-second timer fires.
    page.OnChangeTileEdit();
    EXPECT_EQ(page.GetMosaicData()->GetFilePOSData(1)->ptOrigin.x, 15);
    EXPECT_TRUE(host.timerOn);
    EXPECT_EQ(host.timerMs, 1000);
    EXPECT_EQ(page.Rebuilds(), built);
    page.OnTimer(mosaicpage::kTimerId);
    EXPECT_EQ(page.Rebuilds(), built + 1);
    // A second timer event finds nothing pending and does not rebuild.
    page.OnTimer(mosaicpage::kTimerId); // nothing pending any more
    EXPECT_EQ(page.Rebuilds(), built + 1);

    // A scale of 0 or no number is not taken; a typed rotation is.
    host.edits = {"15", "0", "0", "12.5"};
    // A scale of 0 keeps the previous 1.0, while the rotation in the same edit is still applied.
    page.OnChangeTileEdit();
    EXPECT_FLOAT_EQ(page.GetMosaicData()->GetFilePOSData(1)->scale, 1.0f);
    EXPECT_FLOAT_EQ(page.GetMosaicData()->GetFilePOSData(1)->rotation, 12.5f);
    host.edits = {"15", "0", "abc", "0"};
    page.OnChangeTileEdit();
    EXPECT_FLOAT_EQ(page.GetMosaicData()->GetFilePOSData(1)->scale, 1.0f);

    // Drag steps restart a short timer; only the release rebuilds.
    const int before = page.Rebuilds();
    // Each step of 2 pixels restarts a 300 ms timer. Five steps move the tile from 15 to 25
    // without a rebuild.
    for (int step = 0; step < 5; ++step) {
        page.MoveComponent(1, 2, 0);
        EXPECT_EQ(host.timerMs, 300);
        EXPECT_TRUE(page.RebuildPending());
    }
    EXPECT_EQ(page.Rebuilds(), before);
    EXPECT_EQ(host.edits[0], "25"); // shown as it moves
    // Releasing the drag rebuilds at once and stops the timer, so no rebuild follows later.
    page.RebuildMosaic();
    EXPECT_EQ(page.Rebuilds(), before + 1);
    EXPECT_FALSE(page.RebuildPending());
    EXPECT_FALSE(host.timerOn);
    // b now spans x 25 to 64, so column 64 holds only b at 20 degrees.
    EXPECT_NEAR(Temperature(*doc->GetImage(), 25 + 39, 15), 20.0, 0.05);
}

TEST_F(MosaicPageTest, RemovingAndReorderingKeepASelectableComponent) {
    CQuvaDoc* doc = NewMosaic({Tile("a.sit", 10.0), Tile("b.sit", 20.0), Tile("c.sit", 30.0)});
    page.SetMode(10);
    page.SetMosaicImage(doc, doc->GetImage());
    host.selected = 2;
    page.OnSelchangeFile();
    // The selected tile is recorded in the document's view as well as in the list.
    EXPECT_EQ(host.SelectionOf(doc)->m_mosaicTile, 2);
    page.RemoveMosaicComponent();
    ASSERT_EQ(page.GetMosaicData()->GetNumFile(), 2);
    // Removing the last component moves the selection onto the new last one, both in the view and
    // in the list.
    EXPECT_EQ(host.SelectionOf(doc)->m_mosaicTile, 1); // the last component now
    EXPECT_EQ(host.selected, 1);

    // Index 0 is the front. Moving b there puts it first in the list and keeps it selected, at
    // index 0.
    page.ComponentToFront();
    EXPECT_EQ(host.SelectionOf(doc)->m_mosaicTile, 0);
    EXPECT_EQ(host.entries, (std::vector<std::string>{"b.sit", "a.sit"}));
    EXPECT_EQ(host.selected, 0);
    page.ComponentToBack();
    EXPECT_EQ(host.entries, (std::vector<std::string>{"a.sit", "b.sit"}));
    EXPECT_EQ(host.selected, 1);

    // Mode 9 removes the last component; one component is never removed.
    page.SetMode(9);
    // In mode 9 the last component is removed whatever is selected. A single remaining component
    // is refused with a message and not removed.
    page.RemoveMosaicComponent();
    EXPECT_EQ(page.GetMosaicData()->GetNumFile(), 1);
    EXPECT_TRUE(host.messages.empty());
    page.RemoveMosaicComponent();
    EXPECT_EQ(page.GetMosaicData()->GetNumFile(), 1);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Disable last component file delete");
}

TEST_F(MosaicPageTest, SavingComposesWithoutTransparencyAndPutsItBack) {
    CQuvaDoc* doc = NewMosaic({Tile("a.sit", 10.0, 40, 30), Tile("b.sit", 50.0, 40, 30)});
    page.SetMode(10);
    page.SetMosaicImage(doc, doc->GetImage());
    // The second component over the first, half transparent.
    host.selected = 1;
    page.OnSelchangeFile();
    // b starts at x = 20 and a ends at x = 39, so column 30 lies where both tiles overlap.
    host.edits = {"20", "0", "1.00", "0.00"};
    page.OnChangeTileEdit();
    // Changing the transparency schedules a rebuild on the short 300 ms timer.
    page.OnTransparency(50);
    EXPECT_EQ(host.timerMs, 300);
    page.OnTimer(mosaicpage::kTimerId);
    const double mixed = Temperature(*doc->GetImage(), 30, 15);

    // The mosaic is composed opaque while the stored transparency is kept at 50. The overlap then
    // reads a's 10 degrees alone.
    EXPECT_TRUE(page.RecalcMosaic());
    EXPECT_EQ(page.GetMosaicData()->GetTrasparent(), 50);
    const double opaque = Temperature(*doc->GetImage(), 30, 15);
    EXPECT_NE(mixed, opaque);
    EXPECT_NEAR(opaque, 10.0, 0.05); // the front component alone
}

TEST_F(MosaicPageTest, AClosedMosaicDocumentIsLeftAlone) {
    CQuvaDoc* doc = NewMosaic({Tile("a.sit", 10.0), Tile("b.sit", 20.0)});
    page.SetMode(10);
    page.SetMosaicImage(doc, doc->GetImage());
    page.MoveComponent(1, 3, 0);
    ASSERT_TRUE(page.RebuildPending());
    // The document is closed while a rebuild is pending; the page then lets go of its image and
    // data.
    host.CloseDocument(doc);
    EXPECT_EQ(page.MosaicImage(), nullptr);
    EXPECT_EQ(page.GetMosaicData(), nullptr);
    const int built = page.Rebuilds();
    // The timer still fires, but the page neither rebuilds nor leaves the timer running.
    page.OnTimer(mosaicpage::kTimerId);
    EXPECT_EQ(page.Rebuilds(), built);
    EXPECT_FALSE(host.timerOn);
    // Nothing of it is touched any more.
    page.MoveComponent(1, 3, 0);
    page.OnTransparency(40);
    page.RemoveMosaicComponent();
    EXPECT_FALSE(page.RebuildPending());
    // With no image, the page empties its list.
    page.SetMosaicImage(nullptr, nullptr);
    EXPECT_TRUE(host.entries.empty());
}

TEST_F(MosaicPageTest, ALayoutMakesAMosaicAndSwitchesToMoving) {
    const std::string a = Tile("a.sit", 10.0), b = Tile("b.sit", 20.0), c = Tile("c.sit", 30.0);
    for (const std::string& f : {a, b, c})
        ASSERT_TRUE(project.AddFile(f));
    page.FillInsertCombo();
    // The dialog fills the application's shared layout, which is why the test clears it at its
    // end.
    MatrixFile& layout = theApp.m_matrixFile;
    host.dialog = [&](MatrixFile& l) {
        l.SetCol(2);
        l.SetLine(2);
        l.AddCell(a, 0, 1);
        l.AddCell(b, 1, 1);
        l.AddCell(c, 1, 0);
    };
    // Button 2 runs the dialog and builds a mosaic from its cells. The page then switches to mode
    // 10, shown once, with one edit begun.
    page.OnButton(2);
    CQuvaDoc* doc = page.MosaicDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(page.Mode(), 10);
    EXPECT_EQ(host.pagesShown, 1);
    EXPECT_EQ(host.editsBegun, 1);
    EXPECT_EQ(host.entries, (std::vector<std::string>{"a.sit", "b.sit", "c.sit"}));
    EXPECT_EQ(page.GetMosaicData()->GetKind(), 1);
    const CxImage& image = *doc->GetImage();
    // Two columns and two lines of 40 x 30 tiles give 80 x 60.
    EXPECT_EQ(image.GetWidth(), 80u);
    EXPECT_EQ(image.GetHeight(), 60u);
    // c lies alone on its line, closes up to x = 0, and so fills the lower left at 30 degrees.
    EXPECT_NEAR(Temperature(image, 20, 45), 30.0, 0.05);

    // A cancelled dialog leaves no cells: nothing is made.
    MosaicPage other(host);
    // A cleared layout stands for a cancelled dialog: no document is opened.
    host.dialog = [](MatrixFile& l) { l.Clear(); };
    const std::size_t open = docs.docs.GetDocuments().size();
    other.OnButton(2);
    EXPECT_EQ(docs.docs.GetDocuments().size(), open);
    layout.Clear();
}

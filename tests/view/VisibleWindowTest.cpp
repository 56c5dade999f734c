/*
 * Checks that the visible-photograph window follows the setting's active document: which
 * photographs it finds (embedded, linked, both or none), which one it shows, its title, the size
 * in pane 2 and which buttons are enabled. Each test makes documents in the setting's directory,
 * points `active` at one and calls Refresh so the window reads it again. The second test also
 * checks that a JPEG next to an image is linked on sight, that looking writes no file, and that a
 * companion which is not a picture is ignored.
 */
#include "ActiveDocs.h"
#include "app/core/BaseApp.h"
#include "app/imaging/CxMemFile.h"
#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "view/CDlgVisible.h"
#include "view/CImagePreview.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {
namespace fs = std::filesystem;

// Encodes a blank 24-bit picture of w by h as JPEG bytes through an in-memory file. It uses EXPECT
// because gtest's ASSERT can only be used in functions that return void.
std::vector<std::uint8_t> Jpeg(long w, long h) {
    CxImage picture;
    EXPECT_TRUE(picture.Create(std::uint32_t(w), std::uint32_t(h), 24));
    CxMemFile file;
    file.Open();
    EXPECT_TRUE(picture.Encode(&file, kFormatJpg)) << picture.GetLastError();
    return {file.GetBuffer(), file.GetBuffer() + file.Size()};
}

// A failed ASSERT here returns only from this helper, not from the calling test, so the test goes
// on with the file missing.
void Write(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

using VisibleSetting = ActiveDocs;

TEST(VisibleWindow, ShowsTheEmbeddedPhotographFirstAndSwitchesToTheLinkedOne) {
    VisibleSetting s;
    CQuvaDoc* both = s.Make("both.sit");
    // The embedded photograph is 40x30 and the linked one 64x48, so the size in pane 2 shows which
    // one is on screen.
    both->GetImage()->SetVisibleJpeg(Jpeg(40, 30));
    Write(s.dir / "linked.jpg", Jpeg(64, 48));
    ASSERT_TRUE(both->GetImage()->AddMixFile((s.dir / "linked.jpg").string()));
    CQuvaDoc* none = s.Make("none.sit");

    // Opened on an image without photographs, then the one with both.
    s.active = none;
    CDlgVisible window;
    EXPECT_EQ(window.Available(), CDlgVisible::kNone);
    EXPECT_FALSE(window.Button(2330)->isEnabled());
    EXPECT_TRUE(window.Button(2332)->isEnabled());
    s.active = both;
    // The window reads the active document again only when asked, so each switch of `s.active` is
    // followed by Refresh.
    window.Refresh();
    EXPECT_EQ(window.Available(), CDlgVisible::kBoth);
    EXPECT_EQ(window.Shown(), CDlgVisible::kEmbedded);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Visible img embedded in (both) "));
    // Pane 2 holds width x height x bit depth of the photograph shown, here the embedded one.
    EXPECT_EQ(window.PaneText(2), QStringLiteral("(40x30x24)"));
    EXPECT_TRUE(window.Button(2331)->isEnabled());

    // OnSwitch swaps between the two photographs; the second call below brings back the embedded
    // one.
    window.OnSwitch();
    EXPECT_EQ(window.Shown(), CDlgVisible::kLinked);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Visible img linked with (both) "));
    EXPECT_EQ(window.PaneText(2), QStringLiteral("(64x48x24)"));
    window.OnSwitch();
    EXPECT_EQ(window.Shown(), CDlgVisible::kEmbedded);

    // The extract button opens the shown photograph as a new document.
    const std::size_t before = s.docs.GetDocuments().size();
    window.OnExtract();
    ASSERT_EQ(s.docs.GetDocuments().size(), before + 1);
    // Width 40 shows that the embedded photograph, the one on screen, was extracted.
    EXPECT_EQ(s.docs.GetDocuments().back()->GetImage()->GetWidth(), 40u);

    // No active thermal image: everything off, nothing shown.
    s.active = nullptr;
    window.Refresh();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Visible img (-)"));
    for (int id : {2330, 2331, 2332})
        EXPECT_FALSE(window.Button(id)->isEnabled()) << id;
    EXPECT_TRUE(window.PaneText(2).isEmpty());
}

TEST(VisibleWindow, APhotographBesideTheImageIsLinkedOnceAndNothingWritten) {
    VisibleSetting s;
    CQuvaDoc* shot = s.Make("shot.sit");
    Write(s.dir / "shot.jpg", Jpeg(32, 24));
    s.active = shot;
    CDlgVisible window;
    EXPECT_EQ(window.Available(), CDlgVisible::kLinked);
    EXPECT_TRUE(shot->GetImage()->IsWithMixBase());
    // Looking writes nothing: the link is made again whenever the image is seen.
    EXPECT_FALSE(fs::exists(s.dir / "shot.zyk"));
    EXPECT_FALSE(window.Button(2331)->isEnabled());
    EXPECT_TRUE(window.Button(2330)->isEnabled());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Visible img linked with (shot) "));

    // A companion that is no picture links nothing.
    CQuvaDoc* broken = s.Make("broken.sit");
    // Three bytes that do not decode as a picture.
    Write(s.dir / "broken.jpg", {'n', 'o', 't'});
    s.active = broken;
    window.Refresh();
    EXPECT_EQ(window.Available(), CDlgVisible::kNone);
    EXPECT_FALSE(broken->GetImage()->IsWithMixBase());
    EXPECT_FALSE(window.Button(2330)->isEnabled());
}

} // namespace

/*
 * Tests the dialog that lets a test area on the active outside-wall image be linked to an inside
 * test area that still has no outside partner. Each test adds shots to the audit project, builds
 * the dialog, runs OnInitDialog to fill the combo and set the controls, then drives the combo and
 * the OK or Cancel handlers and reads the outcome through Choice(). The fixture installs the
 * active document through the fake window hook and clears that hook and the controller's link
 * dialog in TearDown. The last test goes through SelectionController instead, with an injected
 * dialog.
 */
#include "energy/DlgOrxTASelect.h"

#include "AuditFixture.h"
#include "document/CQuvaDoc.h"
#include "document/SelTool.h"

#include "support/FakeAppWindows.h"
#include "support/QtApp.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
using namespace audit_run_test;
using Choice = SelectionController::LinkChoice;

// Every test calls this before any widget is built, so the QApplication exists first.
QApplication& App() {
    return TestApp();
}

// A 30 x 15 pixel rectangle with its top-left corner at (x, y).
RECT At(long x, long y) {
    return RECT{x, y, x + 30, y + 15};
}

// An outside-wall document at 50 pixels per metre is the active one.
class LinkDialog : public AuditRun {
protected:
    // The image must exist before SetScale, which writes its scale data into m_image.
    void SetUp() override {
        App();
        AuditRun::SetUp();
        doc.SetImage(std::make_unique<CxImage>());
        ASSERT_TRUE(doc.m_image->Create(40, 30, 24));
        SetScale(50.0);
        FakeWindows().activeDocument = [this] { return &doc; };
    }
    // The hook's lambda captures this fixture, so it is cleared before the fixture and its
    // document are destroyed.
    void TearDown() override {
        FakeWindows().activeDocument = nullptr;
        SelectionController::SetLinkDialog(nullptr);
        AuditRun::TearDown();
    }
    // A positive ppm sets the metre-scale flag to 1, and zero or less sets it to 0, which is how a
    // test gets an image with no metre scale.
    void SetScale(double ppm) {
        QUVA_DATA q;
        q.SetWallSide(2);
        q.SetMeterScale(ppm > 0 ? 1 : 0);
        q.SetPixelsPerMetre(ppm);
        doc.m_image->SetQUVAData(q);
    }
    // Inside shots default to 100 pixels per metre, twice the active image's 50, so a chosen area
    // is halved.
    void AddInside(const std::string& file, std::vector<Area> areas, double ppm = 100.0) {
        Shot s{file, 1, 1, 20.0, 17.0, std::move(areas)};
        s.pixelsPerMetre = ppm;
        Add(s);
    }
    CQuvaDoc doc;
};

TEST_F(LinkDialog, OffersInsideAreasStillWithoutPartnerAndScalesTheChoice) {
    AddInside("in.eir", {{"A1", At(0, 0)}, {"A2", At(0, 20)}});
    Add(Shot{"out.eir", 2, 0, 2.0, 5.0, {{"A2", At(0, 0)}}});
    DlgOrxTASelect dlg;
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.m_combo->count(), 1); // A2 already has its partner
    EXPECT_EQ(dlg.m_combo->itemText(0).toStdString(), "A1 - in.eir");
    EXPECT_EQ(dlg.m_combo->currentIndex(), -1);
    EXPECT_TRUE(dlg.m_message->text().isEmpty());
    EXPECT_TRUE(dlg.m_ok->isEnabled());

    // OK before a choice leaves the tool as it is.
    dlg.OnButtonOK();
    // Pressing OK with no selection is reported as a result of its own, not as a cancel.
    EXPECT_EQ(dlg.Choice().result, Choice::OkWithoutChoice);

    dlg.m_combo->setCurrentIndex(0);
    ASSERT_TRUE(dlg.Chosen());
    // 30 x 15 pixels at 100 per metre become 15 x 7 at 50.
    EXPECT_EQ(dlg.ChosenRect().right, 15);
    EXPECT_EQ(dlg.ChosenRect().bottom, 7);
    dlg.OnButtonOK();
    EXPECT_EQ(dlg.Choice().result, Choice::Chosen);
    EXPECT_EQ(dlg.Choice().name, "A1");
}

TEST_F(LinkDialog, WithNothingToOfferOnlyAnnullaIsLeft) {
    Add(Shot{"out.eir", 2, 0, 2.0, 5.0, {{"A2", At(0, 0)}}});
    DlgOrxTASelect dlg;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_combo->count(), 0);
    EXPECT_FALSE(dlg.m_ok->isEnabled());
    EXPECT_FALSE(dlg.m_combo->isEnabled());
    EXPECT_FALSE(dlg.m_label->isEnabled());
    EXPECT_TRUE(dlg.m_cancel->isEnabled());
    EXPECT_TRUE(dlg.m_message->text().startsWith("Nessuna Test Area disponibile per"));
    dlg.OnButtonCancel();
    EXPECT_EQ(dlg.Choice().result, Choice::Cancelled);
}

// The inside area is offered, but selecting it gives no usable choice because the active image's
// scale flag is 0.
TEST_F(LinkDialog, AnImageWithoutMetreScaleCannotBeLinked) {
    AddInside("in.eir", {{"A1", At(0, 0)}});
    SetScale(0.0);
    DlgOrxTASelect dlg;
    dlg.OnInitDialog();
    dlg.m_combo->setCurrentIndex(0);
    EXPECT_FALSE(dlg.Chosen());
    EXPECT_TRUE(dlg.m_message->text().contains("metre scale"))
        << dlg.m_message->text().toStdString();
    dlg.OnButtonOK();
    EXPECT_EQ(dlg.Choice().result, Choice::OkWithoutChoice);
}

// The view's test-area tool on an outside image runs the dialog; a choice
// puts the document into the linked tool with the inside area's name.
TEST_F(LinkDialog, AChoiceMovesTheViewToTheLinkedTool) {
    AddInside("in.eir", {{"north", At(0, 0)}});
    // The controller calls this hook with the document instead of showing a real dialog; this one
    // picks the first entry and presses OK.
    SelectionController::SetLinkDialog([](CQuvaDoc&) {
        DlgOrxTASelect dlg;
        dlg.OnInitDialog();
        dlg.m_combo->setCurrentIndex(0);
        dlg.OnButtonOK();
        return dlg.Choice();
    });
    SelectionController ctl(&doc);
    doc.SetSelTool(SEL_TEST_AREA);
    SelectionController::Event e;
    e.image = {5, 5};
    // A left click at image point (5, 5) with the test-area tool is what triggers the dialog.
    ctl.LButtonDown(e);
    EXPECT_EQ(doc.SelTool(), SEL_TEST_AREA_LINKED);
    EXPECT_EQ(ctl.State().m_strLinkTA, "north");
    // 30 pixels at 100 per metre, scaled to the image's 50 per metre, give 15.
    EXPECT_EQ(ctl.State().m_linkRect.right, 15);
    EXPECT_FALSE(ctl.State().m_linkDone);
}

} // namespace

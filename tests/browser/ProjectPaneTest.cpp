/*
 * Tests the project pane: PaneCurrentFile's move, remove and step logic on a Project, DlgProject's
 * thumbnail list, tree, clicks and go-to buttons, and the project info dialog. Every test starts
 * from a fresh Project on theApp. Message boxes are routed into boxes and answered with answer, so
 * a test can script the user's reply and count what was shown. Go-to tests fake an active document
 * through FakeWindows and set m_nViewCount. TearDown resets these so the next test starts with no
 * document or mosaic hook.
 */
#include "BrowserTestSupport.h"
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "browser/DlgPrjInfo.h"
#include "browser/DlgProject.h"
#include "browser/PaneCurrentFile.h"
#include "browser/PaneThumbnails.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "resources/EmbeddedStrings.h"

#include "support/FakeAppWindows.h"

#include "support/QtApp.h"
#include "support/StalePalette.h"
#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <thread>

using namespace browsertest;

namespace {

// Collects each file's name up to its first dot, in project order. An index whose GetFileAt fails
// is skipped rather than ending the list.
std::vector<std::string> Order(Project& prj) {
    std::vector<std::string> names;
    std::string path, name;
    for (int i = 0; i < prj.GetFileCount(); ++i)
        if (prj.GetFileAt(i, path, name))
            names.push_back(name.substr(0, name.find('.')));
    return names;
}

class ProjectPane : public ::testing::Test {
protected:
    // The handler records each message text and replies with answer, IDOK unless a test changes
    // it. The previous handler is kept so TearDown can restore it.
    void SetUp() override {
        TestApp();
        theApp.m_project = std::make_shared<Project>();
        m_previousBox = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            boxes.push_back(text);
            return answer;
        });
    }
    void TearDown() override {
        SetMessageBoxHandler(m_previousBox);
        FakeWindows().activeDocument = {};
        FakeWindows().mosaicEditOn = {};
        theApp.m_nViewCount = 0;
        DlgProject::SetMosaicFileHook({});
        theApp.m_project = std::make_shared<Project>();
    }
    Project& Prj() { return *theApp.m_project; }
    // Creates each file as an empty JPEG and adds it. An ASSERT inside this void helper only
    // returns from the helper, so the test goes on with the files added so far.
    void AddFiles(const std::vector<std::string>& names) {
        for (const std::string& n : names) {
            dir.Touch(n + ".jpg");
            ASSERT_TRUE(Prj().AddFile(dir / (n + ".jpg")));
        }
    }

    TempFolder dir;
    std::vector<std::string> boxes;
    int answer = IDOK;
    MessageBoxHandler m_previousBox;
};

} // namespace

// Each case starts from a fresh project a, b, c, d with the given file current, applies one
// operation, and checks the return, the index still current and the new order. A start of -1 means
// nothing is current, and every operation then reports no change. Lower on the last file returns
// true but moves nothing, while upper or top on the first returns false. Bottom and remove leave
// nothing current.
TEST_F(ProjectPane, MovesAndRemovalFollowTheTable) {
    struct Case {
        const char* op;
        int start;
        bool changed;
        int after;
        std::vector<std::string> order;
    };
    const std::vector<Case> cases = {
        {"lower", 1, true, 2, {"a", "c", "b", "d"}},
        {"lower", 3, true, 3, {"a", "b", "c", "d"}}, // the last file stays last and current
        {"lower", -1, false, -1, {"a", "b", "c", "d"}},
        {"upper", 2, true, 1, {"a", "c", "b", "d"}},
        {"upper", 0, false, 0, {"a", "b", "c", "d"}}, // nothing at all with the first file
        {"top", 2, true, 0, {"c", "a", "b", "d"}},
        {"top", 0, false, 0, {"a", "b", "c", "d"}},
        {"bottom", 1, true, -1, {"a", "c", "d", "b"}},
        {"bottom", -1, false, -1, {"a", "b", "c", "d"}},
        {"remove", 1, true, -1, {"a", "c", "d"}},
        {"remove", -1, false, -1, {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        theApp.m_project = std::make_shared<Project>();
        AddFiles({"a", "b", "c", "d"});
        PaneCurrentFile cur;
        cur.Pick(Prj(), c.start);
        const std::string op = c.op;
        // Any op not named lower, upper, top or bottom falls through to Remove.
        const bool changed = op == "lower"    ? cur.MoveLower(Prj())
                             : op == "upper"  ? cur.MoveUpper(Prj())
                             : op == "top"    ? cur.MoveOnTop(Prj())
                             : op == "bottom" ? cur.MoveToBottom(Prj())
                                              : cur.Remove(Prj());
        EXPECT_EQ(changed, c.changed) << op << " " << c.start;
        EXPECT_EQ(cur.Index(), c.after) << op << " " << c.start;
        EXPECT_EQ(Order(Prj()), c.order) << op << " " << c.start;
        // When a file stays current, its path must be the one now at that index, so path and index
        // are checked together.
        if (cur.Index() >= 0) {
            EXPECT_EQ(cur.Path(), dir / (c.order[std::size_t(cur.Index())] + ".jpg"));
        }
    }
}

// Follow finds the current file again by its path after a change made outside the pane, so
// removing a moves c from index 2 to 1. Once c is gone, MoveLower refuses and clears the pick
// rather than moving d, which now sits at index 1. A pick does not carry over into a new project
// of the same size: Remove there finds nothing current.
TEST_F(ProjectPane, CurrentFileFollowsItsPathOrIsDropped) {
    AddFiles({"a", "b", "c", "d"});
    PaneCurrentFile cur;
    cur.Pick(Prj(), 2);
    // A removal made elsewhere moves c up: the pane follows c, not the index.
    ASSERT_TRUE(Prj().RemoveFileAt(0));
    cur.Follow(Prj());
    EXPECT_EQ(cur.Index(), 1);
    EXPECT_EQ(cur.Path(), dir / "c.jpg");
    // With c gone the next move must not act on whatever sits at index 1.
    ASSERT_TRUE(Prj().RemoveFileByPath(dir / "c.jpg"));
    EXPECT_FALSE(cur.MoveLower(Prj()));
    EXPECT_EQ(cur.Index(), -1);
    EXPECT_EQ(Order(Prj()), (std::vector<std::string>{"b", "d"}));
    // Another project with as many files: nothing of it is current.
    cur.Pick(Prj(), 1);
    theApp.m_project = std::make_shared<Project>();
    AddFiles({"x", "y"});
    EXPECT_FALSE(cur.Remove(Prj()));
    EXPECT_EQ(Prj().GetFileCount(), 2);
}

// With nothing current, a step of -1 opens nothing and +1 opens index 0. A step past either end
// returns -1 and keeps the current index. CanGoTo allows a direction only with a view open, not
// busy, and with a neighbour on that side.
TEST_F(ProjectPane, OpenStepsAndGoToEnabling) {
    AddFiles({"a", "b", "c"});
    PaneCurrentFile cur;
    EXPECT_EQ(cur.StepOpen(Prj(), -1), -1); // prec with nothing current
    EXPECT_EQ(cur.StepOpen(Prj(), +1), 0);  // next with nothing current opens the first
    EXPECT_EQ(cur.StepOpen(Prj(), -1), -1);
    EXPECT_EQ(cur.Index(), 0);
    EXPECT_EQ(cur.StepOpen(Prj(), +1), 1);
    EXPECT_EQ(cur.StepOpen(Prj(), +1), 2);
    EXPECT_EQ(cur.StepOpen(Prj(), +1), -1);
    EXPECT_EQ(cur.Index(), 2);

    struct Case {
        int current;
        bool view, busy, prec, next;
    };
    for (const Case& c : std::vector<Case>{{-1, true, false, false, false},
                                           {0, true, false, false, true},
                                           {1, true, false, true, true},
                                           {2, true, false, true, false},
                                           {1, false, false, false, false},
                                           {1, true, true, false, false}}) {
        cur.Pick(Prj(), c.current);
        EXPECT_EQ(cur.CanGoTo(Prj(), -1, c.view, c.busy), c.prec) << c.current;
        EXPECT_EQ(cur.CanGoTo(Prj(), +1, c.view, c.busy), c.next) << c.current;
    }
}

// Thirty readable thermal files plus one unreadable file each get a list item, a thumbnail signal
// and a tree child, so a failed read is shown, not dropped. Thumbnails are made asynchronously,
// hence the wait on ThumbnailsPending before counting.
TEST_F(ProjectPane, ShowsThirtyThumbnailsInOneColumnAndCachesThem) {
    for (int i = 0; i < 30; ++i) {
        const std::string path = dir / ("t" + std::to_string(100 + i) + ".sit");
        WriteThermal(path, 10.0 + i);
        ASSERT_TRUE(Prj().AddFile(path));
    }
    dir.Touch("broken.sit", "no image");
    ASSERT_TRUE(Prj().AddFile(dir / "broken.sit"));
    DlgProject pane({});
    pane.resize(180, 700);
    std::vector<int> shown;
    QObject::connect(&pane, &DlgProject::thumbnailShown, [&](int i) { shown.push_back(i); });
    pane.show();
    ASSERT_TRUE(WaitUntil([&] { return !pane.ThumbnailsPending(); }));
    ASSERT_EQ(pane.List()->count(), 31);
    EXPECT_EQ(shown.size(), 31u);
    EXPECT_EQ(pane.Tree()->topLevelItem(0)->childCount(), 31);
    EXPECT_EQ(pane.Tree()->topLevelItem(0)->child(4)->data(0, Qt::UserRole).toInt(), 1004);
    QListWidget* list = pane.List();
    for (int i = 0; i < list->count(); ++i) {
        const QRect r = list->visualRect(list->model()->index(i, 0));
        // Items form one column at an 84-pixel pitch below a 6-pixel margin, measured in content
        // coordinates by adding back the scroll offset. Item 5 is expected at 6 + 84 × 5 = 426.
        EXPECT_EQ(r.top() + list->verticalScrollBar()->value(), 6 + 84 * i) << i;
        EXPECT_EQ(list->item(i)->icon().actualSize(QSize(80, 60)), QSize(80, 60));
    }
    // The log names the file that could not be read.
    const int made = pane.Thumbnails().Made();
    // Made counts every thumbnail produced so far, the broken file's included, and is the baseline
    // for the cache checks below.
    EXPECT_EQ(made, 31);

    // A move shows the new order without reading any file again.
    pane.OnClickList(3);
    // Moving the fourth file down makes it current at index 4. The unchanged Made count shows the
    // list was reordered from cached thumbnails.
    pane.MoveFileLower();
    ASSERT_TRUE(WaitUntil([&] { return !pane.ThumbnailsPending(); }));
    EXPECT_EQ(pane.CurrentFileIndex(), 4);
    EXPECT_EQ(list->item(4)->text(), QStringLiteral("t103.sit"));
    EXPECT_EQ(pane.Thumbnails().Made(), made);

    // New analysis data beside one image: that thumbnail alone is made again.
    CxImage zyk;
    // Saving an analysis beside t105.sit changes that one file's data, so after Refresh Made rises
    // by exactly one.
    ASSERT_TRUE(zyk.Load(dir / "t105.sit"));
    ASSERT_TRUE(zyk.SaveZYK(dir / "t105.sit"));
    pane.Refresh();
    ASSERT_TRUE(WaitUntil([&] { return !pane.ThumbnailsPending(); }));
    EXPECT_EQ(pane.Thumbnails().Made(), made + 1);
}

// Long names are shortened in the middle, whole in the tool tip: each
// thumbnail stays in view over its caption, and names that differ at their
// ends can still be told apart.
TEST_F(ProjectPane, SmallScreenLongNamesKeepEachThumbnailInViewOverItsCaption) {
    // Two stems are 88 n characters plus distinct endings, and the x entry takes the short stem
    // instead.
    std::vector<QString> names;
    for (const char* end : {"_inside_001", "_outside_002", "x"}) {
        const std::string stem = std::string(end)[0] == 'x' ? "short" : std::string(88, 'n') + end;
        const std::string path = dir / (stem + ".sit");
        WriteThermal(path, 20.0);
        ASSERT_TRUE(Prj().AddFile(path));
        names.push_back(QString::fromStdString(stem + ".sit"));
    }
    DlgProject pane({});
    pane.resize(180, 500);
    pane.show();
    ASSERT_TRUE(WaitUntil([&] { return !pane.ThumbnailsPending(); }));
    QListWidget* list = pane.List();
    ASSERT_EQ(list->count(), 3);
    // At both widths, each item must sit inside the viewport and keep the 84-pixel pitch. The
    // short name is shown whole with no tool tip. Each long name is shortened, keeps its last
    // seven characters, carries the full name as its tool tip, and still differs from the other.
    for (int width : {180, 320}) {
        SCOPED_TRACE(width);
        pane.resize(width, 500);
        QApplication::processEvents();
        const int room = list->viewport()->width();
        for (int i = 0; i < list->count(); ++i) {
            const QRect r = list->visualRect(list->model()->index(i, 0));
            EXPECT_GE(r.left(), 0) << i;
            EXPECT_LE(r.right(), room) << i;
            EXPECT_EQ(r.top() + list->verticalScrollBar()->value(), 6 + 84 * i) << i;
        }
        EXPECT_EQ(list->item(2)->text(), names[2]);
        EXPECT_TRUE(list->item(2)->toolTip().isEmpty());
        for (int i = 0; i < 2; ++i) {
            EXPECT_NE(list->item(i)->text(), names[std::size_t(i)]);
            EXPECT_EQ(list->item(i)->toolTip(), names[std::size_t(i)]);
            EXPECT_TRUE(list->item(i)->text().endsWith(names[std::size_t(i)].right(7)));
        }
        EXPECT_NE(list->item(0)->text(), list->item(1)->text());
    }
}

// The hooks record opens, context menus and close-all instead of acting on real windows. The
// mosaic hook receives files only while FakeWindows reports mosaic editing, which the editing flag
// switches.
TEST_F(ProjectPane, ClicksPickFilesAndFeedTheMosaicPageOnlyWhileEditing) {
    AddFiles({"a", "b", "c"});
    std::vector<std::string> opened, mosaic;
    int menus = 0;
    DlgProject::Hooks hooks;
    hooks.openDocument = [&](const std::string& p) { opened.push_back(p); };
    hooks.showContextMenu = [&](QPoint) { ++menus; };
    int closeAll = 0;
    // Close all goes through the application's ask-to-save path.
    hooks.closeAllDocuments = [&] { return ++closeAll > 0; };
    DlgProject pane(std::move(hooks));
    pane.show();
    DlgProject::SetMosaicFileHook([&](const std::string& name) { mosaic.push_back(name); });
    bool editing = false;
    FakeWindows().mosaicEditOn = [&] { return editing ? 1 : 0; };
    QTreeWidgetItem* root = pane.Tree()->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("Project"));

    // A click on the tree's second child picks that file and selects the matching list item. With
    // editing off, nothing reaches the mosaic page.
    pane.OnClickTree(root->child(1));
    EXPECT_EQ(pane.CurrentFileIndex(), 1);
    EXPECT_TRUE(pane.List()->item(1)->isSelected());
    EXPECT_TRUE(mosaic.empty());
    editing = true;
    // With editing on, a list click picks the file, moves the tree's current item to match, and
    // passes the bare file name to the mosaic hook.
    pane.OnClickList(2);
    EXPECT_EQ(pane.CurrentFileIndex(), 2);
    EXPECT_EQ(pane.Tree()->currentItem(), root->child(2));
    EXPECT_EQ(mosaic, std::vector<std::string>{"c.jpg"});

    pane.OnClickTree(nullptr); // empty tree space
    EXPECT_EQ(pane.CurrentFileIndex(), 2);
    pane.OnRclickList(-1, {}); // empty list space keeps the file
    EXPECT_EQ(pane.CurrentFileIndex(), 2);
    // Both right-clicks open the context menu, whether they keep or drop the pick, hence two
    // menus.
    pane.OnRclickTree(nullptr, {}); // empty tree space drops it
    EXPECT_EQ(pane.CurrentFileIndex(), -1);
    EXPECT_EQ(menus, 2);
    // Clicking the root clears the pick, even right after a child was picked.
    pane.OnClickTree(root->child(0));
    pane.OnClickTree(root);
    EXPECT_EQ(pane.CurrentFileIndex(), -1);

    pane.OnCloseAllFile();
    EXPECT_EQ(closeAll, 1);

    // The double click opens b and makes it current. Open-next opens c, and open-all opens all
    // three in project order, giving five paths in all.
    pane.OnDblclkList(1);
    EXPECT_EQ(pane.CurrentFileIndex(), 1);
    pane.OnOpenNextFile();
    pane.OnOpenAllFile();
    EXPECT_EQ(opened, (std::vector<std::string>{dir / "b.jpg", dir / "c.jpg", dir / "a.jpg",
                                                dir / "b.jpg", dir / "c.jpg"}));

    // A removal made elsewhere: the pane drops the file it no longer finds.
    ASSERT_TRUE(Prj().RemoveFileAt(2));
    // Refresh finds the current file gone, clears the pick, and the next button goes disabled.
    pane.Refresh();
    EXPECT_EQ(pane.CurrentFileIndex(), -1);
    EXPECT_FALSE(pane.ButtonOf(DlgProject::kGotoNext)->isEnabled());
}

// The active document shows a.jpg with unsaved changes, and one view is open. With the first file
// picked, previous is disabled and next enabled. Cancel at the single prompt leaves both the pick
// and the document's path unchanged.
TEST_F(ProjectPane, GoToAsksBeforeReplacingAModifiedImage) {
    AddFiles({"a", "b"});
    CMultiDocTemplate tmpl{85};
    CQuvaDoc* doc = tmpl.CreateNewDocument();
    auto image = std::make_unique<CxImage>();
    ASSERT_TRUE(image->Create(8, 8, 24));
    doc->SetImage(std::move(image));
    doc->SetPathName(dir / "a.jpg", false);
    doc->SetModifiedFlag(true);
    FakeWindows().activeDocument = [doc] { return doc; };
    theApp.m_nViewCount = 1;
    DlgProject pane({});
    pane.show();
    pane.OnClickList(0);
    pane.UpdateButtons();
    EXPECT_FALSE(pane.ButtonOf(DlgProject::kGotoPrec)->isEnabled());
    EXPECT_TRUE(pane.ButtonOf(DlgProject::kGotoNext)->isEnabled());

    answer = IDCANCEL;
    pane.OnGotoNextImage();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(pane.CurrentFileIndex(), 0);
    EXPECT_EQ(doc->GetPathName(), dir / "a.jpg");
}

// The image's changed analysis cannot be written (a folder stands where its
// file goes): the change of image says so, and No keeps the image and its areas.
TEST_F(ProjectPane, GoToWithAFailedAnalysisWriteKeepsTheImage) {
    for (const char* name : {"a.eir", "b.eir"}) {
        CxImage wall;
        ASSERT_TRUE(wall.Create(16, 12, 8, kFormatIr));
        ASSERT_TRUE(wall.Save(dir / name, kFormatIr)) << wall.GetLastError();
        ASSERT_TRUE(Prj().AddFile(dir / name));
    }
    CMultiDocTemplate tmpl{85};
    CQuvaDoc* doc = tmpl.OpenDocumentFile(dir / "a.eir");
    ASSERT_NE(doc, nullptr);
    ASSERT_GE(doc->GetImage()->AddROI(RECT{2, 2, 8, 8}, false, -1.0), 0);
    // A directory stands where a.zyk goes, so writing the newly added area must fail.
    fs::create_directory(dir.Path() / "a.zyk");
    FakeWindows().activeDocument = [doc] { return doc; };
    theApp.m_nViewCount = 1;
    DlgProject pane({});
    pane.show();
    pane.OnClickList(0);
    boxes.clear();

    // No keeps the image: one message names a.zyk, and the pick, path and single area all stay.
    answer = IDNO;
    pane.OnGotoNextImage();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(dir / "a.zyk"), std::string::npos) << boxes[0];
    EXPECT_EQ(pane.CurrentFileIndex(), 0);
    EXPECT_EQ(doc->GetPathName(), dir / "a.eir");
    EXPECT_EQ(doc->GetImage()->GetNumROI(), 1);

    // Yes goes on without it.
    answer = IDYES;
    // Yes goes on: the failed write is reported a second time, then b.eir replaces the image and
    // becomes current.
    pane.OnGotoNextImage();
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                            [&](const std::string& b) { return b.find(dir / "a.zyk") != b.npos; }),
              2);
    EXPECT_EQ(pane.CurrentFileIndex(), 1);
    EXPECT_EQ(doc->GetPathName(), dir / "b.eir");
}

// Yes goes on without the analysis, but the next image does not open: the
// image stays, so does its pick in the pane, and its close writes the
// analysis once it can.
TEST_F(ProjectPane, GoToAnImageThatDoesNotOpenLeavesTheAnalysisToWrite) {
    // a.eir is a real 16x12 image, given an unsaved area below, while b.eir is an empty file that
    // cannot open.
    CxImage wall;
    ASSERT_TRUE(wall.Create(16, 12, 8, kFormatIr));
    ASSERT_TRUE(wall.Save(dir / "a.eir", kFormatIr)) << wall.GetLastError();
    ASSERT_TRUE(Prj().AddFile(dir / "a.eir"));
    dir.Touch("b.eir"); // empty: no image
    ASSERT_TRUE(Prj().AddFile(dir / "b.eir"));
    CMultiDocTemplate tmpl{85};
    CQuvaDoc* doc = tmpl.OpenDocumentFile(dir / "a.eir");
    ASSERT_NE(doc, nullptr);
    ASSERT_GE(doc->GetImage()->AddROI(RECT{2, 2, 8, 8}, false, -1.0), 0);
    fs::create_directory(dir.Path() / "a.zyk");
    FakeWindows().activeDocument = [doc] { return doc; };
    theApp.m_nViewCount = 1;
    DlgProject pane({});
    pane.show();
    pane.OnClickList(0);
    boxes.clear();

    answer = IDYES;
    pane.OnGotoNextImage();
    ASSERT_EQ(boxes.size(), 2u); // the analysis, then the image that did not open
    EXPECT_NE(boxes[0].find(dir / "a.zyk"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[1].find(dir / "b.eir"), std::string::npos) << boxes[1];
    EXPECT_EQ(pane.CurrentFileIndex(), 0);
    EXPECT_EQ(doc->GetPathName(), dir / "a.eir");
    EXPECT_EQ(doc->GetImage()->GetNumROI(), 1);

    // With the blocking directory gone, closing the document writes the analysis silently.
    // Reloading a.eir with its .zyk shows the area survived.
    fs::remove(dir.Path() / "a.zyk");
    boxes.clear();
    doc->OnCloseDocument();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    CxImage back;
    ASSERT_TRUE(back.Load(dir / "a.eir", kFormatIr)) << back.GetLastError();
    back.SetTypeFile(0);
    ASSERT_TRUE(back.LoadZYK(dir / "a.eir", false, false)) << back.GetLastError();
    EXPECT_EQ(back.GetNumROI(), 1);
}

// A modal runner stands in for the dialog's run. The first records the captions, edits fields and
// rejects, so the customer must stay Rossi. The second accepts over-long input, which is stored
// cut to 19 date characters and 259 note characters. The third reads the Italian texts, and the
// language and runner are restored before the check so a failure cannot leak them.
TEST_F(ProjectPane, InformationDialogCancelOkAndItalianTexts) {
    Prj().SetName("Site");
    Prj().SetCustomer("Rossi");
    std::vector<std::string> captions;
    auto previous = DlgPrjInfo::SetModalRunner([&](DlgPrjInfo& dlg) {
        captions.push_back(dlg.windowTitle().toStdString());
        captions.push_back(dlg.m_fileLabel->text().toStdString());
        dlg.m_customerEdit->setText("Bianchi");
        dlg.m_dateEdit->setText(QString(40, '1'));
        dlg.reject();
        return dlg.result();
    });
    // EditProjectInfo returns false when the dialog is rejected, and nothing typed is stored.
    EXPECT_FALSE(EditProjectInfo(Prj()));
    EXPECT_EQ(Prj().GetCustomer(), "Rossi");
    EXPECT_EQ(captions, (std::vector<std::string>{"Project Info ", "File: "}));

    DlgPrjInfo::SetModalRunner([&](DlgPrjInfo& dlg) {
        dlg.m_dateEdit->setText(QString(40, '1'));
        dlg.m_notesEdit->setPlainText(QString(400, 'n'));
        dlg.OnOK();
        return dlg.result();
    });
    EXPECT_TRUE(EditProjectInfo(Prj()));
    EXPECT_EQ(Prj().GetName(), "Site");
    EXPECT_EQ(Prj().GetCustomer(), "Rossi");
    EXPECT_EQ(Prj().GetDate(), std::string(19, '1'));
    EXPECT_EQ(Prj().GetNotes(), std::string(259, 'n'));

    const auto saved = theApp.m_wLangId;
    theApp.m_wLangId = kLangItalian;
    theApp.SetUILanguage();
    std::vector<QString> texts;
    DlgPrjInfo::SetModalRunner([&](DlgPrjInfo& dlg) {
        texts = {dlg.windowTitle(),        dlg.m_dateLabel->text(), dlg.m_customerLabel->text(),
                 dlg.m_notesLabel->text(), dlg.m_nameLabel->text(), dlg.m_ok->text(),
                 dlg.m_cancel->text()};
        return int(QDialog::Rejected);
    });
    EditProjectInfo(Prj());
    theApp.m_wLangId = saved;
    theApp.SetUILanguage();
    DlgPrjInfo::SetModalRunner(previous);
    EXPECT_EQ(texts, (std::vector<QString>{"Info Progetto ", "Data", "Cliente", "Note", "Nome ",
                                           "OK", "Annulla"}));
}

// The project is saved into sub/site.prj, then sub becomes a plain file. Moving the file down
// still changes the pane's pick, but the save after it fails and one message naming the project
// path is shown.
TEST_F(ProjectPane, AMoveWhoseSaveFailsIsReported) {
    AddFiles({"a", "b"});
    fs::create_directory(dir.Path() / "sub");
    ASSERT_TRUE(Prj().Save(dir / "sub/site.prj"));
    // The project's folder turns into a file: the next write cannot succeed.
    fs::remove_all(dir.Path() / "sub");
    dir.Touch("sub");
    DlgProject pane({});
    pane.show();
    pane.OnClickList(0);
    pane.MoveFileLower();
    EXPECT_EQ(pane.CurrentFileIndex(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(dir / "sub/site.prj"), std::string::npos);
}

// An analysis file whose display record still holds the palette the image
// first had, beside the one chosen since (reversed, with an isotherm): the
// thumbnail shows the chosen one, as the image's window does.
TEST_F(ProjectPane, ThumbnailShowsThePaletteTheImageIsShownIn) {
    const std::string path = dir / "wall.sit";
    WriteThermal(path, 10.0); // 10 C on the left to 41.3 C on the right
    CxImage img;
    ASSERT_TRUE(img.Load(path));
    // pal comes from stale_palette::LagTheRecord. It is then reversed and set to custom mode with
    // one white isotherm zone from 22 to 30 C, and saved into the analysis file.
    const RGBQUAD red = stale_palette::kColdChosen, blue = stale_palette::kHotChosen,
                  white{255, 255, 255, 0};
    ThermPal pal = stale_palette::LagTheRecord(img);
    pal.SetReverseOn(true);
    pal.SetIsoOn(true);
    pal.SetMode(ThermPal::kModeCustom);
    pal.SetZone(0, ThermZone{true, 0, 22.0f, 30.0f, white});
    pal.SetNumSeg(1);
    img.SetThermPal(pal);
    ASSERT_TRUE(img.SaveZYK(path)) << img.GetLastError();

    bool error = true;
    // The 80x60 thumbnail is sampled on its middle row. The left shows the reversed cold colour,
    // and the right shows the other end. The middle, halfway along 10 to 41.3 C at about 25.7 C,
    // falls inside the isotherm.
    const QImage thumb = MakePaneThumbnail(path, PaneThumbSettings{}, error);
    ASSERT_FALSE(error);
    ASSERT_EQ(thumb.size(), QSize(80, 60));
    const auto at = [&](int x) {
        const QColor c = thumb.pixelColor(x, 30);
        return RGBQUAD{std::uint8_t(c.blue()), std::uint8_t(c.green()), std::uint8_t(c.red()), 0};
    };
    EXPECT_EQ(at(4), blue);   // cold, reversed
    EXPECT_EQ(at(40), white); // the isotherm
    EXPECT_EQ(at(76), red);

    // The picture replaced by one of another size: the window no longer reads
    // that analysis file, and the thumbnail takes nothing from it either.
    WriteThermal(path, 10.0, 30, 24);
    const QImage refused = MakePaneThumbnail(path, PaneThumbSettings{}, error);
    ASSERT_FALSE(error);
    // Moving the .zyk aside and getting the same thumbnail proves the analysis file added nothing
    // once the picture size changed.
    fs::rename(dir / "wall.zyk", dir / "wall.kept");
    EXPECT_EQ(refused, MakePaneThumbnail(path, PaneThumbSettings{}, error));
}

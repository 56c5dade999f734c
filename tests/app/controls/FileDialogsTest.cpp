/*
 * Tests the prompts for image, text, DXF and project file names and the folder dialog. Most tests
 * replace the runner that shows a file dialog with a fake that records the request and returns a
 * fixed answer; a few run the real Qt dialog, answered by a helper or closed by a timer. The
 * checks cover what each prompt asks for (filters, preselected filter, default extension, folder,
 * title and flags). They also cover how the answer becomes the caller's path and image type:
 * extensions added, kept or replaced, and the overwrite question. Filter indices in requests and
 * answers count from 1.
 */
#include "app/controls/FileDialogs.h"
#include "app/controls/CFolderDlg.h"
#include "app/core/FormatTable.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "app/frame/FrameTestSupport.h"
#include "support/DialogAnswerer.h"
#include "support/FileDialogUser.h"
#include "support/MessageBoxes.h"

#include <QAbstractProxyModel>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Answers file dialogs with a fixed answer and keeps the last request.
class FakeDialogs {
public:
    // Installs a runner that stores each request, counts it and returns the fixed answer, and
    // keeps the runner it replaced for the destructor. The lambda holds this, so the object must
    // stay where it was built while it is installed.
    explicit FakeDialogs(FileDialogAnswer answer) : m_answer(std::move(answer)) {
        m_previous = SetFileDialogRunner([this](const FileDialogRequest& r) {
            request = r;
            ++calls;
            return m_answer;
        });
    }
    // Puts the previous runner back, so a fake lasts for its loop body or block only, and the next
    // fake or the real dialog takes over after it.
    ~FakeDialogs() { SetFileDialogRunner(m_previous); }

    FileDialogRequest request;
    int calls = 0;

private:
    FileDialogAnswer m_answer;
    FileDialogRunner m_previous;
};

// Builds an accepted answer. A value-initialised FileDialogAnswer is the cancel that the tests
// expect false from.
FileDialogAnswer Ok(std::string path, int filterIndex = 1) {
    return {true, std::move(path), filterIndex};
}

} // namespace

TEST(ImageFileDialog, PreselectsTheTypeAndItsExtension) {
    SetImageFolderProvider([] { return std::string("/data/Immagini/"); });
    // Filter indices refer to the save list of 9 filters or the open list of 18. Unknown type 0
    // saves under the IR filter 2 and type 17 falls back to filter 1. With no type pointer, JPG is
    // chosen, at index 5 when saving and 7 when opening.
    struct Case {
        bool open;
        bool hasType;
        int type;
        int filterIndex;
        const char* defaultExt;
    } cases[] = {
        {false, true, 0, 2, "sit"},  // unknown type saves as IR file
        {false, true, 17, 1, "svt"}, // a sequence is not in the save list
        {false, true, 6, 5, "jpg"},  {false, false, 0, 5, "jpg"}, // no type: JPG
        {true, false, 0, 7, "jpg"},  {true, true, 3, 4, "flr"},
        {true, true, 11, 1, "wbm"}, // WBMP is in neither list
    };
    for (const Case& c : cases) {
        FakeDialogs fake(FileDialogAnswer{});
        std::string path = "photo";
        int type = c.type;
        // A cancelled answer makes the prompt return false. The type pointer is passed only when
        // the case has a type.
        EXPECT_FALSE(PromptImageFileName(path, 0, c.open, c.hasType ? &type : nullptr));
        EXPECT_EQ(fake.request.filterIndex, c.filterIndex) << c.type;
        EXPECT_EQ(fake.request.defaultExt, c.defaultExt) << c.type;
        EXPECT_EQ(fake.request.folder, "/data/Immagini/");
        EXPECT_EQ(fake.request.fileName, "photo");
        EXPECT_EQ(fake.request.open, c.open);
        // Both flags appear in every request, even though the caller passes 0.
        EXPECT_EQ(fake.request.flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
                  OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
        EXPECT_EQ(fake.request.filters.size(), c.open ? 18u : 9u);
        // Cancel leaves the caller's values alone.
        EXPECT_EQ(path, "photo");
        EXPECT_EQ(type, c.type);
    }
    // An empty provider removes the fixed folder for the tests that follow.
    SetImageFolderProvider({});
}

TEST(ImageFileDialog, FiltersComeFromTheFormatTable) {
    FakeDialogs fake(FileDialogAnswer{});
    std::string path;
    PromptImageFileName(path, OFN_PATHMUSTEXIST, false, nullptr);
    // The save filters are exactly the format table's save list split into pairs. Filter 1 is the
    // all-images entry and filter 2 groups the three IR patterns.
    EXPECT_EQ(fake.request.filters, SplitFilterList(GetFormatFilter(false)));
    EXPECT_EQ(fake.request.filters[0].description, "File immagine");
    EXPECT_EQ(fake.request.filters[1], (FileDialogFilter{"IR file", "*.sit;*.six;*.eir"}));
    EXPECT_TRUE(fake.request.flags & OFN_PATHMUSTEXIST);
    EXPECT_EQ(fake.request.title, "Save image file");
    // 1040 and 1033 are kLangItalian and kLangEnglish. The title follows the thread's language and
    // the mode, and English is restored for later tests.
    SetThreadUiLanguage(1040);
    PromptImageFileName(path, 0, true, nullptr);
    EXPECT_EQ(fake.request.title, "Apri file immagine");
    SetThreadUiLanguage(1033);
}

TEST(ImageFileDialog, ChosenFilterGivesTheTypeAndTheExtension) {
    // Each case holds the answer's path and filter index, then the type and path the prompt hands
    // back. When saving, filter 1 (all images) gives type -1 with .sit, filter 2 gives 1 with
    // .sit, 3 gives 4, 5 gives 6 with .jpg and 7 gives 8 with .png. In /img/site.2024 the part
    // .2024 is replaced.
    struct Case {
        const char* answer;
        int filterIndex;
        int type;
        const char* path;
    } cases[] = {
        // A name without an extension takes the first one of the type picked.
        {"/img/scan", 5, 6, "/img/scan.jpg"},
        {"/img/scan", 7, 8, "/img/scan.png"},
        {"/img/scan", 2, 1, "/img/scan.sit"},
        {"/img/scan", 1, -1, "/img/scan.sit"},     // all images
        {"/img/site.2024", 5, 6, "/img/site.jpg"}, // the part after the last dot is the extension
        // Any extension of the type picked is kept as typed.
        {"/img/site.2024.jpg", 5, 6, "/img/site.2024.jpg"},
        {"/img/scan.JPEG", 5, 6, "/img/scan.JPEG"},
        {"/img/a.JPG", 5, 6, "/img/a.JPG"},
        {"/img/th.six", 2, 1, "/img/th.six"},
        {"/img/m1.eir", 2, 1, "/img/m1.eir"},
        // A typed extension of a format the list offers decides the format.
        {"/img/scan.bmp", 1, 4, "/img/scan.bmp"},
        {"/img/pic.png", 5, 8, "/img/pic.png"},
        {"/img/pic.JPEG", 8, 6, "/img/pic.JPEG"},
        {"/img/pic.tiff", 5, 7, "/img/pic.tiff"},
        {"/img/mos2.six", 5, 1, "/img/mos2.six"},
        {"/img/pic.pgx", 5, 6, "/img/pic.jpg"},  // read, never written
        {"/img/pic.jp2", 1, -1, "/img/pic.sit"}, // listed for reading only
        {"/img/pic.xbmp", 5, 6, "/img/pic.jpg"}, // no format's extension
        {"/img/", 3, 4, "/img/"},                // no title, nothing added
    };
    for (const Case& c : cases) {
        FakeDialogs fake(Ok(c.answer, c.filterIndex));
        std::string path = "x";
        // Every case starts at 6, so a -1, 1, 4, 7 or 8 read back proves that the prompt wrote the
        // type.
        int type = 6;
        EXPECT_TRUE(PromptImageFileName(path, 0, false, &type));
        EXPECT_EQ(type, c.type) << c.answer;
        EXPECT_EQ(path, c.path) << c.answer;
    }
    // Opening, the type picked decides; its own extensions are kept too.
    for (const auto& [answer, path] :
         {std::pair{"/img/x.jpeg", "/img/x.jpeg"}, std::pair{"/img/x.jpg", "/img/x.jpg"},
          std::pair{"/img/x", "/img/x.jpg"}}) {
        // GetFormatFilterIndex counts from 0 and answers count from 1, hence the + 1. The type
        // starts at 8, so the 6 read back comes from the filter.
        FakeDialogs fake(Ok(answer, GetFormatFilterIndex(6, true) + 1));
        std::string chosen;
        int type = 8;
        EXPECT_TRUE(PromptImageFileName(chosen, 0, true, &type));
        EXPECT_EQ(chosen, path);
        EXPECT_EQ(type, 6);
    }
    // Without a type pointer the chosen path is taken as it is.
    FakeDialogs fake(Ok("/img/scan", 5));
    std::string path;
    // Without a type pointer, filter 5 adds no .jpg.
    EXPECT_TRUE(PromptImageFileName(path, 0, false, nullptr));
    EXPECT_EQ(path, "/img/scan");
}

// The dialogs answered as a user does, in a folder of their own: a name typed
// without an extension gets the first one of the type picked, whenever it was
// picked; one typed with an extension keeps it. The text and project dialogs
// still add theirs.
TEST(FileDialogs, RealDialogGivesABareNameTheTypePicked) {
    TestApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    // The provider captures folder by reference, so it must be reset before the folder goes out of
    // scope.
    SetImageFolderProvider([&] { return folder; });
    enum Dialog { kImage, kText, kProject };
    // pick names the filter the helper selects, typed is the name entered, written is the file
    // name expected in the folder and typeOut is the type handed back. With an empty pick the
    // results follow the preselected type: type 6 and x give x.jpg. scan.JPEG with PNG picked
    // keeps its name and gives type 6.
    const struct {
        Dialog dialog;
        int type; // preselected
        const char* pick;
        const char* typed;
        const char* written;
        int typeOut;
    } cases[] = {
        {kImage, 6, "PNG", "x", "x.png", 8},
        {kImage, 6, "", "x", "x.jpg", 6},
        {kImage, 1, "JPG", "mos4", "mos4.jpg", 6},
        {kImage, 6, "IR", "x", "x.sit", 1},
        {kImage, 1, "", "m1.eir", "m1.eir", 1},
        {kImage, 1, "", "mos2.six", "mos2.six", 1},
        {kImage, 6, "", "IR_0001.jpeg", "IR_0001.jpeg", 6},
        {kImage, 6, "PNG", "scan.JPEG", "scan.JPEG", 6},
        {kText, 0, "", "values", "values.txt", 0},
        {kText, 0, "Tutti", "values", "values.txt", 0},
        {kProject, 0, "", "site", "site.prj", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pick) + " " + c.typed);
        // The answerer fills each dialog the prompt opens with the case's filter and name.
        DialogAnswerer<MyCFileDialog> user([&](MyCFileDialog& dialog) {
            FillFileDialog(dialog, QString::fromUtf8(c.pick), QString::fromUtf8(c.typed));
        });
        // Starting from the folder puts the real dialog in the temporary folder.
        std::string path = folder;
        int type = c.type;
        bool ok = false;
        switch (c.dialog) {
        case kImage:
            ok = PromptImageFileName(path, OFN_PATHMUSTEXIST, false, &type);
            break;
        case kText:
            ok = PromptTxtFileName(path, OFN_OVERWRITEPROMPT, false);
            break;
        case kProject:
            ok = PromptProjectFileName(path, 0, false);
            break;
        }
        EXPECT_TRUE(ok);
        EXPECT_EQ(path, folder + c.written);
        if (c.dialog == kImage)
            EXPECT_EQ(type, c.typeOut);
    }
    SetImageFolderProvider({});
}

TEST(ImageFileDialog, TypeChangeComputesTheNameButLeavesTheBox) {
    // The first pattern's extension is added, so scan with *.jpg;*.jpeg becomes scan.jpg, while an
    // empty name stays empty.
    EXPECT_EQ(TypeChangeFileName("scan", "*.jpg;*.jpeg"), "scan.jpg");
    EXPECT_EQ(TypeChangeFileName("scan", "*.sit;*.six;*.eir"), "scan.sit");
    EXPECT_EQ(TypeChangeFileName("", "*.jpg"), "");

    TestApp();
    MyCFileDialog dialog(false);
    dialog.SetFilterList(SplitFilterList(GetFormatFilter(false)));
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("scan.bmp"));
    // nameFilters counts from 0, so entry 4 is save filter 5, JPG. The computed name swaps .bmp
    // for .jpg, but the edit box still holds scan.bmp.
    dialog.OnTypeChange(dialog.nameFilters().at(4));
    EXPECT_EQ(dialog.LastTypeChangeName(), QStringLiteral("scan.jpg"));
    EXPECT_EQ(edit->text(), QStringLiteral("scan.bmp"));

    MyCFileDialog open(true);
    open.SetFilterList(SplitFilterList(GetFormatFilter(true)));
    open.OnTypeChange(open.nameFilters().at(4));
    // An open dialog with nothing typed computes no name.
    EXPECT_TRUE(open.LastTypeChangeName().isEmpty());
}

TEST(FileDialogs, DxfTextAndProjectDialogs) {
    {
        FakeDialogs fake(FileDialogAnswer{});
        std::string path = "/out/plan";
        // Opening a DXF asks with *.dxf as the name and the caller's path as the folder. The
        // caller's path gains .dxf even though the answer is a cancel.
        EXPECT_FALSE(PromptDxfFileName(path, 0, true));
        EXPECT_EQ(fake.request.fileName, "*.dxf");
        EXPECT_EQ(fake.request.folder, "/out/plan");
        EXPECT_EQ(fake.request.title, "Open file");
        EXPECT_EQ(fake.request.filters,
                  (std::vector<FileDialogFilter>{{"file DXF (*.dxf) ", "*.dxf"},
                                                 {"Tutti i file (*.*)", "*.*"}}));
        // Whatever the answer, a title without extension gets one.
        EXPECT_EQ(path, "/out/plan.dxf");
    }
    {
        FakeDialogs fake(Ok("/out/values", 1));
        std::string path = "/out/";
        EXPECT_TRUE(PromptTxtFileName(path, OFN_OVERWRITEPROMPT, false));
        // The text prompt passes the caller's path as the name and adds .txt to the bare answer.
        EXPECT_EQ(fake.request.fileName, "/out/");
        EXPECT_EQ(fake.request.title, "Save file");
        EXPECT_EQ(fake.request.filters[0], (FileDialogFilter{"file Testo (*.txt) ", "*.txt"}));
        EXPECT_EQ(path, "/out/values.txt");
    }
    {
        FakeDialogs fake(Ok("/prj/job", 1));
        std::string path = "/prj/";
        EXPECT_TRUE(PromptProjectFileName(path, OFN_FILEMUSTEXIST, true));
        EXPECT_EQ(fake.request.fileName, "*.prj");
        EXPECT_EQ(fake.request.defaultExt, "prj");
        EXPECT_EQ(fake.request.title, "Open project");
        EXPECT_EQ(fake.request.filters,
                  (std::vector<FileDialogFilter>{{"project file  (*.prj)", "*.prj"}}));
        // The two fixed flags are added to the caller's OFN_FILEMUSTEXIST.
        EXPECT_EQ(fake.request.flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST);
        EXPECT_EQ(path, "/prj/job.prj");
    }
}

// A save dialog asks again only about a file it did not ask about itself:
// one under a name other than its answer. Enter answers No, which leaves the
// caller's name and type as a cancel does.
TEST(FileDialogs, RenamedAnswerIsAskedAboutOnlyWhenItsFileIsThere) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    // These are the existing files that the answers below may land on.
    for (const char* name : {"keep.jpg", "keep.bmp", "values.txt", "job.prj"})
        std::ofstream(folder + name) << "kept";
    // plan.dxf links to a file that is never made, so it exists only as a link.
    std::filesystem::create_symlink(folder + "gone.dxf", folder + "plan.dxf");

    enum Dialog { kImage, kText, kDxf, kProject };
    // Indexed by Dialog. After a No, the image path is left as it was, while the others get their
    // extension added to the proposed name.
    const char* const kCancelledExt[] = {"", ".txt", ".dxf", ".prj"};
    // Every answer is accepted with filter 5, JPG when saving. keep.jpg needs no question, since
    // the dialog itself named that file. keep and keep.flr both become keep.jpg, an existing file
    // other than the answer, so they are asked about. new.flr becomes new.jpg, which does not
    // exist. When opening, filter 5 is BMP, so keep becomes keep.bmp without a question.
    const struct {
        Dialog dialog;
        bool open;
        unsigned flags;
        const char* typed;
        const char* written; // when not asked
        bool asked;
    } cases[] = {
        {kImage, false, 0, "keep.jpg", "keep.jpg", false}, // the dialog asked
        {kImage, false, 0, "keep", nullptr, true},
        {kImage, false, 0, "keep.JPEG", "keep.JPEG", false}, // kept as typed
        {kImage, false, 0, "keep.flr", nullptr, true},
        {kImage, false, 0, "new.flr", "new.jpg", false},
        {kImage, true, 0, "keep", "keep.bmp", false}, // opening (BMP, 5th) replaces nothing
        {kText, false, OFN_OVERWRITEPROMPT, "values", nullptr, true},
        {kText, false, OFN_OVERWRITEPROMPT, "other", "other.txt", false},
        {kText, false, 0, "values", "values.txt", false},          // the caller wants no question
        {kDxf, false, OFN_OVERWRITEPROMPT, "plan", nullptr, true}, // a broken link is there
        {kProject, false, 0, "job", nullptr, true},
        {kProject, true, OFN_FILEMUSTEXIST, "job", "job.prj", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        FakeDialogs fake(Ok(folder + c.typed, 5));
        Boxes boxes({Boxes::kEnter});
        std::string path = folder + "proposed";
        int type = 6;
        bool ok = false;
        switch (c.dialog) {
        case kImage:
            ok = PromptImageFileName(path, c.flags, c.open, &type);
            break;
        case kText:
            ok = PromptTxtFileName(path, c.flags, c.open);
            break;
        case kDxf:
            ok = PromptDxfFileName(path, c.flags, c.open);
            break;
        case kProject:
            ok = PromptProjectFileName(path, c.flags, c.open);
            break;
        }
        ASSERT_EQ(boxes.texts.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(ok, !c.asked);
        if (c.asked) {
            // MB_DEFBUTTON2 makes No the default button, which is why Enter refuses.
            EXPECT_EQ(boxes.flags[0], unsigned(MB_YESNO | MB_DEFBUTTON2));
            // As after a cancel: the image dialog's values untouched, the
            // others' proposed name with their extension.
            EXPECT_EQ(path, folder + "proposed" + kCancelledExt[c.dialog]);
            EXPECT_EQ(type, 6);
        } else {
            EXPECT_EQ(path, folder + c.written);
        }
    }
}

TEST(FileDialogs, QtFiltersReadTheirPatterns) {
    // A trailing blank is trimmed and *.* is read as *. A description that lacks its patterns gets
    // them appended, with semicolons turned into spaces.
    EXPECT_EQ(QtNameFilter({"file DXF (*.dxf) ", "*.dxf"}), QStringLiteral("file DXF (*.dxf)"));
    EXPECT_EQ(QtNameFilter({"Tutti i file (*.*)", "*.*"}), QStringLiteral("Tutti i file (*)"));
    EXPECT_EQ(QtNameFilter({"IR file", "*.sit;*.six;*.eir"}),
              QStringLiteral("IR file (*.sit *.six *.eir)"));
    // The empty pair at the end of the bar list adds no filter.
    EXPECT_EQ(SplitBarFilter("a|*.a|b|*.b||").size(), 2u);
    // The seven characters include the NUL. A description with no pattern after it yields no
    // filters at all.
    EXPECT_TRUE(SplitFilterList(std::string_view("broken\0", 7)).empty());
}

TEST(FileDialogs, RealDialogIsCancelledWithoutBlocking) {
    TestApp();
    // No fake is installed here, so the real dialog runs. The timer closes whatever modal widget
    // is active when the event loop first runs, which the prompt takes as a cancel.
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    std::string path = "/tmp/x";
    int type = 6;
    EXPECT_FALSE(PromptImageFileName(path, 0, false, &type));
    EXPECT_EQ(path, "/tmp/x");
}

TEST(FolderDialog, SharedInitialFolderAndChosenFolder) {
    // An empty folder makes the shared initial folder the current directory. The second dialog's
    // folder then replaces it for both dialogs.
    CFolderDlg first(false, QString());
    EXPECT_EQ(CFolderDlg::InitialFolder(), QDir::currentPath());
    CFolderDlg second(true, QStringLiteral("/data/Palette"));
    EXPECT_EQ(CFolderDlg::InitialFolder(), QStringLiteral("/data/Palette"));
    {
        FakeDialogs fake(Ok("/data/Export/"));
        // The first dialog asks in /data/Palette, set by the second, and drops the trailing slash
        // from the answer.
        EXPECT_EQ(first.DoModal(), IDOK);
        EXPECT_TRUE(fake.request.folderOnly);
        EXPECT_EQ(fake.request.folder, "/data/Palette");
        EXPECT_EQ(first.GetFolder(), QStringLiteral("/data/Export"));
    }
    FakeDialogs cancel(FileDialogAnswer{});
    // A cancel gives IDCANCEL and clears the folder kept from the earlier answer.
    EXPECT_EQ(first.DoModal(), IDCANCEL);
    EXPECT_TRUE(first.GetFolder().isEmpty());
    EXPECT_TRUE(cancel.request.folderOnly);
}

// Opened on an 800 x 600 screen, a file dialog is wide enough that the
// sizes and dates of its list show whole beside the names, in the
// interface's formats, and stays on the screen.
TEST(FileDialogs, SmallScreenQtDialogsOpenWideEnoughForTheirColumns) {
    TestApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("wall.sit"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 1023 × 1024 + 1000 is 1,048,552 bytes, 24 below 1,048,576, so the size stays under one
        // MiB.
        file.write(QByteArray(1023 * 1024 + 1000, 'x'));
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 28), QTime(18, 28)),
                                     QFileDevice::FileModificationTime));
    }
    MyCFileDialog dialog(true);
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    // The dialog's proxy wraps a QFileSystemModel, whose directoryLoaded signal ends each wait
    // below.
    auto* files = qobject_cast<QFileSystemModel*>(dialog.proxyModel()->sourceModel());
    ASSERT_NE(files, nullptr);
    QEventLoop loop;
    QObject::connect(files, &QFileSystemModel::directoryLoaded, &loop, &QEventLoop::quit);
    dialog.setDirectory(dir.path());
    dialog.show();
    // Reads a column's text for the test file as the list shows it, through the proxy.
    const auto shown = [&](int column) {
        return view->model()
            ->data(dialog.proxyModel()->mapFromSource(files->index(path, column)))
            .toString();
    };
    // The columns fill in after loading, so the loop runs again until both the size and the date
    // texts are there.
    while (shown(1).isEmpty() || shown(3).isEmpty())
        loop.exec();
    // Handles pending events before the column widths are measured.
    QApplication::processEvents();
    const QHeaderView* header = view->header();
    const QFontMetrics fm = view->fontMetrics();
    int columns = 0;
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        columns += header->sectionSize(i);
        // Columns 1 and 3 hold the size and the date, and each must be strictly wider than its
        // text in the view's font.
        if (i == 1 || i == 3)
            EXPECT_GT(header->sectionSize(i), fm.horizontalAdvance(shown(i)))
                << shown(i).toStdString();
    }
    // Every column in view, none past the list's right edge.
    EXPECT_LE(columns, view->viewport()->width());
    const QRect area = dialog.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(dialog.frameGeometry()))
        << dialog.frameGeometry().width() << " in " << area.width();
    dialog.hide();
}

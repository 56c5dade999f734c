/*
 * Tests the note text codec and the note window that keeps a text note beside each open document.
 * The first test passes byte strings through notefile::Decode and text through notefile::Encode,
 * checking how line ends, a leading byte-order mark and bytes that are not UTF-8 are handled. The
 * window tests build NoteSetting, which holds two documents in a scratch folder, and drive
 * CDlgNote by changing the fixture's active document and calling Refresh. That call is where a
 * changed note is written back for the document being left and the next document's note is loaded.
 */
#include "ActiveDocs.h"
#include "app/controls/FileDialogs.h"
#include "app/core/BaseApp.h"
#include "document/CQuvaDoc.h"
#include "support/MessageBoxes.h"
#include "view/CDlgNote.h"
#include "view/NoteFile.h"

#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {
namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode keeps the "\r\n" in the test data byte for byte on platforms that translate line
// ends.
void Put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

TEST(NoteFile, DecodesEitherEncodingAndWritesCrLfOnly) {
    struct Case {
        const char* bytes;
        const char* text;
    };
    // Each case pairs file bytes with the text Decode must give. CR LF, a lone CR and a bare LF
    // all become LF, so "a\rb\r\r\n" gives a, b, then a lone CR and a CR LF as two line ends:
    // "a\nb\n\n". A leading mark is dropped, and bytes that fail UTF-8 are converted rather than
    // passed through.
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\nb", "a\nb"},
        {"a\rb\r\r\n", "a\nb\n\n"},
        {"\xEF\xBB\xBFperch\xC3\xA8", "perch\xC3\xA8"},
        // Not UTF-8: a Windows note.
        {"perch\xE8 \x80", "perch\xC3\xA8 \xE2\x82\xAC"},
        // Overlong and surrogate forms are not UTF-8 either.
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(notefile::Decode(c.bytes), c.text) << c.bytes;
    // Encode turns each bare LF into CR LF but leaves an existing CR LF alone, so "a\r\nb" is not
    // doubled into CR CR LF.
    EXPECT_EQ(notefile::Encode("a\nb\n"), "a\r\nb\r\n");
    EXPECT_EQ(notefile::Encode("a\r\nb"), "a\r\nb");
    // The round trip keeps blank lines: three CR LF pairs become three LF and go back to three CR
    // LF.
    EXPECT_EQ(notefile::Encode(notefile::Decode("x\r\n\r\ny\r\n")), "x\r\n\r\ny\r\n");
    // A leading U+FEFF is text, not the mark, and survives a save.
    const std::string zwnbsp = "\xEF\xBB\xBFx";
    // Decode strips these three bytes at the start of a file, so Encode cannot return this text
    // unchanged, or the round trip would lose the character.
    EXPECT_EQ(notefile::Decode(notefile::Encode(zwnbsp)), zwnbsp);
}

// Two thermal documents with names in a scratch folder.
struct NoteSetting : ActiveDocs {
    NoteSetting() : a(Make("a.sit", 4, 3)), b(Make("b.sit", 4, 3)) {}
    CQuvaDoc* a;
    CQuvaDoc* b;
};

TEST(NoteWindow, SwitchingSavesTheChangedNoteThenShowsTheOther) {
    NoteSetting s;
    Put(s.dir / "a.txt", "first\r\nline two\r\n");
    s.active = s.a;
    // The window loads the active document's note when it is built, so the file and the active
    // document are set up before this line.
    CDlgNote window;
    EXPECT_EQ(window.Edit()->toPlainText(), QStringLiteral("first\nline two\n"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Note (a) "));
    EXPECT_EQ(window.PaneText(1), QStringLiteral("TXT"));
    EXPECT_TRUE(window.Button(2330)->isEnabled());

    // Unchanged: the other image shows nothing and no file appears for it.
    const auto stamp = fs::last_write_time(s.dir / "a.txt");
    // The note was not edited, so switching documents must leave a.txt untouched, which is checked
    // through its modification time.
    s.active = s.b;
    window.Refresh();
    EXPECT_EQ(fs::last_write_time(s.dir / "a.txt"), stamp);
    EXPECT_TRUE(window.Edit()->toPlainText().isEmpty());
    s.active = s.a;
    window.Refresh();
    // b's empty, untouched note must not create b.txt when the window switches away from b.
    EXPECT_FALSE(fs::exists(s.dir / "b.txt"));

    // Changed: written back, CR LF line ends byte for byte.
    window.Edit()->setPlainText(QStringLiteral("first\nline two\nthird \u00e8\n"));
    s.active = s.b;
    // The refresh writes a.txt before loading b's note, so NoteFile already names b.txt
    // afterwards.
    window.Refresh();
    EXPECT_EQ(Bytes(s.dir / "a.txt"), "first\r\nline two\r\nthird \xC3\xA8\r\n");
    EXPECT_EQ(window.NoteFile(), (s.dir / "b.txt").string());

    // No document: nothing enabled, a dash for the title.
    s.active = nullptr;
    window.Refresh();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Note (-) "));
    EXPECT_FALSE(window.Button(2330)->isEnabled());
    EXPECT_FALSE(window.Edit()->isEnabled());
}

TEST(NoteWindow, ATextOpenedFromAFileBecomesTheNoteAtTheNextSwitch) {
    NoteSetting s;
    Put(s.dir / "other.txt", "from elsewhere\r\n");
    s.active = s.a;
    CDlgNote window;
    // The runner checks that the request opens a file and proposes "Note.txt", then answers with
    // other.txt. The previous runner is restored right after the call.
    const FileDialogRunner previous = SetFileDialogRunner([&](const FileDialogRequest& r) {
        EXPECT_TRUE(r.open);
        EXPECT_EQ(r.fileName, "Note.txt");
        return FileDialogAnswer{true, (s.dir / "other.txt").string(), 1};
    });
    window.OnOpenText();
    SetFileDialogRunner(previous);
    EXPECT_EQ(window.Edit()->toPlainText(), QStringLiteral("from elsewhere\n"));
    // Opening a text only replaces the editor contents. NoteFile still names a.txt, so the loaded
    // text counts as a change and is saved to a.txt at the next switch.
    EXPECT_EQ(window.NoteFile(), (s.dir / "a.txt").string());
    s.active = s.b;
    window.Refresh();
    EXPECT_EQ(Bytes(s.dir / "a.txt"), "from elsewhere\r\n");
}

TEST(NoteWindow, ClosingWritesTheNoteAndFailuresAreToldNotHidden) {
    NoteSetting s;
    s.active = s.a;
    CDlgNote window;
    window.show();
    window.Edit()->setPlainText(QStringLiteral("closing"));
    // Closing writes the edited note with no document switch.
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(Bytes(s.dir / "a.txt"), "closing");

    // A note that cannot be read is shown empty and never overwritten.
    fs::create_directory(s.dir / "b.txt");
    {
        // Boxes collects the texts of the message boxes shown while it is in scope. The directory
        // named b.txt makes b's note unreadable.
        Boxes boxes;
        s.active = s.b;
        window.Refresh();
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find("could not be read"), std::string::npos);
    }
    // Text typed over an unreadable note is not saved: after the switch, the directory is still
    // there.
    window.Edit()->setPlainText(QStringLiteral("typed"));
    s.active = s.a;
    window.Refresh();
    EXPECT_TRUE(fs::is_directory(s.dir / "b.txt"));

    // A note that cannot be written is reported, and stays unsaved.
    CQuvaDoc* lost = s.Make("gone/c.sit");
    s.active = lost;
    window.Refresh();
    window.Edit()->setPlainText(QStringLiteral("nowhere"));
    Boxes boxes;
    s.active = s.a;
    window.Refresh();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("could not be written"), std::string::npos);
}

} // namespace

/*
 * Tests the help window CBroseWeb against a temporary help folder. SetUp points GlobAppPath at a
 * temporary directory and writes an index page whose links reach a present page, a missing page
 * and a web address. The tests check the back and forward history, the page shown for a missing
 * file, that web addresses go to openOutside rather than being loaded, when the Book button is
 * enabled, and that the frame keeps one help window across close and reopen.
 */
#include "FrameTestSupport.h"
#include "app/core/BaseApp.h"
#include "app/frame/CBroseWeb.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameCommands.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

class HelpViewer : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(m_dir.isValid());
        // Held in the order path, then URL; TearDown reads them back by index 0 and 1.
        m_saved = {theApp.GlobAppPath, theApp.HelpBookUrl};
        theApp.GlobAppPath = m_dir.path().toStdString() + "/";
        // The viewer loads its pages from Help/ORX_PRO under GlobAppPath, so the pages are written
        // there.
        QDir().mkpath(m_dir.path() + "/Help/ORX_PRO");
        Page("index.htm", "<h1>Contents</h1><a href=\"a.htm\">A</a> <a href=\"gone.htm\">gone</a> "
                          "<a href=\"https://example.org/x\">web</a>");
        Page("a.htm", "<h1>Page A</h1>");
    }
    void TearDown() override {
        theApp.GlobAppPath = m_saved[0];
        theApp.HelpBookUrl = m_saved[1];
    }
    void Page(const std::string& name, const std::string& html) {
        std::ofstream(m_dir.path().toStdString() + "/Help/ORX_PRO/" + name) << html;
    }
    // Plain text is enough because each page starts with a distinct heading.
    static QString Text(CBroseWeb& help) { return help.Browser()->toPlainText(); }

    QTemporaryDir m_dir;
    std::vector<std::string> m_saved;
};

TEST_F(HelpViewer, HomePageHistoryAndPagesThatAreNotThere) {
    theApp.HelpBookUrl = "https://example.org/book";
    CBroseWeb help;
    std::vector<QString> outside;
    // Replaced so that web addresses are only recorded and nothing leaves the test process.
    help.Browser()->openOutside = [&](const QUrl& url) { outside.push_back(url.toString()); };
    EXPECT_TRUE(Text(help).startsWith("Contents"));
    EXPECT_FALSE(help.BackButton()->isEnabled());
    EXPECT_FALSE(help.ForwardButton()->isEnabled());

    help.Browser()->setSource(QUrl("a.htm"));
    EXPECT_TRUE(Text(help).startsWith("Page A"));
    EXPECT_TRUE(help.BackButton()->isEnabled());
    help.BackButton()->click();
    EXPECT_TRUE(Text(help).startsWith("Contents"));
    // After Back the history is at its start, so Back is disabled and Forward is enabled.
    EXPECT_FALSE(help.BackButton()->isEnabled());
    EXPECT_TRUE(help.ForwardButton()->isEnabled());
    help.ForwardButton()->click();
    EXPECT_TRUE(Text(help).startsWith("Page A"));

    help.Browser()->setSource(QUrl("gone.htm"));
    // The link to gone.htm has no file behind it; the viewer shows its own not-found page instead.
    EXPECT_TRUE(Text(help).startsWith("Page not found")) << Text(help).toStdString();
    help.HomeButton()->click();
    EXPECT_TRUE(Text(help).startsWith("Contents"));

    help.Browser()->setSource(QUrl("https://example.org/x"));
    help.BookButton()->click();
    // A javascript: address is neither passed outside nor loaded; outside holds only the two web
    // addresses.
    help.Browser()->setSource(QUrl("javascript:alert(1)"));
    EXPECT_EQ(outside, (std::vector<QString>{"https://example.org/x", "https://example.org/book"}));
    // Home was clicked before these three steps, so the page is still the contents page.
    EXPECT_TRUE(Text(help).startsWith("Contents")) << "web addresses leave the page as it was";
}

TEST_F(HelpViewer, WithoutABookAddressItsButtonIsOff) {
    theApp.HelpBookUrl.clear();
    CBroseWeb help;
    EXPECT_FALSE(help.BookButton()->isEnabled());
    // An address with the file scheme leaves the button off, the same as an empty one.
    theApp.HelpBookUrl = "file:///etc/passwd";
    CBroseWeb other;
    EXPECT_FALSE(other.BookButton()->isEnabled());
}

TEST_F(HelpViewer, ClosingAndReopeningKeepsThePage) {
    CMainFrame frame;
    EXPECT_TRUE(frame.Commands().Execute(cmd::HelpManual));
    // The manual command creates the help window on first use, and the frame keeps it in its Help
    // slot.
    auto* help = qobject_cast<CBroseWeb*>(frame.Window(CMainFrame::Wnd::Help));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(frame.ShownFlag(CMainFrame::Wnd::Help), 1);
    help->Browser()->setSource(QUrl("a.htm"));
    help->close();
    EXPECT_EQ(frame.ShownFlag(CMainFrame::Wnd::Help), 0);
    frame.Commands().Execute(cmd::HelpManual);
    // Reopening shows the window the frame already has, so its history and current page survive
    // the close.
    EXPECT_EQ(frame.Window(CMainFrame::Wnd::Help), help) << "the same window";
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(Text(*help).startsWith("Page A"));
}

} // namespace

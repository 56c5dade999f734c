/*
 * Tests the update dialog and the application's update check against a small HTTP server on the
 * loopback address. UpdateSite answers each request from a map of request paths to bodies and
 * records every path it was asked for. The Updates fixture makes a fresh signing key pair per test
 * and points the application's data path, release, update address and key at a temporary home and
 * that server. TearDown puts the saved values back. Each test writes a list with List, serves
 * signed or unsigned files with Publish, builds a DlgInfo with recording Hooks and runs
 * OnDownloadUpdates. It then compares the recorded events, message boxes, alerts, requests and
 * files left on disk.
 */
#include "FrameTestSupport.h"
#include "app/core/BaseApp.h"
#include "app/frame/DlgInfo.h"
#include "support/FakeAppWindows.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

// A plain web server on 127.0.0.1: fixed files by path, 404 for the rest.
class UpdateSite {
public:
    UpdateSite() {
        // Port 0 lets the system pick a free port, which Base reads back; a failed listen is
        // reported but the object is still built.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                // Shared by the readyRead handler so a request that arrives in several pieces is
                // gathered across calls.
                auto request = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, request] {
                    *request += s->readAll();
                    // Only the header block is awaited; any request body is ignored.
                    if (!request->contains("\r\n\r\n"))
                        return;
                    // The path is the second space-separated word of the request line, taken as
                    // sent with no percent-decoding: "GET /site/orxup/a.exe HTTP/1.1" gives
                    // "/site/orxup/a.exe".
                    const QByteArray path = request->split(' ').value(1);
                    // Every request is recorded, including those answered 404, so tests can check
                    // what the client asked for.
                    requested.push_back(path.toStdString());
                    const auto it = files.find(path.toStdString());
                    if (it == files.end()) {
                        s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: "
                                 "close\r\n\r\n");
                    } else {
                        QByteArray head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
                        // With knownSize off no Content-Length is sent, and the client can only
                        // find the end of the body when the connection closes.
                        if (knownSize)
                            head +=
                                "Content-Length: " + QByteArray::number(it->second.size()) + "\r\n";
                        s->write(head + "\r\n" + it->second);
                    }
                    // One reply per connection, matching the Connection: close header.
                    s->disconnectFromHost();
                });
                // The socket deletes itself once the peer has gone.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    std::string Base() const {
        // Every published path starts with the path part of this address.
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + "/site/orxup";
    }

    // Keys are whole request paths such as "/site/orxup/update.txt".
    std::map<std::string, QByteArray> files; // by request path
    std::vector<std::string> requested;
    bool knownSize = true;

private:
    QTcpServer m_server;
};

class Updates : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        // sodium_init returns 0 on the first call and 1 once already set up, so only a negative
        // result fails.
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(m_public, m_secret);
        ASSERT_TRUE(m_home.isValid());
        // Restored by index in TearDown, so this order must match there.
        m_saved = {theApp.AppDataPath, theApp.m_strRelease, theApp.UpdateUrl, theApp.UpdateKey};
        theApp.AppDataPath = (m_home.path() + "/data/ORX/").toStdString();
        // The data folder must exist for the program to create its updates folder inside it.
        QDir().mkpath(QString::fromStdString(theApp.AppDataPath));
        theApp.m_strRelease = "1.999T7";
        theApp.UpdateUrl = site.Base();
        // 32 key bytes become 64 hex digits plus the terminating zero.
        char hex[65];
        sodium_bin2hex(hex, sizeof hex, m_public, sizeof m_public);
        theApp.UpdateKey = hex;
        // Each alert is kept as text and seconds joined by "|", e.g. "Error in
        // Download\nforged.exe|4".
        FakeWindows().showDesktopAlert = [this](const std::string& text, int seconds) {
            alerts.push_back(text + "|" + std::to_string(seconds));
        };
    }
    void TearDown() override {
        theApp.AppDataPath = m_saved[0];
        theApp.m_strRelease = m_saved[1];
        theApp.UpdateUrl = m_saved[2];
        theApp.UpdateKey = m_saved[3];
        // Cleared so no later alert reaches this fixture after it is gone.
        FakeWindows().showDesktopAlert = nullptr;
    }
    // Serves a file with its signature; signed by another key when forged.
    void Publish(const std::string& name, const QByteArray& body, bool forged = false) {
        site.files["/site/orxup/" + name] = body;
        // A second key pair is made on every call; its secret key signs only forged files, which
        // then fail against UpdateKey.
        unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        unsigned char sig[crypto_sign_BYTES];
        // The detached signature covers the body bytes exactly and is served raw under the name
        // plus ".sig".
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(body.constData()),
                             std::size_t(body.size()), forged ? sk : m_secret);
        site.files["/site/orxup/" + name + ".sig"] =
            QByteArray(reinterpret_cast<const char*>(sig), sizeof sig);
    }
    void List(const QByteArray& text) { site.files["/site/orxup/update.txt"] = text; }
    DlgInfo::Hooks Hooks() {
        // Every hook appends to events, so a test compares the whole order of calls.
        DlgInfo::Hooks h;
        h.isConnected = [] { return true; };
        h.askBeforeExit = [this] {
            events.push_back("close");
            // Answers true unless the test keeps a document open.
            return keepDocumentOpen == false;
        };
        h.launch = [this](const std::string& path) {
            events.push_back("launch " + path);
            return launches;
        };
        h.exitCalledOff = [this] { events.push_back("called off"); };
        h.exitProgram = [this] { events.push_back("exit"); };
        return h;
    }
    std::string UpdateFolder() const { return theApp.AppDataPath + "updates"; }
    std::vector<std::string> FilesIn(const std::string& folder) const {
        std::vector<std::string> names;
        std::error_code ec;
        // The error_code form leaves the list empty for a missing folder instead of throwing.
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            names.push_back(e.path().filename().string());
        // Sorted so comparisons do not depend on directory order.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The application object first: the site's server needs it.
    bool m_appReady = (TestApp(), true);
    UpdateSite site;
    QTemporaryDir m_home;
    std::vector<std::string> m_saved;
    unsigned char m_public[crypto_sign_PUBLICKEYBYTES];
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES];
    std::vector<std::string> alerts, events;
    bool keepDocumentOpen = false;
    bool launches = true;
};

TEST_F(Updates, AWellSignedUpdateIsStartedOnceAfterTheSaveQuestion) {
    List("tool.sh 3.0\nold.dll 1.5\n");
    Publish("tool.sh", "#!/bin/sh\necho updated\n");
    MessageBoxRecorder boxes(IDYES);
    DlgInfo dlg(Hooks());
    // Both files are listed but only tool.sh is expected here; the list is read when the dialog is
    // built.
    EXPECT_EQ(dlg.StatusText().toStdString(), "update file:\n>> tool.sh \n");
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Info ORX ver: 1.999T7 -->[3.000]");
    EXPECT_FALSE(std::filesystem::exists(UpdateFolder() + "/update.txt"))
        << "the list is deleted once read";

    dlg.OnDownloadUpdates();
    const std::string target = UpdateFolder() + "/tool.sh";
    // The save question comes before the launch, and exit only after a launch that succeeds.
    EXPECT_EQ(events, (std::vector<std::string>{"close", "launch " + target, "exit"}));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "tool.sh \nDownload done \nUpdate now ? ");
    EXPECT_EQ(FilesIn(UpdateFolder()), std::vector<std::string>{"tool.sh"});
    QFile kept(QString::fromStdString(target));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "#!/bin/sh\necho updated\n");
    EXPECT_EQ(dlg.ProgressBar()->value(), 100);
}

TEST_F(Updates, KeepingADocumentOpenOrAnsweringNoLaunchesNothing) {
    List("a.exe 3\nb.exe 3\n");
    Publish("a.exe", "A");
    Publish("b.exe", "B");
    // askBeforeExit then answers false, so each file stops at its question with no launch.
    keepDocumentOpen = true;
    {
        MessageBoxRecorder yes(IDYES);
        DlgInfo dlg(Hooks());
        dlg.OnDownloadUpdates();
        EXPECT_EQ(events, (std::vector<std::string>{"close", "close"}));
        EXPECT_FALSE(dlg.Installing());
    }
    events.clear();
    // Answering No asks once per listed file and calls no hook.
    MessageBoxRecorder no(IDNO);
    DlgInfo dlg(Hooks());
    dlg.OnDownloadUpdates();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(no.texts.size(), 2u) << "each file is asked for in turn";
}

// The exit's answers were given for an exit that does not come: they are
// called off, and the program stays.
TEST_F(Updates, AnUpdateThatDoesNotStartCallsTheExitOff) {
    List("tool.sh 3.0\n");
    Publish("tool.sh", "#!/bin/sh\n");
    // The launch hook now reports failure.
    launches = false;
    MessageBoxRecorder yes(IDYES);
    DlgInfo dlg(Hooks());
    dlg.OnDownloadUpdates();
    EXPECT_EQ(events, (std::vector<std::string>{"close", "launch " + UpdateFolder() + "/tool.sh",
                                                "called off"}));
    EXPECT_FALSE(dlg.Installing());
}

TEST_F(Updates, BadOrMissingSignaturesLaunchNothingAndReportAFailedDownload) {
    List("forged.exe 3\nunsigned.exe 3\n");
    // forged.exe is signed with the other key; unsigned.exe gets no ".sig", so that request is
    // answered 404.
    Publish("forged.exe", "evil", true);
    site.files["/site/orxup/unsigned.exe"] = "evil";
    MessageBoxRecorder boxes(IDYES);
    DlgInfo dlg(Hooks());
    dlg.OnDownloadUpdates();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(boxes.texts.empty()) << "no question for a refused file";
    EXPECT_EQ(alerts, (std::vector<std::string>{"Error in Download\nforged.exe|4",
                                                "Error in Download\nunsigned.exe|4"}));
    // The status label keeps the last failure.
    EXPECT_EQ(dlg.StatusLabel()->text().toStdString(), "Error in Download\nunsigned.exe");
    EXPECT_TRUE(FilesIn(UpdateFolder()).empty()) << "nothing kept, no partial file";
}

TEST_F(Updates, ListedNamesCannotReachTheDataFolder) {
    const std::string archive = theApp.AppDataPath + "archive.mdb";
    { std::ofstream(archive) << "the user's archive"; }
    List("archive.mdb 3\n../archive.mdb 3\n..%2Farchive.mdb 3\n");
    // The plain name is served with a forged signature, the one with "../" with a good one.
    Publish("archive.mdb", "replaced", true);
    Publish("../archive.mdb", "replaced");
    MessageBoxRecorder boxes(IDYES);
    DlgInfo dlg(Hooks());
    // The name with "../" is expected to be dropped from the list, while the encoded name stays.
    EXPECT_EQ(dlg.StatusText().toStdString(),
              "update file:\n>> archive.mdb \n>> ..%2Farchive.mdb \n");
    dlg.OnDownloadUpdates();
    EXPECT_TRUE(events.empty());
    std::ifstream in(archive);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's archive");
    // Only the archive and the updates folder remain in the data folder.
    EXPECT_EQ(FilesIn(theApp.AppDataPath), (std::vector<std::string>{"archive.mdb", "updates"}));
    for (const std::string& path : site.requested)
        EXPECT_EQ(path.find("/../"), std::string::npos) << path;
    EXPECT_NE(
        std::find(site.requested.begin(), site.requested.end(), "/site/orxup/..%252Farchive.mdb"),
        site.requested.end())
        << "a name reaches the site percent-encoded";
}

TEST_F(Updates, NoListNoAddressAndUnknownSizes) {
    {
        DlgInfo dlg(Hooks()); // the site has no list
        EXPECT_EQ(dlg.StatusText().toStdString(), ">> no upgrade online\n");
    }
    // An empty update address sends no request at all, checked against the count taken next.
    theApp.UpdateUrl.clear();
    const std::size_t asked = site.requested.size();
    {
        DlgInfo dlg(Hooks());
        EXPECT_EQ(dlg.StatusText().toStdString(), ">> no upgrade online\n");
        EXPECT_EQ(site.requested.size(), asked) << "without an address nothing is asked";
    }
    theApp.UpdateUrl = site.Base();
    site.knownSize = false;
    List("big.bin 3\n");
    // A forged 200000-byte body sent without Content-Length: the label gives no size and the bar
    // stays at 0.
    Publish("big.bin", QByteArray(200000, 'x'), true);
    MessageBoxRecorder boxes(IDYES);
    DlgInfo dlg(Hooks());
    dlg.OnDownloadUpdates();
    EXPECT_EQ(dlg.ProgressLabel()->text().toStdString().find("Download "), 0u);
    EXPECT_NE(dlg.ProgressLabel()->text().toStdString().find("(dimensione non nota)"),
              std::string::npos);
    EXPECT_EQ(dlg.ProgressBar()->value(), 0);
}

TEST_F(Updates, WithoutAConnectionTheUserIsTold) {
    List("a.exe 3\n");
    MessageBoxRecorder boxes;
    DlgInfo::Hooks h = Hooks();
    // Only the connection hook changes; the rest still record.
    h.isConnected = [] { return false; };
    DlgInfo dlg(std::move(h));
    dlg.OnDownloadUpdates();
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Internet not connected"});
}

TEST_F(Updates, AStartUpCheckAnnouncesTheNewestVersion) {
    List("a.exe 3.0\nb.dll 2.5\n");
    // The start-up check reads the list, counts its entries and raises one alert of 5 seconds.
    EXPECT_TRUE(theApp.CheckUpdates(true));
    EXPECT_EQ(theApp.GetUpdateCount(), 2);
    EXPECT_EQ(theApp.GetNewestVersionText(), "2.500");
    EXPECT_EQ(alerts, std::vector<std::string>{"Disponibile su Web la nuova versione: "
                                               "2.500\nAttivare l'aggiornamento dal menu "
                                               "HELP-Info|5"});
    // A key that is not hex digits makes the download fail even for a file signed with the right
    // key.
    theApp.UpdateKey = "not a key";
    Publish("a.exe", "A");
    EXPECT_TRUE(theApp.CheckUpdates(false));
    EXPECT_FALSE(theApp.DownloadUpdateFile("a.exe")) << "without a usable key nothing is kept";
}

} // namespace

// Pictures that come without a file of the user's: the acquisition program's
// list, the clipboard and scanners.
#include "app/core/BaseApp.h"
#include "app/core/CFileName.h"
#include "app/core/MessageBox.h"
#include "app/core/RealTimeList.h"
#include "app/core/UiText.h"
#include "app/core/Utilities.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/LocalWait.h"
#include "app/frame/OrxApplication.h"
#include "document/CDocView.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "platform/sane/SaneScanner.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <QEventLoop>
#include <QInputDialog>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <cstring>

#include <atomic>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {
// Resource ids of the title texts for clipboard and scanned documents, read through LoadResString.
constexpr unsigned kClipboardTitle = 131, kScannedTitle = 132;
constexpr unsigned kNoScanner = 63252, kSelectSource = 63253, kScannerLabel = 63254,
                   kAcquiring = 63255;

QString UiText(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}

// The picture through a lossless encoding, so every format Qt offers arrives
// in the imaging library's own layout; null when it cannot be made.
std::unique_ptr<CxImage> ImageFromQImage(const QImage& picture) {
    if (picture.isNull())
        return nullptr;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        return nullptr;
    auto image = std::make_unique<CxImage>();
    // A failed decode and a decoded but invalid image both give null.
    if (!image->Decode(reinterpret_cast<const std::uint8_t*>(png.constData()),
                       std::size_t(png.size()), kFormatPng) ||
        !image->IsValid())
        return nullptr;
    return image;
}

// A new document with the picture, titled from titleId and the running
// number; a picture that cannot be made leaves the document empty.
void NewNumberedDocument(const QImage& picture, unsigned titleId) {
    // Without a document template nothing is made and the counter is unchanged.
    if (!theApp.m_pDocTemplate)
        return;
    // The template numbers the documents it makes; this one takes the number
    // as it was, raised once.
    const int number = theApp.m_nDocCounter;
    CQuvaDoc* doc = theApp.m_pDocTemplate->CreateNewDocument();
    if (!doc)
        return;
    doc->SetImage(ImageFromQImage(picture));
    // The counter is set from the number read before CreateNewDocument, overwriting whatever the
    // template did to it. With the counter at 4, the title gets 4 and the counter becomes 5.
    theApp.m_nDocCounter = number + 1;
    doc->SetTitle(FormatUiText(theApp.LoadResString(titleId), {std::to_string(number)}));
    doc->UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
    doc->UpdateStatusBar();
}
} // namespace

std::string CMainFrame::RealTimeProgram() {
    // The names are tried in this order and the first existing file wins; an empty string means
    // neither exists.
    for (const char* name : {"orx_RT.exe", "quva_RT.exe"}) {
        const std::string path = JoinFolderAndName(theApp.GlobAppPath, name);
        if (CFileName(path).Exist())
            return path;
    }
    return {};
}

void CMainFrame::OnRealTime() {
    std::string program = RealTimeProgram();
    if (program.empty()) // run anyway: ShellExeWait says it could not start it
        program = JoinFolderAndName(theApp.GlobAppPath, "quva_RT.exe");
    const std::string listPath = theApp.AppDataPath + "RT_OpenFile.txt";
    std::error_code ec;
    std::filesystem::remove(listPath, ec); // only this run's list is read
    // The flag stays set only while ShellExeWait blocks, and it is cleared whether or not the
    // program ran.
    m_bRealTimeOn = 1;
    const bool ran = ShellExeWait(program);
    if (ran) {
        // The list is read only when the program started.
        const RealTimeList list = ReadRealTimeList(listPath);
        for (const std::string& name : list.skipped)
            theApp.WriteLog(
                "CMainFrame::OnRealTime() name too long, skipped: " + name.substr(0, 64) + "...");
        bool added = false;
        // Opening and adding to the project are decided separately, so one record can do both. The
        // project is saved after each add, but the pane is refreshed only once, at the end.
        for (const RealTimeRecord& r : list.records) {
            if (r.action == 'O')
                m_app->OpenDocument(r.name);
            if (r.project == 'A' && theApp.m_project) {
                theApp.m_project->AddFile(r.name);
                theApp.SaveProject();
                added = true;
            }
        }
        if (added)
            theApp.RefreshProjectPane();
    }
    m_bRealTimeOn = 0;
}

void CMainFrame::OnEditPaste() {
    QImage picture;
    // Without an image on the clipboard the picture stays null, and a document is still made but
    // left empty.
    if (const QMimeData* mime = QGuiApplication::clipboard()->mimeData(); mime && mime->hasImage())
        picture = qvariant_cast<QImage>(mime->imageData());
    NewNumberedDocument(picture, kClipboardTitle);
}

void CMainFrame::OnTwainImage(const QImage& image) {
    NewNumberedDocument(image, kScannedTitle);
}

namespace {
QImage ToQImage(const ScannedImage& page) {
    if (page.width <= 0 || page.height <= 0)
        return {};
    // Three channels give RGB; any other count is taken as grayscale.
    const bool colour = page.channels == 3;
    QImage image(page.width, page.height,
                 colour ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    const std::size_t row = std::size_t(page.width) * std::size_t(page.channels);
    // Rows are copied one by one because QImage pads each scan line to four bytes. A colour page 5
    // pixels wide has 15-byte rows but 16-byte scan lines.
    for (int y = 0; y < page.height; ++y)
        std::memcpy(image.scanLine(y), page.pixels.data() + row * std::size_t(y), row);
    return image;
}
} // namespace

bool CMainFrame::ScannerOn() const {
    // False when no scanner object exists.
    return m_scanner && m_scanner->IsOn();
}

void CMainFrame::ReleaseScanner() {
    if (m_scanner)
        m_scanner->Exit();
}

void CMainFrame::OnTwainSelectSource() {
    if (!ScannerOn())
        return;
    std::atomic<bool> done{false};
    std::vector<std::string> devices;
    std::string error;
    // Looking for devices can take long: the windows keep repainting.
    std::thread lister([&] {
        // devices and error are written only on this thread and read after join.
        devices = m_scanner->ListDevices(&error);
        done = true;
    });
    // Waits without blocking repaints until the lister sets done; join then makes its results
    // visible here.
    RunLocalWait([&] { return done.load(); });
    lister.join();
    if (devices.empty()) {
        // An empty error falls back to the no-scanner resource text.
        ShowMessageBox(error.empty() ? theApp.LoadResString(kNoScanner) : error, MB_OK);
        return;
    }
    int chosen = -1;
    if (m_chooseSource) {
        // A set chooser replaces the Qt list and returns an index into devices.
        chosen = m_chooseSource(devices);
    } else {
        QStringList names;
        for (const std::string& d : devices)
            names << QString::fromStdString(d);
        // The current device is preselected, or the first one when it is not in the list.
        const int current = std::max(0, int(names.indexOf(QString::fromStdString(m_scanDevice))));
        bool ok = false;
        const QString name = QInputDialog::getItem(
            this, UiText(kSelectSource), UiText(kScannerLabel), names, current, false, &ok);
        chosen = ok ? int(names.indexOf(name)) : -1;
    }
    // A cancelled or out-of-range choice keeps the previous device.
    if (chosen >= 0 && chosen < int(devices.size()))
        m_scanDevice = devices[std::size_t(chosen)];
}

void CMainFrame::OnTwainAcquire() {
    if (!ScannerOn())
        return;
    std::mutex pagesLock;
    std::deque<QImage> pages;
    std::atomic<bool> done{false};
    SaneScanner::Result result;
    std::thread worker([&] {
        // The callback runs on the worker. Each page is converted before the lock is taken, so the
        // lock covers only the push.
        result = m_scanner->Scan(m_scanDevice, m_scanOptions, [&](ScannedImage&& page) {
            QImage image = ToQImage(page);
            std::lock_guard lock(pagesLock);
            pages.push_back(std::move(image));
        });
        done = true;
    });
    // Pages become documents here, on the interface thread, as they come.
    auto takePages = [&] {
        // One page is taken at a time, and the lock is released before OnTwainImage, so the worker
        // can push new pages while a document is being made.
        for (;;) {
            QImage image;
            {
                std::lock_guard lock(pagesLock);
                if (pages.empty())
                    return;
                image = std::move(pages.front());
                pages.pop_front();
            }
            OnTwainImage(image);
        }
    };
    // Qt's own Cancel button, in the interface language.
    QProgressDialog progress(this);
    progress.setLabelText(UiText(kAcquiring));
    // A range of 0 to 0 shows a busy indicator without a percentage.
    progress.setRange(0, 0);
    progress.setObjectName(QStringLiteral("scanProgress"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    // Cancel only asks the scanner to stop; the loop keeps polling until the worker sets done.
    connect(&progress, &QProgressDialog::canceled, this, [this] { m_scanner->Cancel(); });
    progress.show();
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        takePages();
        if (done)
            loop.quit();
    });
    // Every 40 ms, pending pages become documents, and the loop ends once the worker is done.
    poll.start(40);
    // If the scan has already ended, the loop is skipped.
    if (!done)
        loop.exec();
    worker.join();
    // Pages pushed after the last poll are taken here, once the worker can add no more.
    takePages();
    // The progress dialog is closed before any error is shown.
    progress.reset();
    if (!result.error.empty())
        ShowMessageBox(result.error, MB_OK | MB_ICONERROR);
}

// Pictures that come without a file of the user's: the acquisition program's
// list, the clipboard and scanners.
#include "app/core/BaseApp.h"
#include "app/core/CFileName.h"
#include "app/core/RealTimeList.h"
#include "app/core/UiText.h"
#include "app/core/Utilities.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/OrxApplication.h"
#include "document/CDocView.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <filesystem>

namespace {
constexpr unsigned kClipboardTitle = 131, kScannedTitle = 132;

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
    if (!image->Decode(reinterpret_cast<const std::uint8_t*>(png.constData()),
                       std::size_t(png.size()), kFormatPng) ||
        !image->IsValid())
        return nullptr;
    return image;
}

// A new document with the picture, titled from titleId and the running
// number; a picture that cannot be made leaves the document empty.
void NewNumberedDocument(const QImage& picture, unsigned titleId) {
    if (!theApp.m_pDocTemplate)
        return;
    // The template numbers the documents it makes; this one takes the number
    // as it was, raised once.
    const int number = theApp.m_nDocCounter;
    CQuvaDoc* doc = theApp.m_pDocTemplate->CreateNewDocument();
    if (!doc)
        return;
    doc->m_image = ImageFromQImage(picture);
    theApp.m_nDocCounter = number + 1;
    doc->SetTitle(FormatUiText(theApp.LoadResString(titleId), {std::to_string(number)}));
    doc->UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
    doc->UpdateStatusBar();
}
} // namespace

std::string CMainFrame::RealTimeProgram() {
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
    m_bRealTimeOn = 1;
    const bool ran = ShellExeWait(program);
    if (ran) {
        const RealTimeList list = ReadRealTimeList(listPath);
        for (const std::string& name : list.skipped)
            theApp.WriteLog(
                "CMainFrame::OnRealTime() name too long, skipped: " + name.substr(0, 64) + "...");
        bool added = false;
        for (const RealTimeRecord& r : list.records) {
            if (r.action == 'O' && m_hooks.openDocument)
                m_hooks.openDocument(r.name);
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
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(); data && data->hasImage())
        picture = qvariant_cast<QImage>(data->imageData());
    NewNumberedDocument(picture, kClipboardTitle);
}

void CMainFrame::OnTwainImage(const QImage& image) {
    NewNumberedDocument(image, kScannedTitle);
}

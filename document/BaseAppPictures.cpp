// The application's picture sources that need no file of the user's: the
// generated test picture and a picture downloaded from a web address.
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "app/imaging/CxFileName.h"
#include "document/CDocView.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/VoiceNotePlayer.h"
#include "platform/thalix/CxImage.h"

#include <cstring>

namespace {
constexpr unsigned kOpenAllFrames = 120;

// A new document holding image, titled title; null when there is no template.
CQuvaDoc* NewPictureDocument(std::unique_ptr<CxImage> image, const std::string& title, int hint) {
    if (!theApp.m_pDocTemplate)
        return nullptr;
    CQuvaDoc* doc = theApp.m_pDocTemplate->CreateNewDocument();
    if (!doc)
        return nullptr;
    doc->m_image = std::move(image);
    doc->SetTitle(title);
    doc->UpdateAllViews(nullptr, hint);
    doc->UpdateStatusBar();
    return doc;
}
} // namespace

std::vector<std::uint8_t> CBaseApp::MakeTestPattern() {
    constexpr int kSide = 256, kHalf = 128;
    std::vector<std::uint8_t> buffer(std::size_t(kSide) * kSide * 4);
    std::size_t at = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Byte casts wrap on purpose: 256 becomes 0 at the first column.
            const auto a = static_cast<std::uint8_t>(kHalf * y / 256 + (256 - x) * kHalf / 256);
            const auto b =
                static_cast<std::uint8_t>((256 - y) * kHalf / 256 + (256 - x) * kHalf / 256);
            buffer[at++] = static_cast<std::uint8_t>(255 - b);
            buffer[at++] = static_cast<std::uint8_t>(255 - a);
            buffer[at++] = b;
            buffer[at++] = a;
        }
    }
    return buffer;
}

void CBaseApp::OnCreateFromArray() {
    const std::vector<std::uint8_t> buffer = MakeTestPattern();
    auto image = std::make_unique<CxImage>();
    // Rows go in as they come: the buffer is not flipped.
    if (image->Create(256, 256, 32)) {
        for (std::uint32_t y = 0; y < 256; ++y)
            std::memcpy(image->GetBits(y), buffer.data() + std::size_t(y) * 1024, 1024);
    }
    if (!image->IsValid()) {
        ShowMessageBox(image->GetLastError(), MB_OK);
        return;
    }
    const int number = m_nDocCounter;
    if (NewPictureDocument(std::move(image), "CreateFromArray Image " + std::to_string(number), 0))
        m_nDocCounter = number + 1;
}

bool CBaseApp::OpenDownloadedPicture(const std::string& url,
                                     const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty())
        return false;
    // The address's extension names the type; without one the bytes still
    // name their own format.
    const int type = CxFileName(url).GetTypeFromExt();
    auto first = std::make_unique<CxImage>();
    if (!first->Decode(bytes.data(), bytes.size(), type) || !first->IsValid()) {
        // An empty document would only look like a picture that failed to draw.
        ShowMessageBox(url + "\n" + first->GetLastError(), MB_OK | MB_ICONERROR);
        return false;
    }
    const long frames = first->GetNumFrames();
    if (!NewPictureDocument(std::move(first), url, 0))
        return false;
    if (frames <= 1 ||
        ShowMessageBox(FormatUiText(LoadResString(kOpenAllFrames), {std::to_string(frames)}),
                       MB_OKCANCEL) != IDOK)
        return true;
    const auto slash = url.rfind('\\');
    const std::string shortName = slash == std::string::npos ? url : url.substr(slash + 1);
    for (long frame = 1; frame < frames; ++frame) {
        auto image = std::make_unique<CxImage>();
        image->SetFrame(frame);
        if (!image->Decode(bytes.data(), bytes.size(), type) || !image->IsValid()) {
            ShowMessageBox(url + "\n" + image->GetLastError(), MB_OK | MB_ICONERROR);
            continue;
        }
        NewPictureDocument(std::move(image), shortName + " (" + std::to_string(frame + 1) + ")",
                           CDocView::kHintImageReplaced);
    }
    return true;
}

void CBaseApp::OnDownloadFromUrl() {
    std::string url;
    std::vector<std::uint8_t> bytes;
    if (!Windows().DownloadFromUrl(url, bytes))
        return;
    OpenDownloadedPicture(url, bytes);
}

VoiceNotePlayer& VoicePlayer() {
    static VoiceNotePlayer player;
    return player;
}

void CBaseApp::PlayVoiceNote() {
    CQuvaDoc* doc = GetActiveDoc();
    CxImage* image = doc ? doc->GetImage() : nullptr;
    if (!image || !image->IsThermalImage())
        return;
    const VoiceNotePlayer& player = VoicePlayer();
    // A ".wav" beside the image wins over the track recorded in it.
    const std::string file = GetActiveVoiceNoteFile();
    if (!file.empty()) {
        if (player.playFile)
            player.playFile(file);
        else
            WriteLog("CBaseApp::PlayVoiceNote() no player for " + file);
        return;
    }
    const TVOICE_DATA* track = image->GetAudioTrack();
    if (!track || track->GetCount() <= 0)
        return;
    if (player.playSamples)
        player.playSamples(track->GetSamples());
    else
        WriteLog("CBaseApp::PlayVoiceNote() no player for the recorded track");
}

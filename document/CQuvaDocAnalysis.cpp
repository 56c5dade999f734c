#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "app/imaging/AtomicFile.h"
#include "app/imaging/CxFileName.h"
#include "app/imaging/RegularFile.h"
#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"

#include <array>
#include <string_view>

namespace {
constexpr unsigned kAnalysisWrittenElsewhere = 63541;
constexpr unsigned kCameraDataNoFile = 63542;
constexpr unsigned kCameraDataUnread = 63543;
// Far above any analysis file, and camera files are a few megabytes.
constexpr std::uint64_t kMaxFileBytes = 256u << 20;

// The file's content; none when it is missing or cannot be read.
std::optional<std::vector<std::uint8_t>> ReadWhole(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!regular_file::Read(path, kMaxFileBytes, bytes))
        return std::nullopt;
    return bytes;
}

std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
} // namespace

void CQuvaDoc::RememberZyk(const std::string& zyk) {
    m_zykPath = zyk;
    m_zykAnalysis.clear();
    if (m_image)
        m_image->GetZYKBytes(m_zykAnalysis);
    m_zykOnDisk = ReadWhole(zyk);
}

void CQuvaDoc::NoteZykWritten() {
    RememberZyk(GetZykFile());
}

bool CQuvaDoc::IsAnalysisChanged() const {
    std::vector<std::uint8_t> now;
    if (!m_image || !m_image->GetZYKBytes(now))
        return true;
    return m_zykPath.empty() || m_zykPath != GetZykFile() || now != m_zykAnalysis;
}

CQuvaDoc::ZykWrite CQuvaDoc::WriteZyk(bool askOnConflict) {
    const std::string zyk = GetZykFile();
    if (!m_image || zyk.empty()) {
        if (m_image)
            m_image->SetLastError("the image has no analysis file");
        return ZykWrite::Failed;
    }
    std::vector<std::uint8_t> analysis;
    if (!m_image->GetZYKBytes(analysis))
        return ZykWrite::Failed;
    const auto onDisk = ReadWhole(zyk);
    // What the document last saw there; a file it never saw was not there.
    const auto seen = zyk == m_zykPath ? m_zykOnDisk : std::nullopt;
    if (onDisk != seen && onDisk != analysis) {
        const bool replace =
            askOnConflict &&
            ShowMessageBox(FormatUiText(LoadUiString(kAnalysisWrittenElsewhere), {zyk, GetTitle()}),
                           MB_YESNO | MB_ICONWARNING) == IDYES;
        if (!replace) {
            theApp.WriteLog("CQuvaDoc::WriteZyk(): written elsewhere, kept[" + zyk + "]");
            return ZykWrite::Declined;
        }
    }
    // A file that holds the analysis already is left as it is: nothing to
    // write on a read-only card.
    if (onDisk != analysis) {
        std::string error;
        if (!WriteFileAtomically(zyk, analysis.data(), analysis.size(), error)) {
            m_image->Fail(std::move(error));
            return ZykWrite::Failed;
        }
    }
    m_zykPath = zyk;
    m_zykAnalysis = analysis;
    m_zykOnDisk = std::move(analysis);
    m_zykUnreadable = false;
    return ZykWrite::Written;
}

void CQuvaDoc::KeepAnalysis() {
    const std::string zyk = GetZykFile();
    if (!m_image || !m_image->IsThermalImage() || zyk.size() <= 4)
        return;
    if (m_zykUnreadable) {
        theApp.WriteLog("CQuvaDoc::OnCloseDocument(): unreadable ZYK kept[" + zyk + "]");
        return;
    }
    if (!IsAnalysisChanged())
        return;
    theApp.WriteLog("CQuvaDoc::OnCloseDocument(): SaveZYK[" + zyk + "]");
    if (WriteZyk() == ZykWrite::Failed)
        ShowSaveError(zyk, m_image->GetLastError());
}

bool CQuvaDoc::SaveCameraCopy(const std::string& path) {
    const std::string source = m_strPathName;
    // The camera's file holds the radiometric data as the camera wrote them;
    // a JPEG the program encodes would hold a picture only.
    if (!m_thermalFile || source.empty() || CxFileName(source).GetTypeFromExt() != kFormatJpg) {
        ShowMessageBox(FormatUiText(LoadUiString(kCameraDataNoFile), {path}),
                       MB_OK | MB_ICONINFORMATION);
        return false;
    }
    std::vector<std::uint8_t> camera;
    const regular_file::Result read = regular_file::Read(source, kMaxFileBytes, camera);
    if (!read) {
        ShowMessageBox(FormatUiText(LoadUiString(kCameraDataUnread), {path, source, read.Reason()}),
                       MB_OK | MB_ICONWARNING);
        return false;
    }
    std::vector<std::uint8_t> analysis;
    if (!m_image->GetZYKBytes(analysis)) {
        ShowSaveError(path, m_image->GetLastError());
        return false;
    }
    // The copy and its analysis go in together or not at all.
    const std::array<AtomicFilePart, 2> parts{
        {{path, AsText(camera)},
         {CxFileName(path).GetPathName_WOExt() + ".zyk", AsText(analysis)}}};
    std::string error;
    if (!WriteFilesAtomically(parts, error)) {
        ShowSaveError(path, error);
        return false;
    }
    theApp.WriteLog("CQuvaDoc::SaveCameraCopy() [" + source + "] -> [" + path + "]");
    return true;
}

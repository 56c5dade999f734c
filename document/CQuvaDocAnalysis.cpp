#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "app/imaging/AtomicFile.h"
#include "app/imaging/CxFileName.h"
#include "app/imaging/RegularFile.h"
#include "document/AnalysisKeeper.h"
#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"

#include <array>
#include <string_view>
#include <utility>

namespace {
constexpr unsigned kAnalysisNotWritten = 63580;
constexpr unsigned kNotAnAnalysis = 63548;
constexpr unsigned kCameraDataNoFile = 63542;
constexpr unsigned kCameraDataUnread = 63543;
// Far above any analysis file, and camera files are a few megabytes.
constexpr std::uint64_t kMaxFileBytes = 256u << 20;

std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Something is under the analysis file's name that the open would not have
// read as this image's analysis (by the image's own rule), a file that cannot
// be read or a folder.
bool HoldsNoAnalysisOf(const analysis_keeper::Found& found, const CxImage& image) {
    using Kind = analysis_keeper::Found::Kind;
    if (found.kind == Kind::Missing)
        return false;
    if (found.kind != Kind::Read)
        return true;
    std::string why;
    return !image.ReadsAsAnalysis(found.bytes, why);
}
} // namespace

void CQuvaDoc::RememberZyk(const std::string& zyk) {
    RememberZyk(zyk, analysis_keeper::ReadFile(zyk));
}

void CQuvaDoc::RememberZyk(const std::string& zyk, std::optional<analysis_keeper::Bytes> onDisk) {
    m_zykPath = zyk;
    m_zykAnalysis.clear();
    m_zykLeft.reset();
    if (m_image)
        m_image->GetZYKBytes(m_zykAnalysis);
    analysis_keeper::NoteSeen(this, zyk, std::move(onDisk));
}

void CQuvaDoc::TakeFileMarks() {
    m_marksPath = m_strPathName;
    m_zykLeft.reset();
    m_zykUnreadable = false;
    const std::string zyk = GetZykFile();
    analysis_keeper::ForgetAllBut(this, zyk);
    if (!m_image || !m_image->IsThermalImage())
        return;
    const analysis_keeper::Found found = analysis_keeper::Look(zyk);
    m_zykUnreadable = HoldsNoAnalysisOf(found, *m_image);
    // The save that gave the name wrote the analysis there: it counts as
    // written. Otherwise it counts as changed, and goes through the keeper.
    std::vector<std::uint8_t> analysis;
    if (found.kind == analysis_keeper::Found::Kind::Read && m_image->GetZYKBytes(analysis) &&
        analysis == found.bytes)
        RememberZyk(zyk, found.bytes);
}

bool CQuvaDoc::IsAnalysisChanged() const {
    std::vector<std::uint8_t> now;
    if (!m_image || !m_image->GetZYKBytes(now))
        return true;
    return m_zykPath.empty() || m_zykPath != GetZykFile() || now != m_zykAnalysis;
}

void CQuvaDoc::TakeAnalysisAsRead() {
    if (m_image)
        m_image->GetZYKBytes(m_zykAnalysis);
}

CQuvaDoc::ZykWrite CQuvaDoc::WriteZyk(bool askOnConflict) {
    return WriteZykTo(GetZykFile(), askOnConflict);
}

CQuvaDoc::ZykWrite CQuvaDoc::WriteZykTo(const std::string& zyk, bool askOnConflict,
                                        std::optional<analysis_keeper::Found> agreed) {
    if (!m_image || zyk.empty()) {
        if (m_image)
            m_image->SetLastError("the image has no analysis file");
        return ZykWrite::Failed;
    }
    std::vector<std::uint8_t> analysis;
    if (!m_image->GetZYKBytes(analysis))
        return ZykWrite::Failed;
    analysis_keeper::Request request;
    request.zyk = zyk;
    request.imageName = GetFileName();
    request.analysis = analysis;
    request.owner = this;
    request.ask = askOnConflict;
    request.agreed = std::move(agreed);
    std::string error;
    const ZykWrite written = analysis_keeper::Write(request, error);
    if (written == ZykWrite::Failed)
        m_image->Fail(std::move(error));
    if (written != ZykWrite::Written)
        return written;
    m_zykPath = zyk;
    m_zykAnalysis = std::move(analysis);
    m_zykLeft.reset();
    m_zykUnreadable = false;
    ++m_zykWrites;
    return ZykWrite::Written;
}

bool CQuvaDoc::MayWriteAnalysisOf(const std::string& path,
                                  const std::vector<std::uint8_t>& analysis,
                                  std::optional<analysis_keeper::Found>& agreed) {
    const std::string zyk = CxFileName(path).GetPathName_WOExt() + ".zyk";
    // What the open found in the window's analysis file and did not read is
    // no word to replace it, whatever name the image itself is saved under.
    // A file that cannot be read is asked about below.
    const std::string own = GetZykFile();
    if (m_zykUnreadable && !own.empty() && CanonicalOrSame(zyk) == CanonicalOrSame(own) &&
        !MayReplaceUnreadAnalysis(own, agreed))
        return false;
    if (agreed)
        return true;
    analysis_keeper::Request request;
    request.zyk = zyk;
    request.imageName = CxFileName(path).GetFileName();
    request.analysis = analysis;
    request.owner = this;
    if (!analysis_keeper::MayReplace(request))
        return false;
    agreed = std::move(request.agreed);
    return true;
}

bool CQuvaDoc::AnalysisToKeep() const {
    if (!m_image || !m_image->IsThermalImage() || GetZykFile().size() <= 4)
        return false;
    if (!IsAnalysisChanged())
        return false;
    std::vector<std::uint8_t> now;
    return !m_zykLeft || !m_image->GetZYKBytes(now) || now != *m_zykLeft;
}

void CQuvaDoc::KeepAnalysis() {
    if (!AnalysisToKeep())
        return;
    const std::string zyk = GetZykFile();
    // Nobody is asked here: a file that was there and not read stays.
    if (m_zykUnreadable) {
        theApp.WriteLog("CQuvaDoc: unreadable ZYK kept[" + zyk + "]");
        return;
    }
    theApp.WriteLog("CQuvaDoc::OnCloseDocument(): SaveZYK[" + zyk + "]");
    if (WriteZyk() == ZykWrite::Failed)
        ShowSaveError(zyk, m_image->GetLastError());
}

void CQuvaDoc::CloseAsked() {
    if (!m_zykWritesAtClose)
        m_zykWritesAtClose = m_zykWrites;
}

bool CQuvaDoc::KeepAnalysisBeforeClosing() {
    if (!AnalysisToKeep())
        return true;
    const std::string zyk = GetZykFile();
    theApp.WriteLog("CQuvaDoc::KeepAnalysisBeforeClosing(): SaveZYK[" + zyk + "]");
    const ZykWrite written = WriteOwnZyk();
    if (written == ZykWrite::Written)
        return true;
    if (written == ZykWrite::Failed &&
        ShowMessageBox(FormatUiText(LoadUiString(kAnalysisNotWritten),
                                    {zyk, GetFileName(), UiWriteReason(m_image->GetLastError())}),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return false;
    // Declined, or given up: the close goes on and leaves this analysis.
    m_zykLeft.emplace();
    m_image->GetZYKBytes(*m_zykLeft);
    return true;
}

CQuvaDoc::ZykWrite CQuvaDoc::WriteOwnZyk() {
    const std::string zyk = GetZykFile();
    std::optional<analysis_keeper::Found> agreed;
    if (m_zykUnreadable && !MayReplaceUnreadAnalysis(zyk, agreed))
        return ZykWrite::Declined;
    return WriteZykTo(zyk, true, std::move(agreed));
}

CQuvaDoc::ZykWrite CQuvaDoc::SaveOwnZyk() {
    const ZykWrite written = WriteOwnZyk();
    if (written == ZykWrite::Failed)
        ShowSaveError(GetZykFile(), m_image->GetLastError());
    return written;
}

bool CQuvaDoc::MayReplaceUnreadAnalysis(const std::string& zyk,
                                        std::optional<analysis_keeper::Found>& agreed) {
    analysis_keeper::Found found = analysis_keeper::Look(zyk);
    // A file that cannot be read is asked about by the write itself; where
    // none is left nothing is lost, and a folder's write says why it failed.
    if (found.kind != analysis_keeper::Found::Kind::Read)
        return true;
    // Readable, but not as an analysis: it may be what another program keeps.
    if (!analysis_keeper::AskToReplaceUnreadable(zyk, LoadUiString(kNotAnAnalysis), GetFileName()))
        return false;
    agreed = std::move(found);
    return true;
}

void CQuvaDoc::CloseCalledOff() {
    m_zykLeft.reset();
    m_zykWritesAtClose.reset();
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
    // The analysis file under the new name may be another image's, or the
    // window's own that the open did not read.
    std::optional<analysis_keeper::Found> agreed;
    if (!MayWriteAnalysisOf(path, analysis, agreed))
        return false;
    const std::string zyk = CxFileName(path).GetPathName_WOExt() + ".zyk";
    // The copy and its analysis go in together or not at all.
    const std::array<AtomicFilePart, 2> parts{{{path, AsText(camera)}, {zyk, AsText(analysis)}}};
    std::string error;
    if (!WriteFilesAtomically(parts, error)) {
        ShowSaveError(path, error);
        return false;
    }
    theApp.WriteLog("CQuvaDoc::SaveCameraCopy() [" + source + "] -> [" + path + "]");
    return true;
}

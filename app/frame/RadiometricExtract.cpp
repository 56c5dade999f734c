/*
 * Copies the radiometric block embedded in a JPEG into a file of its own: .flr for the FFF kind
 * and .eir for the NEC kind. The file goes beside the source unless a target is given. Both
 * extractors first refuse a non-JPEG extension, or an existing target when overwrite is false,
 * before loading anything. They then load the image and check its data. Only load and write
 * failures are logged; the other refusals return false silently.
 */
#include "app/core/CFileName.h"
#include "app/frame/CMainFrame.h"
#include "app/imaging/AtomicFile.h"
#include "app/imaging/CxFileName.h"
#include "document/FffIndex.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"

namespace {

// An empty target means GetPathName_WOExt() of the source with ext appended; any non-empty target
// is used exactly as given.
std::string DefaultTarget(const std::string& source, const std::string& target, const char* ext) {
    return target.empty() ? CxFileName(source).GetPathName_WOExt() + ext : target;
}

} // namespace

bool CMainFrame::ExtractRadiometricFFF(const std::string& source, const std::string& target,
                                       bool overwrite) {
    const CxFileName sourceName(source);
    if (sourceName.GetTypeFromExt() != kFormatJpg)
        return false;
    const std::string path = DefaultTarget(source, target, ".flr");
    if (!overwrite && CFileName(path).Exist())
        return false;
    // This is checked before the costly Load, and only a result of exactly 1 lets extraction go
    // on.
    if (sourceName.IsWithIR_Exif() != 1)
        return false;
    CxImage image;
    if (!image.Load(source, kFormatJpg) || !image.IsWithFFF_DATA()) {
        theApp.WriteLog("ExtractRadiometricFFF: " + source + ": " + image.GetLastError());
        return false;
    }
    FFFfile* fff = image.GetFFFData();
    // The block must be present, non-empty and pass CheckFFFIndex; its bytes are then written out
    // unchanged.
    if (!fff || fff->bytes.empty() || !CheckFFFIndex(fff))
        return false;
    std::string error;
    // The bytes are written through a temporary file and a rename, so an existing .flr is replaced
    // whole or not at all.
    if (!WriteFileAtomically(path, fff->bytes.data(), fff->bytes.size(), error)) {
        // Unlike the old behaviour, a failed write is not reported as success.
        theApp.WriteLog("ExtractRadiometricFFF: " + error);
        return false;
    }
    return true;
}

bool CMainFrame::ExtractRadiometricNEC(const std::string& source, const std::string& target,
                                       bool overwrite) {
    const CxFileName sourceName(source);
    if (sourceName.GetTypeFromExt() != kFormatJpg)
        return false;
    const std::string path = DefaultTarget(source, target, ".eir");
    if (!overwrite && CFileName(path).Exist())
        return false;
    CxImage image;
    if (!image.Load(source, kFormatJpg)) {
        theApp.WriteLog("ExtractRadiometricNEC: " + source + ": " + image.GetLastError());
        return false;
    }
    const type_NECfile* nec = image.GetNECData();
    // A null record or a zero flag ends extraction without a log entry.
    if (!nec || nec->flag == 0)
        return false;
    // Unlike the FFF path, the NEC data goes out through the image's own writer rather than as raw
    // bytes.
    if (!image.write_jpgNEC2EIR(path)) {
        theApp.WriteLog("ExtractRadiometricNEC: " + path + ": " + image.GetLastError());
        return false;
    }
    return true;
}

/*
 * Keeps the palette read from disk (origin), the gradient, and the palette the gradient makes.
 * Start and Open check a name, load the origin and gradient, and regenerate the new palette.
 * Confirm and SaveAs write the .pal/.qez pair through StorePair, which then takes the new palette
 * as origin. Failures are reported by message box inside these methods.
 */
#include "palette/PalEditorModel.h"

#include "app/core/BaseApp.h"
#include "app/core/CFileName.h"
#include "app/core/FormatText.h"
#include "app/core/MessageBox.h"
#include "app/core/PaletteFile.h"
#include "app/core/UiText.h"
#include "app/imaging/AtomicFile.h"
#include "app/imaging/RegularFile.h"

#include <filesystem>
#include <vector>

namespace {
constexpr unsigned kInvalidName = 63258, kGradientNotUsed = 63259, kFileTooLarge = 63260,
                   kReadError = 63261, kCannotOpen = 63262;

// The reserved byte is 0xFF too; Differs ignores it.
PalEditorModel::Palette AllWhite() {
    PalEditorModel::Palette p;
    p.fill(RGBQUAD{0xFF, 0xFF, 0xFF, 0xFF});
    return p;
}
} // namespace

PalEditorModel::PalEditorModel(std::string folder)
    : m_folder(std::move(folder)), m_origin(AllWhite()) {
    // An empty folder stays empty, so paths built from it are relative.
    if (!m_folder.empty() && m_folder.back() != '/')
        m_folder += '/';
}

bool PalEditorModel::IsSafeName(const std::string& name) {
    // An empty name passes here; every caller tests for emptiness itself.
    return name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool PalEditorModel::CheckName(const std::string& name) const {
    if (IsSafeName(name))
        return true;
    ShowMessageBox(FormatChecked(theApp.LoadResString(kInvalidName), name.c_str()),
                   MB_OK | MB_ICONWARNING);
    return false;
}

std::string PalEditorModel::GradientPathFor(const std::string& palPath) {
    const CFileName f(palPath);
    return f.GetRoot() + f.GetFileTitle() + ".qez";
}

void PalEditorModel::Start(const std::string& name) {
    // The gradient is reset even when the name is empty or refused. The origin is not reset here.
    m_gradient.SetStartPegColour(0xFFFFFF);
    m_gradient.SetEndPegColour(0);
    m_gradient.SetFlag(0);
    m_name = name;
    if (!m_name.empty() && CheckName(m_name)) {
        LoadOrigin(PalPath());
        LoadGradient(QezPath());
    }
    MakeNewPalette();
}

void PalEditorModel::LoadOrigin(const std::string& path) {
    // If the file cannot be read as 256 entries, the origin is all white.
    if (!LoadPaletteFile(path, 256, m_origin))
        m_origin = AllWhite();
}

bool PalEditorModel::LoadGradient(const std::string& path) {
    std::error_code ec;
    // A missing file returns false with no message and leaves the current gradient in use.
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::vector<std::uint8_t> bytes;
    std::string why;
    bool ok = false;
    // A gradient of more than a million sections is no gradient.
    constexpr std::size_t kLimit = CGradient::kHeaderSize + CGradient::kPegSize * 1000000;
    // Each failed read status picks its own reason text. A failed Deserialize fills why itself.
    const regular_file::Result r = regular_file::Read(path, kLimit, bytes);
    if (r)
        ok = m_gradient.Deserialize(bytes, why);
    else if (r.status == regular_file::Status::TooLarge)
        why = theApp.LoadResString(kFileTooLarge);
    else if (r.status == regular_file::Status::CannotRead)
        why = theApp.LoadResString(kReadError);
    else
        why = theApp.LoadResString(kCannotOpen);
    if (!ok) {
        ShowMessageBox(
            FormatChecked(theApp.LoadResString(kGradientNotUsed), path.c_str(), why.c_str()),
            MB_OK | MB_ICONWARNING);
    }
    return ok;
}

void PalEditorModel::MakeNewPalette() {
    m_new = m_gradient.MakeEntries();
}

bool PalEditorModel::Differs() const {
    for (std::size_t i = 0; i < m_new.size(); ++i) {
        const RGBQUAD& a = m_new[i];
        const RGBQUAD& b = m_origin[i];
        if (a.rgbBlue != b.rgbBlue || a.rgbGreen != b.rgbGreen || a.rgbRed != b.rgbRed)
            return true;
    }
    return false;
}

bool PalEditorModel::StorePair(const std::string& palPath, const std::string& qezPath) {
    const std::vector<std::uint8_t> qez = m_gradient.Serialize();
    const std::string pal = EncodePaletteRiff(m_new);
    // Both files go through one atomic write, so a failure leaves both old files in place.
    const AtomicFilePart parts[] = {
        {qezPath, std::string_view(reinterpret_cast<const char*>(qez.data()), qez.size())},
        {palPath, pal}};
    std::string error;
    if (!WriteFilesAtomically(parts, error)) {
        ShowMessageBox(theApp.LoadResString(107) + palPath + "\n" + UiWriteError(error),
                       MB_OK | MB_ICONERROR);
        return false;
    }
    // With the written palette as origin, Differs is false until the gradient changes.
    m_origin = m_new;
    MakeNewPalette();
    return true;
}

bool PalEditorModel::Confirm(const std::string& nameText) {
    m_name = nameText;
    if (m_name.empty())
        return true;
    if (!CheckName(m_name))
        return false;
    if (!Differs())
        return true;
    // Answering No still returns true, so the dialog may close with nothing stored.
    if (ShowMessageBox("Confermi la modifica di " + m_name, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return true;
    return StorePair(PalPath(), QezPath());
}

bool PalEditorModel::SaveAs(const std::string& chosenPath) {
    const CFileName chosen(chosenPath);
    const std::string title = chosen.GetFileTitle();
    if (title.empty() || !CheckName(title))
        return false;
    // The root is compared as a string with the folder, which ends in '/'. A different folder only
    // warns, and the save goes on.
    if (chosen.GetRoot() != m_folder)
        ShowMessageBox("La palette è stata salvata in una directory diversa da quella "
                       "predefinita\n\nLa palette non  verrà caricata in automatico all'avvio del "
                       "sistema QUVA\n\nSe si desidera cambiare la directory predefinita usare il "
                       "comando di configurazione",
                       MB_OK | MB_ICONWARNING);
    // The name takes the chosen title before the write, even if StorePair then fails.
    m_name = title;
    return StorePair(chosenPath, GradientPathFor(chosenPath));
}

bool PalEditorModel::Open(const std::string& chosenPath) {
    const std::string title = CFileName(chosenPath).GetFileTitle();
    if (title.empty() || !CheckName(title))
        return false;
    m_name = title;
    LoadOrigin(chosenPath);
    // The listing goes to the palette folder under the new name, not beside the chosen file.
    SavePaletteText(ListingPath(), 256, m_origin);
    // Without a gradient file beside the chosen palette, the previous gradient stays and makes the
    // new palette. Open returns true either way.
    LoadGradient(GradientPathFor(chosenPath));
    MakeNewPalette();
    return true;
}

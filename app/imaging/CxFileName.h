#pragma once

#include <string>

// A path split into folder, name and extension for the imaging library, with
// the library's view of which formats an extension stands for. Separators
// are '/'; the drive is always empty on this system.
class CxFileName {
public:
    explicit CxFileName(const std::string& path = std::string());

    const std::string& GetFullName() const { return m_path; }
    std::string GetRoot() const { return m_drive + m_dir; }
    const std::string& GetFileTitle() const { return m_name; }
    std::string GetFileName() const { return m_name + m_ext; }
    // Without the dot.
    std::string GetExtension() const { return m_ext.empty() ? m_ext : m_ext.substr(1); }
    std::string GetExtensionLower() const;
    std::string GetPathName_WOExt() const { return m_path.substr(0, m_path.size() - m_ext.size()); }
    bool Exist() const;

    // The library's type id of the extension (the format table's ids, 17 for
    // thermal sequences, 18 for AVI), 0 for an extension of no known format.
    int GetTypeFromExt() const;
    bool IsThermalExt() const; // .sit .six .eir .sat .flr .fff
    // The thermal file type of the extension (1 to 3), -1 for any other.
    int GetThermalFileType() const;
    bool IsThermalSeqExt() const; // .svt .svx
    bool IsVideoExt() const;      // .avi
    bool IsFlirExt() const;       // .flr .fff
    // The file is a JPEG carrying radiometric data: 0 none, 1 FFF kind, 2 NEC kind.
    int IsWithIR_Exif() const;
    // The file holds a thermal image, by what it is rather than what it is
    // called: one of the thermal formats above, or a JPEG that carries a
    // camera's radiometric stream (the FFF kind, which opens with its
    // temperatures). The answer is kept per path while the file there keeps
    // its device, inode, size, modification and change times, so a folder's
    // files are read once and a file put in another's place is read anew.
    bool IsThermalFile() const;

    // Names of the visible photograph that belongs to a thermal file.
    // FLIR cameras that name the thermal shot "IR_nnnn" name its photograph
    // "DC_nnnn"; the ones that name it "FLIRnnnn" give the photograph the
    // next number, of the same width. Folder kept, no extension; empty when
    // the name does not follow the scheme.
    std::string GetFLIR_VisibleWOExt() const;
    std::string GetFLIR2_VisibleWOExt() const;
    // Older .eir files keep their photograph beside them: "nnnnV.jpg" for a
    // shot named "nnnnI.eir", else the same name with ".jpg". The existing
    // one, empty when none exists (or the file is not an .eir).
    std::string GetLegacyVisible() const;
    // The visible companion of a thermal file by the program's naming rules
    // (FLIR schemes for FLIR files; "xxVB.jpg" for "xxIR", ".jpg", ".bmp",
    // "xV.jpg" for "xI", ".VIS.jpeg" for the others); empty when none exists.
    std::string GetVisibleCompanion() const;

private:
    std::string m_path;
    std::string m_drive;
    std::string m_dir;
    std::string m_name;
    std::string m_ext; // with its dot
};

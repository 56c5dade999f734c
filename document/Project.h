#pragma once

#include "app/imaging/ImagingTypes.h"
#include "platform/thalix/records/QUVA_DATA.h"

#include <array>
#include <cstdint>
#include <list>
#include <span>
#include <string>
#include <string_view>

// One image file of a project.
struct ProjectFile {
    std::int32_t type = -1; // thermal file type of the extension, -1 for other files
    std::string path;       // UTF-8, this system's form
    // The path field as last read or written; the bytes after the text are
    // carried through unchanged.
    std::array<std::uint8_t, 260> pathField{};
};

// What a new project takes from the configuration.
struct ProjectDefaults {
    int paletteCount = 0;
    std::array<RGBQUAD, 256> palette{};
    std::string paletteName;
    double tmax = 100.0;
    double tmin = 0.0;
};

// The open project: a named, ordered list of image files, a few texts, the
// display settings that thermal images opened with it inherit, and the id
// that keys its rows in the energy-audit database. Files are ".prj",
// version "1.10" written, "1.00" and "1.10" read (see docs/formats/prj.md).
class Project {
public:
    static constexpr std::size_t kHeaderSize = 4488; // name .. reserved
    static constexpr std::size_t kEntrySize = 272;
    static constexpr std::size_t kFileHeaderSize = 8 + kHeaderSize;

    Project();
    virtual ~Project();

    // Empties the project and gives it the configured palette and range.
    void New();
    void New(const ProjectDefaults& defaults);
    // Reads a project file; a file that cannot be read whole leaves the
    // project as it was and gives false.
    bool Load(const std::string& path);
    // The same from the bytes of a file; path is the name it is known by.
    bool LoadFromMemory(std::span<const std::uint8_t> data, const std::string& path);
    // Writes the project atomically; an empty path means the stored one.
    bool Save(const std::string& path);
    // A new id: the SHA-1, in hex, of 1000 characters drawn at random.
    void MakeId();
    // The id the drawn characters give.
    static std::string IdOf(std::string_view characters);
    const std::string& GetLastError() const { return m_lastError; }

    bool AddFile(const std::string& path);
    bool HasFile(const std::string& path);
    bool RemoveFileAt(int index);
    bool RemoveFile(const ProjectFile* entry);
    bool RemoveFileByPath(const std::string& path);
    void RemoveAllFiles();
    int RemoveMissingFiles();
    bool MoveFileUp(int index);
    bool MoveFileDown(int index);
    void MoveFileToTop(int index);
    bool MoveFileToBottom(int index);
    int GetFileCount() const { return static_cast<int>(m_files.size()); }
    ProjectFile* GetEntryAt(int index);

    bool GetFirstFile(std::string& path, std::string& fileName);
    bool GetNextFile(std::string& path, std::string& fileName);
    bool GetFileAt(int index, std::string& path, std::string& fileName);
    bool GetFileInfoAt(int index, std::string& path, std::string& fileName, int& type);

    std::string GetName() const; // the name's last path component
    const std::string& GetDate() const { return m_date; }
    const std::string& GetCustomer() const { return m_customer; }
    const std::string& GetNotes() const { return m_notes; }
    const std::string& GetPath() const { return m_path; }
    const std::string& GetId() const { return m_id; }
    void SetName(const std::string& text);
    void SetDate(const std::string& text);
    void SetCustomer(const std::string& text);
    void SetNotes(const std::string& text);
    void SetId(const std::string& text);

    // The display settings every thermal image opened with the project takes.
    QUVA_DATA& GetQuvaData() { return m_quva; }
    std::array<RGBQUAD, 256> GetPalette() const;
    const std::string& GetPaletteName() const;
    int GetPaletteCount() const;
    void SetPalette(const RGBQUAD* colours, int count);
    void SetPaletteName(const std::string& name);

private:
    using FileList = std::list<ProjectFile>;
    FileList::iterator IteratorAt(int index);
    void ResaveOldMosaics();
    bool GiveOut(FileList::iterator it, std::string& path, std::string& fileName);

    std::string m_name, m_date, m_customer, m_notes, m_path, m_id, m_paletteName;
    QUVA_DATA m_quva;
    // The header as last read or written: reserved bytes and the bytes after
    // each text's terminator travel through unchanged.
    std::array<std::uint8_t, kHeaderSize> m_header{};
    FileList m_files;
    FileList::iterator m_current;
    std::string m_lastError;
};

/*
 * Reads and writes .prj project files and keeps the open project's ordered file list, texts,
 * display settings and id. Load reads the bytes with a size cap and passes them to LoadFromMemory,
 * which checks the magic, version, entry count and display-settings record on local copies before
 * it sets any member, so a refused file leaves the project as it was. Save builds the header over
 * m_header, so reserved bytes and bytes after each terminator are kept, and writes only when the
 * bytes on disk differ. The list is walked through m_current, which the Get…File methods move and
 * every removal resets when it erases the current entry.
 */
#include "document/Project.h"

#include "app/core/BaseApp.h"
#include "app/core/CFileName.h"
#include "app/core/Cp1252.h"
#include "app/core/FormatTable.h"
#include "app/imaging/AtomicFile.h"
#include "app/imaging/ByteOrder.h"
#include "app/imaging/CxFileName.h"
#include "app/imaging/RegularFile.h"
#include "app/imaging/Utf8Text.h"
#include "platform/thalix/CxImage.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// Offsets inside the header block, which starts at byte 8 of the file.
constexpr std::size_t kName = 0, kDate = 260, kCustomer = 280, kNotes = 540, kPath = 800,
                      kCount = 1060, kQuva = 1064, kLinks = 2744, kId = 2752, kReservedEnd = 4484;
// Field sizes include the terminating zero byte, so a 260-byte field holds at most 259 bytes of
// text; this is why the setters truncate to size minus one.
constexpr std::size_t kNameLen = 260, kDateLen = 20, kIdLen = 42;
// A 1.00 header ends exactly at kId, so its id and reserved range are zeroed after the copy.
constexpr std::size_t kOldHeaderSize = 2752; // version "1.00" ends after the two links

// Fields of the display-settings record.

// A project file is small; anything larger is not one.
constexpr std::uintmax_t kMaxFileSize = 64u << 20;

// The text of a fixed field, up to its terminator (or the field's end).
std::string ReadText(const std::uint8_t* field, std::size_t size) {
    // With no zero byte in the field, the whole field is the text; for example, a full 20-byte
    // date field reads as 20 characters.
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(field, 0, size));
    const std::size_t len = end ? static_cast<std::size_t>(end - field) : size;
    return Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(field), len));
}

// Fails when a character has no Cp1252 form or when the text and its terminator would not fit; for
// example, the 20-byte date field takes at most 19 bytes. Bytes after the terminator keep what the
// field held.
bool WriteText(std::uint8_t* field, std::size_t size, const std::string& text) {
    const auto bytes = Utf8ToCp1252(text);
    if (!bytes || bytes->size() >= size)
        return false;
    std::memcpy(field, bytes->data(), bytes->size());
    field[bytes->size()] = 0;
    return true;
}

// Paths written on Windows: drive letter dropped, backslashes become slashes.
std::string NativePath(std::string path) {
    // Only a letter followed by a colon counts as a drive: "C:\scans\a.eir" becomes
    // "/scans/a.eir".
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        path.erase(0, 2);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    // An empty path counts as missing, and so does a filesystem error, because exists then reports
    // false.
    return !path.empty() && fs::exists(path, ec);
}

std::mt19937& IdGenerator() {
    // Seeded once, on first use, from the random device, the process id and the clock; every later
    // id draws from the same generator.
    static std::mt19937 gen = [] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), static_cast<unsigned>(::getpid()),
                          static_cast<unsigned>(std::time(nullptr))};
        return std::mt19937(seq);
    }();
    return gen;
}
} // namespace

// m_current at end() means that no entry is current; GetNextFile then reports the end instead of
// advancing.
Project::Project() : m_current(m_files.end()) {}

Project::~Project() = default;

void Project::New() {
    ProjectDefaults d;
    d.paletteCount = theApp.m_palNumColors;
    d.palette = theApp.m_palColors;
    d.paletteName = theApp.m_palName;
    d.tmax = theApp.m_TmaxDef;
    d.tmin = theApp.m_TminDef;
    New(d);
}

void Project::New(const ProjectDefaults& d) {
    RemoveAllFiles();
    m_name = "nuovo";
    m_date.clear();
    m_customer.clear();
    m_notes.clear();
    m_path.clear();
    if (d.paletteCount != 0) {
        SetPalette(d.palette.data(), d.paletteCount);
        SetPaletteName(d.paletteName);
    } else {
        m_quva.SetNumColours(0);
        SetPaletteName("");
    }
    m_quva.SetRangeMax(d.tmax);
    m_quva.SetRangeMin(d.tmin);
    m_quva.SetGainMode(0);
    // Only the id and the reserved range are zeroed, so a new project carries no id bytes from the
    // file loaded before; bytes before kId are kept.
    std::fill(m_header.begin() + kId, m_header.begin() + kReservedEnd, 0);
    MakeId();
}

void Project::MakeId() {
    std::uniform_int_distribution<int> draw(0, 32767);
    std::string chars(1000, ' ');
    for (char& c : chars)
        c = static_cast<char>(32 + draw(IdGenerator()) % 90);
    // SetId truncates to 41 bytes, which leaves the 40 hex digits whole.
    SetId(IdOf(chars));
}

std::string Project::IdOf(std::string_view characters) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(characters.data(), static_cast<qsizetype>(characters.size())),
        QCryptographicHash::Sha1);
    // The 20 digest bytes become 40 lowercase hex characters.
    return digest.toHex().toStdString();
}

bool Project::Load(const std::string& path) {
    std::vector<std::uint8_t> data;
    // Reads at most kMaxFileSize (64 MiB). A larger file and other read failures give different
    // messages, and neither changes the project.
    const regular_file::Result read = regular_file::Read(path, kMaxFileSize, data);
    if (!read) {
        m_lastError = read.status == regular_file::Status::TooLarge
                          ? path + " is too large for a project file"
                          : "cannot read " + path;
        return false;
    }
    return LoadFromMemory(data, path);
}

bool Project::LoadFromMemory(std::span<const std::uint8_t> data, const std::string& path) {
    const std::size_t size = data.size();
    // The first 8 bytes are the magic "PRJ " and a four-character version; the header block
    // follows them.
    if (size < 8 || std::memcmp(data.data(), "PRJ ", 4) != 0) {
        m_lastError = path + " is not a project file";
        return false;
    }
    std::size_t headerLen = 0;
    if (std::memcmp(data.data() + 4, "1.10", 4) == 0) {
        headerLen = kHeaderSize;
    } else if (std::memcmp(data.data() + 4, "1.00", 4) == 0) {
        headerLen = kOldHeaderSize;
    } else {
        m_lastError = path + ": unknown project file version";
        return false;
    }
    // For example, a 1.10 file needs at least 8 + 4488 = 4496 bytes before any entry.
    if (size < 8 + headerLen) {
        m_lastError = path + " is truncated";
        return false;
    }
    // Works on a copy of the open project's header. For a 1.00 file, the bytes from kReservedEnd
    // to the end of the header keep the open project's values.
    std::array<std::uint8_t, kHeaderSize> header = m_header;
    std::copy_n(data.begin() + 8, headerLen, header.begin());
    if (headerLen == kOldHeaderSize)
        std::fill(header.begin() + kId, header.begin() + kReservedEnd, 0);
    const std::int32_t count = LoadLE<std::int32_t>(header.data() + kCount);
    const std::size_t entriesAt = 8 + headerLen;
    // Divides the room left instead of multiplying count by the entry size, so a huge count cannot
    // overflow. For example, 544 bytes after the header hold 544 / 272 = 2 entries, so a count of
    // 3 is refused. Bytes past the last entry are ignored.
    if (count < 0 || (size - entriesAt) / kEntrySize < static_cast<std::uint64_t>(count)) {
        m_lastError = path + ": the file holds fewer entries than its header says";
        return false;
    }
    // A colour count out of range is read as no palette: the project
    // commands then give the project a usable one.
    QUVA_DATA quva;
    std::array<std::uint8_t, QUVA_DATA::kSize> quvaBytes;
    std::copy_n(header.begin() + kQuva, quvaBytes.size(), quvaBytes.begin());
    if (!quva.FromBytes(quvaBytes).ok()) {
        // One retry is made with zero stored at that offset of the copy; only a second refusal
        // fails the load.
        StoreLE<std::int32_t>(quvaBytes.data() + 644, 0);
        if (!quva.FromBytes(quvaBytes).ok()) {
            m_lastError = path + ": unreadable display settings";
            return false;
        }
    }
    FileList files;
    for (std::int32_t i = 0; i < count; ++i) {
        // Each entry holds a 4-byte type and then the 260-byte path field. The last 8 of its 272
        // bytes are not read, and Save writes them as zero.
        const std::uint8_t* e = data.data() + entriesAt + i * kEntrySize;
        ProjectFile f;
        f.type = LoadLE<std::int32_t>(e);
        std::copy_n(e + 4, f.pathField.size(), f.pathField.begin());
        // The raw field is kept so that Save can carry its bytes after the terminator; the text
        // goes from Cp1252 to UTF-8 and then to this system's path form.
        f.path = NativePath(ReadText(f.pathField.data(), f.pathField.size()));
        files.push_back(std::move(f));
    }

    // Nothing below returns false, so a refused file never leaves a half-loaded project.
    m_header = header;
    m_name = ReadText(header.data() + kName, kNameLen);
    m_date = ReadText(header.data() + kDate, kDateLen);
    m_customer = ReadText(header.data() + kCustomer, kNameLen);
    m_notes = ReadText(header.data() + kNotes, kNameLen);
    m_quva = quva;
    // The palette name comes from the display-settings record, not from a header text field.
    m_paletteName = Cp1252ToUtf8(m_quva.GetPaletteName());
    m_id = ReadText(header.data() + kId, kIdLen);
    m_path = path;
    m_files = std::move(files);
    // The old m_current pointed into the replaced list, so it must be reset.
    m_current = m_files.end();
    // Runs after m_files is set because it walks the new list; a load can therefore rewrite image
    // files on disk.
    ResaveOldMosaics();
    // Any stored id that is not exactly 40 characters, including the zeroed one of a 1.00 file, is
    // replaced with a fresh id.
    if (m_id.size() != 40)
        MakeId();
    m_lastError.clear();
    return true;
}

void Project::ResaveOldMosaics() {
    // Mosaics written by older releases carry their file kind only in the
    // analysis data: such a file is written again in its own format.
    for (const ProjectFile& f : m_files) {
        const CxFileName name(f.path);
        // Only existing files with the eir extension are examined.
        if (name.GetExtensionLower() != "eir" || !name.Exist())
            continue;
        CxImage image;
        if (!image.Load(f.path) || !image.IsThermalImage() || !image.IsMosaic())
            continue;
        // kind is the type after a plain load. When rereading the analysis data with LoadZYK
        // changes it, the file is saved again under the image's GetType.
        const int kind = image.GetTypeFile();
        image.LoadZYK(f.path, false, false);
        if (image.GetTypeFile() != kind)
            image.Save(f.path, image.GetType());
    }
}

bool Project::Save(const std::string& path) {
    // A non-empty argument is adopted as m_path before any check, even when the save then fails.
    if (!path.empty())
        m_path = path;
    // 8 + 4488 header bytes plus 272 per entry, all zero to start; for example, two files give
    // 4496 + 544 = 5040 bytes.
    std::vector<std::uint8_t> out(kFileHeaderSize + m_files.size() * kEntrySize, 0);
    std::memcpy(out.data(), "PRJ 1.10", 8);
    // Built over a copy of m_header so that reserved bytes and bytes after each terminator are
    // kept. m_header changes only after the write succeeds.
    std::array<std::uint8_t, kHeaderSize> header = m_header;
    const struct {
        std::size_t at, size;
        const std::string& text;
        const char* what;
    } texts[] = {
        {kName, kNameLen, m_name, "name"},
        {kDate, kDateLen, m_date, "date"},
        {kCustomer, kNameLen, m_customer, "customer"},
        {kNotes, kNameLen, m_notes, "notes"},
        {kPath, kNameLen, m_path, "path"},
        {kId, kIdLen, m_id, "id"},
    };
    if (m_path.empty()) {
        m_lastError = "the project has no file name";
        return false;
    }
    const auto paletteName = Utf8ToCp1252(m_paletteName);
    // The converted palette name goes into m_quva first, so the record bytes copied into the
    // header at kQuva carry it.
    if (!paletteName || !m_quva.SetPaletteName(*paletteName)) {
        m_lastError = "the palette name holds a character that a project file cannot store";
        return false;
    }
    // A text that cannot be converted or does not fit stops the save before anything is written.
    for (const auto& t : texts)
        if (!WriteText(header.data() + t.at, t.size, t.text)) {
            m_lastError = std::string("the project ") + t.what +
                          " holds a character that a project file cannot store";
            return false;
        }
    StoreLE<std::int32_t>(header.data() + kCount, static_cast<std::int32_t>(m_files.size()));
    std::copy(m_quva.ToBytes().begin(), m_quva.ToBytes().end(), header.begin() + kQuva);
    // The 8 bytes at kLinks are written as zero, so link bytes read from a file are not carried
    // over.
    std::fill_n(header.begin() + kLinks, 8, 0);
    std::copy(header.begin(), header.end(), out.begin() + 8);

    // The new path fields are collected here and given to the entries only after the write
    // succeeds.
    std::vector<std::array<std::uint8_t, 260>> fields;
    std::size_t at = kFileHeaderSize;
    for (const ProjectFile& f : m_files) {
        std::array<std::uint8_t, 260> field = f.pathField;
        // Writes over a copy of the entry's stored field, so bytes past the new terminator stay as
        // last read or written.
        if (!WriteText(field.data(), field.size(), f.path)) {
            m_lastError = "the path " + f.path + " cannot be stored in a project file";
            return false;
        }
        StoreLE<std::int32_t>(out.data() + at, f.type);
        std::copy(field.begin(), field.end(), out.begin() + at + 4);
        fields.push_back(field);
        at += kEntrySize;
    }

    // A file that holds exactly this already is left alone: an unchanged
    // project on a read-only share or a CD is not written at all.
    std::vector<std::uint8_t> onDisk;
    // Reading with out.size() as the cap means a longer file on disk is refused and so rewritten.
    // A failed read or differing bytes lead to the atomic write.
    if ((!regular_file::Read(m_path, out.size(), onDisk) || onDisk != out) &&
        !WriteFileAtomically(
            m_path, std::string_view(reinterpret_cast<const char*>(out.data()), out.size()),
            &m_lastError))
        return false;
    m_header = header;
    std::size_t i = 0;
    for (ProjectFile& f : m_files)
        f.pathField = fields[i++];
    m_lastError.clear();
    return true;
}

bool Project::AddFile(const std::string& path) {
    // Refuses a missing file, a path longer than 259 bytes (truncation would shorten it) and a
    // path already listed. HasFile moves m_current while it searches.
    if (!FileExists(path) || Utf8Truncate(path, 259).size() != path.size() || HasFile(path))
        return false;
    ProjectFile f;
    f.type = CxFileName(path).GetThermalFileType();
    f.path = path;
    m_files.push_back(std::move(f));
    // The first file added becomes current; later additions keep m_current where HasFile left it.
    if (m_files.size() == 1)
        m_current = m_files.begin();
    return true;
}

// Walks through GetFirstFile and GetNextFile, so it moves m_current: on a match, to that entry;
// otherwise, to the last entry. An empty list leaves it unchanged.
bool Project::HasFile(const std::string& path) {
    std::string p, n;
    for (bool more = GetFirstFile(p, n); more; more = GetNextFile(p, n))
        if (p == path)
            return true;
    return false;
}

Project::FileList::iterator Project::IteratorAt(int index) {
    // Out-of-range indexes, negative ones included, map to end(), which every caller treats as
    // failure.
    if (index < 0 || index >= GetFileCount())
        return m_files.end();
    return std::next(m_files.begin(), index);
}

bool Project::RemoveFileAt(int index) {
    const auto it = IteratorAt(index);
    return it != m_files.end() && RemoveFile(&*it);
}

// Matches by address, not by path, so a pointer from GetEntryAt works; a pointer to no entry of
// this list gives false.
bool Project::RemoveFile(const ProjectFile* entry) {
    if (entry == nullptr)
        return false;
    for (auto it = m_files.begin(); it != m_files.end(); ++it)
        if (&*it == entry) {
            if (it == m_current)
                m_current = m_files.end();
            m_files.erase(it);
            return true;
        }
    return false;
}

bool Project::RemoveFileByPath(const std::string& path) {
    // Only the first entry with exactly this path is removed; the loop returns before the erase
    // could disturb its iteration.
    for (ProjectFile& f : m_files)
        if (f.path == path)
            return RemoveFile(&f);
    return false;
}

void Project::RemoveAllFiles() {
    m_files.clear();
    m_current = m_files.end();
}

int Project::RemoveMissingFiles() {
    int removed = 0;
    for (auto it = m_files.begin(); it != m_files.end();) {
        // Every entry's type is refreshed from its extension, including entries that are then
        // removed.
        it->type = CxFileName(it->path).GetThermalFileType();
        if (!FileExists(it->path)) {
            if (it == m_current)
                m_current = m_files.end();
            it = m_files.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

bool Project::MoveFileUp(int index) {
    if (index <= 0)
        return false;
    const auto it = IteratorAt(index);
    if (it == m_files.end())
        return false;
    // splice relinks the node before its predecessor without invalidating iterators, so m_current
    // stays on the same entry.
    m_files.splice(std::prev(it), m_files, it);
    return true;
}

bool Project::MoveFileDown(int index) {
    const auto it = IteratorAt(index);
    if (it == m_files.end() || std::next(it) == m_files.end())
        return false;
    // Moving the next node in front of this one swaps the two.
    m_files.splice(it, m_files, std::next(it));
    return true;
}

void Project::MoveFileToTop(int index) {
    // Stops at the first failing step, so an index out of range moves nothing.
    for (int i = index; i >= 1; --i)
        if (!MoveFileUp(i))
            break;
}

bool Project::MoveFileToBottom(int index) {
    // Moves the entry down one place at a time until MoveFileDown fails at the last position or
    // for an index out of range.
    for (int i = index; MoveFileDown(i); ++i) {
    }
    return false;
}

ProjectFile* Project::GetEntryAt(int index) {
    const auto it = IteratorAt(index);
    return it == m_files.end() ? nullptr : &*it;
}

bool Project::GiveOut(FileList::iterator it, std::string& path, std::string& fileName) {
    // At the end, both outputs are cleared and m_current stays where it was; only a success moves
    // it.
    if (it == m_files.end()) {
        path.clear();
        fileName.clear();
        return false;
    }
    m_current = it;
    path = it->path;
    fileName = CFileName(it->path).GetFileName();
    return true;
}

bool Project::GetFirstFile(std::string& path, std::string& fileName) {
    return GiveOut(m_files.begin(), path, fileName);
}

bool Project::GetNextFile(std::string& path, std::string& fileName) {
    // With no current entry, it reports the end instead of starting over.
    if (m_current == m_files.end())
        return GiveOut(m_files.end(), path, fileName);
    const auto next = std::next(m_current);
    return GiveOut(next, path, fileName); // at the end the current entry stays
}

bool Project::GetFileAt(int index, std::string& path, std::string& fileName) {
    return GiveOut(IteratorAt(index), path, fileName);
}

bool Project::GetFileInfoAt(int index, std::string& path, std::string& fileName, int& type) {
    const auto it = IteratorAt(index);
    if (!GiveOut(it, path, fileName))
        return false;
    // type is set only when the entry exists.
    type = it->type;
    return true;
}

std::string Project::GetName() const {
    return CFileName(m_name).GetFileName();
}
void Project::SetName(const std::string& t) {
    // Truncating the UTF-8 bytes to 259 keeps the Cp1252 form under 260 too, since no character
    // takes more bytes there.
    m_name = Utf8Truncate(t, kNameLen - 1);
}
void Project::SetDate(const std::string& t) {
    m_date = Utf8Truncate(t, kDateLen - 1);
}
void Project::SetCustomer(const std::string& t) {
    m_customer = Utf8Truncate(t, kNameLen - 1);
}
void Project::SetNotes(const std::string& t) {
    m_notes = Utf8Truncate(t, kNameLen - 1);
}
void Project::SetId(const std::string& t) {
    m_id = Utf8Truncate(t, kIdLen - 1);
}

std::array<RGBQUAD, 256> Project::GetPalette() const {
    return m_quva.GetPalette();
}

const std::string& Project::GetPaletteName() const {
    return m_paletteName;
}

int Project::GetPaletteCount() const {
    return m_quva.GetNumColours();
}

void Project::SetPalette(const RGBQUAD* colours, int count) {
    // A null array, or a count outside 1 to 256, is ignored and changes nothing.
    if (colours == nullptr || count < 1 || count > 256)
        return;
    // Colours past the count keep what they held.
    auto all = m_quva.GetPalette();
    std::copy_n(colours, count, all.begin());
    m_quva.SetPalette(all);
    m_quva.SetNumColours(count);
}

void Project::SetPaletteName(const std::string& name) {
    m_paletteName = Utf8Truncate(name, kNameLen - 1);
    // The record holds it too when it can; Save refuses a name it cannot store.
    if (const auto bytes = Utf8ToCp1252(m_paletteName))
        m_quva.SetPaletteName(*bytes);
}

/*
 * Turns the energy-audit records into the tabs' rows and list cells and reads the user's texts
 * back into them. Every number is checked with TypedNumber before a record changes. Field tables
 * come from FieldSpec lists: Rows formats them, and Store parses them into a copy. Walls and
 * windows share ReadUAndSurface, and RewriteWalls and RewriteWindows replace a project's rows in
 * one transaction. Image audit fields move between an image's QUVA_DATA record and the tab through
 * ReadImageAudit, CheckImageTexts and SaveImageAudit. The test-area tree packs links and files
 * into item data.
 */
#include "energy/AuditTabs.h"

#include "app/core/BaseApp.h"
#include "app/core/CFileName.h"
#include "app/core/FormatText.h"
#include "app/core/Utilities.h"
#include "app/imaging/CxFileName.h"
#include "document/AnalysisKeeper.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "document/TestAreaFiles.h"
#include "energy/model/CDBmemory.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/records/QUVA_DATA.h"
#include "platform/thalix/zyk/ZykFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <variant>

namespace audit_tabs {
namespace {

// Shorthand for a resource string by id; the labels and most column titles below go through it.
std::string S(unsigned id) {
    return theApp.LoadResString(id);
}

// A row of a field table: its label and the record member it shows, a text
// or a number with its format.
template <typename Record> struct FieldSpec {
    unsigned label;
    // The alternative held decides both ends: a string member is shown and stored as typed, while
    // a double member is formatted with format and parsed with TypedNumber.
    std::variant<std::string Record::*, double Record::*> member;
    // Only double members use it; string members leave it null.
    const char* format = nullptr;
    // Only marks the row as not editable for the tab. Store still writes whatever text such a row
    // holds, so callers replace it first, as StoreBuildingRows does.
    bool readOnly = false;
};

// Row order is positional. StoreBuildingRows relies on row 0 being the project name and row 14 the
// surface/volume ratio.
const std::vector<FieldSpec<Progetto>>& BuildingSpec() {
    // Built once on first use and shared by every later call.
    static const std::vector<FieldSpec<Progetto>> spec = {
        {656, &Progetto::progetto, nullptr, true},
        {657, &Progetto::ubi_indirizzo},
        {658, &Progetto::ubi_cap},
        {659, &Progetto::ubi_comune},
        {660, &Progetto::ubi_provincia},
        {661, &Progetto::com_zonaclima},
        {662, &Progetto::com_gradigiorno, "%.0f"},
        {663, &Progetto::edi_anno},
        {664, &Progetto::edi_tipo_edilizia},
        {665, &Progetto::edi_dest_uso},
        {666, &Progetto::edi_tipo_costruzione},
        {667, &Progetto::edi_volume, "%.1f"},
        {668, &Progetto::edi_supdisperde, "%.1f"},
        {669, &Progetto::edi_supcalpesta, "%.1f"},
        {670, &Progetto::edi_rapp_sv, "%.1f", true},
    };
    return spec;
}

const std::vector<FieldSpec<Progetto>>& CustomerSpec() {
    static const std::vector<FieldSpec<Progetto>> spec = {
        {671, &Progetto::cli_qualifica}, {672, &Progetto::cli_nominativo},
        {673, &Progetto::cli_indirizzo}, {674, &Progetto::cli_cap},
        {675, &Progetto::cli_comune},    {676, &Progetto::cli_provincia},
        {677, &Progetto::cli_cf_piva},
    };
    return spec;
}

const std::vector<FieldSpec<Tecnico>>& TechnicianSpec() {
    static const std::vector<FieldSpec<Tecnico>> spec = {
        {678, &Tecnico::tec_nominativo}, {679, &Tecnico::tec_nascita},
        {680, &Tecnico::tec_iscrizione}, {681, &Tecnico::tec_indirizzo},
        {682, &Tecnico::tec_cap},        {683, &Tecnico::tec_comune},
        {684, &Tecnico::tec_provincia},  {685, &Tecnico::tec_cf_piva},
    };
    return spec;
}

template <typename Record>
std::vector<FieldRow> Rows(const Record& r, const std::vector<FieldSpec<Record>>& spec) {
    std::vector<FieldRow> rows;
    rows.reserve(spec.size());
    for (const FieldSpec<Record>& f : spec) {
        FieldRow row{S(f.label), {}, f.readOnly};
        // Example: edi_volume 1234.56 with "%.1f" shows "1234.6", while a string member is shown
        // unchanged.
        if (const auto* text = std::get_if<std::string Record::*>(&f.member))
            row.value = r.*(*text);
        else
            row.value = FormatPrintf(f.format, r.*std::get<double Record::*>(f.member));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Into a copy first, so that a refused number leaves the record as it was.
template <typename Record>
std::optional<RefusedText> Store(Record& r, const std::vector<FieldSpec<Record>>& spec,
                                 const std::vector<std::string>& values) {
    Record stored = r;
    // Rows past the shorter of the two lists keep what the record had, so an empty values list
    // changes nothing.
    const std::size_t n = std::min(spec.size(), values.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (const auto* text = std::get_if<std::string Record::*>(&spec[i].member)) {
            stored.*(*text) = values[i];
            continue;
        }
        // With Blank::Zero a cleared number row stores 0 instead of being refused.
        const std::optional<double> number = TypedNumber(values[i], Blank::Zero);
        // Returns at the first bad row, before the copy replaces r. index is the row position:
        // "abc" in the volume row gives index 11.
        if (!number)
            return RefusedText{i, S(spec[i].label), values[i]};
        stored.*std::get<double Record::*>(spec[i].member) = *number;
    }
    // Reached only when every number parsed, so the record changes all at once or not at all.
    r = std::move(stored);
    return std::nullopt;
}

// A missing cell reads as empty, so a short cell list blanks text fields and zeroes numbers
// instead of reading past the end.
std::string At(const std::vector<std::string>& cells, std::size_t i) {
    return i < cells.size() ? cells[i] : std::string();
}

} // namespace

std::optional<double> TypedNumber(const std::string& text, Blank blank) {
    // Only spaces and tabs count as blanks. An empty or all-blank text is decided by blank alone:
    // 0 for Zero, nothing for Refused.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        if (blank == Blank::Zero)
            return 0.0;
        return std::nullopt;
    }
    const std::size_t last = text.find_last_not_of(" \t");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars takes no leading plus, so one is skipped unless it stands alone or comes before a
    // minus. "+2.5" reads 2.5, while "+" and "+-1" stay refused.
    if (*begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;
    double v = 0;
    const auto r = std::from_chars(begin, end, v);
    // The whole trimmed text must be used and the value finite. "1.5x" and "1,5" stop early, "inf"
    // is not finite, and "1e999" fails with a range error, so all four are refused.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::vector<FieldRow> BuildingRows(Progetto& p, const std::string& projectName) {
    // The name goes into the record first, so the read-only first row always shows the current
    // project name.
    p.progetto = projectName;
    return Rows(p, BuildingSpec());
}

std::vector<FieldRow> CustomerRows(const Progetto& p) {
    return Rows(p, CustomerSpec());
}

std::vector<FieldRow> TechnicianRows(const Tecnico& t) {
    return Rows(t, TechnicianSpec());
}

std::optional<RefusedText> StoreBuildingRows(Progetto& p, const std::vector<std::string>& values,
                                             const std::string& projectName) {
    // The name and the ratio rows are read-only: what they hold is replaced.
    std::vector<std::string> typed = values;
    // Rows 0 and 14 are replaced before Store, so neither is taken as the user typed it. A cleared
    // ratio reads as 0 and can never be refused.
    if (!typed.empty())
        typed[0] = projectName;
    if (typed.size() > 14)
        typed[14].clear();
    // On a refusal p is untouched, its name and ratio included.
    if (std::optional<RefusedText> refused = Store(p, BuildingSpec(), typed))
        return refused;
    p.progetto = projectName;
    // Example: volume 500 and dispersing surface 400 give 0.8. A volume of 0 or less gives 1.0
    // instead of a division by it.
    p.edi_rapp_sv = p.edi_volume > 0 ? p.edi_supdisperde / p.edi_volume : 1.0;
    return std::nullopt;
}

void StoreCustomerRows(Progetto& p, const std::vector<std::string>& values) {
    // A refusal is not passed on; the record then stays as it was.
    Store(p, CustomerSpec(), values);
}

void StoreTechnicianRows(Tecnico& t, const std::vector<std::string>& values) {
    // As with customers, a refusal leaves the record unchanged and unreported.
    Store(t, TechnicianSpec(), values);
}

std::vector<Column> WallColumns() {
    // Positions match WallCells and StoreWallCells: 0 id, 1 type, 2 material, 3 description, 4 U,
    // 5 surface. Only the id column is read-only.
    return {{"ID", 30, true},     {S(686), 160, false}, {S(687), 200, false},
            {S(688), 160, false}, {S(689), 80, false},  {S(690), 80, false}};
}

std::vector<Column> WindowColumns() {
    // No material column, so U and surface sit at 3 and 4, as StoreWindowCells reads them.
    return {{"ID", 30, true},
            {S(686), 240, false},
            {S(688), 240, false},
            {S(689), 80, false},
            {S(690), 80, false}};
}

std::vector<std::string> WallCells(const ParetiRecord& w) {
    return {FormatPrintf("%d", w.id_parete),
            w.tipologia,
            w.materiale,
            w.descrizione,
            w.trasmittanza == 0 ? std::string() : FormatPrintf("%.2f", w.trasmittanza),
            FormatPrintf("%.1f", w.superficie)};
}

std::vector<std::string> WindowCells(const FinestreRecord& w) {
    return {FormatPrintf("%d", w.id_finestra), w.tipologia, w.descrizione,
            FormatPrintf("%.2f", w.trasmittanza), FormatPrintf("%.1f", w.superficie)};
}

namespace {

// The U-value and the surface of a list row or of the entry line: both
// numbers, or the first box that is not one. A blank box is 0, as a wall
// without a U shows it.
std::optional<RefusedText> ReadUAndSurface(const std::string& uText, std::size_t uColumn,
                                           unsigned uField, const std::string& surfaceText,
                                           unsigned surfaceField, double& u, double& surface) {
    // U is checked first, so when both boxes are bad only the U box is reported. The surface is
    // reported as column uColumn + 1.
    const std::optional<double> uValue = TypedNumber(uText, Blank::Zero);
    if (!uValue)
        return RefusedText{uColumn, S(uField), uText};
    const std::optional<double> surfaceValue = TypedNumber(surfaceText, Blank::Zero);
    if (!surfaceValue)
        return RefusedText{uColumn + 1, S(surfaceField), surfaceText};
    // u and surface are written only once both have parsed.
    u = *uValue;
    surface = *surfaceValue;
    return std::nullopt;
}

} // namespace

std::optional<RefusedText> StoreWallCells(ParetiRecord& w, const std::vector<std::string>& cells) {
    double u = 0, surface = 0;
    // Both numbers are checked before any field is set, so a refusal leaves w whole. id_parete is
    // never written here.
    if (auto refused = ReadUAndSurface(At(cells, 4), 4, 689, At(cells, 5), 690, u, surface))
        return refused;
    w.tipologia = At(cells, 1);
    w.materiale = At(cells, 2);
    w.descrizione = At(cells, 3);
    w.trasmittanza = u;
    w.superficie = surface;
    return std::nullopt;
}

std::optional<RefusedText> StoreWindowCells(FinestreRecord& w,
                                            const std::vector<std::string>& cells, int row) {
    double u = 0, surface = 0;
    if (auto refused = ReadUAndSurface(At(cells, 3), 3, 689, At(cells, 4), 690, u, surface))
        return refused;
    // The id is always replaced by row, whatever the id cell says.
    w.id_finestra = row;
    w.tipologia = At(cells, 1);
    w.descrizione = At(cells, 2);
    w.trasmittanza = u;
    w.superficie = surface;
    return std::nullopt;
}

std::vector<int> ImageWallIds(Project& prj) {
    std::vector<int> ids;
    for (int i = 0; i < prj.GetFileCount(); ++i) {
        std::string path, name;
        // Files that cannot be listed, or whose analysis is not read cleanly, are skipped.
        // Duplicate ids are kept.
        if (!prj.GetFileAt(i, path, name))
            continue;
        CxImage analysis;
        std::string error;
        if (ReadEntryAnalysis(path, analysis, error) != AnalysisRead::Read)
            continue;
        // Only images for which Is_ORX_IntImage holds, and that have a record, add an id.
        if (analysis.Is_ORX_IntImage())
            if (const QUVA_DATA* q = analysis.GetQUVAData())
                ids.push_back(q->GetWallId());
    }
    return ids;
}

int NextWallId(const std::vector<ParetiRecord>& walls, const std::vector<int>& imageWallIds) {
    // Example: walls 1 and 3 and an image naming 5 give 6. No walls and no images give 1, and ids
    // of 0 or below never lower the start of 0.
    int highest = 0;
    for (const ParetiRecord& w : walls)
        highest = std::max(highest, w.id_parete);
    for (int id : imageWallIds)
        highest = std::max(highest, id);
    return highest + 1;
}

// The entry line's boxes are labelled apart from the list's columns.
std::optional<RefusedText> MakeWall(ParetiRecord& out, int id, const std::string& type,
                                    const std::string& material, const std::string& description,
                                    const std::string& uText, const std::string& surfaceText) {
    // A fresh record, so out stays as it was on a refusal. The boxes report list columns 4 and 5
    // so the tab can point at the matching column.
    ParetiRecord w;
    if (auto refused =
            ReadUAndSurface(uText, 4, 8315, surfaceText, 694, w.trasmittanza, w.superficie))
        return refused;
    w.id_parete = id;
    w.tipologia = type;
    w.materiale = material;
    w.descrizione = description;
    out = std::move(w);
    return std::nullopt;
}

std::optional<RefusedText> MakeWindow(FinestreRecord& out, int id, const std::string& frame,
                                      const std::string& glazing, const std::string& description,
                                      const std::string& uText, const std::string& surfaceText) {
    FinestreRecord w;
    if (auto refused =
            ReadUAndSurface(uText, 3, 8315, surfaceText, 694, w.trasmittanza, w.superficie))
        return refused;
    w.id_finestra = id;
    // Frame and glazing are joined by one space into the type. An empty part still leaves the
    // space.
    w.tipologia = frame + " " + glazing;
    w.descrizione = description;
    out = std::move(w);
    return std::nullopt;
}

bool AddEnabled(int tab, const std::string& description, const std::string& uText,
                const std::string& surfaceText) {
    // Counts as given when positive or not a number at all. A blank box or 0 reads as 0, and a
    // negative number also disables.
    auto given = [](const std::string& text) {
        const std::optional<double> v = TypedNumber(text, Blank::Zero);
        return !v || *v > 0;
    };
    const bool base = given(surfaceText) && !description.empty();
    // Walls need only a surface and a description, windows also a U-value. Any other tab never
    // enables adding.
    if (tab == kWalls)
        return base;
    if (tab == kWindows)
        return base && given(uText);
    return false;
}

int RewriteWalls(CDBmemory& db, const std::string& projectId,
                 const std::vector<ParetiRecord>& walls) {
    return db.Transaction([&] {
        // The delete must return 1 and, for a non-empty list, so must the write; the lambda
        // reports 1 or 0 on that. An empty list is stored as the delete alone.
        return db.DeletePareti(projectId) == 1 &&
                       (walls.empty() || db.WritePareti(projectId, walls) == 1)
                   ? 1
                   : 0;
    });
}

int RewriteWindows(CDBmemory& db, const std::string& projectId,
                   const std::vector<FinestreRecord>& windows) {
    return db.Transaction([&] {
        // Same rule as for walls: delete, then write only when there are windows.
        return db.DeleteFinestre(projectId) == 1 &&
                       (windows.empty() || db.WriteFinestre(projectId, windows) == 1)
                   ? 1
                   : 0;
    });
}

// The index of a kind is the frame number FrameU takes, so this order must match its cases 0 to 3.
const std::array<const char*, 4> kFrameKinds = {"Telaio in legno", "Telaio in PVC",
                                                "Telaio in alluminio con T.T.",
                                                "Telaio in alluminio senza T.T."};

std::string ThicknessText(const U_parete& row) {
    return FormatPrintf("%.0f", row.spessore);
}

std::string WallUText(const U_parete& row) {
    return FormatPrintf("%.2f", row.U);
}

double FrameU(const FinestreTab& row, int frame) {
    // Frame numbers outside 0 to 3 give 0 instead of failing.
    switch (frame) {
    case 0:
        return row.legno;
    case 1:
        return row.plastica;
    case 2:
        return row.met_con;
    case 3:
        return row.met_senza;
    default:
        return 0;
    }
}

std::string WindowUText(const FinestreTab& row, int frame) {
    // Three decimals here, against two for a wall's U.
    return FormatPrintf("%.3f", FrameU(row, frame));
}

std::vector<ImageEntry> ListProjectImages(Project& prj) {
    std::vector<ImageEntry> list;
    for (int i = 0; i < prj.GetFileCount(); ++i) {
        std::string path, name;
        int type = -1;
        if (!prj.GetFileInfoAt(i, path, name, type))
            continue;
        // Skipped: files missing on disk, names without a thermal extension, and types 2 and 3.
        // The filter runs after GetFileInfoAt has filled type.
        if (!CFileName(path).Exist() || !CxFileName(path).IsThermalExt() || type == 2 || type == 3)
            continue;
        list.push_back({path, name});
    }
    return list;
}

bool ReadImageAudit(const std::string& path, ImageAudit& out) {
    CxImage image;
    std::string error;
    // Without an analysis file its window reads, the image's own record tells.
    (void)LoadWithAnalysis(path, image, true, error);
    // The load's result is ignored: only whether a valid image came out of it matters.
    if (!image.IsValid())
        return false;
    const bool read = ReadImageAudit(image, out);
    image.FreeROI();
    return read;
}

bool ReadImageAudit(const CxImage& image, ImageAudit& out) {
    // Only the five audit fields are copied. Without a record out keeps its earlier values.
    const QUVA_DATA* q = image.GetQUVAData();
    if (!q)
        return false;
    out.metreScale = q->GetMeterScale();
    out.wallId = q->GetWallId();
    out.side = q->GetWallSide();
    out.airTemp = q->GetAirTemp();
    out.wallHeight = q->GetWallHeight();
    return true;
}

const ParetiRecord* WallNamedBy(const std::string& text, const std::vector<ParetiRecord>& walls) {
    const char* begin = text.c_str();
    // Leading spaces and tabs are skipped. from_chars then reads an optional minus and digits.
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    int id = 0;
    const char* end = begin + std::strlen(begin);
    const auto r = std::from_chars(begin, end, id);
    // "2", "2 W1": the id, then nothing or a blank before the description.
    if (r.ec != std::errc() || (r.ptr != end && *r.ptr != ' ' && *r.ptr != '\t'))
        return nullptr;
    // The first wall with that id: "2 W1" finds the wall whose id_parete is 2, while "W1" and "2x"
    // give null.
    const auto wall = std::find_if(walls.begin(), walls.end(),
                                   [id](const ParetiRecord& w) { return w.id_parete == id; });
    return wall == walls.end() ? nullptr : &*wall;
}

EntryFault CheckImageTexts(const ImageAuditTexts& texts, const std::vector<ParetiRecord>& walls,
                           ImageAuditEntry& entry) {
    // The entry starts as the side with zeros, so fields the side does not use go out as 0.
    entry = ImageAuditEntry{texts.side, 0, 0, 0};
    // Side 1 uses wall, air and height; side 2 only air. Any other side reads no box and always
    // passes. Boxes are checked in that order, and the first bad one is returned.
    if (texts.side == 1) {
        const ParetiRecord* wall = WallNamedBy(texts.wallText, walls);
        if (!wall)
            return EntryFault::UnknownWall;
        entry.wallId = wall->id_parete;
    }
    if (texts.side == 1 || texts.side == 2) {
        // Blank::Refused: an empty temperature is a fault, not 0 degrees.
        const std::optional<double> air = TypedNumber(texts.airText, Blank::Refused);
        if (!air)
            return EntryFault::AirNotNumber;
        entry.airTemp = *air;
    }
    if (texts.side == 1) {
        const std::optional<double> height = TypedNumber(texts.heightText, Blank::Refused);
        if (!height)
            return EntryFault::HeightNotNumber;
        entry.wallHeight = *height;
    }
    return EntryFault::None;
}

namespace {

SaveImageResult ResultOf(analysis_keeper::Outcome written) {
    // Failed, like any value not listed, falls through to WriteFailed.
    switch (written) {
    case analysis_keeper::Outcome::Written:
        return SaveImageResult::Saved;
    case analysis_keeper::Outcome::Declined:
        return SaveImageResult::Declined;
    case analysis_keeper::Outcome::Failed:
        break;
    }
    return SaveImageResult::WriteFailed;
}

// The entry into the image's record; the numbers read go back into audit.
bool ApplyImageData(CxImage& image, const ImageAuditEntry& entry, ImageAudit& audit) {
    QUVA_DATA* q = image.GetQUVAData();
    if (!q)
        return false;
    // Side is always written. Wall, air and height are written only for side 1, and air alone for
    // side 2, so other sides keep the record's and audit's old numbers.
    q->SetWallSide(entry.side);
    audit.side = entry.side;
    if (entry.side == 1) {
        q->SetWallId(entry.wallId);
        audit.wallId = entry.wallId;
        audit.airTemp = entry.airTemp;
        q->SetAirTemp(audit.airTemp);
        audit.wallHeight = entry.wallHeight;
        q->SetWallHeight(audit.wallHeight);
    } else if (entry.side == 2) {
        audit.airTemp = entry.airTemp;
        q->SetAirTemp(audit.airTemp);
    }
    return true;
}

} // namespace

SaveImageResult SaveImageAudit(const std::string& path, CQuvaDoc* openDoc,
                               const ImageAuditEntry& entry, ImageAudit& audit,
                               std::string& error) {
    if (openDoc) {
        CxImage* image = openDoc->GetImage();
        // Checked before anything is set on the image, so a refused save leaves the open image
        // unchanged. error then carries the analysis file's path.
        if (!openDoc->CanWriteZyk()) {
            error = ZykPathFor(path);
            return SaveImageResult::Unreadable;
        }
        if (!image || !ApplyImageData(*image, entry, audit))
            return SaveImageResult::NoRecord;
        // The window's own analysis goes out the way its save writes it;
        // kept or not, its title marks the wall side, so it follows the new one.
        const SaveImageResult result = ResultOf(openDoc->WriteZyk());
        // Views are refreshed whatever the outcome, since the image already holds the new values.
        openDoc->UpdateAllViews(nullptr, 0);
        // Only a failed write takes the image's message; Saved and Declined leave error as it was.
        if (result == SaveImageResult::WriteFailed)
            error = image->GetLastError();
        return result;
    }
    CxImage image;
    // With no window holding the image it is loaded from disk; a failed load means there is no
    // record to write into.
    if (!image.Load(path, CxFileName(path).GetTypeFromExt())) {
        error = image.GetLastError();
        return SaveImageResult::NoRecord;
    }
    image.SetTypeFile(0);
    const std::string zyk = ZykPathFor(path);
    analysis_keeper::Request request;
    request.zyk = zyk;
    request.imageName = CxFileName(path).GetFileName();
    // Taken before the analysis is loaded, so the request carries the analysis file as it was
    // found.
    request.seen = analysis_keeper::ReadFile(zyk);
    // A missing analysis file is no obstacle and will be written anew. Only a file that exists yet
    // fails to load stops the save.
    if (!image.LoadZYK(path, false, false) && std::filesystem::exists(zyk)) {
        // Writing now would replace the test areas and results it holds.
        error = zyk;
        return SaveImageResult::Unreadable;
    }
    std::vector<std::uint8_t> analysis;
    // The new values go into the image first and the analysis bytes are taken afterwards, so the
    // bytes hold them.
    if (!ApplyImageData(image, entry, audit) || !image.GetZYKBytes(analysis))
        return SaveImageResult::NoRecord;
    request.analysis = analysis;
    image.FreeROI();
    return ResultOf(analysis_keeper::Write(request, error));
}

TreeItem BuildTestAreaTree(const std::vector<TestAreaLink>& links) {
    // Each test area always gets both file children, even for a missing side, whose index -1 gives
    // data 999. Example: the third link, with its inside file at project position 4 and no outside
    // file, is node 3 with the one-side image and children 1004 and 999.
    TreeItem root{"Test Area", 0, TreeItem::kRoot, {}};
    root.children.reserve(links.size());
    for (std::size_t p = 0; p < links.size(); ++p) {
        const TestAreaLink& l = links[p];
        const bool both = l.insideFileIndex >= 0 && l.outsideFileIndex >= 0;
        TreeItem node{l.name, int(p) + 1, both ? TreeItem::kBoth : TreeItem::kOneSide, {}};
        node.children.push_back(
            {l.insideFile, l.insideFileIndex + 1000, TreeItem::kInsideFile, {}});
        node.children.push_back(
            {l.outsideFile, l.outsideFileIndex + 1000, TreeItem::kOutsideFile, {}});
        root.children.push_back(std::move(node));
    }
    return root;
}

int LinkOfItem(int data, int parentData) {
    // By depth, not by value: a long list's node data reaches the file range.
    if (parentData < 0)
        return -1;
    if (parentData == 0)
        return data - 1;
    return parentData - 1;
}

int FileOfItem(int data) {
    // 999 and below are not files, so a missing side (999) or any test area gives -1, while 1004
    // gives 4.
    return data > 999 ? data - 1000 : -1;
}

} // namespace audit_tabs

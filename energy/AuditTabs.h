#pragma once

#include "energy/model/FinestreRecord.h"
#include "energy/model/FinestreTab.h"
#include "energy/model/ParetiRecord.h"
#include "energy/model/Progetto.h"
#include "energy/model/Tecnico.h"
#include "energy/model/TestAreaLink.h"
#include "energy/model/U_parete.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class CDBmemory;
class CQuvaDoc;
class CxImage;
class Project;

// What the tabs of the energy-audit window show and store, apart from the
// widgets: field tables, list columns, the entry line's rules, the images'
// audit fields and the test-area tree.
namespace audit_tabs {

enum Tab { kBuilding, kCustomer, kTechnician, kWalls, kWindows, kImages, kTestAreas, kProcessing };

// A number typed by the user: one number in the C locale (decimals with a
// point), blanks around it allowed; nothing for any other text. A blank box
// reads as 0 where 0 stands for "not given" (a size, a U-value), and as
// nothing where 0 would be a false reading (a temperature, a height).
enum class Blank { Refused, Zero };
std::optional<double> TypedNumber(const std::string& text, Blank blank);

// A text typed into a number field that is not a number: the field's name as
// the tab shows it and the text as typed. index is the row of a field table,
// or the list column a cell or an entry box fills.
struct RefusedText {
    std::size_t index = 0;
    std::string field;
    std::string text;
};

// One row of the field tables (tabs 0 to 2).
struct FieldRow {
    std::string label;
    std::string value;
    bool readOnly = false;
};

// The building rows; the project name row shows (and stores) projectName.
std::vector<FieldRow> BuildingRows(Progetto& p, const std::string& projectName);
std::vector<FieldRow> CustomerRows(const Progetto& p);
std::vector<FieldRow> TechnicianRows(const Tecnico& t);
// values[i] is the text of row i; rows without a value are left alone. The
// surface/volume ratio is recomputed whatever its row says. A number row
// holding no number is refused, and then nothing of the record changes.
std::optional<RefusedText> StoreBuildingRows(Progetto& p, const std::vector<std::string>& values,
                                             const std::string& projectName);
void StoreCustomerRows(Progetto& p, const std::vector<std::string>& values);
void StoreTechnicianRows(Tecnico& t, const std::vector<std::string>& values);

// The list layouts of tabs 3 and 4.
struct Column {
    std::string title;
    int width = 0;
    bool readOnly = false;
};
std::vector<Column> WallColumns();
std::vector<Column> WindowColumns();
std::vector<std::string> WallCells(const ParetiRecord& w);
std::vector<std::string> WindowCells(const FinestreRecord& w);
// The id column is not read: a wall keeps its id, since images name walls
// by it. A number cell holding no number is refused and the record left alone.
std::optional<RefusedText> StoreWallCells(ParetiRecord& w, const std::vector<std::string>& cells);
// Windows are numbered by their row.
std::optional<RefusedText> StoreWindowCells(FinestreRecord& w,
                                            const std::vector<std::string>& cells, int row);

// The wall ids named by the project's inside-wall images.
std::vector<int> ImageWallIds(Project& prj);
// One more than the highest id in use, by a wall of the list or an image, so
// that a new wall never inherits an image meant for another.
int NextWallId(const std::vector<ParetiRecord>& walls, const std::vector<int>& imageWallIds);

// The record the entry line makes into out, or the box (U or surface) whose
// text is not a number, with out left alone.
std::optional<RefusedText> MakeWall(ParetiRecord& out, int id, const std::string& type,
                                    const std::string& material, const std::string& description,
                                    const std::string& uText, const std::string& surfaceText);
std::optional<RefusedText> MakeWindow(FinestreRecord& out, int id, const std::string& frame,
                                      const std::string& glazing, const std::string& description,
                                      const std::string& uText, const std::string& surfaceText);
// Whether the add button is enabled on the tab for these entry texts. A box
// holding something that is not a number leaves it enabled, so that the add
// says what is wrong rather than the button going grey without a word.
bool AddEnabled(int tab, const std::string& description, const std::string& uText,
                const std::string& surfaceText);

// Writes the whole list in place of the project's rows as one transaction:
// a failure leaves the rows the file had.
int RewriteWalls(CDBmemory& db, const std::string& projectId,
                 const std::vector<ParetiRecord>& walls);
int RewriteWindows(CDBmemory& db, const std::string& projectId,
                   const std::vector<FinestreRecord>& windows);

// The entry line's catalogues.
extern const std::array<const char*, 4> kFrameKinds;
std::string ThicknessText(const U_parete& row);
std::string WallUText(const U_parete& row);
double FrameU(const FinestreTab& row, int frame);
std::string WindowUText(const FinestreTab& row, int frame);

// Thermal images of the project the IR-image tab lists.
struct ImageEntry {
    std::string path;
    std::string name;
};
std::vector<ImageEntry> ListProjectImages(Project& prj);

// The audit fields of an image's analysis record.
struct ImageAudit {
    int metreScale = 0;
    int wallId = 0;
    int side = 0;
    double airTemp = 0;
    double wallHeight = 0;
};
// False when the image has no analysis record to read the fields from.
bool ReadImageAudit(const std::string& path, ImageAudit& out);
// The same from an image in memory (an open document's, with what was set on
// it since it was saved).
bool ReadImageAudit(const CxImage& image, ImageAudit& out);

// What the tab writes: side, and by side the wall, temperature and height.
struct ImageAuditEntry {
    int side = 0;
    int wallId = 0;
    double airTemp = 0;
    double wallHeight = 0;
};
// The texts of the tab's editable boxes, checked before anything is saved: a
// wall box names a wall by its leading id; the temperature and height boxes
// hold a number and nothing else. Only the boxes the side uses are read.
enum class EntryFault { None, UnknownWall, AirNotNumber, HeightNotNumber };
struct ImageAuditTexts {
    int side = 0;
    std::string wallText;
    std::string airText;
    std::string heightText;
};
// The wall a text of the wall box names (its leading id), or null.
const ParetiRecord* WallNamedBy(const std::string& text, const std::vector<ParetiRecord>& walls);
// The entry to write, or the first box whose text cannot be taken.
EntryFault CheckImageTexts(const ImageAuditTexts& texts, const std::vector<ParetiRecord>& walls,
                           ImageAuditEntry& entry);

// Declined: the analysis file held what another window or program wrote and
// the user kept it (the question said what was not saved).
enum class SaveImageResult { Saved, NoRecord, Unreadable, WriteFailed, Declined };
// Writes the entry into the image's analysis file: through the open
// document when there is one, otherwise read from disk; the numbers read go
// back into audit. An analysis file that could not be read is never
// overwritten.
SaveImageResult SaveImageAudit(const std::string& path, CQuvaDoc* openDoc,
                               const ImageAuditEntry& entry, ImageAudit& audit, std::string& error);

// The test-area tree: item data 0 for the root, list position + 1 for a test
// area, project position + 1000 for a file (999 for a side without one).
struct TreeItem {
    enum Image { kRoot = 0, kBoth = 1, kOutsideFile = 2, kInsideFile = 3, kOneSide = 4 };
    std::string text;
    int data = 0;
    int image = kRoot;
    std::vector<TreeItem> children;
};
TreeItem BuildTestAreaTree(const std::vector<TestAreaLink>& links);
// The pair an item stands for: its own for a test area, its parent's for a
// file; -1 for the root. parentData is -1 for the root itself.
int LinkOfItem(int data, int parentData);
// The project position a double click opens, or -1.
int FileOfItem(int data);

} // namespace audit_tabs

#pragma once

#include "app/imaging/Mosaic.h"
#include "app/imaging/POS_DATA.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CQuvaDoc;
class CxImage;
class MatrixFile;
class Project;

namespace mosaicpage {

inline constexpr int kTimerId = 100;
// Delays of a scheduled rebuild: after a drag step or a transparency change,
// and after a pick, a typed position or a crop change.
inline constexpr int kShortDelay = 300;
inline constexpr int kLongDelay = 1000;

// A project file offered for insertion.
struct Candidate {
    std::string path;
    std::string name;
};

// The project's thermal files that a mosaic can take: not in it already, and
// not of file type 2 or 3.
std::vector<Candidate> InsertCandidates(Project& project, const Mosaic* mosaic);
// True when the project holds FLIR files, which no mosaic takes: of type 3,
// or radiometric JPEGs of the FLIR kind.
bool HoldsFilesNoMosaicTakes(Project& project);

// A layout drawn up in the new-mosaic dialog as a mosaic record: the top row
// first, each row left to right; empty cells close up to their left
// neighbour, and each row after the first starts a new line.
Mosaic LayoutToMosaic(const MatrixFile& layout);

// The four position texts of the selected component: offsets "%d", scale and
// rotation "%.2f".
std::array<std::string, 4> PositionTexts(const POS_DATA& pos);

} // namespace mosaicpage

// What the mosaic page needs from its window and from the program; the tool
// window provides it, tests provide a fake.
class MosaicPageHost {
public:
    virtual ~MosaicPageHost() = default;

    // The file list (combo box 1407).
    virtual void SetEntries(const std::vector<std::string>& names, int selected) = 0;
    virtual int SelectedEntry() const = 0;
    virtual std::string EntryText(int index) const = 0;
    virtual int EntryCount() const = 0;
    virtual void SelectEntry(int index) = 0;
    // The four position edits: x, y, scale, rotation.
    virtual std::array<std::string, 4> PositionEdits() const = 0;
    virtual void SetPositionEdits(const std::array<std::string, 4>& texts) = 0;
    virtual void SetPageText(const std::string& text) = 0;
    virtual bool EdgeBlendChecked() const = 0;
    // Previews: a candidate file, a component with its crop, or nothing.
    virtual void ShowFile(const std::string& path) = 0;
    virtual void ShowComponent(const std::string& path, const RECT& crop, const RECT& area,
                               long index) = 0;
    virtual void ClearPreviews() = 0;
    // Timer 100.
    virtual void StartTimer(int ms) = 0;
    virtual void StopTimer() = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void SetWaitCursor(bool wait) = 0;
    // The tool window's buttons, page and the views.
    virtual void UpdateButtons() = 0;
    virtual void ShowPage() = 0;
    virtual void BeginMosaicEdit() = 0;
    virtual void RedrawActiveFrame() = 0;
    // The documents.
    virtual CQuvaDoc* ActiveDoc() const = 0;
    virtual bool IsOpen(const CQuvaDoc* doc) const = 0;
    // A new empty document from the template; null when none is made.
    virtual CQuvaDoc* NewDocument() = 0;
    virtual void CloseDocument(CQuvaDoc* doc) = 0;
    virtual Project* CurrentProject() const = 0;
    // Runs the new-mosaic dialog on the candidates with the layout's
    // settings; afterwards the layout holds the settings chosen and, when
    // the dialog was confirmed, its cells.
    virtual void RunNewMosaicDialog(const std::vector<std::string>& paths, MatrixFile& layout) = 0;
};

// The mosaic page of the tool window: the file list, the selected
// component's position, the timer that rebuilds the mosaic after edits, and
// the commands that make mosaics and change their components. The mosaic
// edited is the image of a document; the page keeps the document and the
// image's serial, so a closed document or a replaced image is never touched.
class MosaicPage {
public:
    explicit MosaicPage(MosaicPageHost& host) : m_host(host) {}

    int Mode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    // 9 to 10, 10 to 11, anything else to 9.
    void CycleMode();

    // The active image, when it is a mosaic, or null.
    void SetMosaicImage(CQuvaDoc* doc, CxImage* image);
    // The image being edited while its document is still open and holds it.
    CxImage* MosaicImage() const;
    // An image was given last, not null.
    bool HasImageGiven() const { return m_lastImage != nullptr; }
    CQuvaDoc* MosaicDoc() const { return MosaicImage() ? m_doc : nullptr; }
    Mosaic* GetMosaicData() const;
    // The mosaic image's transparency when it is the active image.
    long GetMosaicTransparency() const;

    void RefreshPage();
    void SetMosaicHelpText(const std::string& text);
    void FillInsertCombo();
    void FillComponentCombo(const std::string& name);
    void OnSelchangeFile();
    // The project pane picked a file: selected when it is an entry.
    void SelectFile(const std::string& name);
    const std::vector<mosaicpage::Candidate>& Candidates() const { return m_candidates; }

    void ShowTilePosition();
    void ApplyTilePosition();
    void OnChangeTileEdit();
    void ArmEdits() { m_armed = true; }
    bool Armed() const { return m_armed; }
    void OnCropChanged(long index, const RECT& rect);
    void OnTransparency(int percent);

    void ScheduleRebuild() { Schedule(mosaicpage::kShortDelay); }
    void ScheduleRebuildLong() { Schedule(mosaicpage::kLongDelay); }
    void CancelRebuild();
    bool RebuildPending() const { return m_rebuildPending; }
    void OnTimer(int id);

    // The image view's calls.
    void PickComponent(long index);
    void MoveComponent(long index, long dx, long dy);
    void AddRefPoint(long x, long y);
    void DeleteRefPoint();

    // Page buttons.
    void OnButton(int button);
    void OnEdgeBlend();
    void NewMosaicFromFile();
    void NewMosaicFromMatrix();
    void InsertFileRight();
    void InsertFileNewLine();
    void RemoveMosaicComponent();
    void ComponentToFront();
    void ComponentToBack();

    // Composes the mosaic picture again; false when it could not.
    bool RebuildMosaic();
    // The same with no transparency, before a save.
    bool RecalcMosaic();
    // A new document for a mosaic of one file or of a layout. False, with
    // the new document closed and the reason shown, when the mosaic cannot
    // be composed.
    bool NewMosaicDocument(const Mosaic& mosaic) { return NewDocumentOfKind(mosaic, 0); }
    bool NewMatrixMosaicDocument(const Mosaic& mosaic) { return NewDocumentOfKind(mosaic, 1); }
    // How many rebuilds were started, for tests.
    int Rebuilds() const { return m_rebuilds; }

private:
    // place 0 to the right of the last component, 1 on a new line.
    void InsertFile(int place);
    bool NewDocumentOfKind(const Mosaic& mosaic, int kind);
    void Schedule(int ms);
    // A change of the reference points of the active mosaic, then a rebuild.
    void EditRefPoints(const std::function<void(Mosaic&)>& edit);
    bool Rebuild(bool zeroTransparency);
    POS_DATA* SelectedPos() const;

    MosaicPageHost& m_host;
    bool m_rebuildPending = false;
    bool m_armed = false;
    int m_mode = 9;
    CQuvaDoc* m_doc = nullptr;
    std::uint64_t m_serial = 0;
    const CxImage* m_lastImage = nullptr;
    std::uint64_t m_lastSerial = 0;
    int m_offsetX = 0, m_offsetY = 0;
    float m_scale = 1.0f, m_rotation = 0.0f;
    std::vector<mosaicpage::Candidate> m_candidates;
    // No candidate, and the project holds thermal files no mosaic takes.
    bool m_onlyUntakable = false;
    int m_rebuilds = 0;
};

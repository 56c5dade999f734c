#pragma once

#include "app/imaging/DPoint.h"
#include "app/imaging/ImagingTypes.h"
#include "app/imaging/Mosaic.h"
#include "app/imaging/POS_DATA.h"
#include "document/AnalysisKeeper.h"
#include "document/CAVItool.h"
#include "document/CAviGraph.h"
#include "document/CSvtReader.h"
#include "document/ClosingDocument.h"
#include "document/ProcessChoices.h"
#include "document/SelTool.h"
#include "document/SelectionState.h"
#include "platform/thalix/roi/RoiElem.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CDocView;
class CMultiDocTemplate;
class CxImage;
class QObject;

struct SIZE {
    long cx = 0;
    long cy = 0;
    bool operator==(const SIZE&) const = default;
};

// The image document: one open image per child window, with the state that
// the view, the tool window and the processing commands share.
class CQuvaDoc : public ClosingDocument {
public:
    static constexpr int kUndoSlots = 8;

    explicit CQuvaDoc(CMultiDocTemplate* docTemplate = nullptr);
    ~CQuvaDoc() override;
    CQuvaDoc(const CQuvaDoc&) = delete;
    CQuvaDoc& operator=(const CQuvaDoc&) = delete;

    // Framework side: title, path, modified flag and views.
    std::string GetTitle() const override { return m_strTitle; }
    void SetTitle(const std::string& title);
    const std::string& GetPathName() const { return m_strPathName; }
    // addToMRU puts the path on the recent-file list.
    void SetPathName(const std::string& path, bool addToMRU = true);
    bool IsModified() const override { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    void AddView(CDocView* view);
    void RemoveView(CDocView* view);
    const std::vector<CDocView*>& GetViews() const { return m_views; }
    void UpdateAllViews(CDocView* sender, int hint = 0);
    void ShowProgressMessage(const std::string& text);

    bool OnNewDocument();
    bool OnOpenDocument(const std::string& path);
    // The path an opened document goes by: the one passed in, or the image a
    // sidecar name led to.
    const std::string& GetOpenedPath() const { return m_openedPath; }
    bool OnChangeDocument(const std::string& path);
    bool ReplaceImage(std::unique_ptr<CxImage> image, int type);
    // The image of a new mosaic, before it is composed: its mosaic record
    // becomes the document's, valid.
    void TakeMosaicImage(std::unique_ptr<CxImage> image);
    // The sequence reader's current frame into the image, its ROIs following;
    // false when no frame could be read or decoded.
    bool LoadSequenceFrame();
    // The player of an AVI document; nothing for other documents.
    void PlayVideo();
    void PauseVideo();
    void SeekVideo(long position);
    void VideoGoStart();
    // To the stop position; a graph that does not run pauses there.
    void VideoGoEnd();
    void VideoStepBack();
    void VideoStepForward();

    // Export of a sequence into an AVI file beside it: the frame shown at the
    // start, then each frame as it loads. Start gives false for other
    // documents, without frames or when the file cannot be written; a first
    // frame that cannot be written (a cancelled compressor choice) ends the
    // export at once. Stop gives the frames written, -1 when no export ran,
    // and puts the file into the project.
    bool StartAviExport();
    bool AddAviFrame(const CxImage& picture);
    int StopAviExport();
    const std::string& GetExportPath() const { return m_aviTool.GetPath(); }
    int GetExportFrames() const { return m_aviTool.GetFrameCount(); }
    // The frame shown now of a video or sequence as a new numbered file
    // beside it, added to the project.
    void OnSnapshot();

    bool DoSave(const std::string& path, bool replace = true);
    bool DoFileSave() override { return DoSave(m_strPathName, true); }
    bool OnSaveDocument(const std::string& path);
    bool CreateNewDoc_SaveAs(const std::string& path, int type);
    void OnCloseDocument() override;

    // Accessors.
    CxImage* GetImage() const { return m_image.get(); }
    // Takes image as it is, without the set-up of an opened file; the caller
    // tells the views.
    void SetImage(std::unique_ptr<CxImage> image);
    const Mosaic& GetMosaic() const { return m_mosaic; }
    // The sequence reader, the video player and the AVI writer of the document.
    CSvtReader& SvtReader() { return m_svtReader; }
    const CSvtReader& SvtReader() const { return m_svtReader; }
    CAviGraph& AviGraph() { return m_aviGraph; }
    const CAviGraph& AviGraph() const { return m_aviGraph; }
    const CAVItool& AviTool() const { return m_aviTool; }
    bool IsAviExportOn() const { return m_aviExportOn; }
    SIZE GetImageSize() const;
    SIZE GetZoomedSize() const;
    double GetZoom() const { return m_zoom; }
    void SetZoom(double z);
    void SetZoomFactor(double z);
    bool IsSVT() const { return m_imgType == 17; }
    bool IsAVI() const { return m_imgType == 18; }
    CQuvaDoc& SetDynamicZoom(int on);
    CQuvaDoc& SetSmooth(int on);
    CQuvaDoc& SetPickTransparency(int on);
    // 0 starts the operation timer, 1 stops it into m_elapsed.
    void StopWatch(int mode);
    void UpdateStatusBar();
    // "m" for a metre scale, "E " and then "I " in front for the energy-audit
    // wall sides; empty for a plain image.
    static std::string TitleMarks(bool georef, bool outsideWall, bool insideWall);
    static int CircleToSquare(float x, float y, float* outX, float* outY);
    // True when a new file may not take that name: it exists, or an open
    // document carries that path or that file name.
    static bool IsNameInUse(const std::string& path);

    // Companion files.
    std::string GetFullPath() const { return m_strPathName; }
    std::string GetFileName() const;
    std::string GetFileTitle() const;
    std::string GetZykFile() const;
    std::string GetVoiceNoteFile() const;
    std::string GetTextNoteFile() const;
    std::string GetVisibleFile() const;
    static void OnExtractVisible();
    static void NewMixBaseDoc();

    // False when the image's analysis file exists but could not be read, so
    // it must not be overwritten with what the document holds.
    bool CanWriteZyk() const { return !m_zykUnreadable; }
    // The image's analysis differs from what the document last read from its
    // analysis file or wrote there (always so when it did neither).
    bool IsAnalysisChanged() const;
    // The image's analysis as it is now counts as read: for what the program
    // derives from files on disk alone, found again whenever the image is
    // seen, so that looking at the image writes nothing.
    void TakeAnalysisAsRead();
    using ZykWrite = analysis_keeper::Outcome;
    // Writes the image's analysis into its analysis file through the one
    // keeper of analysis files. A file that another window, program or image
    // wrote since the document read or wrote it is replaced only when the user
    // agrees; without asking it is left (Declined). A failure leaves the
    // reason in the image's last error.
    ZykWrite WriteZyk(bool askOnConflict = true);
    // The same into the analysis file of another name (a mosaic saved under
    // a new one), which becomes the document's analysis file. agreed: what
    // MayWriteAnalysisOf let the save replace there, not asked about again.
    ZykWrite WriteZykTo(const std::string& zyk, bool askOnConflict = true,
                        std::optional<analysis_keeper::Found> agreed = {});
    // Leaving the image: its analysis is written only when it changed and
    // was not already settled by KeepAnalysisBeforeClosing; a failure is
    // reported.
    void KeepAnalysis();
    // Counts the analysis files written from the start of a close's
    // questions, a save they call for included.
    void CloseAsked() override;
    // The question phase of a close, an exit or a change of image: the
    // changed analysis is written now, so that a failure still lets the user
    // keep the window (false) or go on without it.
    bool KeepAnalysisBeforeClosing() override;
    // The analysis left at a close that did not go through is to be kept again.
    void CloseCalledOff() override;

    // Tags a freshly written JPEG (the temporary file, before it takes the
    // target's name) with the source image's EXIF and GPS data; unset, files
    // go out untagged.
    using JpegTagger = std::function<bool(const std::string& tempPath, const CxImage& source)>;
    static void SetJpegTagger(JpegTagger tagger);

    // Processing commands, undo and redo (CQuvaDocProcess.cpp). All run on
    // the user-interface thread; the worker changes a copy of the image, which
    // replaces m_image on this thread when the operation has ended.
    enum ProcessCommand {
        kCmdMirror = 30674,
        kCmdFlip = 30675,
        kCmdNegative = 30777,
        kCmdGrayScale = 30778,
        kCmdRotate = 30779,
        kCmdSetTransparency = 30792,
        kCmdRemoveTransparency = 30793,
        kCmdResample = 30794,
        kCmdDecreaseBpp = 30795,
        kCmdIncreaseBpp = 30796,
        kCmdFormatOption = 30797,
        kCmdJpegCompression = 30918,
        kCmdEditCopy = 57634,
        kCmdEditUndo = 57643,
        kCmdEditRedo = 57644
    };
    // A worker runs (or has ended and waits for its done notice).
    bool IsBusy() const { return m_hWorker.joinable(); }
    // Starts the worker for cmdId with params; false without an image or while busy.
    bool StartProcess(int cmdId, const std::array<int, 4>& params);
    void OnMirror() { StartProcess(kCmdMirror, m_cmdParam); }
    void OnFlip() { StartProcess(kCmdFlip, m_cmdParam); }
    void OnNegative() { StartProcess(kCmdNegative, m_cmdParam); }
    void OnGrayScale() { StartProcess(kCmdGrayScale, m_cmdParam); }
    void OnRotate(const RotateChoice& c);
    void OnResample(const ResampleChoice& c);
    void OnDecreaseBpp(const DecBppChoice& c);
    void OnIncreaseBpp(int bits);
    void OnSetTransparency();
    void OnRemoveTransparency();
    void SaveUndo();
    void ClearUndo();
    void OnEditUndo();
    void OnEditRedo();
    // File > Format option: the save-options dialog over the image's options;
    // nothing happens without an image or when the dialog is cancelled.
    void OnFormatOption();
    using FormatOptionDialog = std::function<bool(FormatOptions&)>;
    static void SetFormatOptionDialog(FormatOptionDialog dialog);
    FormatOptions GetFormatOptions() const;
    // Writes the options into the image; the quality also becomes the
    // configured JPEG quality.
    void ApplyFormatOptions(const FormatOptions& o);
    // The image as a bitmap on the clipboard; false when it could not be placed.
    bool OnEditCopy();
    // A new document with the image after JPEG compression at c's level;
    // null when there is no image or encoding failed (message shown).
    CQuvaDoc* OnJpegCompression(const JpegChoice& c);
    // The enabling rules of the commands above.
    bool IsCommandEnabled(int id) const;
    std::string UndoMenuText() const;
    // The library call of a worker command, on image in place.
    static bool RunOperation(CxImage& image, int cmdId, const std::array<int, 4>& p);

    // Temperature-matrix text and DXF drawing of the ROIs (CQuvaDocExports.cpp).
    // The commands ask for the file in the export folder through the
    // application's dialog hooks; each gives true when the file was written.
    void OnExportMatLab() { ExportMatLab({}); }
    bool ExportMatLab(const std::string& unused);
    bool WriteMatLabText(const std::string& path);
    bool IsExportMatLabEnabled() const;
    bool OnExportDxf();
    bool WriteRoiDxf(const std::string& path);
    bool IsExportDxfEnabled() const;
    // The file name an export proposes: the file title, or for a document
    // without a file its title ("Export" when that holds a character unfit
    // for a file name), with ext added.
    std::string ExportFileName(const std::string& ext) const;

    // Derived images, and the project and report entries of the current file
    // (CQuvaDocDerived.cpp). Each command that makes a document gives it
    // back, null when none was made.
    enum DerivedCommand {
        kCmdProjectAddFile = 30956,
        kCmdProjectRemoveFile = 30957,
        kCmdDishomogeneous = 31055,
        kCmdMirrorGray = 31073,
        kCmdFlipXCopy = 31381,
        kCmdFlipYCopy = 31382,
        kCmdRotateLeftCopy = 31377,
        kCmdRotateRightCopy = 31378,
        kCmdCropCopy = 31386,
        kCmdDuplicate = 30776,
        kCmdExportExcel = 30942,
        kCmdExportWord = 31019
    };
    void OnProjectAddFile();
    void OnProjectRemoveFile();
    // The analyses: documents that carry a derived path, written when saved.
    CQuvaDoc* OnDishomogeneous();
    CQuvaDoc* OnMirrorGray();
    // Copies written at once beside the source; a thermal image with a
    // visible photograph also opens the turned photograph as its companion.
    CQuvaDoc* OnFlipXCopy();
    CQuvaDoc* OnFlipYCopy();
    CQuvaDoc* OnRotateLeftCopy();
    CQuvaDoc* OnRotateRightCopy();
    // The view's selection rectangle (SelectionState::m_selRect).
    CQuvaDoc* OnCropCopy();
    CQuvaDoc* OnDuplicate();
    void OnExportExcel();
    void OnExportWord();
    bool IsDerivedCommandEnabled(int id) const;
    // base + suffix + ext, base being path without its extension; a thermal
    // copy takes "sit" when the extension is "sit" (any case), else "eir".
    static std::string DerivedName(const std::string& path, const std::string& suffix,
                                   bool thermal);
    // The crop's name: base + "_Ret." + ext, or while that is in use a name
    // numbered by the run's crop counter; raises the counter for each try.
    static std::string CropName(const std::string& path, bool thermal);
    static int CropCounter();
    // The report dialogs' entry points, run modally for one document; the
    // flag asks for the whole project. Unset, the report commands are off.
    using ReportDialog = std::function<void(CQuvaDoc& doc, bool wholeProject)>;
    static void SetReportDialogs(ReportDialog excel, ReportDialog word);
    // A counter reading for StopWatch's start (m_tStart).
    static std::int64_t TimerReading();
    // The stopwatch's counter, in steady-clock ticks; empty restores the
    // steady clock. Tests give it readings of their own.
    static void SetCounter(std::function<std::int64_t()> counter);

    // Zoom and view commands (CQuvaDocZoom.cpp); ids in document/ZoomSteps.h.
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomNormal();
    void OnZoomDouble();
    void OnDynamicZoom();
    void OnSmoothImage();
    // Shows a georeferenced image at the toolbar's drawing scale.
    void OnZoomScale();
    bool IsViewCommandEnabled(int id) const;
    bool IsViewCommandChecked(int id) const;

    // Members in declaration order.
    int m_imgType = 0;
    std::unique_ptr<CxImage> m_image;
    CAviGraph m_aviGraph;
    CSvtReader m_svtReader;
    bool m_aviExportOn = false;
    CAVItool m_aviTool;
    // The sequence frame written last into the export, -1 before the first.
    int m_aviLastFrame = -1;
    std::thread m_hWorker;
    std::thread m_hProgress;
    int m_cmdId = 0;
    std::array<int, 4> m_cmdParam{};
    int m_gridOn = 0;
    int m_gridSize = 0;
    bool m_mosaicSaved = false;
    Mosaic m_mosaic;
    int m_dynamicZoom = 1;
    int m_smooth = 0;
    std::array<std::unique_ptr<CxImage>, kUndoSlots> m_undo;
    int m_undoPos = 0;
    double m_zoom = 1.0;
    int m_pickTransparency = 0;
    float m_elapsed = 0.0f;
    std::int64_t m_freq = 0;
    std::int64_t m_tStart = 0, m_tStop = 0;

    static constexpr int kMaxToolPoints = 7998;

    // Select, zoom-tool, text, grid and ellipse-transform commands, the
    // meter-scale axis, the selected mosaic tile and the corner handles
    // (CQuvaDocSelect.cpp).
    enum SelectCommand {
        kCmdSelectPoint = 30940,
        kCmdSelectOpenLine = 30941,
        kCmdSelectClosedLine = 30871,
        kCmdSelectEllipse = 30959,
        kCmdSelectRect = 30916,
        kCmdSelectRoiMove = 31352,
        kCmdSelectRoi = 31048,
        kCmdSelectMeterScale = 31062,
        kCmdSelectTestArea = 31082,
        kCmdSelectNone = 30869,
        kCmdZoomTool = 30874,
        kCmdTextLabel = 30886,
        kCmdZoomIn = 30786,
        kCmdZoomOut = 30787,
        kCmdZoomNormal = 30788,
        kCmdZoomDouble = 30925,
        kCmdDynamicZoom = 30671,
        kCmdSmoothImage = 30919,
        kCmdZoomScale = 31076,
        kCmdSetupGrid = 31056,
        kCmdEllipseTransform = 30672
    };
    // The tool a Select command sets, -1 for another id.
    static int SelToolOfCommand(int id);
    // The Select commands: each sets its tool and (except ROI Move) empties
    // the point list.
    void OnSelectPoint() { SetSelectTool(SEL_POINT, false); }
    void OnSelectOpenLine() { SetSelectTool(SEL_OPEN_LINE, false); }
    void OnSelectClosedLine() { SetSelectTool(SEL_CLOSED_LINE, false); }
    void OnSelectEllipse() { SetSelectTool(SEL_ELLIPSE, false); }
    void OnSelectRect() { SetSelectTool(SEL_RECT, false); }
    void OnSelectRoiMove() { SetSelectTool(SEL_ROI_MOVE, true); }
    void OnSelectRoi() { SetSelectTool(SEL_ROI_SELECT, false); }
    void OnSelectMeterScale() { SetSelectTool(SEL_METER_SCALE, false); }
    void OnSelectTestArea() { SetSelectTool(SEL_TEST_AREA, false); }
    void OnSelectNone() { SetSelectTool(SEL_NONE, false); }
    // View > Zoom: the zoom tool on, or off when it was on; the points stay.
    void OnZoomTool();
    // Text: the text-label dialog on the application's text record; OK
    // arms the text tool.
    void OnTextLabel();
    void OnSetupGrid();
    // The meter-scale dialog over the axis of state, or of the view's state.
    void EditAxis();
    void EditAxis(SelectionState& state);
    // Maps the whole image onto the ellipse inscribed in it; one undo step.
    void OnEllipseTransform();
    // State of the commands above (and the zoom commands) in menus.
    struct CommandState {
        bool enabled = true;
        bool checked = false;
        bool checkSet = false;
    };
    CommandState SelectCommandState(int id) const;

    // Outside-wall (audit side 2) and inside-wall (side 1) images.
    static bool IsOutsideWallImage(const CxImage& image);
    static bool IsInsideWallImage(const CxImage& image);

    // The selected mosaic tile of the document's view follows the mosaic's
    // current tile; nothing for a null mosaic or without a view.
    void SelectCurrentMosaicFile(const Mosaic* mosaic);

    // The shape, drags, axis and corner handles of the view that shows the
    // document; null while no view keeps one.
    SelectionState* Selection() const;
    // The current selection tool (SelTool); while the mosaic page edits a
    // mosaic image, the page's tool.
    int SelTool() const;
    // Sets the tool and tells the views; keepPoints false also empties their
    // point lists.
    void SetSelTool(int tool, bool keepPoints = true);
    int GridOn() const { return m_gridOn; }
    // The grid as Process > Setup GRID leaves it, without the dialog.
    void SetGrid(int size, int on) {
        m_gridSize = size;
        m_gridOn = on;
    }
    int GridSize() const { return m_gridSize; }
    int DynamicZoom() const { return m_dynamicZoom; }
    int Smooth() const { return m_smooth; }
    int PickTransparency() const { return m_pickTransparency; }

    // The dialogs of these commands, set by the program. Unset, the text and
    // grid dialogs answer OK with the values they were given and the
    // coordinate system is left as it is.
    struct AxisDialogData {
        double axisValue = 0.0;
        POINT origin, end1, end2;
        double metres = 1.0;
        int scaleFlag = 0;
        double pixelsPerMetre = 0.0;
        double pixels = 0.0;
        long imageHeight = 0; // the log shows the origin in the read-out's rows
    };
    using AxisDialog = std::function<bool(AxisDialogData&)>;
    using TextDialog = std::function<bool(tagCxTextInfo&)>;
    using GridDialog = std::function<bool(int& size, std::int16_t& on)>;
    static void SetAxisDialog(AxisDialog dialog);
    static void SetTextDialog(TextDialog dialog);
    static void SetGridDialog(GridDialog dialog);

private:
    void SetSelectTool(int tool, bool keepPoints) { SetSelTool(tool, keepPoints); }
    // The file name and the marks of a georeferenced or audit image, or the
    // video mark, as the title; a plain image or one without a file keeps
    // its title.
    void ApplyTitleMarks();
    // The image as shown, with its scale, into the running export; a failure
    // ends the export.
    bool AddShownFrame();

    int m_selTool = 0;

    // Fills image from path by its format type; sequences through m_svtReader.
    bool LoadByType(CxImage& image, const std::string& path, int type);
    void ThermalSetup(const std::string& sidecarPath, bool replacing);
    // The last step of the flip, rotation and crop copies: a new document
    // with image under path, written there unless path is empty.
    CQuvaDoc* OpenDerivedImage(std::unique_ptr<CxImage> image, const std::string& path);
    struct Turn;
    CQuvaDoc* MakeTurnedCopy(const Turn& turn);
    // The crop's own photograph: the part of the source's photograph under
    // the selection sel, opened and written beside the crop at path and
    // linked to copy.
    void OpenCroppedPhotograph(CxImage& copy, const std::string& path, const RECT& sel);
    CQuvaDoc* NewAnalysisDoc(std::unique_ptr<CxImage> image, const std::string& path, int kind,
                             std::int64_t start, double zoom);
    // "Error saving" with the file's name, then the reason when known.
    void ShowSaveError(const std::string& path, const std::string& reason = {}) const;
    // The analysis file's name, the image's analysis and the file as they are now.
    void RememberZyk(const std::string& zyk);
    // The same, with the file's bytes as they were just read.
    void RememberZyk(const std::string& zyk, std::optional<analysis_keeper::Bytes> onDisk);
    // What the document knows of its file (its analysis file not read, an
    // analysis left at a close, the keeper's records) found again from the
    // file under its name now.
    void TakeFileMarks();
    // The analysis changed and is to be written on leaving the image.
    bool AnalysisToKeep() const;
    // Before replacing an analysis file that was there but not read when the
    // image opened: the user's word, No the default.
    bool MayReplaceUnreadAnalysis(const std::string& zyk,
                                  std::optional<analysis_keeper::Found>& agreed);
    // The image's analysis into its own analysis file at the user's save or
    // close: one that was there but not read when the image opened is asked
    // about first (Declined on No), and nothing is asked twice.
    ZykWrite WriteOwnZyk();
    // WriteOwnZyk at a save the user asked for: a failed write is said once,
    // naming the analysis file and why.
    ZykWrite SaveOwnZyk();
    // Save As of a camera's radiometric JPEG: the camera's file under the new
    // name with the analysis beside it, which keeps the thermal data.
    bool SaveCameraCopy(const std::string& path);
    // Before a save under path writes anything: whether the image's analysis
    // (its bytes) may go into the analysis file of that name (asked as
    // WriteZyk asks, and where that is the window's own analysis file, as
    // WriteOwnZyk asks).
    bool MayWriteAnalysisOf(const std::string& path, const std::vector<std::uint8_t>& analysis,
                            std::optional<analysis_keeper::Found>& agreed);
    // The path with its folders' links resolved, or as it is when that fails:
    // for telling whether two names are one file.
    static std::string CanonicalOrSame(const std::string& path);
    // Writes the image; a JPEG is tagged before it takes the target's name.
    bool WriteImage(CxImage& image, const std::string& path, int type, const CxImage& exifSource);
    CMultiDocTemplate* Template() const;
    static void ProcessThread(CQuvaDoc* doc);
    static void ProgressThread(CQuvaDoc* doc);
    void PostToView(int percent, bool done);
    void OnProcessProgress(int percent);
    void OnProcessDone();
    void StopProcess();

    // The worker's image and its outcome; read here only after the join.
    std::unique_ptr<CxImage> m_work;
    bool m_workOk = false;
    // The image the copy was taken from: a result for a replaced image is dropped.
    const CxImage* m_workSource = nullptr;
    float m_workElapsed = 0.0f;
    // Receives the progress notices on the user-interface thread; queued
    // notices die with it.
    std::unique_ptr<QObject> m_notifier;
    std::mutex m_procMutex;
    std::condition_variable m_procCv;
    bool m_workDone = false;
    bool m_stopWait = false;

    CMultiDocTemplate* m_pDocTemplate;
    std::string m_strTitle;
    std::string m_strPathName;
    std::string m_openedPath;
    bool m_bModified = false;
    bool m_zykUnreadable = false;
    // The file that m_zykUnreadable, m_zykLeft and the keeper's records are
    // about; under another name the document takes them again.
    std::string m_marksPath;
    // The file under the document's path was read as a thermal image.
    bool m_thermalFile = false;
    // The analysis file as the document last read or wrote it: its name and
    // the image's analysis then. What the file held then is the analysis
    // keeper's record of this document.
    std::string m_zykPath;
    std::vector<std::uint8_t> m_zykAnalysis;
    // The analysis the user chose, before a close, not to write (a file of
    // another kept, or a write that failed): that close, and only that close,
    // leaves it.
    std::optional<std::vector<std::uint8_t>> m_zykLeft;
    // Analysis files written, and how many there were when a close began:
    // a close that writes one has the project pane redrawn.
    int m_zykWrites = 0;
    std::optional<int> m_zykWritesAtClose;
    // The writes counted at the start of the close now made, its count
    // then dropped; the project pane redrawn after a close that wrote (the
    // document may be gone by then).
    int ClosingWritesFrom();
    static void RefreshPaneAfterWrites();
    std::vector<CDocView*> m_views;
};

#pragma once

#include "app/core/AppWindows.h"
#include "app/core/CxTextInfo.h"
#include "app/core/MatrixFile.h"
#include "app/core/StartupRules.h"
#include "app/imaging/ImagingTypes.h"
#include "energy/model/CDBmemory.h"
#include "energy/model/TestAreaLink.h"
#include "energy/model/orxGrid.h"
#include "resources/EmbeddedStrings.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSettings;
// Owned here, built by the layers above.
class CMultiDocTemplate;
class CUpdater;
struct CCallback;
class Project;
class CQuvaDoc;
class CquvaView;
class CxImage;

// Show commands of the main window.
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;

// The main window's state as the frame hands it over at close.
struct FrameState {
    bool maximized = false;
    bool minimized = false;
    WindowRect rect; // the normal (restored) rectangle
};

// The application object: what belongs to no image. Parts owned by the
// layers above are held behind shared pointers so that this class needs only
// their declarations. The steps of the start-up that need windows are the
// frame's; the ones here are called by it in order.
class CBaseApp {
public:
    CBaseApp();
    virtual ~CBaseApp();
    CBaseApp(const CBaseApp&) = delete;
    CBaseApp& operator=(const CBaseApp&) = delete;

    // Log of the current run: AppDataPath + m_strAppName + ".log", emptied by
    // the run's first line, one stamped line per call, flushed at once.
    void WriteLog(std::string text);
    void EnableLog(bool on);
    void CloseLog();

    // Interface texts in the calling thread's language.
    std::string LoadResString(unsigned id) const;
    // Applies m_wLangId to the calling thread.
    void SetUILanguage() const;

    // Start-up steps, in the order the frame calls them.
    bool InitAppIdentity();
    // InitFolders, then InitLogAndConfig (log and profile); the frame shows
    // its splash between the two.
    bool InitEnvironment();
    bool InitFolders();
    bool InitLogAndConfig();
    void NormalizeFolders();
    // The rectangle stored in section "Screen", defaults for a first start.
    WindowRect GetStoredWindowRect();
    int ExitInstance();
    // m_strTitle becomes the caption text and goes to the main window.
    void RefreshTitle();
    // The energy-audit databases; m_bOrxDB tells whether both are open.
    bool OpenMDB();
    // At close, while both are open: the archive compacted, the reference
    // data as they are.
    void CloseMDB();
    // Program updates; a connected start-up asks with notify set. True when
    // the update site lists newer files; without an update address no check
    // runs, and a check asked during a download is refused.
    bool CheckUpdates(bool notify);
    int GetUpdateCount() const { return m_nUpdateCount; }
    std::string GetUpdateFile(int index) const;
    // The folder updates are downloaded to, of their own in the data folder.
    std::string GetUpdateFolder() const;
    // Downloads and verifies one update file; false when it failed or its
    // signature did not verify (nothing is left under its name then).
    bool DownloadUpdateFile(const std::string& name);
    bool IsUpdateBusy() const;
    void SetUpdateWindows(CCallback callback);
    // The newest version found, "%.3f"; empty until a check found a file.
    const std::string& GetNewestVersionText() const { return m_strNewestVersion; }
    void ShowDesktopAlert(const std::string& text, int seconds);

    // Configuration profile: read once at start-up, written once at close.
    void LoadConfig();
    // False when the profile could not be written.
    bool SaveConfig(const FrameState& frame);
    void LoadRTConfig();
    void SaveRTConfig();
    void LoadMatrixConfig();
    void SaveMatrixConfig();

    // The project's palette: true when it is usable, otherwise the project
    // gets a fallback palette and the result is false. Defined with the
    // project model, which links above this layer.
    bool PrjPaletteIsOk();
    // Gives a thermal image its palette: its own analysis data's, else the
    // project's, the configured one, the recovery file's or a grey one.
    void SetThermalPalette(CxImage* image);
    // The project commands' steps, also defined with the project model.
    // Opens a project file; a file that cannot be read is said to the user,
    // leaves the open project as it was and gives false, and so does a
    // cancel when an unsaved project is offered for saving first.
    bool LoadProject(const std::string& path);
    // Saves the project, asking for a name when path is empty; false when
    // cancelled or not written.
    bool DoSaveProject(std::string path);
    bool WriteProjectFile(const std::string& path);
    // Before the open project is emptied or replaced: an unnamed one holding
    // files is offered for saving, a named one is written. False, the project
    // kept, when the user cancelled (at the question or in the name dialog)
    // or the write failed (said with the file and the reason).
    bool SaveProjectBeforeLeaving();
    // The close's last steps once the project was saved or let go: the audit
    // window drops it and the project is emptied.
    void EmptyProject();
    // File > New/Close Project: both of the above. False, the project kept,
    // when it was not saved.
    bool OnProjectClose();
    // File > Open Project, File > Save Project, Project > Information.
    void OnProjectOpen();
    bool OnProjectSave();
    void OnProjectInfo();
    // Writes the project to its own path, without asking; an unnamed project
    // is left alone. False (and said) when the write failed.
    bool SaveProject();
    void RefreshProjectPane();
    // Rebuilds m_TestAreaLinks from the analysis files of the project's
    // thermal images.
    void BuildTestAreaList();
    int GetTestAreaCount() const { return static_cast<int>(m_TestAreaLinks.size()); }

    // Picture sources; defined with the image document.
    // The 256 x 256 test picture's pixels, 4 bytes each, rows in order.
    static std::vector<std::uint8_t> MakeTestPattern();
    void OnCreateFromArray();
    void OnDownloadFromUrl();
    // Opens downloaded bytes as new documents, one per frame when the user
    // asks; false (with a message when they could not be read) when no
    // document was made.
    bool OpenDownloadedPicture(const std::string& url, const std::vector<std::uint8_t>& bytes);
    // Plays the active thermal image's voice note.
    void PlayVoiceNote();

    // The active document and the panes that show it; defined with the image
    // document. Null or empty when nothing is active.
    CQuvaDoc* GetActiveDoc() const;
    CxImage* GetActiveImage() const;
    CxImage* GetActiveThermalImage() const;
    CquvaView* GetActiveView() const;
    CxImage* GetPreviewImage() const { return m_previewImage.get(); }
    const std::string& GetPreviewName() const { return m_previewName; }
    void SetPreviewImage(std::unique_ptr<CxImage> image, const std::string& name);
    double GetScaleRatio() const;
    int GetMosaicToolMode() const;
    bool IsMosaicEditOn() const;
    bool IsRoiToolOn() const;
    bool IsSliderLimitsOn() const;
    int GetThermalUnit() const;
    std::string GetActiveTextNoteFile() const;
    std::string GetActiveVoiceNoteFile() const;
    // Same path, compared exactly after both are made canonical.
    CQuvaDoc* FindOpenDocument(const std::string& path) const;
    std::string GetProcessStatusText(short status) const;
    void UpdateAllDocViews();
    void RedrawActiveFrame();
    void RefreshAllPanes();
    void RedrawPaletteBar();
    void RedrawProjectPane();
    void RedrawToolPane();
    void RedrawVisibleDlg();
    void RedrawPreviewDlg();
    void RedrawNoteDlg();
    void RefreshPaletteBar();
    void UpdatePaletteBar();
    void RedrawPaletteScale(bool erase);
    void RefreshPreviewDlg();
    void RefreshIsothermDlg();
    void RefreshOrxDBDlg();
    void RefreshVideoDlg();
    void RefreshToolLiveView();
    void RefreshMosaicPage();
    void SetPaletteBarRange(double a, double b);
    void SetSliderLimits(double a, double b, double c, double d);
    void ShowIsothermDlg(bool show);
    void ShowSliderLimits(bool show);
    void ShowPreviewDlg(bool show);
    void ShowOrxDBDlg(bool show);
    void ShowVideoDlg(bool show);
    void ShowToolPane();
    void PlaceIsothermDlg(WindowRect rect);
    void PlaceSliderLimits(bool bottom, WindowRect rect);
    // Writes the changed analysis data of the open thermal documents: with
    // mode 1 only of those with a metre scale, with any other mode of all;
    // with projectOnly only of the open project's files. An analysis file
    // that could not be read is never overwritten.
    void SaveAllZyk(int mode = 1, bool projectOnly = false);

    // Display unit of every temperature: 0 Celsius, 1 Fahrenheit; any other
    // value changes nothing and gives false.
    bool SetThermalUnit(int unit);
    double CelsiusToUnit(double celsius) const;
    double UnitToCelsius(double value) const;
    // A difference of temperatures, such as a deviation: scaled, never offset.
    double CelsiusDiffToUnit(double celsius) const;

    // The profile store. Empty path: the user's profile
    // (~/.config/Brellin/ORX.conf); tests and tools point it at a file of their own.
    void SetProfilePath(std::string iniPath);
    const std::string& GetProfilePath() const { return m_profilePath; }
    // Profile values by section and key. A missing key or a value of another
    // kind (a text where a number belongs, a list, a binary block) reads as
    // the default.
    int GetProfileInt(const std::string& section, const std::string& key, int defaultValue);
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue);
    std::vector<std::uint8_t> GetProfileBinary(const std::string& section, const std::string& key);
    void WriteProfileInt(const std::string& section, const std::string& key, int value);
    void WriteProfileString(const std::string& section, const std::string& key,
                            const std::string& value);
    void WriteProfileBinary(const std::string& section, const std::string& key,
                            const std::vector<std::uint8_t>& value);
    // Writes pending changes; false when the store cannot be written.
    bool FlushProfile();

    // Members in the order the application has always declared them.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_pLogFile{nullptr, &std::fclose};
    std::shared_ptr<CDBmemory> DBmem = std::make_shared<CDBmemory>();
    std::shared_ptr<CDBmemory> DBtab = std::make_shared<CDBmemory>();
    bool m_bOrxDB = false;
    MatrixFile m_matrixFile;
    std::shared_ptr<CUpdater> m_updater;
    CMultiDocTemplate* m_pDocTemplate = nullptr; // the document manager owns it
    std::string m_strAppName;
    std::string m_strTitle;
    std::string m_strRelease;
    int m_nDocCounter = 1;
    int m_nViewCount = 0;
    std::shared_ptr<Project> m_project;
    bool bToolTipTemperature = true;
    int Fusion = 1;
    int ROI_NOTE = 0;
    // Section "Options": the update site (an http or https address ending in
    // "orxup"), the public key its files are signed with (64 hex digits) and
    // the on-line book of the help; empty when not set.
    std::string UpdateUrl;
    std::string UpdateKey;
    std::string HelpBookUrl;
    int m_nExportType = 6;
    int BatchImg = 6;
    int JpegQuality = 0;
    int AutoPrjAdd = 0;
    int AutoLoadPrj = 0;
    int MixLoadON = 0;
    bool m_bLogOn = false;
    std::uint32_t m_crToolColor = 0;
    bool m_bVanishLines = false;
    int m_RTnum_imgSIT = 0;
    int m_RTnum_seqSVT = 0;
    int m_RTnum_seqROI = 0;
    std::string m_aviCodec;
    std::string AppDataPath;
    std::string GlobAppPath;
    std::string DocPath;
    std::string m_defPalFolder;
    std::string m_defPrjFolder;
    std::string m_defExpFolder;
    std::string m_defImgFolder;
    std::string m_defSvtFolder;
    std::string m_defTrdFolder;
    std::string m_imgFolder;
    std::string m_svtFolder;
    std::string m_trdFolder;
    std::string m_palFolder;
    std::string m_prjFolder;
    std::string m_expFolder;
    std::string m_lastProject;
    std::array<std::string, 6> m_dotFormat;  // m_dotFormat0 .. m_dotFormat5
    std::array<std::string, 5> m_dotNFormat; // m_dotNFormat0 .. m_dotNFormat4
    std::string m_lngName;
    std::string m_camera;
    int m_pix_h = 0;
    int m_pix_v = 0;
    double m_fov_h = 0;
    double m_fov_v = 0;
    double m_dim_h = 0;
    double m_dim_v = 0;
    double m_dista = 0;
    std::string m_palName;
    int m_palNumColors = 0;
    std::array<RGBQUAD, 256> m_palColors{};
    double m_TmaxDef = 0;
    double m_TminDef = 0;
    int m_AutoGainDef = 0;
    int m_PrjGainDef = 0;
    tagCxTextInfo m_TextInfo;
    std::uint32_t ROIcolor = 0;
    unsigned short m_wLangId = 0;

    // Show command of the main window; the profile may ask for maximized.
    int m_nCmdShow = SW_SHOW;
    // False when the data folder could be neither found nor created.
    bool m_bDataFolderOk = true;
    // The windows above this layer; NoAppWindows until the frame installs
    // its own.
    AppWindows& Windows() const { return *m_windows; }
    // Null puts the windowless answers back.
    void SetWindows(AppWindows* windows) { m_windows = windows ? windows : &m_noWindows; }
    // The energy audit's current records, kept with the project.
    Progetto m_Progetto;
    Tecnico m_Tecnico;
    std::vector<ParetiRecord> m_Pareti;
    std::vector<FinestreRecord> m_Finestre;
    // Test-area pairs of the last processing run, and whether it gave a wall
    // a computed transmittance.
    std::vector<orxGrid> m_orxGrids;
    bool m_bOrxResults = false;
    std::vector<TestAreaLink> m_TestAreaLinks;

private:
    QSettings& Profile();

    NoAppWindows m_noWindows;
    AppWindows* m_windows = &m_noWindows;

    std::shared_ptr<CxImage> m_previewImage;
    std::string m_previewName;
    int m_nUpdateCount = 0;
    std::string m_strNewestVersion;
    std::string m_profilePath;
    std::unique_ptr<QSettings> m_profile;
};

extern CBaseApp theApp;

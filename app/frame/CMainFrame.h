#pragma once

#include "app/core/BaseApp.h"
#include "app/frame/CLogoMdi.h"
#include "app/frame/CommandRegistry.h"
#include "app/frame/MainFrameApp.h"
#include "app/frame/MenuData.h"

#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CSmartComboBox;
class CStandInBar;
class DlgProject;
class QImage;
class SaneScanner;
class QLabel;
class QMdiArea;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;

// The program's MDI main window: menus, toolbar with the drawing-scale box,
// status bar, the docked palette bar and project pane, and every modeless
// window, each with its own shown flag.
class CQuvaDoc;
class CxImage;
namespace picture_export {
enum class Kind;
}
class QUVA_DATA;
struct RGBQUAD;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // The modeless windows the frame owns.
    enum class Wnd {
        Isotherm,
        SliderLimits,
        Video,
        Tool,
        Visible,
        Note,
        Preview,
        View3D,
        OrxDB,
        OrxLog,
        Help
    };
    static constexpr int kWindowCount = 11;
    using WindowFactory = std::function<QWidget*(QWidget* parent)>;

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    CommandRegistry& Commands() { return *m_commands; }
    // The application behind the frame; null: none (NoMainFrameApp). It
    // outlives the frame or is reset before it goes.
    void SetApp(MainFrameApp* app);
    MainFrameApp& App() const { return *m_app; }

    // Menus of the language of theApp.m_wLangId: without documents, and while a
    // document window is active. The frame owns the menus.
    QList<QMenu*> NewDefaultMenu();
    QList<QMenu*> NewMenu();
    // Shows the document menu while a document window is active.
    void UseDocumentMenu(bool documentActive);
    bool DocumentMenuShown() const { return m_documentMenuShown; }

    double GetZoomScale() const;
    void ShowDesktopAlert(const QString& text, int seconds);
    // The program's title; the caption adds the active document's title.
    void ApplyTitle(const QString& title);
    void UpdateFrameTitle();
    void OnBarCheck(int id);
    void OnCenterWindows();
    // Help > Manual: the help viewer, made the first time, then shown or hidden.
    void OnHelpManual();
    void OnFullScreen();
    void ToggleWindow(Wnd which);
    // Runs every update rule on every menu item and button (the idle pass).
    void UpdateCommandUI();

    // A later layer replaces a stand-in window with its own before first use.
    void SetWindowFactory(Wnd which, WindowFactory factory);
    QWidget* Window(Wnd which) const;
    int ShownFlag(Wnd which) const;
    void SetShownFlag(Wnd which, int shown);

    QMdiArea* MdiArea() const { return m_mdiArea; }
    QToolBar* MainToolBar() const { return m_toolBar; }
    QToolBar* VideoToolBar() const { return m_videoBar; }
    CSmartComboBox* ZoomCombo() const { return m_zoomCombo; }
    QStatusBar* GetStatusBar() const;
    void SetPaneText(int pane, const QString& text);
    QString PaneText(int pane) const;
    CStandInBar* PaletteBar() const { return m_PaletteBar; }
    DlgProject* ProjectBar() const { return m_ProjectBar; }
    const CLogoMdi& LogoMdi() const { return m_logoMdi; }
    QPoint AlertPosition() const { return m_ptAlert; }
    // Maximised (full screen counts), minimised, and the normal rectangle.
    FrameState GetFrameState() const;

    // Radiometric data of a camera JPEG written out as a thermal file beside
    // it (an empty target means the JPEG's name with .flr or .eir). False on
    // every failure, without a message; an existing target is kept unless
    // overwrite is set, and the target is written atomically.
    static bool ExtractRadiometricFFF(const std::string& source, const std::string& target,
                                      bool overwrite);
    static bool ExtractRadiometricNEC(const std::string& source, const std::string& target,
                                      bool overwrite);

    // Picture exports (PictureExports.cpp): the Convert commands of the
    // active image, their makers, the 3-D and window-grab pictures and the
    // project batch's file tasks.
    void ConvertImage(double f);
    void ConvertScale(double f);
    void ConvertScaleROI(double f);
    void ConvertScaleVisible(double f);
    void ConvertScaleROIVisible(double f);
    void NewImageScaled(CxImage* source, std::string sourcePath, double f);
    void NewImageWithScale(CxImage* source, std::string sourcePath, double f);
    void NewImageWithScaleROI(CxImage* source, std::string sourcePath, double f);
    void NewImageWithScaleVisible(CxImage* source, std::string sourcePath, double f);
    void NewImageWithScaleROIVisible(CxImage* source, std::string sourcePath, double f);
    void New3DPictureDoc(CxImage* view, std::string sourcePath, double tMin, double tMax,
                         const RGBQUAD* colours);
    void NewGrabDoc(QWidget* window, std::string namePath);
    // The window's pixels as they are on screen; the image stays empty for a
    // window that has none.
    static void GrabWindow(QWidget* window, CxImage* into);
    static bool SaveNewDoc(CQuvaDoc* doc, std::string path);
    static bool BatchExtractVisible(std::string source, std::string target, double f);
    static bool BatchExportMatLab(std::string source, std::string targetBase);
    static bool BatchApplyPalette(std::string source, std::string target, const RGBQUAD* palette,
                                  const QUVA_DATA* display, double f, int type);
    static bool BatchApplyPaletteScale(std::string source, std::string target,
                                       const RGBQUAD* palette, const QUVA_DATA* display, double f,
                                       int type);

    bool m_bFullScreen = false;
    int m_bRealTimeOn = 0;
    int m_bRoiToolOn = 0;
    int m_bMosaicEdit = 0;
    int m_bFourCorner = 0;
    short m_nProfileMode = -1;
    int m_nProfileIndex = -1;

    // The image view's context menu at a screen point.
    void ShowViewContextMenu(QPoint global);
    // The project pane's menu of moves and removal.
    void ShowProjectContextMenu(QPoint global);

    // A running real-time acquisition holds the program open: true, said to
    // the user, while it runs.
    bool AcquisitionKeepsOpen();
    // View > Real Time: runs the acquisition program from the program folder,
    // then opens and adds to the project what its list names.
    void OnRealTime();
    // The acquisition program's path, empty when neither name exists.
    static std::string RealTimeProgram();
    // Edit > Paste: the clipboard's picture as a new document.
    void OnEditPaste();
    // A picture received from a scanner as a new document.
    void OnTwainImage(const QImage& image);
    // Select Source: the scanners found, listed off the interface thread.
    void OnTwainSelectSource();
    // Acquire: scans on a worker behind a progress box with Cancel; each page
    // becomes a document.
    void OnTwainAcquire();
    // Stops a listing or scan, then lets the scanner service go.
    void ReleaseScanner();
    bool ScannerOn() const;
    // The chosen device, empty for the first one found.
    std::string m_scanDevice;
    // Options set by name on every scan; otherwise the device's defaults apply.
    std::vector<std::pair<std::string, std::string>> m_scanOptions;
    // Picks one of the devices (index, -1 for none); unset, a list box asks.
    std::function<int(const std::vector<std::string>& devices)> m_chooseSource;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConvertActive(picture_export::Kind kind, double f);
    void NewImage(picture_export::Kind kind, CxImage* source, const std::string& sourcePath,
                  double f);
    struct ModelessWindow {
        int templateId = 0;
        QString title;
        WindowFactory factory;
        QPointer<QWidget> window;
        int shown = 0;
        bool firstUse = true;
    };

    void CreateStatusBar();
    void CreateToolBar();
    void CreateBars();
    void RegisterCommands();
    void InstallAccelerators();
    QList<QMenu*> BuildMenus(const char* name);
    QString ToolTipFor(int id) const;
    ModelessWindow& Slot(Wnd which) { return m_windows[static_cast<std::size_t>(which)]; }
    const ModelessWindow& Slot(Wnd which) const {
        return m_windows[static_cast<std::size_t>(which)];
    }
    void CascadeSubWindows();
    void TileSubWindows(bool sideBySide);
    bool ProjectHasFiles() const;

    CommandRegistry* m_commands;
    MainFrameApp* m_app;
    QPoint m_ptAlert{-1, -1};
    QString m_strTitle;
    CStandInBar* m_PaletteBar = nullptr;
    DlgProject* m_ProjectBar = nullptr;
    std::array<ModelessWindow, kWindowCount> m_windows;
    QMdiArea* m_mdiArea = nullptr;
    QToolBar* m_toolBar = nullptr;
    QToolBar* m_videoBar = nullptr;
    CSmartComboBox* m_zoomCombo = nullptr;
    std::array<QLabel*, 9> m_panes{};
    QList<QMenu*> m_mainMenus, m_docMenus;
    bool m_documentMenuShown = false;
    std::vector<MenuEntry> m_tipMenu; // texts for the toolbar's tooltips
    QTimer* m_idle = nullptr;
    CLogoMdi m_logoMdi; // built with the frame, never attached
    std::unique_ptr<SaneScanner> m_scanner;
};

// Value of the drawing-scale text: what follows its first ':' (the whole text
// without one), read like atof: leading number, 0 when none.
double ParseZoomScale(const QString& text);

#pragma once

#include "platform/office/Workbook.h"
#include "reports/ReportRun.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CxImage;
class Project;

// Kinds of picture put into a sheet.
enum PictureKind : std::int16_t {
    PicPlain,
    PicWithScale,
    PicWithROIs,
    PicWithProfileLine,
    PicVisible,
    PicProfileGraph
};

// The Excel export without its window: the kinds of sheet chosen, the run that
// makes one workbook per file, and the sheet writers. Each writer writes into
// the active sheet of the current workbook, reads the image of the file being
// exported and gives the next free row.
class ExcelExport : public ReportRun {
public:
    // The sheet kinds in the order of their check boxes (1050 to 1055).
    enum Kind { KindImage, KindScale, KindVisible, KindRoi, KindProfile, KindData, kKinds };
    static constexpr unsigned kKindText[kKinds] = {215, 216, 217, 218, 219, 214};

    // The kinds one image can give (single-image mode), and the visible and
    // profile-drawing options.
    struct Enabling {
        bool kind[kKinds] = {};
        bool visible = false;     // 1456, 1457
        bool drawProfile = false; // 1455
    };
    static Enabling SingleImageEnabling(CxImage* image, const std::string& path);

    // The run: true when at least one file was exported and every workbook saved.
    // Virtual, as is a file's first step: the window holds the run as this
    // base, and a report's own run is the one it must start.
    virtual bool Export();
    bool StartExcel(std::string path);
    virtual void ExportFileData(std::string path);
    void ExportFile(std::string path, std::string title);
    void CreateWorkbook(std::string name);
    void OpenWorkbook(std::string path);
    bool AddSheet(std::string name);
    virtual bool SelectSheet(std::string name);
    void CloseWorkbook();
    void CloseExcel();

    bool m_bKind[kKinds] = {};
    bool m_bVisUnderImage = false; // 1456
    bool m_bVisUnderScale = false; // 1457
    int m_nTotal = 0, m_nDone = 0, m_nProfiles = 0;

    ExcelExport();
    virtual ~ExcelExport();

    virtual int WriteImageSheet(std::string path, std::int16_t kind, int index, int row,
                                bool numbered);
    int WritePixelSheet(int row);
    int WriteROISheet(int row);
    int WriteProfileSheet(int row, int index);
    // The image's temperatures as a new workbook (base name + "_Dati" sheet),
    // saved in the export folder; it becomes the current workbook.
    void WriteThermalData(std::string name);

    std::unique_ptr<Workbook> m_Workbook;
    std::string m_strWorkbookFile; // where m_Workbook is saved
    std::string m_bmpPath;
    std::string m_expFolder;
    double m_dImgScale = 1.0;
    std::uint8_t m_bDrawProfile = 0;
    // Our writer stands for a version above 11: the newer workbook format.
    std::uint8_t m_bExcel12 = 1;
    std::string m_lastError;

protected:
    // The sheet of the last kind (1055) of one file.
    virtual void ExportDataSheet(const std::string& path);

    Worksheet* ActiveSheet();
    // Puts a picture made for a sheet at column A of the row; gives the row below it.
    int PlacePicture(CxImage& picture, std::int16_t kind, bool thermal, int row);
    std::string Prefix(const std::string& name) const;
    // The run's options taken from the window, the status and the bar at 0.
    void StartRun();
    // The heading and column titles of a table of the active image's ROIs at
    // row; false, with the row after what was written in next, when the image
    // gives no table.
    bool RoiTableHead(int row, const std::vector<std::string>& titles, int& next);
    // The frame, alignment (columns A to alignLast) and number format
    // (numFirst to numLast) of a table from row R to row L.
    void CloseTable(Worksheet& s, int lastCol, int R, int L, int alignLast, int numFirst,
                    int numLast);

    // The base name of a file's sheets (or workbook), unique in the run; a later
    // file whose name is taken gets "_2", "_3"...
    void TakeBaseName(const std::string& path, bool ignoreCase);
    // The sheets of the chosen image kinds of a file, named after m_baseName, in
    // the order they are made; the numeric-data sheet is not among them.
    std::vector<std::string> ImageSheetNames(const std::string& path);

    std::string m_baseName; // of the file being exported, unique in the run
    std::set<std::string> m_usedNames;

private:
    bool SaveWorkbook();
    // The folder the workbooks go to, in full.
    std::string ExportFolder() const;

    std::map<std::string, std::string> m_sheetNames; // asked for -> given
};

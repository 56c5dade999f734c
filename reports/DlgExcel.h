#pragma once

#include "platform/office/Workbook.h"

#include <cstdint>
#include <memory>
#include <string>

class CxImage;
class Project;

// Kinds of picture put into a sheet.
enum PictureKind : std::int16_t {
    PicPlain = 0,
    PicWithScale = 1,
    PicWithROIs = 2,
    PicWithProfileLine = 3,
    PicVisible = 4,
    PicProfileGraph = 5,
};

// The Excel export's sheet writers. Each writes into the active sheet of the
// current workbook, reads the active image and gives the next free row.
class DlgExcel {
public:
    DlgExcel();
    virtual ~DlgExcel();

    int WriteImageSheet(std::string path, std::int16_t kind, int index, int row, bool numbered);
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
    virtual CxImage* ActiveImage() const;
    virtual const Project* ActiveProject() const;

private:
    Worksheet* ActiveSheet();
};

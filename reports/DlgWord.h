#pragma once

#include "platform/office/WordDocument.h"

#include <cstdint>
#include <string>

class CxImage;
class Project;
class ROI_ELEM;

// The Word report's placeholder work: the texts and pictures that take the
// place of the bracketed placeholders of each section copied into the report.
// Image values come from the active image, work values from the open project.
class DlgWord {
public:
    // Picture placeholders in the order of m_bImgFound's first index.
    static constexpr const char* kImgPlaceholders[6] = {"[QUVA_IMAGE]",   "[QUVA_IMGSCL]",
                                                        "[QUVA_IMGVIS]",  "[QUVA_IMGROI]",
                                                        "[QUVA_IMGPROF]", "[QUVA_GFXPROF]"};
    // A value is cut to this many characters before it goes into the document.
    static constexpr std::size_t kMaxValue = 250;

    DlgWord();
    virtual ~DlgWord();

    void ReplaceAll(std::string find, std::string value);
    void ReplaceOne(std::string find, std::string value);
    void ReplaceImg(std::string find, std::string pictureFile);
    // kind: 0 image, 1 with scale, 2 with ROIs, 3 with one profile line,
    // 4 visible photograph, 5 profile graph; index chooses the line ROI of 3 and 5.
    void InsertImg(std::string path, std::int16_t kind, int index);

    void ReplaceData2Word(std::string name);
    void ReplaceIndexData2Word(std::string name);
    void ReplaceWrkData2Word();
    void ReplaceROIData2Word(std::string name);
    void ReplaceProfData2Word(std::string name, int index);
    void ClearROIRows();
    void ClearPlaceholders();

    void ScanDotImage(std::string templatePath, int section);
    void ScanDocImage();

    void SaveCloseDocWord();
    void QuitWord();

    std::string m_strDocFile;
    std::string m_strBmpFile;
    WordDocument m_Doc;
    std::uint8_t m_bImgFound[6][5] = {};
    double m_dImgScale = 1.0;
    std::uint8_t m_bDrawProfile = 0;
    std::uint8_t m_bRoiId = 0;
    // Set by the last SaveCloseDocWord that failed.
    std::string m_lastError;

protected:
    virtual CxImage* ActiveImage() const;
    virtual const Project* ActiveProject() const;
    virtual std::string ActiveTextNoteFile() const;
    virtual void WriteLog(const std::string& text);

private:
    void FillRoiRow(const CxImage& image, const ROI_ELEM& roi, int number);
    void ImageTexts(const std::string& name, bool summary);
};

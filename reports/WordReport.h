#pragma once

#include "platform/office/WordDocument.h"
#include "reports/ReportFiles.h"

#include <cstdint>
#include <memory>
#include <string>

class CxImage;
class Project;
class ROI_ELEM;

// The Word report without its window: the sections and files chosen, the run
// that builds the document from the section templates, and the placeholder
// work (texts and pictures in place of the bracketed placeholders). Image
// values come from the image of the file being exported, work values from
// the open project. The dialog shows what the hooks report.
class WordReport : public ReportFiles {
public:
    enum Section { Cover, Image, Roi, Profile, Attach, Summary, kSections };
    // Tab order: label id, template mask.
    struct SectionInfo {
        unsigned label;
        const char* mask;
    };
    static constexpr SectionInfo kSectionInfo[kSections] = {{240, "cope*.dot"}, {241, "img*.dot"},
                                                            {242, "roi*.dot"},  {243, "prof*.dot"},
                                                            {244, "all*.dot"},  {245, "ind*.dot"}};

    // Picture placeholders in the order of m_bImgFound's first index.
    static constexpr const char* kImgPlaceholders[6] = {"[QUVA_IMAGE]",   "[QUVA_IMGSCL]",
                                                        "[QUVA_IMGVIS]",  "[QUVA_IMGROI]",
                                                        "[QUVA_IMGPROF]", "[QUVA_GFXPROF]"};
    // A value is cut to this many characters before it goes into the document.
    static constexpr std::size_t kMaxValue = 250;

    WordReport();
    virtual ~WordReport();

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

    // False, with the reason in m_lastError, when the report was not saved.
    bool SaveCloseDocWord();
    void QuitWord();

    // Sections on and available for one image (single-image mode).
    void SetSingleImageSections(CxImage* image);
    void SetAllSections();
    std::uint8_t& SectionFlag(int section);
    bool SectionAvailable(int section) const;
    // The template of a section: the folder joined with its chosen name, empty without one.
    std::string TemplatePath(int section) const;
    // A binary template among the sections that are on; empty when none.
    std::string BinaryTemplateInUse() const;

    // The run: true when the report was saved and shown.
    bool ExportPrj();
    bool StartWord();
    bool NewDocWord(std::string path);
    void CopyDot2Doc(std::string path);
    void InsertPageBreak();
    void Export2Word(std::string path);
    void ExportIndex2Word(std::string path);
    void OpenDocWord(std::string path);

    std::uint8_t m_bCover = 1, m_bImage = 0, m_bROI = 0, m_bProfile = 0, m_bSummary = 0,
                 m_bAttach = 0;
    std::uint8_t m_bHasImage = 0, m_bHasROI = 0, m_bHasProfile = 0, m_bHasAttach = 0,
                 m_bHasSummary = 0;
    std::uint8_t m_bFirstDot = 0;
    std::string m_strDotFolder;
    std::string m_strDotName[kSections]; // the chosen template of each section
    int m_nSelFiles = 0, m_nCurFile = 0, m_nSteps = 0;
    double m_dProgress = 0;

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
    // The report's name in the log lines of the shared routines.
    std::string m_logName = "DlgWord";
    // Values longer than this are cut before they go into the document.
    std::size_t m_maxValue = kMaxValue;
    // Whether a page's "[QUVA_NOTE]" takes the image's text note.
    bool m_bNoteField = true;

    static const char* PicturePlaceholder(int kind);
    // The picture of a thermal image for a picture kind (see InsertImg).
    void DrawPicture(CxImage& source, const std::string& path, int kind, int index,
                     CxImage& picture) const;

protected:
    // The ROI-number option.
    virtual bool RoiNumbers() const;
    virtual bool ShowReport(const std::string& path, std::string& error);
    virtual void RememberTemplate(int section, const std::string& name);
    virtual CxImage* ActiveImage() const;
    virtual const Project* ActiveProject() const;
    virtual std::string ActiveTextNoteFile() const;

private:
    void ProgressStep();
    std::string Prefix() const;
    void PlaceTemplate(int section);
    void FillRoiRow(const CxImage& image, const ROI_ELEM& roi, int number);
    void ImageTexts(const std::string& name, bool summary);
};

#pragma once

#include "platform/office/WordDocument.h"
#include "reports/ReportRun.h"

#include <cstdint>
#include <string>

class CxImage;
class Project;
class ROI_ELEM;

// A Word report without its window: the run that builds one document from a
// template per section, and the placeholder work (texts and pictures in place
// of the bracketed placeholders) that every report's pages share. Image
// values come from the image of the file being exported, work values from the
// open project. A report names its sections and fills the pages of each file
// and of the summary; the run does the rest.
class WordRun : public ReportRun {
public:
    static constexpr int kMaxSections = 6;
    // Picture placeholders in the order of m_bImgFound's first index.
    static constexpr const char* kImgPlaceholders[6] = {"[QUVA_IMAGE]",   "[QUVA_IMGSCL]",
                                                        "[QUVA_IMGVIS]",  "[QUVA_IMGROI]",
                                                        "[QUVA_IMGPROF]", "[QUVA_GFXPROF]"};
    // A value is cut to this many characters before it goes into the document.
    static constexpr std::size_t kMaxValue = 250;

    WordRun();
    ~WordRun() override;

    void ReplaceAll(std::string find, std::string value);
    void ReplaceOne(std::string find, std::string value);
    void ReplaceImg(std::string find, std::string pictureFile);
    // kind: 0 image, 1 with scale, 2 with ROIs, 3 with one profile line,
    // 4 visible photograph, 5 profile graph; index chooses the line ROI of 3 and 5.
    virtual void InsertImg(std::string path, std::int16_t kind, int index);

    void ReplaceData2Word(std::string name);
    void ReplaceIndexData2Word(std::string name);
    void ReplaceWrkData2Word();
    void ReplaceROIData2Word(std::string name);
    void ReplaceProfData2Word(std::string name, int index);
    void ClearROIRows();
    void ClearPlaceholders();

    // False when the template cannot be read.
    bool ScanDotImage(std::string templatePath, int section);
    void ScanDocImage();

    // False, with the reason in m_lastError, when the report was not saved.
    bool SaveCloseDocWord();
    void QuitWord();

    // The sections of the report, in tab order; the flag of one.
    virtual int SectionCount() const = 0;
    virtual std::uint8_t& SectionFlag(int section) = 0;
    // The template of a section: the folder joined with its chosen name, empty without one.
    std::string TemplatePath(int section) const;
    // A binary template among the sections that are on; empty when none.
    std::string BinaryTemplateInUse() const;

    // The run: true when the report was saved and shown.
    bool ExportPrj();
    // The pages of one file.
    void Export2Word(std::string path);
    bool StartWord();
    bool NewDocWord(std::string path);
    void CopyDot2Doc(std::string path);
    void InsertPageBreak();
    void OpenDocWord(std::string path);

    std::uint8_t m_bCover = 1, m_bSummary = 0;
    std::uint8_t m_bFirstDot = 0;
    int m_nPagesPlaced = 0; // pages made from a section's template in this run
    std::string m_strDotFolder;
    std::string m_strDotName[kMaxSections]; // the chosen template of each section
    int m_nSelFiles = 0, m_nCurFile = 0;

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
    // Values longer than this are cut before they go into the document.
    std::size_t m_maxValue = kMaxValue;
    // Whether a page's "[QUVA_NOTE]" takes the image's text note.
    bool m_bNoteField = true;
    // Whether a page's fillers search it alone, not the pages before it.
    bool m_bPageSearch = false;

    static const char* PicturePlaceholder(int kind);
    // Why a thermal image gave no picture of a kind, for the log.
    static std::string NoPictureReason(const CxImage* source, int kind);
    // The picture of a thermal image for a picture kind (see InsertImg).
    void DrawPicture(CxImage& source, const std::string& path, int kind, int index,
                     CxImage& picture) const;
    // Saves a picture as the run's picture file at a resolution and puts it in
    // place of the placeholder; false when it cannot be saved.
    bool PutPicture(CxImage& picture, long dpi, const char* placeholder);
    // Puts a picture in place of find as PNG; false when it cannot be encoded.
    bool PutPng(const std::string& find, CxImage& picture);
    std::string Prefix() const;
    // The pictures of a page whose placeholders the scan of a column found, in page order.
    void PagePictures(const std::string& path, int column);
    // The page of a picture file that is not a thermal image, from a section's template.
    void AttachmentPage(int section, const std::string& path);
    // A page from a template at the end of the document; with m_bPageSearch
    // the fillers then see only the new page.
    void AppendPage(const std::string& path);
    // A section's template appended, unless the opening template is still unused.
    void PlaceTemplate(const std::string& path);
    // A checked file that gets no page: log and status say which and why (a string id).
    void SayLeftOut(const std::string& path, unsigned why);

    // What a report supplies to the run. The steps each file takes; the
    // templates scanned for their picture placeholders; whether the per-file
    // pages are on; the pages of one file; what comes between the file pages
    // and the summary; the summary's first page and one file's summary entry;
    // the message of a failed run.
    virtual int StepsPerFile() const = 0;
    virtual void ScanTemplates() = 0;
    virtual bool FilePagesOn() const = 0;
    // A thermal image's pages; the section of an attachment's page, -1 for none.
    virtual void ThermalPages(const std::string& path, const std::string& title) = 0;
    virtual int AttachmentSection() const = 0;
    virtual void AfterFilePages(const std::string& opening);
    virtual void StartSummary(const std::string& opening) = 0;
    // One file's entry on the summary page; with every picture slot of the
    // page taken, SummaryPageFull may add a continuation page.
    virtual void ExportIndex2Word(std::string path);
    virtual void SummaryPageFull() {}
    virtual std::string FailureText(const std::string& why) const;

    // The ROI-number option.
    virtual bool RoiNumbers() const;
    virtual void RememberTemplate(int section, const std::string& name) = 0;
    virtual std::string ActiveTextNoteFile() const;

private:
    // The slots of the summary's pages that no image took are emptied, labels too.
    void EmptySpareSummarySlots();
    // Any placeholder of the templates still in the document is cleared and
    // logged: a page never shows one, whatever its template held.
    void ClearLeftPlaceholders();
    void FillRoiRow(const CxImage& image, const ROI_ELEM& roi, int number);
    void ImageTexts(const std::string& name, bool summary);
};

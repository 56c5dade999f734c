#pragma once

#include "platform/office/ZipPackage.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

// A Word document (.docx) or template (.dotx) edited in memory: text search
// and replace, inline pictures, page breaks and the bodies of other templates.
// Saved as a document: a template's content type becomes a document's.
class WordDocument {
public:
    WordDocument();
    ~WordDocument();
    WordDocument(const WordDocument&) = delete;
    WordDocument& operator=(const WordDocument&) = delete;

    bool Open(const std::string& path, std::string& error);
    // Takes the parts of a package already read.
    bool Open(ZipPackage package, std::string& error);
    bool IsOpen() const { return m_open; }
    void Close();
    bool Save(const std::string& path, std::string& error);

    // Searches ignore case and see through the runs Word splits a typed text into.
    bool Contains(const std::string& find) const;
    // Replaces the first or every occurrence by value, taken literally; gives the count.
    int Replace(const std::string& find, const std::string& value, bool all);
    // Every paragraph holding find loses its whole text (labels beside the
    // placeholder too); gives how many did.
    int EmptyParagraphsWith(const std::string& find);
    // The first occurrence of find becomes the picture of file, shown at its own
    // resolution (96 dpi when it gives none), shrunk to the text width of its
    // page when wider. False, and nothing changed, when find is absent or the
    // file is no picture.
    bool ReplaceWithPicture(const std::string& find, const std::string& pictureFile,
                            std::string& error);
    // The same with the picture file's bytes at hand.
    bool ReplaceWithPictureBytes(const std::string& find, std::string bytes, std::string& error);
    void AppendPageBreak();
    // Appends the body of another document or template, with the pictures and
    // other parts its body refers to.
    bool AppendDocument(const std::string& path, std::string& error);

    // The text of every paragraph, one per line (what a reader of the file sees).
    std::string Text() const;

    // Searches, replacements and pictures see only what is appended after the
    // mark, so that a page being filled leaves the pages before it as they are;
    // without a mark they see the whole document.
    void MarkSearchStart();
    void ClearSearchStart();

private:
    struct Match;
    // Every paragraph of the body in document order, with the body element it
    // lies in and its searched text in lower case, made again only when the
    // paragraph changes: a report fills its pages with thousands of searches.
    struct Searched;
    bool FindFirst(const std::string& find, Match& where) const;
    // Index into m_paragraphs of the first paragraph in body element top or later.
    std::size_t FirstAt(std::size_t top) const;
    const std::string& LowerText(std::size_t index) const;
    void IndexBody() const;
    void IndexAppended(pugi::xml_node element, std::size_t top) const;
    void Touched(std::size_t index);
    // Line ends in the values put in, and in the bodies appended since the
    // last time, become line breaks.
    void SplitPending(const std::vector<std::size_t>& changed);
    std::string AddPart(const std::string& extension, const std::string& contentType,
                        std::string bytes, const std::string& relType);
    std::string NewRelId();
    void EnsureDefault(const std::string& extension, const std::string& contentType);

    ZipPackage m_pkg;
    std::string m_mainPart;
    std::string m_relsPart;
    std::unique_ptr<pugi::xml_document> m_doc;
    std::unique_ptr<pugi::xml_document> m_rels;
    std::unique_ptr<pugi::xml_document> m_types;
    unsigned m_nextId = 1;
    unsigned m_nextRel = 1;
    unsigned m_nextMedia = 1;
    std::size_t m_searchFrom = 0; // body elements before the mark
    mutable std::vector<Searched> m_paragraphs;
    mutable bool m_indexed = false;
    std::size_t m_unsplitFrom = 0; // body elements not yet split into lines
    bool m_open = false;
};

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
    // The first occurrence of find becomes the picture of file, shown at its own
    // resolution (96 dpi when it gives none), shrunk to the text width of its
    // page when wider. False, and nothing changed, when find is absent or the
    // file is no picture.
    bool ReplaceWithPicture(const std::string& find, const std::string& pictureFile,
                            std::string& error);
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
    bool FindFirst(const std::string& find, Match& where) const;
    void SearchedParagraphs(std::vector<pugi::xml_node>& out) const;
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
    std::size_t m_searchFrom = 0; // body elements before the mark
    bool m_open = false;
};

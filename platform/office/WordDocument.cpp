/*
 * Opens a Word package, edits its main document part in memory and writes it back. Text
 * placeholders are found case-insensitively across the text nodes of a paragraph and replaced by
 * values or pictures, or their paragraphs emptied; page breaks and whole other documents can be
 * appended to the body. m_paragraphs is a lazily built index of every paragraph with its body
 * element and a cached lowercase text, and each edit calls Touched on the paragraphs it changes so
 * the next search rebuilds their text. m_searchFrom limits searching to body elements appended
 * after MarkSearchStart, and m_unsplitFrom marks where line ends in texts have not yet become
 * breaks. Save writes the three edited XML parts into the package before saving it.
 */
#include "platform/office/WordDocument.h"

#include "platform/office/PictureInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <vector>

namespace {

// Save turns a template's main content type into a document's, so a template saved here opens as a
// document.
constexpr const char* kTemplateType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
constexpr const char* kDocumentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
constexpr const char* kImageRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr const char* kOfficeDocRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
// 914400 EMU per inch divided by 1440 twips per inch gives the 635 EMU per twip used for page
// widths.
constexpr double kEmuPerInch = 914400.0;

// ASCII only: every byte keeps its place, so a position found in the lowered text is also the
// position in the original text.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Drops what XML 1.0 cannot hold (control characters other than tab and line ends).
std::string XmlSafe(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, so UTF-8 sequences are kept whole.
        if (u >= 0x20 || c == '\t' || c == '\n' || c == '\r')
            out += c;
    }
    return out;
}

// The text nodes of one paragraph, in order; nested paragraphs (text boxes)
// are paragraphs of their own.
void CollectText(pugi::xml_node node, std::vector<pugi::xml_node>& out) {
    // Nodes other than texts, breaks and tabs, such as runs and hyperlinks, are searched through
    // for them.
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        const std::string_view name = c.name();
        if (name == "w:p")
            continue;
        // Breaks and tabs count as text, so that no placeholder is found
        // across a line break, before or after values were split into lines.
        if (name == "w:t" || name == "w:br" || name == "w:cr" || name == "w:tab")
            out.push_back(c);
        else
            CollectText(c, out);
    }
}

long Twips(pugi::xml_node node, const char* attribute) {
    // A missing attribute yields an empty value and so 0.
    return std::strtol(node.attribute(attribute).value(), nullptr, 10);
}

// The width between the margins of the page that holds a paragraph, in EMU;
// 0 when the document does not say. A section's properties stand in the
// paragraph that ends it, the last section's at the end of the body.
long long TextWidthEmu(pugi::xml_node paragraph) {
    // Climbs to the ancestor that is a direct child of the body, so a paragraph in a table uses
    // the table's position.
    pugi::xml_node top = paragraph;
    while (top.parent() && std::string_view(top.parent().name()) != "w:body")
        top = top.parent();
    pugi::xml_node sect;
    // The first section properties at or after that element close its section: either in a
    // paragraph's properties or as the body's own w:sectPr. With none found, sect and its children
    // are null and give 0.
    for (pugi::xml_node n = top; n && !sect; n = n.next_sibling()) {
        const std::string_view name = n.name();
        if (name == "w:p")
            sect = n.child("w:pPr").child("w:sectPr");
        else if (name == "w:sectPr")
            sect = n;
    }
    const pugi::xml_node size = sect.child("w:pgSz");
    const pugi::xml_node margin = sect.child("w:pgMar");
    // For example a page 12240 twips wide with margins of 1440 each and no gutter leaves 9360
    // twips, 5943600 EMU.
    const long width = Twips(size, "w:w") - Twips(margin, "w:left") - Twips(margin, "w:right") -
                       Twips(margin, "w:gutter");
    if (!size || width <= 0)
        return 0;
    return static_cast<long long>(width) * 635; // 914400 EMU / 1440 twips
}

void CollectParagraphs(pugi::xml_node node, std::vector<pugi::xml_node>& out) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        // Paragraphs are collected before their contents, so text-box paragraphs follow the
        // paragraph that holds them, in document order.
        if (std::string_view(c.name()) == "w:p")
            out.push_back(c);
        CollectParagraphs(c, out);
    }
}

// A text to find lies within one line: breaks and tabs are not text nodes
// that could be replaced.
bool Findable(const std::string& find) {
    // A needle without line ends or tabs never matches the character a break or tab node stands
    // for, so every match lies in w:t nodes only.
    return !find.empty() && find.find_first_of("\r\n\t") == std::string::npos;
}

void SetText(pugi::xml_node t, const std::string& text) {
    t.text().set(text.c_str());
    // Without it, leading or trailing spaces of a value could be dropped when the text is read.
    if (!t.attribute("xml:space"))
        t.append_attribute("xml:space") = "preserve";
}

// Flattens one paragraph's text nodes into a string: runs holds the nodes, starts the offset each
// begins at in text, and each break or tab adds one line feed or tab. For example nodes "{{na" and
// "me}}" give starts 0 and 4 and the text "{{name}}".
struct Paragraph {
    std::vector<pugi::xml_node> runs;
    std::vector<std::size_t> starts;
    std::string text;

    explicit Paragraph(pugi::xml_node p) {
        CollectText(p, runs);
        for (pugi::xml_node t : runs) {
            starts.push_back(text.size());
            const std::string_view name = t.name();
            if (name == "w:t")
                text += t.text().get();
            else
                text += name == "w:tab" ? '\t' : '\n';
        }
    }
    // Index of the text node holding character pos.
    std::size_t NodeAt(std::size_t pos) const {
        std::size_t i = 0;
        // As starts never decrease, this leaves i at the last node starting at or before pos.
        for (std::size_t k = 0; k < runs.size(); ++k)
            if (starts[k] <= pos)
                i = k;
        // Skip empty nodes that share the start.
        while (i + 1 < runs.size() && starts[i + 1] <= pos)
            ++i;
        return i;
    }
    // Puts value in place of [pos, pos + n); gives the node and offset where it ends.
    std::pair<pugi::xml_node, std::size_t> Splice(std::size_t pos, std::size_t n,
                                                  const std::string& value) {
        // n must be at least 1, as pos + n - 1 is the match's last character; Findable ensures
        // that for every caller here.
        const std::size_t i = NodeAt(pos);
        const std::size_t j = NodeAt(pos + n - 1);
        const std::string first = runs[i].text().get();
        const std::string last = runs[j].text().get();
        const std::size_t head = pos - starts[i];
        // tail is where the match ends within node j. In the example above, replacing 8 characters
        // at 0 gives i = 0, j = 1, head 0 and tail 4: the first node becomes the value and the
        // second the empty rest.
        const std::size_t tail = pos + n - starts[j];
        if (i == j) {
            SetText(runs[i], first.substr(0, head) + value + first.substr(tail));
        } else {
            SetText(runs[i], first.substr(0, head) + value);
            // Nodes wholly inside the match are emptied but kept, so the runs stay as they were.
            for (std::size_t k = i + 1; k < j; ++k)
                SetText(runs[k], "");
            SetText(runs[j], last.substr(tail));
        }
        // The returned offset, within node i, is just after the inserted value.
        return {runs[i], head + value.size()};
    }
};

// Line ends in a value become line breaks inside the run, as Word shows them.
void SplitLines(pugi::xml_node root) {
    std::vector<pugi::xml_node> texts;
    // The nodes are collected first, as new w:t nodes are inserted beside each one that is split.
    for (pugi::xpath_node x : root.select_nodes(".//w:t"))
        texts.push_back(x.node());
    for (pugi::xml_node t : texts) {
        std::string s = t.text().get();
        if (s.find_first_of("\r\n") == std::string::npos)
            continue;
        std::vector<std::string> lines;
        std::string cur;
        for (std::size_t k = 0; k < s.size(); ++k) {
            if (s[k] == '\r' || s[k] == '\n') {
                // A carriage return followed by a line feed makes a single line end.
                if (s[k] == '\r' && k + 1 < s.size() && s[k + 1] == '\n')
                    ++k;
                lines.push_back(cur);
                cur.clear();
            } else {
                cur += s[k];
            }
        }
        lines.push_back(cur);
        // For example "a\r\nb\nc" becomes the text "a", a break, "b", a break and "c", all inside
        // the same run so they keep its formatting.
        SetText(t, lines[0]);
        pugi::xml_node after = t;
        for (std::size_t k = 1; k < lines.size(); ++k) {
            after = t.parent().insert_child_after("w:br", after);
            pugi::xml_node nt = t.parent().insert_child_after("w:t", after);
            SetText(nt, lines[k]);
            after = nt;
        }
    }
}

std::string Serialize(const pugi::xml_document& doc) {
    std::ostringstream out;
    // Raw output adds no whitespace between elements.
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

bool ParsePart(const ZipPackage& pkg, const std::string& name, pugi::xml_document& doc,
               std::string& error) {
    const std::string* bytes = pkg.Find(name);
    if (!bytes) {
        error = "missing part " + name;
        return false;
    }
    // The declaration is kept so it is written back, and whitespace-only text, such as a w:t
    // holding one space, is kept as a text node.
    const pugi::xml_parse_result r = doc.load_buffer(bytes->data(), bytes->size(),
                                                     pugi::parse_default | pugi::parse_declaration |
                                                         pugi::parse_ws_pcdata_single);
    if (!r) {
        error = "part " + name + ": " + r.description();
        return false;
    }
    return true;
}

// Folder of a part ("word/" of "word/document.xml").
std::string FolderOf(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// For example "word/document.xml" gives "word/_rels/document.xml.rels", and a top-level part
// "a.xml" gives "_rels/a.xml.rels".
std::string RelsOf(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder + "_rels/" + file + ".rels";
}

// Resolves a relationship target against the folder of its source part.
std::string ResolveTarget(const std::string& folder, const std::string& target) {
    // A leading slash makes the target absolute in the package. For example folder "word/" and
    // "../media/a.png" give "media/a.png"; ".." at the top is dropped, and empty and "." pieces
    // are skipped.
    std::string path = target.starts_with('/') ? target.substr(1) : folder + target;
    std::vector<std::string> parts;
    std::size_t at = 0;
    // at may equal the size so a final piece without a slash is still taken; a trailing slash then
    // yields an empty piece that is skipped.
    while (at <= path.size()) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        const std::string piece = path.substr(at, slash - at);
        if (piece == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        at = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

std::string ExtensionOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension, while
    // "media/X.PNG" gives "png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return Lower(name.substr(dot + 1));
}

} // namespace

// pos is a byte offset in the paragraph's flattened text, and index the entry of m_paragraphs that
// matched.
struct WordDocument::Match {
    pugi::xml_node paragraph;
    std::size_t pos = 0;
    std::size_t index = 0; // in m_paragraphs
};

// fresh says whether lower still matches the paragraph; top is the body child index that lets
// searches start from a body element.
struct WordDocument::Searched {
    pugi::xml_node paragraph;
    std::size_t top = 0; // the body element it lies in
    std::string lower;
    bool fresh = false;
};

WordDocument::WordDocument()
    : m_doc(std::make_unique<pugi::xml_document>()), m_rels(std::make_unique<pugi::xml_document>()),
      m_types(std::make_unique<pugi::xml_document>()) {}

WordDocument::~WordDocument() = default;

bool WordDocument::Open(const std::string& path, std::string& error) {
    ZipPackage package;
    // A failed load leaves no document open.
    if (!package.Load(path, error)) {
        m_open = false;
        return false;
    }
    if (!Open(std::move(package), error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool WordDocument::Open(ZipPackage package, std::string& error) {
    Close();
    m_pkg = std::move(package);
    pugi::xml_document root;
    m_mainPart = "word/document.xml";
    // The main part is the target of the root officeDocument relationship, the last one if there
    // are several, else word/document.xml.
    if (m_pkg.Has("_rels/.rels") && ParsePart(m_pkg, "_rels/.rels", root, error)) {
        for (pugi::xml_node r : root.child("Relationships").children("Relationship"))
            if (std::string_view(r.attribute("Type").as_string()) == kOfficeDocRel)
                m_mainPart = ResolveTarget("", r.attribute("Target").as_string());
    }
    // The main part and the content types are both required; a missing relationships part of the
    // main part is made empty below.
    if (!ParsePart(m_pkg, m_mainPart, *m_doc, error) ||
        !ParsePart(m_pkg, "[Content_Types].xml", *m_types, error))
        return false;
    if (!m_doc->child("w:document").child("w:body")) {
        error = "no document body";
        return false;
    }
    m_relsPart = RelsOf(m_mainPart);
    if (m_pkg.Has(m_relsPart)) {
        if (!ParsePart(m_pkg, m_relsPart, *m_rels, error))
            return false;
    } else {
        m_rels->reset();
        pugi::xml_node rels = m_rels->append_child("Relationships");
        rels.append_attribute("xmlns") =
            "http://schemas.openxmlformats.org/package/2006/relationships";
    }
    unsigned maxId = 0;
    // New pictures take drawing ids above every existing one, so ids stay unique in the body.
    for (pugi::xpath_node x : m_doc->select_nodes("//wp:docPr"))
        maxId = std::max(maxId, x.node().attribute("id").as_uint());
    m_nextId = maxId + 1;
    m_nextRel = 1;
    m_nextMedia = 1;
    m_searchFrom = 0;
    m_paragraphs.clear();
    m_indexed = false;
    m_unsplitFrom = 0;
    m_open = true;
    return true;
}

void WordDocument::Close() {
    m_searchFrom = 0;
    m_paragraphs.clear();
    m_indexed = false;
    m_unsplitFrom = 0;
    m_open = false;
    m_pkg = ZipPackage();
    m_doc->reset();
    m_rels->reset();
    m_types->reset();
}

namespace {
// Body elements before a section's closing properties: where pages are appended.
std::size_t BodyElements(pugi::xml_node body) {
    // Counts every child but a w:sectPr that is the last one. The result is the body index the
    // next element inserted before that w:sectPr gets; for paragraph, paragraph, w:sectPr it is 2.
    std::size_t n = 0;
    for (pugi::xml_node c : body.children())
        if (std::string_view(c.name()) != "w:sectPr" || c.next_sibling())
            ++n;
    return n;
}
} // namespace

// Const but fills the mutable index; every paragraph in element, itself included, is tagged with
// the body index top.
void WordDocument::IndexAppended(pugi::xml_node element, std::size_t top) const {
    std::vector<pugi::xml_node> found;
    if (std::string_view(element.name()) == "w:p")
        found.push_back(element);
    CollectParagraphs(element, found);
    for (pugi::xml_node p : found)
        m_paragraphs.push_back(Searched{p, top, {}, false});
}

// Built once per opened document; entries are in body order with nondecreasing top, which
// FirstAt's binary search needs and every append keeps.
void WordDocument::IndexBody() const {
    if (m_indexed)
        return;
    m_paragraphs.clear();
    std::size_t top = 0;
    for (pugi::xml_node c : m_doc->child("w:document").child("w:body").children())
        IndexAppended(c, top++);
    m_indexed = true;
}

std::size_t WordDocument::FirstAt(std::size_t top) const {
    IndexBody();
    // Gives the first entry whose body element is at or after top, or m_paragraphs.size() when
    // there is none.
    const auto at = std::partition_point(m_paragraphs.begin(), m_paragraphs.end(),
                                         [top](const Searched& e) { return e.top < top; });
    return static_cast<std::size_t>(at - m_paragraphs.begin());
}

const std::string& WordDocument::LowerText(std::size_t index) const {
    Searched& e = m_paragraphs[index];
    // The text is recomputed only for a new entry or after Touched, then kept until the next edit.
    if (!e.fresh) {
        e.lower = Lower(Paragraph(e.paragraph).text);
        e.fresh = true;
    }
    return e.lower;
}

void WordDocument::Touched(std::size_t index) {
    m_paragraphs[index].fresh = false;
}

// Turns line ends in the changed paragraphs into breaks. It also splits every body element from
// m_unsplitFrom on, which after Open is the whole body and later only what was appended since, so
// texts read from files follow the same rule as inserted values.
void WordDocument::SplitPending(const std::vector<std::size_t>& changed) {
    for (const std::size_t i : changed) {
        SplitLines(m_paragraphs[i].paragraph);
        Touched(i);
    }
    pugi::xml_node body = m_doc->child("w:document").child("w:body");
    const std::size_t end = BodyElements(body);
    // No body element has been appended since the last split.
    if (m_unsplitFrom >= end)
        return;
    std::size_t top = 0;
    for (pugi::xml_node c = body.first_child(); c && top < end; c = c.next_sibling(), ++top)
        if (top >= m_unsplitFrom)
            SplitLines(c);
    // Their texts may have changed.
    for (std::size_t i = FirstAt(m_unsplitFrom); i < m_paragraphs.size(); ++i)
        Touched(i);
    // The next call splits only what is appended after this point.
    m_unsplitFrom = end;
}

void WordDocument::MarkSearchStart() {
    m_searchFrom = 0;
    if (!m_open)
        return;
    // Body-level w:sectPr elements are left out of the count, so with only a trailing one this is
    // the body index of the next element appended; later searches start there and leave earlier
    // content alone.
    for (pugi::xml_node c : m_doc->child("w:document").child("w:body").children())
        if (std::string_view(c.name()) != "w:sectPr")
            ++m_searchFrom;
}

void WordDocument::ClearSearchStart() {
    m_searchFrom = 0;
}

bool WordDocument::FindFirst(const std::string& find, Match& where) const {
    if (!m_open || !Findable(find))
        return false;
    const std::string needle = Lower(find);
    for (std::size_t i = FirstAt(m_searchFrom); i < m_paragraphs.size(); ++i) {
        // Paragraphs are searched in index order from m_searchFrom and the first match wins; its
        // position is valid in the original text, as Lower keeps lengths.
        const std::size_t at = LowerText(i).find(needle);
        if (at != std::string::npos) {
            where.paragraph = m_paragraphs[i].paragraph;
            where.pos = at;
            where.index = i;
            return true;
        }
    }
    return false;
}

bool WordDocument::Contains(const std::string& find) const {
    Match m;
    return FindFirst(find, m);
}

int WordDocument::Replace(const std::string& find, const std::string& value, bool all) {
    if (!m_open || !Findable(find))
        return 0;
    const std::string needle = Lower(find);
    // XmlSafe may shorten the value, so the lengths below are those of safe.
    const std::string safe = XmlSafe(value);
    std::vector<std::size_t> changed;
    int count = 0;
    for (std::size_t i = FirstAt(m_searchFrom); i < m_paragraphs.size(); ++i) {
        std::size_t from = 0;
        for (;;) {
            // LowerText is rebuilt after each Touched, so every later find sees the replaced text.
            const std::size_t at = LowerText(i).find(needle, from);
            if (at == std::string::npos)
                break;
            Paragraph(m_paragraphs[i].paragraph).Splice(at, needle.size(), safe);
            Touched(i);
            // changed stays free of repeats since i only grows.
            if (changed.empty() || changed.back() != i)
                changed.push_back(i);
            ++count;
            // Searching goes on after the value, so a value holding the text is no loop.
            from = at + safe.size();
            if (!all)
                break;
        }
        // A single replacement stops at the first paragraph with a match.
        if (count > 0 && !all)
            break;
    }
    if (count > 0)
        SplitPending(changed);
    return count;
}

int WordDocument::EmptyParagraphsWith(const std::string& find) {
    if (!m_open || !Findable(find))
        return 0;
    const std::string needle = Lower(find);
    int count = 0;
    for (std::size_t i = FirstAt(m_searchFrom); i < m_paragraphs.size(); ++i) {
        if (LowerText(i).find(needle) == std::string::npos)
            continue;
        // Every text of the paragraph is emptied and its breaks and tabs removed except page
        // breaks, so the paragraph element and any page break stay; the node list is a copy, so
        // removing nodes does not disturb the loop.
        for (pugi::xml_node t : Paragraph(m_paragraphs[i].paragraph).runs) {
            if (std::string_view(t.name()) == "w:t")
                SetText(t, "");
            else if (std::string_view(t.attribute("w:type").as_string()) != "page")
                t.parent().remove_child(t);
        }
        Touched(i);
        ++count;
    }
    return count;
}

std::string WordDocument::NewRelId() {
    pugi::xml_node rels = m_rels->child("Relationships");
    // Numbers already given are not tried again.
    for (unsigned n = m_nextRel;; ++n) {
        const std::string id = "rIdOrx" + std::to_string(n);
        // Each id is "rIdOrx" and a number, taken from m_nextRel on and skipping any already in
        // the relationships part.
        if (!rels.find_child_by_attribute("Relationship", "Id", id.c_str())) {
            m_nextRel = n + 1;
            return id;
        }
    }
}

void WordDocument::EnsureDefault(const std::string& extension, const std::string& contentType) {
    pugi::xml_node types = m_types->child("Types");
    // Extensions are compared in lower case, so an existing Default of any case keeps its own
    // content type.
    for (pugi::xml_node d : types.children("Default"))
        if (Lower(d.attribute("Extension").as_string()) == extension)
            return;
    pugi::xml_node d = types.prepend_child("Default");
    d.append_attribute("Extension") = extension.c_str();
    d.append_attribute("ContentType") = contentType.c_str();
}

// Stores bytes as a new part beside the main part and relates it; gives the id.
std::string WordDocument::AddPart(const std::string& extension, const std::string& contentType,
                                  std::string bytes, const std::string& relType) {
    // Names are relative to the main part's folder, as relationship targets are: with
    // word/document.xml the first picture is stored as word/media/orx1.png with target
    // media/orx1.png.
    const std::string folder = FolderOf(m_mainPart);
    std::string name;
    for (unsigned n = m_nextMedia;; ++n) {
        name = "media/orx" + std::to_string(n) + (extension.empty() ? "" : "." + extension);
        if (!m_pkg.Has(folder + name)) {
            m_nextMedia = n + 1;
            break;
        }
    }
    m_pkg.Put(folder + name, std::move(bytes));
    // An empty content type registers no Default, as for a part of another document whose type it
    // does not give.
    if (!contentType.empty())
        EnsureDefault(extension, contentType);
    const std::string id = NewRelId();
    pugi::xml_node r = m_rels->child("Relationships").append_child("Relationship");
    r.append_attribute("Id") = id.c_str();
    r.append_attribute("Type") = relType.c_str();
    r.append_attribute("Target") = name.c_str();
    return id;
}

bool WordDocument::ReplaceWithPicture(const std::string& find, const std::string& pictureFile,
                                      std::string& error) {
    // The placeholder is checked before the file is read, so a missing placeholder fails without
    // reading the picture.
    if (!Contains(find)) {
        error = find + " not found";
        return false;
    }
    std::string bytes;
    return ReadFileBytes(pictureFile, bytes, error) &&
           ReplaceWithPictureBytes(find, std::move(bytes), error);
}

bool WordDocument::ReplaceWithPictureBytes(const std::string& find, std::string bytes,
                                           std::string& error) {
    Match m;
    if (!FindFirst(find, m)) {
        error = find + " not found";
        return false;
    }
    PictureInfo info;
    if (!ReadPictureInfo(bytes, info, error))
        return false;

    // The cached text is marked stale before the paragraph changes.
    Touched(m.index);
    Paragraph para(m.paragraph);
    // Removes the placeholder; t is the node it began in and offset the place within it.
    const auto [t, offset] = para.Splice(m.pos, find.size(), "");
    // Split the run at the place of the text: head run, picture run, tail run.
    pugi::xml_node run = t.parent();
    pugi::xml_node holder = run.parent();
    // The run holding t is copied just after itself; the head keeps what precedes offset and the
    // tail what follows, both with the run's properties.
    pugi::xml_node tailRun = holder.insert_copy_after(run, run);
    // t's position among the run's children finds the same node in the copy.
    std::size_t index = 0;
    for (pugi::xml_node c = run.first_child(); c != t; c = c.next_sibling())
        ++index;
    const std::string text = t.text().get();
    SetText(t, text.substr(0, offset));
    while (t.next_sibling())
        run.remove_child(t.next_sibling());
    pugi::xml_node tailText = tailRun.first_child();
    for (std::size_t k = 0; k < index; ++k)
        tailText = tailText.next_sibling();
    SetText(tailText, text.substr(offset));
    // The tail loses every child before its copy of t except the run properties, so its formatting
    // stays.
    while (tailText.previous_sibling() &&
           std::string_view(tailText.previous_sibling().name()) != "w:rPr")
        tailRun.remove_child(tailText.previous_sibling());

    const std::string relId =
        AddPart(info.Extension(), info.ContentType(), std::move(bytes), kImageRel);
    const double xDpi = info.xDpi > 0 ? info.xDpi : 96.0;
    const double yDpi = info.yDpi > 0 ? info.yDpi : 96.0;
    // Rounded to whole EMU; for example 1920 by 1080 pixels at 96 dpi are 18288000 by 10287000
    // EMU.
    long long cx = static_cast<long long>(info.width / xDpi * kEmuPerInch + 0.5);
    long long cy = static_cast<long long>(info.height / yDpi * kEmuPerInch + 0.5);
    // A picture never runs past the right margin: a wider one is shrunk to fit.
    if (const long long room = TextWidthEmu(m.paragraph); room > 0 && cx > room) {
        // Keeps the aspect ratio: with 5943600 EMU of room the example becomes 5943600 by 3343275.
        cy = static_cast<long long>(static_cast<double>(cy) * room / cx + 0.5);
        cx = room;
    }
    // The same id serves both the drawing and the picture's non-visual properties.
    const unsigned id = m_nextId++;

    pugi::xml_node root = m_doc->child("w:document");
    // The snippet uses the wp and r prefixes without declaring them, so the root declares them; a
    // and pic are declared inside the snippet.
    if (!root.attribute("xmlns:wp"))
        root.append_attribute("xmlns:wp") =
            "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
    if (!root.attribute("xmlns:r"))
        root.append_attribute("xmlns:r") =
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

    char xml[2048];
    std::snprintf(
        xml, sizeof xml,
        "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
        "<wp:extent cx=\"%lld\" cy=\"%lld\"/><wp:docPr id=\"%u\" name=\"Picture %u\"/>"
        "<wp:cNvGraphicFramePr><a:graphicFrameLocks "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" noChangeAspect=\"1\"/>"
        "</wp:cNvGraphicFramePr>"
        "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
        "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
        "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
        "<pic:nvPicPr><pic:cNvPr id=\"%u\" name=\"picture%u.%s\"/><pic:cNvPicPr/></pic:nvPicPr>"
        "<pic:blipFill><a:blip r:embed=\"%s\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
        "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"%lld\" cy=\"%lld\"/></a:xfrm>"
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
        "</a:graphicData></a:graphic></wp:inline></w:drawing>",
        cx, cy, id, id, id, id, info.Extension(), relId.c_str(), cx, cy);
    // Inserted after the head run and so before the tail run; append_buffer parses the snippet
    // into it as children.
    pugi::xml_node pictureRun = holder.insert_child_after("w:r", run);
    pictureRun.append_buffer(xml, std::strlen(xml));
    return true;
}

void WordDocument::AppendPageBreak() {
    if (!m_open)
        return;
    pugi::xml_node body = m_doc->child("w:document").child("w:body");
    pugi::xml_node sect = body.last_child();
    // The new paragraph gets this body index, as it goes before a trailing w:sectPr so the last
    // section's properties stay at the end of the body.
    const std::size_t top = BodyElements(body);
    pugi::xml_node p = std::string_view(sect.name()) == "w:sectPr"
                           ? body.insert_child_before("w:p", sect)
                           : body.append_child("w:p");
    p.append_child("w:r").append_child("w:br").append_attribute("w:type") = "page";
    // An index not yet built takes the paragraph in when it is built.
    if (m_indexed)
        IndexAppended(p, top);
}

bool WordDocument::AppendDocument(const std::string& path, std::string& error) {
    if (!m_open) {
        error = "no document open";
        return false;
    }
    WordDocument other;
    // The other document is parsed on its own and dropped on return; its nodes are copied, not
    // moved.
    if (!other.Open(path, error))
        return false;
    pugi::xml_node body = m_doc->child("w:document").child("w:body");
    pugi::xml_node sect = body.last_child();
    // Copies go before this document's trailing section properties, or at the end when there are
    // none.
    if (std::string_view(sect.name()) != "w:sectPr")
        sect = pugi::xml_node();
    std::vector<pugi::xml_node> added;
    std::size_t top = BodyElements(body);
    for (pugi::xml_node c : other.m_doc->child("w:document").child("w:body").children()) {
        // The other document's body-level section properties are not copied, so this document's
        // last section covers the appended content.
        if (std::string_view(c.name()) == "w:sectPr")
            continue;
        added.push_back(sect ? body.insert_copy_before(c, sect) : body.append_copy(c));
        if (m_indexed)
            IndexAppended(added.back(), top++);
    }

    // Bring over the parts the copied body refers to, under new names and ids.
    const std::string otherFolder = FolderOf(other.m_mainPart);
    // Maps the other document's relationship ids to new ones, so a target referred to many times
    // is copied once.
    std::map<std::string, std::string> newIds;
    pugi::xml_node otherRels = other.m_rels->child("Relationships");
    auto relink = [&](pugi::xml_attribute a) {
        const std::string oldId = a.as_string();
        auto known = newIds.find(oldId);
        if (known != newIds.end()) {
            a.set_value(known->second.c_str());
            return;
        }
        pugi::xml_node rel = otherRels.find_child_by_attribute("Relationship", "Id", oldId.c_str());
        // An id the other document does not relate is left as it is.
        if (!rel)
            return;
        std::string id;
        const std::string type = rel.attribute("Type").as_string();
        // External targets are copied as relationships only, with a new id.
        if (std::string_view(rel.attribute("TargetMode").as_string()) == "External") {
            id = NewRelId();
            pugi::xml_node r = m_rels->child("Relationships").append_copy(rel);
            r.attribute("Id").set_value(id.c_str());
        } else {
            const std::string part =
                ResolveTarget(otherFolder, rel.attribute("Target").as_string());
            const std::string* bytes = other.m_pkg.Find(part);
            if (!bytes)
                return;
            const std::string ext = ExtensionOf(part);
            std::string contentType;
            // The content type is the Default for the extension, overridden by an Override naming
            // this exact part.
            for (pugi::xml_node d : other.m_types->child("Types").children("Default"))
                if (Lower(d.attribute("Extension").as_string()) == ext)
                    contentType = d.attribute("ContentType").as_string();
            for (pugi::xml_node o : other.m_types->child("Types").children("Override"))
                if (std::string_view(o.attribute("PartName").as_string()) == "/" + part)
                    contentType = o.attribute("ContentType").as_string();
            // The bytes are copied into this package under a new name beside the main part.
            id = AddPart(ext, contentType, *bytes, type);
        }
        newIds[oldId] = id;
        a.set_value(id.c_str());
    };
    for (pugi::xml_node n : added) {
        std::vector<pugi::xml_node> stack{n};
        while (!stack.empty()) {
            pugi::xml_node cur = stack.back();
            stack.pop_back();
            // Any attribute with the r prefix, such as r:id or r:embed, is taken as a relationship
            // id.
            for (pugi::xml_attribute a : cur.attributes())
                if (std::string_view(a.name()).starts_with("r:"))
                    relink(a);
            // Drawing ids are renumbered so they stay unique beside this document's own.
            if (std::string_view(cur.name()) == "wp:docPr")
                cur.attribute("id").set_value(m_nextId++);
            for (pugi::xml_node c : cur.children())
                stack.push_back(c);
        }
    }
    return true;
}

bool WordDocument::Save(const std::string& path, std::string& error) {
    if (!m_open) {
        error = "no document open";
        return false;
    }
    for (pugi::xml_node o : m_types->child("Types").children("Override"))
        if (std::string_view(o.attribute("ContentType").as_string()) == kTemplateType)
            o.attribute("ContentType").set_value(kDocumentType);
    // The parsed parts replace their stored bytes only here, so edits reach the file through Save
    // alone.
    m_pkg.Put(m_mainPart, Serialize(*m_doc));
    m_pkg.Put(m_relsPart, Serialize(*m_rels));
    m_pkg.Put("[Content_Types].xml", Serialize(*m_types));
    return m_pkg.Save(path, error);
}

std::string WordDocument::Text() const {
    std::string out;
    if (!m_open)
        return out;
    std::vector<pugi::xml_node> paragraphs;
    // Every paragraph, text-box ones included, gives one line ending in a line feed, with breaks
    // and tabs as their characters.
    CollectParagraphs(m_doc->child("w:document").child("w:body"), paragraphs);
    for (pugi::xml_node p : paragraphs) {
        out += Paragraph(p).text;
        out += '\n';
    }
    return out;
}

/*
 * Builds a Word package with libzip, libpng and string splicing alone. DecodedPicture reads a
 * PNG's stored rows and format untouched, EncodePng writes them back with libpng defaults, and
 * ReadPackage and WritePackage move whole zip parts as strings. Docx keeps a template's parts,
 * splits its document.xml into head, body and tail, and edits only the body text. Open must come
 * first; Page, Replace, Contains and Picture then work on the body from m_pageStart on, and Save
 * reassembles the XML, adds relationships and content types, and writes the package.
 */
#pragma once

// The report benchmarks' references: a .docx or .xlsx made with outside
// libraries only. libzip reads the templates and writes the package, the
// document's XML is built as text, libpng encodes the pictures. Nothing of
// ours runs in the timed part; the pictures' pixels are the report's own,
// taken once before the timing (see DecodedPicture).
#include <png.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace direct {

// A picture's pixels as the report's PNG holds them (rows from the top, its
// colour type, depth, palette and resolution).
struct Pixels {
    png_uint_32 width = 0, height = 0;
    int depth = 8, colourType = PNG_COLOR_TYPE_RGB;
    std::vector<png_color> palette;
    std::vector<png_byte> alpha;
    png_uint_32 ppmX = 0, ppmY = 0; // pixels per metre, 0 when unknown
    // Bytes per row as libpng reports it for the stored format; bytes holds height rows of this
    // size back to back.
    std::size_t stride = 0;
    std::vector<std::uint8_t> bytes;
};

// Decodes a PNG file the report wrote, before the timing, without changing
// its format.
inline Pixels DecodedPicture(const std::string& path) {
    // If the file can't be opened or libpng fails, the result has zero width and height and no
    // bytes.
    Pixels p;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return p;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp back here with a nonzero value; the else branch then drops
    // whatever was half read.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_read_info(png, info);
        int interlace = 0;
        png_get_IHDR(png, info, &p.width, &p.height, &p.depth, &p.colourType, &interlace, nullptr,
                     nullptr);
        png_colorp colours = nullptr;
        int n = 0;
        if (png_get_PLTE(png, info, &colours, &n))
            p.palette.assign(colours, colours + n);
        png_bytep trans = nullptr;
        if (png_get_tRNS(png, info, &trans, &n, nullptr) && trans)
            p.alpha.assign(trans, trans + n);
        int unit = 0;
        // A resolution in other units (aspect ratio only) counts as unknown, so Picture falls back
        // to 96 dpi.
        if (png_get_pHYs(png, info, &p.ppmX, &p.ppmY, &unit) && unit != PNG_RESOLUTION_METER)
            p.ppmX = p.ppmY = 0;
        p.stride = png_get_rowbytes(png, info);
        // No transforms are set, so rows arrive as the file stores them, stride bytes each.
        p.bytes.resize(p.stride * p.height);
        for (png_uint_32 y = 0; y < p.height; ++y)
            png_read_row(png, p.bytes.data() + y * p.stride, nullptr);
    } else {
        p = Pixels{};
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return p;
}

// libpng's write callback: the io pointer is the std::string that EncodePng registers, and each
// chunk of output is appended to it.
inline void AppendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), n);
}

// libpng's default compression and filters.
inline std::string EncodePng(const Pixels& p) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // On any libpng error control returns here and the function gives an empty string.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_IHDR(png, info, p.width, p.height, p.depth, p.colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!p.palette.empty())
        png_set_PLTE(png, info, p.palette.data(), int(p.palette.size()));
    if (!p.alpha.empty())
        png_set_tRNS(png, info, p.alpha.data(), int(p.alpha.size()), nullptr);
    // pHYs is written only when both resolutions are known, matching how DecodedPicture zeroes
    // them.
    if (p.ppmX > 0 && p.ppmY > 0)
        png_set_pHYs(png, info, p.ppmX, p.ppmY, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (png_uint_32 y = 0; y < p.height; ++y)
        png_write_row(png, p.bytes.data() + y * p.stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Every part of a package, by name.
inline std::map<std::string, std::string> ReadPackage(const std::string& path) {
    // An unreadable archive yields an empty map; an entry whose stat fails is skipped, and one
    // that can't be opened keeps st.size zero bytes.
    std::map<std::string, std::string> parts;
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!z)
        return parts;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0)
            continue;
        std::string bytes(st.size, '\0');
        if (zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0)) {
            zip_fread(f, bytes.data(), bytes.size());
            zip_fclose(f);
        }
        // Names are map keys, so a name repeated in the archive keeps the last entry's bytes.
        parts[st.name] = std::move(bytes);
    }
    // Opened read-only, so discarding just releases the archive without writing.
    zip_discard(z);
    return parts;
}

// Writes parts as a package: XML deflated, pictures (already compressed) stored.
inline bool WritePackage(const std::string& path,
                         const std::vector<std::pair<std::string, const std::string*>>& parts) {
    int code = 0;
    // ZIP_TRUNCATE makes the output hold only the parts listed, whatever the file held before.
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        return false;
    for (const auto& [name, bytes] : parts) {
        // libzip reads the buffer when the archive is closed, so each string must stay alive and
        // unchanged until this function returns; freep 0 leaves freeing to the caller.
        zip_source_t* src = zip_source_buffer(z, bytes->data(), bytes->size(), 0);
        const zip_int64_t at = zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
        if (at < 0) {
            // A source that zip_file_add did not take is still ours to free.
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
        // Only parts named .png are stored; every other part keeps libzip's default compression.
        if (name.ends_with(".png"))
            zip_set_file_compression(z, zip_uint64_t(at), ZIP_CM_STORE, 0);
    }
    // Nothing reaches the file until zip_close succeeds.
    return zip_close(z) == 0;
}

// Replaces &, < and > with entities; all other bytes, quotes included, are copied as they are.
inline std::string Escaped(const std::string& s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A Word document written as text: the first template's parts, its body
// followed by the bodies of the pages appended, the pictures as media parts.
class Docx {
public:
    // The templates' bodies, read once per report.
    const std::string& Body(const std::string& templatePath) {
        // try_emplace inserts an empty body first, so a template without document.xml or the body
        // markers is cached as empty and never read again.
        auto [it, added] = m_bodies.try_emplace(templatePath);
        if (added) {
            const auto parts = ReadPackage(templatePath);
            const auto found = parts.find("word/document.xml");
            if (found != parts.end()) {
                const std::string& xml = found->second;
                const std::size_t open = xml.find("<w:body>");
                // The last <w:sectPr holds the document's final section properties; cutting there
                // keeps the single copy that Open leaves in m_tail.
                const std::size_t sect = xml.rfind("<w:sectPr");
                // 8 is the length of "<w:body>", so the substring starts just after the tag.
                if (open != std::string::npos && sect != std::string::npos && sect > open)
                    it->second = xml.substr(open + 8, sect - open - 8);
            }
        }
        return it->second;
    }

    void Open(const std::string& templatePath) {
        // All parts are kept so Save can write them back; document.xml is split into m_head
        // (through <w:body>), m_xml (body content) and m_tail (from the last <w:sectPr to the
        // end).
        m_parts = ReadPackage(templatePath);
        const std::string& xml = m_parts["word/document.xml"];
        const std::size_t open = xml.find("<w:body>") + 8;
        const std::size_t sect = xml.rfind("<w:sectPr");
        m_head = xml.substr(0, open);
        m_tail = xml.substr(sect);
        m_xml = xml.substr(open, sect - open);
        // Searches cover the whole first body until Page moves this mark.
        m_pageStart = 0;
        // The text width between the margins, in EMU.
        auto twips = [&](const char* attribute) {
            const std::size_t at = m_tail.find(attribute);
            return at == std::string::npos
                       ? 0L
                       : std::strtol(m_tail.c_str() + at + std::strlen(attribute), nullptr, 10);
        };
        // Twips become EMU at 635 each (914400 per inch over 1440). With w:w 11906, margins of
        // 1134 each and no gutter: (11906 - 2268) * 635 = 6120130 EMU; a missing attribute counts
        // as 0.
        m_textWidth = (twips("<w:pgSz w:w=\"") - twips("w:left=\"") - twips("w:right=\"") -
                       twips("w:gutter=\"")) *
                      635LL;
        // Media and relationships start afresh for each document, so picture ids restart at 1.
        m_media.clear();
        m_rels.clear();
    }

    // A page break, then the body of a template; searches see only this page.
    void Page(const std::string& templatePath) {
        // The break paragraph is appended before m_pageStart moves, so it stays outside the next
        // searches.
        m_xml += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
        m_pageStart = m_xml.size();
        m_xml += Body(templatePath);
    }

    bool Contains(const std::string& find) const {
        return m_xml.find(find, m_pageStart) != std::string::npos;
    }

    int Replace(const std::string& find, const std::string& value, bool all) {
        // The value is escaped as XML text: "a<b" becomes "a&lt;b", six bytes.
        const std::string text = Escaped(value);
        int n = 0;
        // The next search starts after the inserted text, so a value that itself contains find is
        // not replaced again.
        for (std::size_t at = m_xml.find(find, m_pageStart); at != std::string::npos;
             at = m_xml.find(find, at + text.size())) {
            m_xml.replace(at, find.size(), text);
            ++n;
            if (!all)
                break;
        }
        // The count of replacements made: 0 or 1 when all is false.
        return n;
    }

    // The first occurrence of find becomes the picture, shown at its
    // resolution and shrunk to the text width.
    bool Picture(const std::string& find, const Pixels& pixels) {
        const std::size_t at = m_xml.find(find, m_pageStart);
        if (at == std::string::npos)
            return false;
        // Ids count pictures since Open, starting at 1; the same id names the media part
        // image<id>.png, the relationship rIdPic<id> and both drawing properties.
        const unsigned id = unsigned(m_media.size()) + 1;
        const std::string name = "media/image" + std::to_string(id) + ".png";
        // The picture is encoded from its pixels with libpng defaults on every call.
        m_media.emplace_back("word/" + name, EncodePng(pixels));
        const std::string rel = "rIdPic" + std::to_string(id);
        // Relationships gather here and reach document.xml.rels only in Save.
        m_rels +=
            "<Relationship Id=\"" + rel +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
            "Target=\"" +
            name + "\"/>";
        // Pixels per metre times 0.0254 gives dots per inch; an unknown resolution means 96 dpi.
        const double xDpi = pixels.ppmX > 0 ? pixels.ppmX * 0.0254 : 96.0;
        const double yDpi = pixels.ppmY > 0 ? pixels.ppmY * 0.0254 : 96.0;
        // EMU are 914400 per inch: a 1280x960 picture at 96 dpi gives 12192000 by 9144000.
        long long cx = static_cast<long long>(pixels.width / xDpi * 914400.0 + 0.5);
        long long cy = static_cast<long long>(pixels.height / yDpi * 914400.0 + 0.5);
        // Wider than the text: both sides scale by the same ratio. With a text width of 6120130,
        // cy becomes 9144000 * 6120130 / 12192000 = 4590097.5, rounded to 4590098; a width of 0
        // leaves the size as is.
        if (m_textWidth > 0 && cx > m_textWidth) {
            cy = static_cast<long long>(double(cy) * m_textWidth / cx + 0.5);
            cx = m_textWidth;
        }
        char xml[2048];
        // The drawing closes the current <w:t> and opens a new one after it, so find must lie
        // inside a run's text element for the body to stay well formed.
        std::snprintf(
            xml, sizeof xml,
            "</w:t><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
            "<wp:extent cx=\"%lld\" cy=\"%lld\"/><wp:docPr id=\"%u\" name=\"Picture %u\"/>"
            "<wp:cNvGraphicFramePr><a:graphicFrameLocks "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
            "noChangeAspect=\"1\"/>"
            "</wp:cNvGraphicFramePr>"
            "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
            "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
            "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
            "<pic:nvPicPr><pic:cNvPr id=\"%u\" "
            "name=\"picture%u.png\"/><pic:cNvPicPr/></pic:nvPicPr>"
            "<pic:blipFill><a:blip "
            "r:embed=\"%s\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
            "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"%lld\" cy=\"%lld\"/></a:xfrm>"
            "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
            "</a:graphicData></a:graphic></wp:inline></w:drawing><w:t xml:space=\"preserve\">",
            cx, cy, id, id, id, id, rel.c_str(), cx, cy);
        // Only the first match on the current page is replaced.
        m_xml.replace(at, find.size(), xml);
        return true;
    }

    bool Save(const std::string& path) {
        // The body is reassembled between the head and tail that Open cut.
        m_parts["word/document.xml"] = m_head + m_xml + m_tail;
        std::string& rels = m_parts["word/_rels/document.xml.rels"];
        // Relationships go before the closing tag, or, in a self-closing <Relationships .../>, the
        // /> becomes a full element that holds them.
        if (const std::size_t end = rels.rfind("</Relationships>"); end != std::string::npos) {
            rels.insert(end, m_rels);
        } else if (const std::size_t empty = rels.rfind("/>"); empty != std::string::npos) {
            rels.replace(empty, 2, ">" + m_rels + "</Relationships>");
        }
        std::string& types = m_parts["[Content_Types].xml"];
        const std::string templ = "wordprocessingml.template.main+xml";
        // A template's main content type is switched to a document's, so the package opens as a
        // document.
        if (const std::size_t t = types.find(templ); t != std::string::npos)
            types.replace(t, templ.size(), "wordprocessingml.document.main+xml");
        // A png default is added once, ahead of the first <Default entry.
        if (types.find("Extension=\"png\"") == std::string::npos)
            types.insert(types.find("<Default"),
                         "<Default Extension=\"png\" ContentType=\"image/png\"/>");
        // [Content_Types].xml is written first and skipped in the loop below; the pointers refer
        // to m_parts and m_media, which stay unchanged until WritePackage returns.
        std::vector<std::pair<std::string, const std::string*>> out;
        out.emplace_back("[Content_Types].xml", &types);
        for (const auto& [name, bytes] : m_parts)
            if (name != "[Content_Types].xml")
                out.emplace_back(name, &bytes);
        for (const auto& [name, bytes] : m_media)
            out.emplace_back(name, &bytes);
        return WritePackage(path, out);
    }

private:
    // Bodies cut by Body, keyed by template path, kept across Open calls.
    std::map<std::string, std::string> m_bodies;
    // Every part of the open template by name; Save rewrites document.xml, its rels and
    // [Content_Types].xml here before writing.
    std::map<std::string, std::string> m_parts;
    // Pictures added by Picture: part path under word/media and the PNG bytes.
    std::vector<std::pair<std::string, std::string>> m_media;
    std::string m_head, m_xml, m_tail, m_rels;
    // Offset in m_xml where the current page's body starts; Contains, Replace and Picture search
    // from here.
    std::size_t m_pageStart = 0;
    // Text width in EMU from the template's last section properties; 0 or less disables shrinking.
    long long m_textWidth = 0;
};

} // namespace direct

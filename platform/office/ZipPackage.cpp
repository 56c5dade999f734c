/*
 * Reads a zip-based office package into an ordered list of named parts held in memory, and writes
 * that list back out. Load checks the entry count and every declared size against the header's
 * bounds before inflating anything, then reads each non-directory entry whole into m_parts. Find,
 * Has and Put work on m_parts by exact name. Save hands a writer to WriteFileAtomicallyVia, which
 * builds the archive under a temporary name and adds the content-types part first.
 */
#include "platform/office/ZipPackage.h"

#include "app/imaging/AtomicFile.h"
#include "app/imaging/RegularFile.h"

#include <cstdio>
#include <memory>
#include <vector>
#include <zip.h>

namespace {

// zip_discard closes the archive without writing anything, which is all a read-only archive needs,
// and the deleter runs on every early return after the open.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

// Decides by extension alone, compared case-insensitively: "Logo.PNG" gives "png" and true, and a
// name without a dot gives false.
bool IsCompressedPicture(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "gif";
}

} // namespace

bool ZipPackage::Load(const std::string& path, std::string& error) {
    // Cleared first, so after a failed load the package holds no old parts, only those read before
    // the failure.
    m_parts.clear();
    regular_file::Result opened;
    std::FILE* fp = regular_file::OpenStream(path, opened);
    if (fp == nullptr) {
        error = "cannot open " + path + ": " + opened.Reason();
        return false;
    }
    zip_error_t ze;
    zip_error_init(&ze);
    // The source takes over fp and closes it when the source is freed, so fp is closed by hand
    // only when no source could be made.
    zip_source_t* source = zip_source_filep_create(fp, 0, -1, &ze);
    if (source == nullptr)
        std::fclose(fp);
    std::unique_ptr<zip_t, ZipCloser> z(source ? zip_open_from_source(source, ZIP_RDONLY, &ze)
                                               : nullptr);
    if (!z) {
        if (source != nullptr)
            zip_source_free(source);
        error = "cannot open " + path + ": " + zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return false;
    }
    zip_error_fini(&ze);
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    if (n < 0 || n > kMaxPackageParts) {
        error = "too many parts in " + path;
        return false;
    }
    // The sizes come from the central directory: all are checked before any
    // part is inflated, and inflating stops at the declared size.
    std::vector<zip_stat_t> stats;
    // total adds up the declared sizes in order, and the load stops at the first sum over
    // kMaxPackageTotal. For example, parts of 60 MB each all pass the 64 MB part limit, but the
    // fifth brings the sum to 300 MB.
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE)) {
            error = "unreadable entry in " + path;
            return false;
        }
        if (st.size > kMaxPackagePart) {
            error = "part " + std::string(st.name) + " of " + path + " is larger than " +
                    std::to_string(kMaxPackagePart >> 20) + " MB";
            return false;
        }
        total += st.size;
        if (total > kMaxPackageTotal) {
            error = path + " holds more than " + std::to_string(kMaxPackageTotal >> 20) +
                    " MB once inflated";
            return false;
        }
        stats.push_back(st);
    }
    for (zip_int64_t i = 0; i < n; ++i) {
        const zip_stat_t& st = stats[static_cast<std::size_t>(i)];
        std::string name = st.name;
        // Names ending in '/' are directory entries and become no part.
        if (!name.empty() && name.back() == '/')
            continue;
        std::string bytes(static_cast<std::size_t>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z.get(), static_cast<zip_uint64_t>(i), 0);
        if (!f) {
            error = "cannot read part " + name;
            return false;
        }
        // An empty part skips zip_fread. A read that returns fewer bytes than declared fails the
        // load rather than keeping a short part.
        const zip_int64_t got = bytes.empty() ? 0 : zip_fread(f, bytes.data(), bytes.size());
        zip_fclose(f);
        if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
            error = "short part " + name;
            return false;
        }
        m_parts.emplace_back(std::move(name), std::move(bytes));
    }
    return true;
}

bool ZipPackage::Save(const std::string& path, std::string& error) const {
    return WriteFileAtomicallyVia(
        path,
        [this, &path](const std::string& tmp, std::string& why) {
            int code = 0;
            zip_t* z = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
            if (!z) {
                why = "cannot write " + path;
                return false;
            }
            bool ok = true;
            // The content-types part goes first, as readers of the format expect.
            auto add = [&](const std::string& name, const std::string& bytes) {
                // With freep 0, libzip neither copies nor frees the bytes and reads them only at
                // zip_close, so m_parts must stay unchanged until the close below.
                zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
                const zip_int64_t at =
                    src ? zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)
                        : -1;
                if (at < 0) {
                    // zip_file_add owns the source only on success, so a rejected source is freed
                    // here. The remaining parts are still tried, and ok keeps the failure.
                    if (src)
                        zip_source_free(src);
                    ok = false;
                } else if (IsCompressedPicture(name)) {
                    // Deflating a PNG or JPEG again costs time and saves nothing.
                    zip_set_file_compression(z, static_cast<zip_uint64_t>(at), ZIP_CM_STORE, 0);
                }
            };
            if (const std::string* ct = Find("[Content_Types].xml"))
                add("[Content_Types].xml", *ct);
            for (const auto& [name, bytes] : m_parts)
                if (name != "[Content_Types].xml")
                    add(name, bytes);
            if (!ok) {
                zip_discard(z);
                why = "cannot add parts to " + path;
                return false;
            }
            // zip_close is where the parts are compressed and written. On failure the handle stays
            // open, so its message is read before zip_discard frees it.
            if (zip_close(z) != 0) {
                why = std::string("cannot write ") + path + ": " + zip_strerror(z);
                zip_discard(z);
                return false;
            }
            return true;
        },
        error);
}

bool ZipPackage::Has(const std::string& name) const {
    return Find(name) != nullptr;
}

// A linear scan by exact name. The pointer points into m_parts and holds only until a Put adds a
// part or a Load runs.
const std::string* ZipPackage::Find(const std::string& name) const {
    for (const auto& [n, b] : m_parts)
        if (n == name)
            return &b;
    return nullptr;
}

// Replacing keeps the part in its place; a new name is appended at the end, and Save writes the
// parts in this order.
void ZipPackage::Put(const std::string& name, std::string bytes) {
    for (auto& [n, b] : m_parts)
        if (n == name) {
            b = std::move(bytes);
            return;
        }
    m_parts.emplace_back(name, std::move(bytes));
}

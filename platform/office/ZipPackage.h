#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Bounds of a package read into memory: reports and templates hold text and
// pictures, and a package beyond them is refused before any part is inflated.
inline constexpr std::uint64_t kMaxPackagePart = 64u << 20;
inline constexpr std::uint64_t kMaxPackageTotal = 256u << 20;
inline constexpr std::int64_t kMaxPackageParts = 10000;

// The parts of an OPC package (docx, dotx) held in memory, in their order.
class ZipPackage {
public:
    // Only a regular file is read; the sizes the package declares for its parts
    // are checked against the bounds above first.
    bool Load(const std::string& path, std::string& error);
    // Written atomically (app/imaging/AtomicFile.h).
    bool Save(const std::string& path, std::string& error) const;

    bool Has(const std::string& name) const;
    const std::string* Find(const std::string& name) const;
    void Put(const std::string& name, std::string bytes);
    const std::vector<std::pair<std::string, std::string>>& Parts() const { return m_parts; }

private:
    std::vector<std::pair<std::string, std::string>> m_parts;
};

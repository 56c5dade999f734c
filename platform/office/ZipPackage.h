#pragma once

#include <string>
#include <utility>
#include <vector>

// The parts of an OPC package (docx, dotx) held in memory, in their order.
class ZipPackage {
public:
    bool Load(const std::string& path, std::string& error);
    // Written to a temporary file beside path and renamed over it.
    bool Save(const std::string& path, std::string& error) const;

    bool Has(const std::string& name) const;
    const std::string* Find(const std::string& name) const;
    void Put(const std::string& name, std::string bytes);
    const std::vector<std::pair<std::string, std::string>>& Parts() const { return m_parts; }

private:
    std::vector<std::pair<std::string, std::string>> m_parts;
};

// Temporary name beside path for an atomic write; empty when none could be made.
std::string MakeTempBeside(const std::string& path);
